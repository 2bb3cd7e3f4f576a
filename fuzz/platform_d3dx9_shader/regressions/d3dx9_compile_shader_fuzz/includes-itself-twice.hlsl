#include "self"
#include "self"
float4 main() : COLOR { return 0; }
