vs_3_0
dcl_position v0
dcl_position o0
defi i0, 4, 0, 1, 0
loop aL, i0
add r0, r0, c[aL + 2]
endloop
setp_gt p0, r0.x, c0.x
(p0) mov o0, v0
mov o0, r0
