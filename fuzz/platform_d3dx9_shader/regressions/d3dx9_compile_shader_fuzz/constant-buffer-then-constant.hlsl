cbuffer B { float2 E; };
float E;