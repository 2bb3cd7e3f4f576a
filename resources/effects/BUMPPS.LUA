-- Pixel part of tangent-space bump mapping with a Blinn specular term.
require("Utils")

function BumpPSLighting(specularPow)
  local power = math.max(1, specularPow)
  return string.format([[
  float3 n = normalize(tex2D(Bump, input.bumpUv).xyz * 2 - 1);
  float3 l = normalize(input.lightTS);
  float3 h = normalize(l + normalize(input.viewTS));
  float diffuseTerm = saturate(dot(n, l));
  float specularTerm = pow(saturate(dot(n, h)), %s);
]], Float(power))
end
