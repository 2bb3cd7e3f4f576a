#define D(t) t E;
D(float)
D(float2)