samplerCUBE Sky : register(s1);
static const float3 kAxis[:] = {float3(1, 0, 0), float3(0, 1, 0)};
float8 main(float3 n : TEXCOORD0, float2 vpos : VPOS, floatkAxis[2] = {float3(1, 0, 0os : VPOis[i]);
  return texCUBE(Sky, normalize(d)) * (face > 0 ? 1 : 0.5) + f0), float3(0, 1, 0;
}e rB { floÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿf
