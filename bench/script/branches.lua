-- (c) 100,000 passes through two levels of if/elseif/else chains with == and ~=.
local n = 0
for i = 1, 100000 do
  local a = i % 3
  local b = i % 5
  if a == 0 then
    if b == 0 then
      n = n + 15
    elseif b == 1 then
      n = n + 1
    else
      n = n + 2
    end
  elseif a == 1 then
    if b ~= 0 then
      n = n + 3
    else
      n = n + 4
    end
  else
    n = n + 5
  end
end
print(n)
