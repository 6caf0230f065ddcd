-- wrk script: verified progress uploads of players already on the board, one event each, in
-- every player's own order. EVENTS_FILE (made by lb-progress-events) holds one request body a
-- line, every player's first event, then every player's second, and so on; thread t of n sends
-- the lines whose number is t modulo n, in file order, so a player's next event goes out long
-- after the answer to the one before (each thread has far more players than connections).
-- Run as: wrk ... -s post-progress.lua URL -- EVENTS_FILE
-- and the server with --rate-limit-progress 0 --rate-limit-address 0. At the end it prints how
-- many answers were `accepted` and how many were anything else (a run must have none); a thread
-- that has sent all its events stops (a measure of the uploads' rate must have none that did;
-- else make more events).
local threads = {}
local count = 0

function setup(thread)
  thread:set("tid", count)
  count = count + 1
  table.insert(threads, thread)
end

local bodies = {}
local next_body = 1
accepted = 0
other = 0
ran_out = 0
first_other = ""

function init(args)
  local file = assert(io.open(args[1], "r"))
  local line_number = 0
  local n = tonumber(args[2] or "1")
  for line in file:lines() do
    if line_number % n == tid then
      table.insert(bodies, line)
    end
    line_number = line_number + 1
  end
  file:close()
end

-- wrk calls request() once on its first thread before the run, to see how many requests it makes
-- at a time, and never sends what it got: that call must not use up a player's event.
local verified = false

function request()
  if tid == 0 and not verified then
    verified = true
    return wrk.format("GET", "/inapp/toplist.php")
  end
  local body = bodies[next_body]
  if body == nil then
    -- Out of events: this thread stops (after one read of the board, which the summary tells
    -- apart), so that a load beside reads does not turn into a flood of reads.
    ran_out = 1
    wrk.thread:stop()
    return wrk.format("GET", "/inapp/toplist.php")
  end
  next_body = next_body + 1
  return wrk.format("POST", "/inapp/progress.php",
      {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end

function response(status, headers, body)
  if status == 200 and string.sub(body, 1, 9) == "accepted " then
    accepted = accepted + 1
  elseif status == 200 and (body == "" or string.match(body, "^%d")) then
    -- the read of the board a thread sends as it stops
  else
    other = other + 1
    if first_other == "" then
      first_other = status .. " " .. string.sub(body, 1, 80)
    end
  end
end

function done(summary, latency, requests)
  local a, o, out, example = 0, 0, 0, ""
  for _, thread in ipairs(threads) do
    a = a + thread:get("accepted")
    o = o + thread:get("other")
    out = out + thread:get("ran_out")
    if example == "" then
      example = thread:get("first_other")
    end
  end
  io.write(string.format("progress: %d accepted, %d other, %d of %d threads ran out of events%s\n", a, o, out,
      #threads, example ~= "" and (" (first: " .. example .. ")") or ""))
end
