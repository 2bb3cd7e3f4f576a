
struct VsOut {
};VsOut MainVS(float) { 
}
technique {
  pass {VertexShader= compile vs_2_0 MainVS();}}
