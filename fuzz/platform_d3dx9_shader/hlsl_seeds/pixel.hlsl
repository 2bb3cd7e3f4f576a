sampler Diffuse : register(s0);
float4 Tint : register(c0);
#include "same"
float4 main(float2 uv : TEXCOORD0, float4 colour : COLOR0) : COLOR {
  float4 c = tex2D(Diffuse, uv) * Tint;
  if (c.a < 0.5) discard;
  return lerp(c, colour, 0.25);
}
