float f(struct E { float a; } q) { return 0; }
float E;