#pragma once
// Axis-aligned boxes.

#include <d3dx9math.h>

struct AABB {
  // Slab test of the ray origin + t × direction, t ≥ 0, against the box [boxMin, boxMax].
  static bool IntersectsRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& boxMin,
                            const D3DXVECTOR3& boxMax);
};
