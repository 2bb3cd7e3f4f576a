float4x4 View;
float4 Plane = {0, 1, 0, -2};
int Mode < string UIName = "mode"; > = 2;
technique T < float Version = 1.5; > {
  pass P {
    ZEnable = FALSE;
    ColorWriteEnable = RED | GREEN;
    FogColor = 0x00FF8040;
    ColorOp[1] = MODULATE;
    AddressV[2] = MIRROR;
    ViewTransform = <View>;
    LightDiffuse[1] = {1, 0.5, 0, 1};
    ClipPlane[0] = <Plane>;
    VertexShaderConstantF[5] = {1, 2, 3, 4};
    PixelShader = asm { ps_2_0 mov oC0, c0 };
  }
}
