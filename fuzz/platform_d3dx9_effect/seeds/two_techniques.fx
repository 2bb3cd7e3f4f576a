// small water-like effect
float4x4 WorldViewProj : MatrixWorldViewProjection;
float4 Tint : MaterialTint <string UIName = "Tint"; float UIMin = 0.0;> = {1, 0.5, 0.25, 1};
float Scale : ScaleFactor = 2.0;
#ifdef USE_TINT
float Extra : ExtraValue = 3;
#endif
texture DiffuseMap : TextureDiffuse;
sampler2D DiffuseSampler = sampler_state {
  Texture = <DiffuseMap>;
  MinFilter = LINEAR;
  MagFilter = POINT;
  AddressU = CLAMP;
};

struct VsOut {
  float4 pos : POSITION;
  float2 uv : TEXCOORD0;
};

VsOut MainVS(float3 pos : POSITION, float2 uv : TEXCOORD0) {
  VsOut o;
  o.pos = mul(float4(pos, 1), WorldViewProj);
  o.uv = uv * Scale;
  return o;
}

float4 MainPS(float2 uv : TEXCOORD0, uniform bool tinted) : COLOR {
  float4 c = tex2D(DiffuseSampler, uv);
#ifdef USE_TINT
  if (tinted) c *= Tint * Extra;
#endif
  return c;
}

technique Full <string Description = "full";> {
  pass P0 {
    VertexShader = compile vs_2_0 MainVS();
    PixelShader = compile ps_2_0 MainPS(true);
    AlphaBlendEnable = TRUE;
    SrcBlend = SRCALPHA;
    DestBlend = INVSRCALPHA;
    CullMode = NONE;
  }
}

technique Simple {
  pass P0 {
    VertexShader = compile vs_2_0 MainVS();
    PixelShader = compile ps_2_0 MainPS(false);
    ZEnable = FALSE;
  }
  pass P1 {
    FillMode = WIREFRAME;
    PixelShader = NULL;
  }
}
