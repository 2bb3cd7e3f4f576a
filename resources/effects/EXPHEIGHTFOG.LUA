-- Exponential fog that thins with height: the night mist lies in the hollows.
-- HeightFogParams (tuned, not the fog render states): x density, y height falloff, z base height, w maximum amount.

function ExpHeightFogDeclarations()
  return "float4 HeightFogParams : register(c20);\nfloat4 FogColor : register(c21);\n"
end

function ExpHeightFogFunction()
  return [[
float ExpHeightFog(float3 worldPosition, float distance) {
  float height = max(worldPosition.z - HeightFogParams.z, 0);
  float amount = 1 - exp(-HeightFogParams.x * distance * exp(-HeightFogParams.y * height));
  return min(amount, HeightFogParams.w);
}
]]
end
