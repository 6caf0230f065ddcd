-- wrk script: rank updates as the game sends them (RankField, values percent-encoded, the field
-- form-encoded once more). Every request is a new player, so no per-id limit or tie logic is
-- shared between requests; run the server with --rate-limit-id 0 --rate-limit-address 0.
local threads = 0

function setup(thread)
  thread:set("tid", threads)
  threads = threads + 1
end

local counter = 0

function init(args)
  math.randomseed(1000 + tid)
end

function request()
  counter = counter + 1
  local id = string.format("9%02d%09d", tid, counter)
  local score = math.random(0, 2147483647)
  local body = "RankField=id%3D" .. id .. "%26username%3Dbench%2520player%26score%3D" .. score ..
      "%26profileImageNumber%3D" .. (counter % 16)
  return wrk.format("POST", "/inapp/updatedb.php",
      {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
