samplerCUBE Sky : register(s1);
static const float3 kAxis[2] = {float3(1, 0, 0), float3(0, 1, 0)};
float4 main(float3 n : TEXCOORD0, float2 vpos : VPOS, float face : VFACE) : COLOR0 {
  float3 d = 0;
  for (int i = 0; i < 2; ++i) d += kAxis[i] * dot(n, kAxis[i]);
  return texCUBE(Sky, normalize(d)) * (face > 0 ? 1 : 0.5) + frac(vpos.xyxy / 8);
}
