// water surface
float4x4 MatrixWorld : MatrixWorld;
float4x4 MatrixWorldViewProjection : MatrixWorldViewProjection;
float4 Displ1 : BumpTexCoordDispl1;
float4 Displ2 : BumpTexCoordDispl2;
float4 Displ3 : BumpTexCoordDispl3;
float BumpTile : BumpTexCoordTile = 1;
float ReflectIntensity : ReflectIntensityPixel = 0.5;
float4 ReflectShade : ReflectShadeColor = {1, 1, 1, 1};
float4 ProjectionScale : ProjectionScale = {0.5, 0.5, 1, 1};
float4 ProjectionShift : ProjectionShift;
float FresnelPow : FresnelPow = 4;
float4 EyePosition : EyePosition;
float FogDensity2 : FogDensity2;
float4 FogColor : FogColor;
texture TexDiffuse : TextureDiffuse;
texture TexBump : TextureBump;
texture TexEnvironment : TextureEnvironment;
texture TexReflection : TextureReflection;
#ifdef USE_REFRACTION_TEXTURE
texture TexDepth : TextureDepth;
texture TexRefraction : TextureRefraction;
float RefractIntensity : RefractIntensityPixel;
float4 RefractFog : RefractFogColor;
float RefractAttenuation : RefractAttenuation;
sampler2D DepthSampler = sampler_state { Texture = <TexDepth>; MinFilter = POINT; MagFilter = POINT; };
sampler2D RefractionSampler = sampler_state { Texture = <TexRefraction>; MinFilter = LINEAR; MagFilter = LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
#endif
float4 RefractShade : RefractShadeColor = {0.2, 0.3, 0.3, 1};
#ifdef USE_SPECULAR_LIGHTSOURCE
float4 LightPosition : LightPosition;
float4 LightColor : LightColor;
float SpecularPower : SpecularPower = 16;
float SpecularLevel : SpecularLevel = 1;
#endif
sampler2D BumpSampler = sampler_state { Texture = <TexBump>; MinFilter = LINEAR; MagFilter = LINEAR; MipFilter = LINEAR; };
samplerCUBE EnvironmentSampler = sampler_state { Texture = <TexEnvironment>; MinFilter = LINEAR; MagFilter = LINEAR; };
sampler2D ReflectionSampler = sampler_state { Texture = <TexReflection>; MinFilter = LINEAR; MagFilter = LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

struct VsOutput {
  float4 position : POSITION;
  float4 screen : TEXCOORD0;
  float3 world : TEXCOORD1;
  float2 bump1 : TEXCOORD2;
  float2 bump2 : TEXCOORD3;
  float2 bump3 : TEXCOORD4;
};

VsOutput WaterVS(float3 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0) {
  VsOutput o;
  o.position = mul(float4(position, 1), MatrixWorldViewProjection);
  o.screen = o.position;
  o.world = mul(float4(position, 1), MatrixWorld).xyz;
  o.bump1 = (uv * BumpTile + Displ1.xy) * 2;
  o.bump2 = (uv * BumpTile + Displ2.xy) * 4;
  o.bump3 = (uv * BumpTile + Displ3.xy) * 8;
  return o;
}

float3 BumpNormal(VsOutput i) {
  float3 b = tex2D(BumpSampler, i.bump1).rgb + tex2D(BumpSampler, i.bump2).rgb + tex2D(BumpSampler, i.bump3).rgb;
  return normalize(b * 2 - 3);
}

float4 WaterPS(VsOutput i) : COLOR {
  float3 n = BumpNormal(i);
  float3 nr = normalize(n * float3(ReflectIntensity, ReflectIntensity, 1));
  float3 e = i.world - EyePosition.xyz;
  float d2 = dot(e, e);
  e /= sqrt(d2);
  float3 r = reflect(e, nr);
  float4 environment = texCUBE(EnvironmentSampler, r.xzy);
  float2 s = (i.screen.xy / i.screen.w + ProjectionShift.xy) * ProjectionScale.xy + 0.5;
  float2 f = float2(s.x, -s.y);
  float2 q = s + r.xy - reflect(e, float3(0, 0, 1)).xy;
  float4 reflection = lerp(tex2D(ReflectionSampler, q), environment, r.z * 2) * ReflectShade;
#ifdef USE_REFRACTION_TEXTURE
  float depth = tex2D(DepthSampler, f).r;
  float2 u = f + (refract(e, n, 0.01) - refract(e, float3(0, 0, 1), 0.01)).xy * RefractIntensity * depth;
  float m = max(depth, tex2D(DepthSampler, u).r);
  float4 refraction = lerp(RefractFog, tex2D(RefractionSampler, u), exp(-RefractAttenuation * m)) * RefractShade;
#else
  float4 refraction = RefractShade;
#endif
  float fresnel = saturate(pow(1 - dot(nr, -e), FresnelPow)) * 0.85741376962 + 0.14258623038;
  return lerp(FogColor, lerp(refraction, reflection, fresnel), 1 / exp(d2 * FogDensity2));
}

#ifdef USE_SPECULAR_LIGHTSOURCE
float4 SpecularPS(VsOutput i) : COLOR {
  float3 n = BumpNormal(i);
  float3 v = normalize(EyePosition.xyz - i.world);
  float3 l = normalize(i.world - LightPosition.xyz);
  float x = saturate(dot(reflect(l, n), v));
  return pow(abs(x), SpecularPower) * SpecularLevel * LightColor;
}
#endif

technique main {
  pass p0 {
    VertexShader = compile vs_1_1 WaterVS();
    PixelShader = compile ps_2_0 WaterPS();
    AlphaBlendEnable = FALSE;
    AlphaTestEnable = FALSE;
  }
#ifdef USE_SPECULAR_LIGHTSOURCE
  pass p1 {
    VertexShader = compile vs_1_1 WaterVS();
    PixelShader = compile ps_2_0 SpecularPS();
    AlphaBlendEnable = TRUE;
    SrcBlend = ONE;
    DestBlend = ONE;
  }
#endif
}
