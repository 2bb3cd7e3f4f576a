-- Vertex part of bumped environment reflection: the tangent frame in world space for the pixel shader.
require("BumpVS")

function EnvironmentBumpVSOutput()
  return "  float3 tangentWS : TEXCOORD5;\n  float3 binormalWS : TEXCOORD6;\n  float3 normalWS : TEXCOORD7;\n"
end

function EnvironmentBumpVSBody()
  return "  output.tangentWS = input.tangent;\n  output.binormalWS = input.binormal;\n  output.normalWS = input.normal;\n"
end
