-- wrk script: rank updates as the game sends them (RankField, values percent-encoded, the field
-- form-encoded once more). Every request is a new player, so no per-id limit or tie logic is
-- shared between requests; run the server with --rate-limit-id 0 --rate-limit-address 0.
-- Each run's ids begin with a number of its own, so a second run against the same board makes
-- new players again instead of resending the first run's records.
local threads = 0

function setup(thread)
  thread:set("tid", threads)
  threads = threads + 1
end

local counter = 0
local run = 0

function init(args)
  local source = assert(io.open("/dev/urandom", "rb"))
  local a, b, c = source:read(3):byte(1, 3)
  source:close()
  run = (a * 65536 + b * 256 + c) % 1000000
  math.randomseed(run * 64 + tid)
end

function request()
  counter = counter + 1
  local id = string.format("9%06d%02d%09d", run, tid, counter)
  local score = math.random(0, 2147483647)
  local body = "RankField=id%3D" .. id .. "%26username%3Dbench%2520player%26score%3D" .. score ..
      "%26profileImageNumber%3D" .. (counter % 16)
  return wrk.format("POST", "/inapp/updatedb.php",
      {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
