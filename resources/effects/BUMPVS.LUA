-- Vertex part of tangent-space bump mapping: the light and view directions in tangent space.
require("Utils")

function BumpVSOutput(bumpTexCoordIndex)
  return "  float3 lightTS : TEXCOORD5;\n  float3 viewTS : TEXCOORD6;\n" ..
         TexCoordInput("bumpUv", 4)
end

function BumpVSBody()
  return [[
  float3x3 toTangent = float3x3(input.tangent, input.binormal, input.normal);
  output.lightTS = mul(toTangent, LightDirection.xyz);
  output.viewTS = mul(toTangent, EyePosition.xyz - input.position);
]]
end
