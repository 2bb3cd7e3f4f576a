float g;
float4 main() : COLOR { return g--; }