-- wrk: the three reads of a board, in turn: the top 10, around a player
-- (one of the seeded players, by its token), a player's exact rank (around
-- with radius 0).
-- READS=rank asks for ranks alone.
local n = 0
local players = tonumber(os.getenv("PLAYERS") or "1000000")
local rankOnly = os.getenv("READS") == "rank"
math.randomseed(os.time())
request = function()
  n = n + 1
  local kind = rankOnly and 2 or n % 3
  if kind == 0 then
    return wrk.format("GET", "/v1/boards/level-1?limit=10")
  end
  local i = math.random(1, players)
  local headers = { ["Authorization"] = "Bearer token-" .. i }
  if kind == 1 then
    return wrk.format("GET", "/v1/boards/level-1/around-me?radius=5", headers)
  end
  return wrk.format("GET", "/v1/boards/level-1/around-me?radius=0", headers)
end
