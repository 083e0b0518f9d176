-- divmod.lua: the loops of divmod.c. Operands are positive, so Lua's floor
-- division and modulo agree with C's truncating ones; the sum wraps to 32
-- bits at the end as the C version's does on the way.
local floor = math.floor
local s = 0
for i = 1, 4999 do
  for j = 1, 4999 do
    s = s + i % j + floor(i / j)
  end
end
s = s % 4294967296
if s >= 2147483648 then s = s - 4294967296 end
print(string.format("%d", s))
