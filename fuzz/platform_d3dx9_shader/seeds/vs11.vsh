vs_1_1
dcl_position v0
dcl_normal v1
m4x4 oPos, v0, c0
mov a0.x, c4.x
dp3 oD0, v1, c[a0.x + 5]
mov oT0.xy, v0
