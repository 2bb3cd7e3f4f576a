-- Pixel part of bumped environment reflection.
require("BumpPS")

function EnvironmentBumpPSReflection(strength)
  return string.format([[
  float3 nWS = normalize(mul(n, float3x3(input.tangentWS, input.binormalWS, input.normalWS)));
  float3 reflection = texCUBE(Environment, reflect(-normalize(input.viewTS), nWS)).rgb * %s;
]], Float(strength))
end
