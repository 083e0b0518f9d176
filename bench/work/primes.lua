-- primes.lua: the trial division of primes.c.
local count = 0
for n = 2, 1499999 do
  local d = 2
  local prime = true
  while d * d <= n do
    if n % d == 0 then prime = false break end
    d = d + 1
  end
  if prime then count = count + 1 end
end
print(string.format("%d", count))
