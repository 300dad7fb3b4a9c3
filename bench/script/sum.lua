-- (a) A counted loop of 1,000,000 passes adding the loop variable to a sum.
local s = 0
for i = 1, 1000000 do
  s = s + i
end
print(s)
