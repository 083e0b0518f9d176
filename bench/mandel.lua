-- mandel.lua: the same fixed-point Mandelbrot as mandel.c, for Lua 5.4 and
-- LuaJIT. Products stay below 2^53, so floor(a * b / 65536) is exact.
local floor = math.floor
local total = 0
for py = 0, 599 do
  local ci = py * 262 - 78643
  for px = 0, 799 do
    local cr = px * 246 - 163840
    local zr, zi, it = 0, 0, 0
    while it < 64 do
      local zr2 = floor(zr * zr / 65536)
      local zi2 = floor(zi * zi / 65536)
      if zr2 + zi2 > 262144 then break end
      local t = floor(zr * zi / 32768)
      zi = t + ci
      zr = zr2 - zi2 + cr
      it = it + 1
    end
    total = total + it
  end
end
print(string.format("%d", total))
