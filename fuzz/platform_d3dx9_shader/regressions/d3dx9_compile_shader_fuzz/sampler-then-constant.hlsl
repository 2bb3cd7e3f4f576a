sampler E;
float E;