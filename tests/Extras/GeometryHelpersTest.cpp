// Intersection tests, angles and the table square root.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Graphics/GeometryHelpers.h"

namespace {

D3DXVECTOR3 V(float x, float y, float z) { return D3DXVECTOR3(x, y, z); }
constexpr float Pi = 3.1415927f;

}  // namespace

TEST(GeometryHelpers, NearZeroAndSign) {
  // The limit itself does not count as near zero; only values strictly below 1e-5 do.
  EXPECT_FALSE(IsNearZero(1e-5f));
  EXPECT_FALSE(IsNearZero(-1e-5f));
  EXPECT_TRUE(IsNearZero(0.0f));
  EXPECT_TRUE(IsNearZero(9e-6f));
  EXPECT_EQ(Sign(-0.5f), -1.0f);
  // Zero counts as positive, so the result is never 0 and can be used as a factor.
  EXPECT_EQ(Sign(0.0f), 1.0f);
  EXPECT_EQ(Sign(2.0f), 1.0f);
}

TEST(GeometryHelpers, RayAgainstBox) {
  const D3DXVECTOR3 lo = V(-1, -1, -1), hi = V(1, 1, 1);
  struct Case {
    const char* what;
    D3DXVECTOR3 origin, direction;
    bool hit;
  };
  // Bounds belong to the box. In the diagonal miss the ray is within x for 4 to 6 but within y
  // only for -1 to 1, and these do not overlap. In the diagonal hit both ranges are 1 to 3.
  const Case cases[] = {
      {"straight through", V(-5, 0, 0), V(1, 0, 0), true},
      {"starting inside", V(0, 0, 0), V(0, 0, 1), true},
      {"parallel outside the slab", V(-5, 2, 0), V(1, 0, 0), false},
      {"parallel on the slab's bound", V(-5, 1, 0), V(1, 0, 0), true},
      {"pointing away from a box behind it", V(5, 0, 0), V(1, 0, 0), false},
      {"diagonal miss", V(-5, 0, 0), V(1, 1, 0), false},
      {"diagonal hit", V(-2, -2, 0), V(1, 1, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RayIntersectsBox(c.origin, c.direction, lo, hi), c.hit);
  }
  float start = -1e30f, end = 1e30f;
  // From -5 at speed 2 the slab is entered at (-1 + 5) / 2 = 2 and left at (1 + 5) / 2 = 3. Both
  // lie within the wide starting range and replace its ends.
  EXPECT_TRUE(ClipSlab(-5, 2, -1, 1, start, end));
  EXPECT_FLOAT_EQ(start, 2.0f);
  EXPECT_FLOAT_EQ(end, 3.0f);
}

TEST(GeometryHelpers, SpheresAgainstBoxes) {
  const D3DXVECTOR3 lo = V(0, 0, 0), hi = V(2, 2, 2);
  EXPECT_TRUE(SphereIntersectsBox(lo, hi, 0.01f, V(1, 1, 1)));  // centre inside
  EXPECT_TRUE(SphereIntersectsBox(lo, hi, 1.0f, V(3, 1, 1)));   // touching a face
  // The nearest point is (2, 2, 1), about 1.414 away: out of reach for radius 1, within reach for
  // 1.5.
  EXPECT_FALSE(SphereIntersectsBox(lo, hi, 1.0f, V(3, 3, 1)));  // near an edge, not reaching it
  EXPECT_TRUE(SphereIntersectsBox(lo, hi, 1.5f, V(3, 3, 1)));

  // The box moved by 10 along x and scaled by 2: the radius is measured in the box's own space.
  D3DXMATRIX scale, move, world;
  D3DXMatrixScaling(&scale, 2, 2, 2);
  D3DXMatrixTranslation(&move, 10, 0, 0);
  // With row vectors the left matrix acts first, so the box is scaled and then moved. It spans 10
  // to 14 along x and 0 to 4 along y and z.
  world = scale * move;
  // In box space the centre is (2.5, 1, 1), half a unit from the face. Radius 1 shrinks to 0.5 and
  // just touches, while 0.9 becomes 0.45 and misses.
  EXPECT_TRUE(SphereIntersectsTransformedBox(lo, hi, world, 1.0f, V(15, 2, 2)));
  EXPECT_FALSE(SphereIntersectsTransformedBox(lo, hi, world, 0.9f, V(15, 2, 2)));
  EXPECT_FALSE(SphereIntersectsTransformedBox(lo, hi, world, 1.0f, V(2, 2, 2)));
  D3DXMATRIX flat;
  D3DXMatrixScaling(&flat, 1, 0, 1);
  // A matrix that flattens an axis has no inverse, so the answer is false however large the
  // sphere.
  EXPECT_FALSE(SphereIntersectsTransformedBox(lo, hi, flat, 100.0f, V(1, 1, 1)));
}

TEST(GeometryHelpers, AnglesAndDirections) {
  // Starting values that cannot be the answer show that both outputs are written.
  float yaw = 5, pitch = 5;
  DirectionToAngles(V(0, 0, 1), &yaw, &pitch);
  EXPECT_FLOAT_EQ(yaw, 0.0f);
  // Pitch is negative for upward directions. Straight up has no heading, so yaw is set to 0.
  EXPECT_FLOAT_EQ(pitch, -Pi / 2);
  const D3DXVECTOR3 up = AnglesToDirection(yaw, pitch);
  EXPECT_NEAR(up.x, 0.0f, 1e-6f);
  EXPECT_NEAR(up.y, 0.0f, 1e-6f);
  EXPECT_NEAR(up.z, 1.0f, 1e-6f);

  // Both halves of the yaw range come back.
  for (float a : {0.3f, 1.2f, 2.0f, 3.0f, -0.7f}) {
    SCOPED_TRACE(a);
    const D3DXVECTOR3 d = AnglesToDirection(a, 0.4f);
    float y, p;
    DirectionToAngles(d, &y, &p);
    // Directions are compared instead of angles, because different pairs of angles can describe
    // the same direction.
    const D3DXVECTOR3 again = AnglesToDirection(y, p);
    EXPECT_NEAR(again.x, d.x, 1e-5f);
    EXPECT_NEAR(again.y, d.y, 1e-5f);
    EXPECT_NEAR(again.z, d.z, 1e-5f);
  }
  float onlyPitch = 0;
  // Either half can be asked for alone: a null yaw pointer is skipped.
  DirectionToAngles(V(1, 0, 0), nullptr, &onlyPitch);
  EXPECT_FLOAT_EQ(onlyPitch, 0.0f);

  // The shorter way from 3 to -3 passes pi, not 0.
  EXPECT_NEAR(LerpAngle(3.0f, -3.0f, 0.5f), Pi, 1e-5f);
  EXPECT_FLOAT_EQ(LerpAngle(0.0f, 1.0f, 0.25f), 0.25f);
  const D3DXVECTOR3 half = SlerpDirection(V(1, 0, 0), V(0, 2, 0), 0.5f);
  // The second direction has length 2, yet the halfway result has length 1, so input lengths do
  // not tilt it.
  EXPECT_NEAR(half.x, std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(half.y, std::sqrt(0.5f), 1e-5f);
}

TEST(GeometryHelpers, TableSquareRoot) {
  EXPECT_EQ(FastSqrt(4.0f), 2.0f);
  EXPECT_EQ(FastSqrt(1.0f), 1.0f);
  EXPECT_EQ(FastSqrt(0.0f), 0.0f);
  for (float x : {2.0f, 3.0f, 0.37f, 12345.6f, 1e-8f, 7.5e20f}) {
    SCOPED_TRACE(x);
    // The quotient gives the relative error, so one bound serves both 1e-8 and 7.5e20.
    EXPECT_NEAR(FastSqrt(x) / std::sqrt(x), 1.0f, 1.0f / 32768.0f);
  }
}
