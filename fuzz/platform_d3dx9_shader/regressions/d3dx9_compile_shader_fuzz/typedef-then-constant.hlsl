typedef float2 E;
float E;