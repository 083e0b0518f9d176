-- fixosc.lua: the oscillator of fixosc.c. Products stay below 2^53, so
-- floor(a * b / 65536) is exact; x stays small, so the checksum's xor can
-- run on the low 32 bits (bit.bxor on LuaJIT, ~ on Lua 5.4).
local floor = math.floor
local bxor = bit and bit.bxor or load("return function(a, b) return a ~ b end")()
local x, y, k, s = 65536, 0, 1608, 0
for i = 1, 40000000 do
  local t = floor(y * k / 65536)
  x = x - t
  t = floor(x * k / 65536)
  y = y + t
  s = bxor(s, x)
end
print(string.format("%d %d %d", x, y, s))
