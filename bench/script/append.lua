-- (b) Appending one character 10,000 times, then taking the length.
local s = ""
for i = 1, 10000 do
  s = s .. "x"
end
print(#s)
