#pragma once
// Intersection tests, direction angles and a table square root for picking, light selection and the vertex
// modifiers. Points and vectors are (x, y, z); matrices transform row vectors.

#include <d3dx9math.h>

// -1e-5 < x < 1e-5.
bool IsNearZero(float x);
// -1 for negative values, else 1.
float Sign(float x);
// One axis of a slab test: narrows [start, end] of the ray origin + t × direction to the slab [lo, hi]; false
// once the ray cannot meet the box any more.
bool ClipSlab(float origin, float direction, float lo, float hi, float& start, float& end);
// The ray t >= 0 against the box; a ray that starts inside meets it.
bool RayIntersectsBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& boxMin,
                      const D3DXVECTOR3& boxMax);
bool SphereIntersectsBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float radius,
                         const D3DXVECTOR3& centre);
// The box in its own space, placed by boxToWorld; the sphere in world space. False for a matrix that cannot
// be inverted (the box has no volume left to touch).
bool SphereIntersectsTransformedBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax,
                                    const D3DXMATRIX& boxToWorld, float radius, const D3DXVECTOR3& centre);
// Yaw about z from the x axis and pitch towards -z; each output is written only when given.
void DirectionToAngles(const D3DXVECTOR3& direction, float* yaw, float* pitch);
D3DXVECTOR3 AnglesToDirection(float yaw, float pitch);
// From a towards b along the shorter way round.
float LerpAngle(float a, float b, float t);
D3DXVECTOR3 SlerpDirection(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float t);
// The square root of x >= 0 to about 15 bits, from a table.
float FastSqrt(float x);
