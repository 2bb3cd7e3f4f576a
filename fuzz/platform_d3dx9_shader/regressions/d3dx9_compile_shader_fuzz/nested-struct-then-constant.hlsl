struct A { struct E { float b; } m; };
float E;