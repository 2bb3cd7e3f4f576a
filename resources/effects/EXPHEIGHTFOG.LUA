-- Exponential fog that thins with height: the night mist lies in the hollows.
-- FogParams: x density, y height falloff, z base height, w maximum amount.

function ExpHeightFogDeclarations()
  return "float4 FogParams : register(c20);\nfloat4 FogColor : register(c21);\n"
end

function ExpHeightFogFunction()
  return [[
float ExpHeightFog(float3 worldPosition, float distance) {
  float height = max(worldPosition.z - FogParams.z, 0);
  float amount = 1 - exp(-FogParams.x * distance * exp(-FogParams.y * height));
  return min(amount, FogParams.w);
}
]]
end
