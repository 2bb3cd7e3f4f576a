// The pond's water surface: three scrolling bump layers, the planar reflection blended with the environment
// cube, the refraction darkened by the water in front of it, fresnel and distance fog. Macros switch the
// refraction, the planar specular texture and the specular light pass.
float4x4 MatrixWorld : MatrixWorld;
float4x4 MatrixWorldViewProjection : MatrixWorldViewProjection;
float4 BumpDispl1 : BumpTexCoordDispl1;
float4 BumpDispl2 : BumpTexCoordDispl2;
float4 BumpDispl3 : BumpTexCoordDispl3;
float BumpTile : BumpTexCoordTile = 5;
float ReflectIntensity : ReflectIntensityPixel = 0.1;
float4 ReflectShade : ReflectShadeColor = {1, 1, 1, 1};
float4 ProjectionScale : ProjectionScale = {0.5, 0.5, 1, 1};
float4 ProjectionShift : ProjectionShift;
float FresnelPower : FresnelPow = 3;
float4 EyePosition : EyePosition;
float FogDensity2 : FogDensity2;
float4 FogColor : FogColor;
float4 RefractShade : RefractShadeColor = {0.2, 0.3, 0.3, 1};
texture DiffuseTexture : TextureDiffuse;
texture BumpTexture : TextureBump;
texture EnvironmentTexture : TextureEnvironment;
texture ReflectionTexture : TextureReflection;
#ifdef USE_REFRACTION_TEXTURE
texture DepthTexture : TextureDepth;
texture RefractionTexture : TextureRefraction;
float RefractIntensity : RefractIntensityPixel;
float4 RefractFog : RefractFogColor;
float RefractAttenuation : RefractAttenuation;
sampler2D DepthSampler = sampler_state { Texture = <DepthTexture>; MinFilter = POINT; MagFilter = POINT; AddressU = WRAP; AddressV = WRAP; };
sampler2D RefractionSampler = sampler_state { Texture = <RefractionTexture>; MinFilter = LINEAR; MagFilter = LINEAR; AddressU = WRAP; AddressV = WRAP; };
#endif
#ifdef USE_SPECULAR_PLANAR_TEXTURE
texture SpecularTexture : TextureSpecular;
sampler2D SpecularSampler = sampler_state { Texture = <SpecularTexture>; MinFilter = LINEAR; MagFilter = LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
#endif
#ifdef USE_SPECULAR_LIGHTSOURCE
float4 LightPosition : LightPosition;
float4 LightColor : LightColor;
float SpecularPower : SpecularPower = 40;
float SpecularLevel : SpecularLevel = 2;
#endif
sampler2D BumpSampler = sampler_state { Texture = <BumpTexture>; MinFilter = LINEAR; MagFilter = LINEAR; MipFilter = LINEAR; AddressU = WRAP; AddressV = WRAP; };
samplerCUBE EnvironmentSampler = sampler_state { Texture = <EnvironmentTexture>; MinFilter = LINEAR; MagFilter = LINEAR; };
sampler2D ReflectionSampler = sampler_state { Texture = <ReflectionTexture>; MinFilter = LINEAR; MagFilter = LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

struct WaterVertex {
  float4 position : POSITION;
  float4 screen : TEXCOORD0;
  float3 world : TEXCOORD1;
  float2 bump1 : TEXCOORD2;
  float2 bump2 : TEXCOORD3;
  float2 bump3 : TEXCOORD4;
};

WaterVertex SurfaceVS(float3 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0) {
  WaterVertex o;
  o.position = mul(float4(position, 1), MatrixWorldViewProjection);
  o.screen = o.position;
  o.world = mul(float4(position, 1), MatrixWorld).xyz;
  o.bump1 = (uv * BumpTile + BumpDispl1.xy) * 2;
  o.bump2 = (uv * BumpTile + BumpDispl2.xy) * 4;
  o.bump3 = (uv * BumpTile + BumpDispl3.xy) * 8;
  return o;
}

float3 SurfaceNormal(WaterVertex i) {
  float3 sum = tex2D(BumpSampler, i.bump1).rgb + tex2D(BumpSampler, i.bump2).rgb + tex2D(BumpSampler, i.bump3).rgb;
  return normalize(sum * 2 - 3);
}

float4 SurfacePS(WaterVertex i) : COLOR {
  float3 n = SurfaceNormal(i);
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
  float fresnel = saturate(pow(1 - dot(nr, -e), FresnelPower)) * 0.85741376962 + 0.14258623038;
  float4 result = lerp(FogColor, lerp(refraction, reflection, fresnel), 1 / exp(d2 * FogDensity2));
#ifdef USE_SPECULAR_PLANAR_TEXTURE
  result += tex2D(SpecularSampler, q);
#endif
  return result;
}

#ifdef USE_SPECULAR_LIGHTSOURCE
float4 HighlightPS(WaterVertex i) : COLOR {
  float3 n = SurfaceNormal(i);
  float3 v = normalize(EyePosition.xyz - i.world);
  float3 l = normalize(i.world - LightPosition.xyz);
  float x = saturate(dot(reflect(l, n), v));
  return pow(abs(x), SpecularPower) * SpecularLevel * LightColor;
}
#endif

technique main {
  pass p0 {
    VertexShader = compile vs_1_1 SurfaceVS();
    PixelShader = compile ps_2_0 SurfacePS();
    AlphaBlendEnable = FALSE;
    AlphaTestEnable = FALSE;
  }
#ifdef USE_SPECULAR_LIGHTSOURCE
  pass p1 {
    VertexShader = compile vs_1_1 SurfaceVS();
    PixelShader = compile ps_2_0 HighlightPS();
    AlphaBlendEnable = TRUE;
    SrcBlend = ONE;
    DestBlend = ONE;
  }
#endif
}
