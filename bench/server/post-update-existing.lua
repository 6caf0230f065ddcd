-- wrk script: rank updates of players already on the board, as real players send them: a random
-- one of the PLAYERS ids the board was filled with (lb-populate), with a new score each time.
-- Run as: wrk ... -s post-update-existing.lua URL -- PLAYERS [BOUND [secret]]
-- The first BOUND players are bound to their secrets (lb-populate): without "secret" the ids are
-- drawn from the others, as a game from before owned ids sends them; with it, from the bound ones,
-- each with its secret.
-- and the server with --rate-limit-id 0 --rate-limit-address 0 --score-jump-check off.
-- Every run draws its own numbers: a run that repeated an earlier one would send records the
-- board already holds, and the store writes nothing for a row that does not change.
local threads = 0

function setup(thread)
  thread:set("tid", threads)
  threads = threads + 1
end

local players = 1000000
local bound = 0
local secret = false

-- A seed of this run's own, from the system's random source.
function run_seed()
  local source = assert(io.open("/dev/urandom", "rb"))
  local a, b, c = source:read(3):byte(1, 3)
  source:close()
  return (a * 65536 + b * 256 + c) * 64
end
local counter = 0

function init(args)
  if args[1] then
    players = tonumber(args[1])
  end
  if args[2] then
    bound = tonumber(args[2])
  end
  secret = args[3] == "secret"

  math.randomseed(run_seed() + tid)
end

-- The same ids as BoardPopulator::IdOf.
local function id_of(i)
  return string.format("%d%d", 1600000000 + math.floor(i / 9000), 1000 + i % 9000)
end

function request()
  counter = counter + 1
  local i = secret and math.random(0, bound - 1) or math.random(bound, players - 1)
  local score = math.random(0, 2147483647)
  local body = "RankField=id%3D" .. id_of(i) .. "%26username%3Dbench%2520player%26score%3D" .. score ..
      "%26profileImageNumber%3D" .. (counter % 16)
  if secret then
    -- As BoardPopulator::SecretOf.
    body = body .. "%26secret%3D" .. string.format("%032d", i)
  end
  return wrk.format("POST", "/inapp/updatedb.php",
      {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
