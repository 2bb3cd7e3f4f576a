#include "Engine/Graphics/AABB.h"

#include <algorithm>
#include <cfloat>

bool AABB::IntersectsRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& boxMin,
                         const D3DXVECTOR3& boxMax) {
  float tmin = -FLT_MAX, tmax = FLT_MAX;
  for (int axis = 0; axis < 3; ++axis) {
    const float o = origin[axis], d = direction[axis], lo = boxMin[axis], hi = boxMax[axis];
    if (d > -1e-5f && d < 1e-5f) {
      // Parallel to this slab: inside it or never.
      if (o < lo || o > hi) return false;
      continue;
    }
    if ((o < lo && d < 0.0f) || (o > hi && d > 0.0f)) return false;
    const float t1 = (lo - o) / d, t2 = (hi - o) / d;
    tmin = std::max(tmin, std::min(t1, t2));
    tmax = std::min(tmax, std::max(t1, t2));
    if (tmin > tmax || tmax < 0.0f) return false;
  }
  return true;
}
