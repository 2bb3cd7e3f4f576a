VertexShader vs;
PixelShader ps = asm { ps_2_0 mov oC0, c0 };
texture t;
sampler s = sampler_state { Texture = (t); };
technique T { pass P { VertexShader = <vs>; PixelShader = ps; Sampler[0] = <s>; Texture[1] = t; } }
