/*
 * Answers a ray-against-box query by handing its arguments unchanged to RayIntersectsBox, whose
 * result it returns.
 */
#include "Engine/Graphics/AABB.h"

#include "Engine/Graphics/GeometryHelpers.h"

bool AABB::IntersectsRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& boxMin,
                         const D3DXVECTOR3& boxMax) {
  return RayIntersectsBox(origin, direction, boxMin, boxMax);
}
