-- Layer blend modes for mixing two diffuse maps, as pixel-shader expressions over float3 a (base) and b (layer).

local modes = {
  [0] = "a * b",                                              -- multiply
  [1] = "1 - (1 - a) * (1 - b)",                              -- screen
  [2] = "lerp(2 * a * b, 1 - 2 * (1 - a) * (1 - b), step(0.5, a))", -- overlay
  [3] = "(1 - 2 * b) * a * a + 2 * b * a",                    -- soft light
  [4] = "a + b",                                              -- linear dodge
  [5] = "lerp(a, b, 0.5)",                                    -- average
}

function BlendModeCount()
  return 6
end

-- The expression of mode index; unknown modes multiply.
function BlendExpression(index)
  return modes[index] or modes[0]
end

function BlendFunction(name, index)
  return string.format("float3 %s(float3 a, float3 b) { return saturate(%s); }\n", name, BlendExpression(index))
end
