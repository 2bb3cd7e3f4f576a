-- Small text helpers shared by the effect scripts.

-- The semantic of texture-coordinate set i.
function TexCoord(i)
  return string.format("TEXCOORD%d", math.max(0, math.min(7, i)))
end

-- The vertex input line of coordinate set i as a struct member.
function TexCoordInput(name, i)
  return string.format("  float2 %s : %s;\n", name, TexCoord(i))
end

-- "a, b, c" from a list of texts.
function Join(list, separator)
  local text = ""
  for index, value in ipairs(list) do
    if index > 1 then text = text .. (separator or ", ") end
    text = text .. value
  end
  return text
end

-- Numbers printed with a dot whatever the locale.
os.setlocale("C", "numeric")
function Float(value)
  return string.format("%.6f", value)
end
