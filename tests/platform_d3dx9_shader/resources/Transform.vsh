vs_1_1
#include "Transform.inc"
mov oD0, c4
