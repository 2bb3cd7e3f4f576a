/*
 * Provides geometry maths: ray and sphere tests against boxes, conversion between directions and
 * angles, and a table-driven square root. The ray test narrows one shared parameter interval axis
 * by axis, and the direction interpolation goes through yaw and pitch and back. The functions keep
 * no state apart from the square root table, which is filled on first use.
 */
#include "Engine/Graphics/GeometryHelpers.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr float Epsilon = 1e-5f;
constexpr float Pi = 3.1415927f;
constexpr float TwoPi = 6.2831855f;

float SquaredDistanceToBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, const D3DXVECTOR3& c) {
  float sum = 0.0f;
  for (int axis = 0; axis < 3; ++axis) {
    if (c[axis] < boxMin[axis])
      sum += (c[axis] - boxMin[axis]) * (c[axis] - boxMin[axis]);
    else if (c[axis] > boxMax[axis])
      sum += (c[axis] - boxMax[axis]) * (c[axis] - boxMax[axis]);
  }
  return sum;
}

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

float FromBits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// Mantissas of the square roots over [2, 4) then [1, 2), indexed by the lowest exponent bit and the upper 15
// mantissa bits of the argument.
const std::array<uint32_t, 65536>& SqrtTable() {
  static const std::array<uint32_t, 65536> table = [] {
    std::array<uint32_t, 65536> t{};
    for (uint32_t i = 0; i < 32768; ++i) {
      const float low = FromBits((127u << 23) | (i << 8));
      const float high = FromBits((128u << 23) | (i << 8));
      t[i] = Bits(std::sqrt(high)) & 0x7FFFFFu;
      t[i + 32768] = Bits(std::sqrt(low)) & 0x7FFFFFu;
    }
    return t;
  }();
  return table;
}

}  // namespace

bool IsNearZero(float x) { return x > -Epsilon && x < Epsilon; }

float Sign(float x) { return x < 0.0f ? -1.0f : 1.0f; }

// Narrows start and end to the part of the ray within one slab. With origin 0, direction 2 and a
// slab from 4 to 6, the part runs from 2 to 3. The caller must pass the same start and end for
// each axis.
bool ClipSlab(float origin, float direction, float lo, float hi, float& start, float& end) {
  // A ray parallel to the slab would divide by almost zero; it misses or leaves the interval
  // unchanged.
  if (IsNearZero(direction)) return lo <= origin && origin <= hi;
  if ((origin < lo && direction < 0.0f) || (origin > hi && direction > 0.0f)) return false;
  const float inv = 1.0f / direction;
  const float t1 = (hi - origin) * inv, t2 = (lo - origin) * inv;
  const float near = t1 < t2 ? t1 : t2, far = t1 < t2 ? t2 : t1;
  if (near > start) start = near;
  if (far < end) end = far;
  // A negative end means the box lies behind the origin; a negative start is fine, since the
  // origin may be inside.
  return start <= end && end >= 0.0f;
}

bool RayIntersectsBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& boxMin,
                      const D3DXVECTOR3& boxMax) {
  float start = -FLT_MAX, end = FLT_MAX;
  for (int axis = 0; axis < 3; ++axis)
    if (!ClipSlab(origin[axis], direction[axis], boxMin[axis], boxMax[axis], start, end)) return false;
  return true;
}

bool SphereIntersectsBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float radius,
                         const D3DXVECTOR3& centre) {
  return radius * radius >= SquaredDistanceToBox(boxMin, boxMax, centre);
}

// Works in the box's own space, where the box is axis aligned; the radius is measured there
// through a transformed edge point. A matrix without an inverse counts as no hit.
bool SphereIntersectsTransformedBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax,
                                    const D3DXMATRIX& boxToWorld, float radius, const D3DXVECTOR3& centre) {
  D3DXMATRIX inverse;
  if (!D3DXMatrixInverse(&inverse, nullptr, &boxToWorld)) return false;
  D3DXVECTOR3 c, e;
  const D3DXVECTOR3 edge = centre + D3DXVECTOR3(0.0f, 0.0f, radius);
  D3DXVec3TransformCoord(&c, &centre, &inverse);
  D3DXVec3TransformCoord(&e, &edge, &inverse);
  const D3DXVECTOR3 r = e - c;
  return D3DXVec3LengthSq(&r) >= SquaredDistanceToBox(boxMin, boxMax, c);
}

// Expects a unit direction; either output may be null. For (-1, 0, 0) the asin is 0 and the
// mirroring gives a yaw of Pi. Straight up, yaw is 0 / 0, and the NaN becomes 0.
void DirectionToAngles(const D3DXVECTOR3& direction, float* yaw, float* pitch) {
  if (yaw) {
    float y = std::asin(direction.y / std::sqrt(direction.x * direction.x + direction.y * direction.y));
    if (direction.x < 0.0f) y = Pi - y;
    *yaw = std::isnan(y) ? 0.0f : y;
  }
  if (pitch) {
    const float p = -std::asin(direction.z);
    *pitch = std::isnan(p) ? 0.0f : p;
  }
}

D3DXVECTOR3 AnglesToDirection(float yaw, float pitch) {
  D3DXMATRIX ry, rz, m;
  D3DXMatrixRotationY(&ry, pitch);
  D3DXMatrixRotationZ(&rz, yaw);
  // Pitch comes first, then yaw, which makes this the inverse of DirectionToAngles.
  D3DXMatrixMultiply(&m, &ry, &rz);
  const D3DXVECTOR3 x(1.0f, 0.0f, 0.0f);
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &x, &m);
  return out;
}

// Takes the short way round: from 3 to -3 the difference -6 becomes about +0.283. The result is
// not wrapped back, so it may exceed Pi.
float LerpAngle(float a, float b, float t) {
  float d = b - a;
  if (std::fabs(d) > Pi) d = (d < 0.0f ? 1.0f : -1.0f) * (TwoPi - std::fabs(d));
  return a + d * t;
}

D3DXVECTOR3 SlerpDirection(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float t) {
  D3DXVECTOR3 a, b;
  D3DXVec3Normalize(&a, &from);
  D3DXVec3Normalize(&b, &to);
  float yawA, pitchA, yawB, pitchB;
  DirectionToAngles(a, &yawA, &pitchA);
  DirectionToAngles(b, &yawB, &pitchB);
  return AnglesToDirection(LerpAngle(yawA, yawB, t), LerpAngle(pitchA, pitchB, t));
}

// Halves the exponent by integer arithmetic and looks up the mantissa. For 4.0 the exponent part
// becomes that of 2.0 and the index is 32768, whose mantissa is 0, giving 2.0. The lowest 8
// mantissa bits of x are ignored.
float FastSqrt(float x) {
  const uint32_t b = Bits(x);
  if (b == 0) return 0.0f;
  const uint32_t exponent = (((b - 0x3F800000u) >> 1) + 0x3F800000u) & 0x7F800000u;
  return FromBits(exponent | SqrtTable()[(b >> 8) & 0xFFFFu]);
}
