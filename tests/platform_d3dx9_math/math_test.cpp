/*
 * Checks the D3DX math functions against hand-worked numbers and against one another. A typical
 * test builds a matrix, quaternion or plane through the library, sends points or directions
 * through it, and compares the outcome with Near, or with SameRotation for quaternions, whose sign
 * is free. Small builder functions return matrices by value so that tables and products can use
 * them inline. The expected numbers rest on row vectors: a point is multiplied from the left, so
 * in A * B the A step acts first and a translation sits in the last row. The tests share only
 * constants and helpers, so their order does not matter.
 */
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "d3dx9.h"

namespace {

// Absolute, not relative, tolerance. It suits values around 1; tests whose values grow larger or
// pass through more steps hand in their own, wider eps.
constexpr float kEps = 1e-5f;

::testing::AssertionResult Near(const D3DXMATRIX &a, const D3DXMATRIX &b, float eps = kEps) {
  // Stops at the first element outside eps and names it with one-based row and column, so m[3][0]
  // is reported as _41, the same form as the matrix member names.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(a.m[r][c] - b.m[r][c]) > eps)
        return ::testing::AssertionFailure() << "element _" << r + 1 << c + 1 << ": " << a.m[r][c] << " vs "
                                             << b.m[r][c];
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Near(const D3DXVECTOR3 &a, const D3DXVECTOR3 &b, float eps = kEps) {
  // The limit holds for x, y and z separately, not for the distance between the points, and a
  // difference of exactly eps still passes.
  if (std::fabs(a.x - b.x) > eps || std::fabs(a.y - b.y) > eps || std::fabs(a.z - b.z) > eps)
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
  return ::testing::AssertionSuccess();
}

// Quaternions q and -q are the same rotation.
::testing::AssertionResult SameRotation(const D3DXQUATERNION &a, const D3DXQUATERNION &b, float eps = kEps) {
  // A negative dot product means b lies on the opposite side, so b is negated before comparing.
  // With a = (0, 0, 0, 1) and b = (0, 0, 0, -1) the dot is -1, s is -1, and both w values compare
  // as 1.
  const float s = D3DXQuaternionDot(&a, &b) < 0 ? -1.0f : 1.0f;
  if (std::fabs(a.x - s * b.x) > eps || std::fabs(a.y - s * b.y) > eps || std::fabs(a.z - s * b.z) > eps ||
      std::fabs(a.w - s * b.w) > eps)
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
  return ::testing::AssertionSuccess();
}

// Treats v as a point with w = 1 and divides the result by its w, so the same helper serves rigid
// transforms, where w stays 1, and perspective projections, where it does not.
D3DXVECTOR3 Apply(const D3DXMATRIX &m, const D3DXVECTOR3 &v) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

// One row of the quarter-turn table. It holds a builder instead of a finished matrix, so the test
// chooses the angle and every way of making a rotation goes through the same checks.
struct RotationCase {
  const char *name;
  D3DXMATRIX (*make)(float);
  D3DXVECTOR3 in;
  D3DXVECTOR3 out;  // after a quarter turn
};

// The D3DX builders return their output pointer. Dereferencing it in the return statement copies
// the matrix out before the local m goes away.
D3DXMATRIX RotX(float a) { D3DXMATRIX m; return *D3DXMatrixRotationX(&m, a); }
D3DXMATRIX RotY(float a) { D3DXMATRIX m; return *D3DXMatrixRotationY(&m, a); }
D3DXMATRIX RotZ(float a) { D3DXMATRIX m; return *D3DXMatrixRotationZ(&m, a); }
// The axis is deliberately not of unit length here, nor in the next two builders (5, 0.5 and 2).
// The table expects the same result as for RotX, RotY and RotZ, so the function must normalise the
// axis itself.
D3DXMATRIX RotAxisX(float a) { D3DXMATRIX m; D3DXVECTOR3 v(5, 0, 0); return *D3DXMatrixRotationAxis(&m, &v, a); }
D3DXMATRIX RotAxisY(float a) { D3DXMATRIX m; D3DXVECTOR3 v(0, 0.5f, 0); return *D3DXMatrixRotationAxis(&m, &v, a); }
D3DXMATRIX RotAxisZ(float a) { D3DXMATRIX m; D3DXVECTOR3 v(0, 0, 2); return *D3DXMatrixRotationAxis(&m, &v, a); }
// Reaches the matrix by way of a quaternion, so its table row covers both the axis-to-quaternion
// and the quaternion-to-matrix step with the expectation used for RotZ.
D3DXMATRIX RotQuatZ(float a) {
  D3DXQUATERNION q;
  D3DXVECTOR3 z(0, 0, 1);
  D3DXQuaternionRotationAxis(&q, &z, a);
  D3DXMATRIX m;
  return *D3DXMatrixRotationQuaternion(&m, &q);
}

// Left-handed rotations: looking down the axis towards the origin, a positive angle turns clockwise.
const RotationCase kRotations[] = {
    {"X", RotX, {0, 1, 0}, {0, 0, 1}},          {"Y", RotY, {0, 0, 1}, {1, 0, 0}},
    {"Z", RotZ, {1, 0, 0}, {0, 1, 0}},          {"AxisX", RotAxisX, {0, 1, 0}, {0, 0, 1}},
    {"AxisY", RotAxisY, {0, 0, 1}, {1, 0, 0}},  {"AxisZ", RotAxisZ, {1, 0, 0}, {0, 1, 0}},
    {"QuaternionZ", RotQuatZ, {1, 0, 0}, {0, 1, 0}},
};

TEST(D3DXMatrix, QuarterTurnsMoveTheAxesAsDirect3DDoes) {
  for (const auto &c : kRotations) {
    // Adds the row's name to any failure below, since the checks themselves are the same for all
    // rows.
    SCOPED_TRACE(c.name);
    const D3DXMATRIX m = c.make(D3DX_PI / 2);
    // For X the input (0, 1, 0) picks out the second matrix row (0, cos, sin), which is (0, 0, 1)
    // at a quarter turn. A transposed matrix would give (0, 0, -1) and fail.
    EXPECT_TRUE(Near(Apply(m, c.in), c.out));
    // The same matrix is its own inverse's transpose (orthonormal) and has determinant 1.
    EXPECT_NEAR(D3DXMatrixDeterminant(&m), 1.0f, kEps);
    D3DXMATRIX inv, tr;
    // The determinant output is optional and is passed as null here. A null return would mean a
    // singular matrix and leave inv unset, hence ASSERT, which ends the test before inv is read.
    ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &m), nullptr);
    EXPECT_TRUE(Near(inv, *D3DXMatrixTranspose(&tr, &m)));
  }
}

TEST(D3DXMatrix, ElementLayoutOfTheBasicTransforms) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 1, 2, 3);
  // Compared exactly, because translation and scaling only place the given numbers and involve no
  // rounding. The rotations below use Near, since they depend on sine and cosine.
  EXPECT_EQ(m, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1));
  D3DXMatrixScaling(&m, 2, 3, 4);
  EXPECT_EQ(m, D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1));
  // An angle that is not a multiple of a quarter turn keeps sine and cosine different and nonzero,
  // so a swapped element or a wrong sign shows up.
  const float c = std::cos(0.3f), s = std::sin(0.3f);
  D3DXMatrixRotationX(&m, 0.3f);
  EXPECT_TRUE(Near(m, D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1)));
  D3DXMatrixRotationY(&m, 0.3f);
  EXPECT_TRUE(Near(m, D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1)));
  D3DXMatrixRotationZ(&m, 0.3f);
  EXPECT_TRUE(Near(m, D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)));
  // Row vectors: the point is scaled first, then moved.
  D3DXMATRIX s2, t;
  D3DXMatrixScaling(&s2, 2, 2, 2);
  D3DXMatrixTranslation(&t, 10, 0, 0);
  // s2 * t doubles (1, 1, 1) to (2, 2, 2) and then adds 10 to x. The order t * s2 would double the
  // shift as well and give x = 22.
  EXPECT_TRUE(Near(Apply(s2 * t, D3DXVECTOR3(1, 1, 1)), D3DXVECTOR3(12, 2, 2)));
}

TEST(D3DXMatrix, AnglesToDirectionProduct) {
  // (1, 0, 0) x RotationY(pitch) x RotationZ(yaw) = (cos p cos y, cos p sin y, -sin p).
  const float pitch = 0.4f, yaw = -1.1f;
  // Pitch must be the left factor. It takes (1, 0, 0) to (cos p, 0, -sin p), and the yaw then
  // turns only the x and y parts, which leaves z at -sin p.
  const D3DXMATRIX m = RotY(pitch) * RotZ(yaw);
  D3DXVECTOR3 d;
  D3DXVECTOR3 x(1, 0, 0);
  D3DXVec3TransformNormal(&d, &x, &m);
  EXPECT_TRUE(Near(d, D3DXVECTOR3(std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw), -std::sin(pitch))));
}

TEST(D3DXMatrix, InverseOfAKnownMatrix) {
  const D3DXMATRIX m(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1);
  D3DXMATRIX inv;
  float det = 0;
  // Success returns the very pointer that was passed in, which is what allows these functions to
  // be nested in one expression.
  ASSERT_EQ(D3DXMatrixInverse(&inv, &det, &m), &inv);
  // The upper part is diagonal, so the determinant is 2 * 4 * 8 * 1 = 64.
  EXPECT_FLOAT_EQ(det, 64.0f);
  // The inverse has to undo the move after undoing the scale, so its last row is -1/2, -2/4 and
  // -3/8.
  EXPECT_TRUE(Near(inv, D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1)));

  // A general matrix: M x M^-1 = I, and inversion in place works.
  D3DXMATRIX g(3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3), orig = g, id;
  // Input and output are the same object, so the function must not overwrite elements it has yet
  // to read. orig was copied beforehand because g no longer holds the source after this call.
  ASSERT_NE(D3DXMatrixInverse(&g, nullptr, &g), nullptr);
  D3DXMatrixIdentity(&id);
  // The wider tolerance allows for rounding that builds up through the inversion and the product.
  EXPECT_TRUE(Near(orig * g, id, 1e-4f));
}

// On failure the function returns null and leaves the output matrix alone, yet still reports the
// determinant. The fill values 7 and 99 differ from any plausible result, so both an unwanted
// write and a missing one can be seen.
TEST(D3DXMatrix, SingularMatrixHasNoInverseAndKeepsTheOutput) {
  const D3DXMATRIX flat(1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1);  // two rows parallel
  D3DXMATRIX out(7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7);
  const D3DXMATRIX before = out;
  float det = 99;
  EXPECT_EQ(D3DXMatrixInverse(&out, &det, &flat), nullptr);
  // Exact zero is a fair demand: the second row is twice the first, and the products of such small
  // whole numbers cancel without rounding.
  EXPECT_EQ(det, 0.0f);
  EXPECT_EQ(out, before);
}

TEST(D3DXMatrix, OperatorsAndMultiplyAgree) {
  const D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  const D3DXMATRIX b(2, 0, 1, 0, 0, 1, 0, 3, 1, 0, 2, 0, 0, 4, 0, 1);
  D3DXMATRIX p;
  D3DXMatrixMultiply(&p, &a, &b);
  // All elements are small whole numbers that a float holds exactly, so the comparisons of whole
  // matrices in this test can use plain equality.
  EXPECT_EQ(p, a * b);
  EXPECT_FLOAT_EQ(p._11, 1 * 2 + 2 * 0 + 3 * 1 + 4 * 0);
  // Row 2 of a times column 4 of b: 0 + 18 + 0 + 8 = 26. The transposed order of factors would
  // give another number.
  EXPECT_FLOAT_EQ(p._24, 5 * 0 + 6 * 3 + 7 * 0 + 8 * 1);
  D3DXMATRIX c = a;
  c *= b;
  EXPECT_EQ(c, p);
  // c equals p at this point, so squaring it in place must match p * p, which is computed into a
  // separate object.
  D3DXMatrixMultiply(&c, &c, &c);  // aliasing both inputs
  EXPECT_EQ(c, p * p);
  EXPECT_EQ((a + b) - b, a);
  EXPECT_EQ(2.0f * a, a * 2.0f);
  // The call operator counts from zero, unlike the _11 names: (2, 3) is the third row and fourth
  // column, the member _34.
  EXPECT_FLOAT_EQ(a(2, 3), 12.0f);
}

TEST(D3DXMatrix, AlignedMatrixSitsOnSixteenBytes) {
  // Sixteen floats take 64 bytes, so neither type may carry padding or extra members. The size is
  // also a multiple of 16, which keeps every element of an array aligned once the first one is.
  static_assert(alignof(D3DXMATRIXA16) == 16 && sizeof(D3DXMATRIXA16) == 64 && sizeof(D3DXMATRIX) == 64);
  char pad = 0;
  D3DXMATRIXA16 onStack;
  (void)pad;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&onStack) % 16, 0u);
  // The matrices are kept alive together, so the eight allocations get eight different addresses.
  // A single one could fall on a multiple of 16 by chance.
  std::vector<std::unique_ptr<D3DXMATRIXA16>> heap;
  for (int i = 0; i < 8; ++i) {
    heap.push_back(std::make_unique<D3DXMATRIXA16>());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(heap.back().get()) % 16, 0u);
  }
  // Array new may be served by a different operator than single new, so it is checked separately.
  // Element 1 lies 64 bytes after element 0 and shares its alignment.
  std::unique_ptr<D3DXMATRIXA16[]> arr(new D3DXMATRIXA16[3]);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&arr[1]) % 16, 0u);
  D3DXMATRIX plain;
  D3DXMatrixRotationZ(&plain, 1.0f);
  // Assigning from a plain matrix and converting back must keep all elements, so code can mix the
  // two types.
  onStack = plain;
  EXPECT_EQ(static_cast<D3DXMATRIX>(onStack), plain);
}

// One view-space point and the place it must reach after the division by w. The matrix is stored
// ready made because the parameters differ from row to row.
struct ProjectionCase {
  const char *name;
  D3DXMATRIX m;
  D3DXVECTOR3 in;
  D3DXVECTOR3 out;
};

// This and the next four builders return a copy, as the rotation builders do, so that a table row
// can hold the call itself.
D3DXMATRIX FovLH(float fov, float aspect, float zn, float zf) {
  D3DXMATRIX m;
  return *D3DXMatrixPerspectiveFovLH(&m, fov, aspect, zn, zf);
}
D3DXMATRIX FovRH(float fov, float aspect, float zn, float zf) {
  D3DXMATRIX m;
  return *D3DXMatrixPerspectiveFovRH(&m, fov, aspect, zn, zf);
}
D3DXMATRIX PerspLH(float w, float h, float zn, float zf) {
  D3DXMATRIX m;
  return *D3DXMatrixPerspectiveLH(&m, w, h, zn, zf);
}
D3DXMATRIX OrthoLH(float w, float h, float zn, float zf) {
  D3DXMATRIX m;
  return *D3DXMatrixOrthoLH(&m, w, h, zn, zf);
}
// The arguments run left, right, bottom, top, near, far. OrthoOC(10, 20, 5, 7, 0, 2) therefore
// spans x from 10 to 20, y from 5 to 7 and z from 0 to 2.
D3DXMATRIX OrthoOC(float l, float r, float b, float t, float zn, float zf) {
  D3DXMATRIX m;
  return *D3DXMatrixOrthoOffCenterLH(&m, l, r, b, t, zn, zf);
}

TEST(D3DXMatrix, ProjectionsMapTheViewVolumeToClipSpace) {
  // Near plane maps to depth 0, far plane to 1; the frustum edges to x, y = +-1.
  const ProjectionCase cases[] = {
      {"FovLH near centre", FovLH(D3DX_PI / 2, 1, 10, 10000), {0, 0, 10}, {0, 0, 0}},
      {"FovLH far corner", FovLH(D3DX_PI / 2, 2, 10, 10000), {20000, 10000, 10000}, {1, 1, 1}},
      {"FovRH far corner", FovRH(D3DX_PI / 2, 2, 10, 10000), {20000, 10000, -10000}, {1, 1, 1}},
      {"FovRH near", FovRH(D3DX_PI / 2, 1, 1, 100), {0, 0, -1}, {0, 0, 0}},
      {"PerspLH near edge", PerspLH(4, 2, 1, 100), {2, -1, 1}, {1, -1, 0}},
      {"OrthoLH corner", OrthoLH(4, 2, 1, 11), {2, -1, 11}, {1, -1, 1}},
      {"OrthoLH near", OrthoLH(4, 2, 1, 11), {0, 0, 1}, {0, 0, 0}},
      {"OffCenter low corner", OrthoOC(10, 20, 5, 7, 0, 2), {10, 5, 0}, {-1, -1, 0}},
      {"OffCenter high corner", OrthoOC(10, 20, 5, 7, 0, 2), {20, 7, 2}, {1, 1, 1}},
  };
  // For the far corners, a 90 degree vertical view reaches 10000 up at depth 10000, and aspect 2
  // doubles that to 20000 across. The right-handed rows look down -z, so their depths are
  // negative. PerspLH takes its width and height at the near plane, so 4 by 2 puts an edge point
  // at (2, -1) when z is 1.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Near(Apply(c.m, c.in), c.out, 1e-4f));
  }
}

TEST(D3DXMatrix, PerspectiveElementsGiveBackNearAndFar) {
  // The camera state file stores a projection and rebuilds near, far and the field of view from it.
  // In single precision 1 - P[10] loses digits as far / near grows; 10 / 10000 keeps a few.
  const D3DXMATRIX p = FovLH(1.0471976f, 4.0f / 3.0f, 10.0f, 10000.0f);
  // The matrix converts to a pointer to its floats, stored row by row, so e[i] is row i / 4,
  // column i % 4: e[10] is _33, e[11] is _34 and e[14] is _43.
  const float *e = p;
  EXPECT_FLOAT_EQ(e[11], 1.0f);
  EXPECT_FLOAT_EQ(e[15], 0.0f);
  // With Q = far / (far - near), e[10] is Q and e[14] is -near * Q. Since 1 - Q is -near / (far -
  // near), the quotient is far. Here Q is about 1.001, so the subtraction leaves few digits, hence
  // the tolerance of 10 on 10000.
  const float far = e[14] / (1 - e[10]);
  EXPECT_NEAR(far, 10000.0f, 10.0f);
  // Dividing far by Q gives far - near, about 9990, so the difference is the near distance 10.
  EXPECT_NEAR(far - far / e[10], 10.0f, 0.05f);
  // e[5] is the cotangent of half the vertical field of view, so the arctangent of its reciprocal,
  // doubled, gives the angle back. e[0] is e[5] divided by the aspect ratio.
  EXPECT_NEAR(2 * std::atan(1 / e[5]), 1.0471976f, 1e-6f);
  EXPECT_NEAR(e[5] / e[0], 4.0f / 3.0f, 1e-6f);

  const D3DXMATRIX o = OrthoLH(3, 5, 2, 12);
  const float *q = o;
  EXPECT_FLOAT_EQ(2 / q[0], 3.0f);
  EXPECT_FLOAT_EQ(2 / q[5], 5.0f);
  // For depths 2 to 12, q[10] is 1 / 10 and q[14] is -2 / 10. Their negated quotient is the near
  // distance 2, and 1 / q[10] adds the range of 10 to reach 12.
  const float nearO = -q[14] / q[10];
  EXPECT_NEAR(nearO, 2.0f, 1e-5f);
  EXPECT_NEAR(1 / q[10] + nearO, 12.0f, 1e-4f);
}

TEST(D3DXMatrix, LookAtPutsTheTargetOnThePositiveZAxis) {
  const D3DXVECTOR3 eye(10, 20, 30), at(10, 20, 40), up(0, 1, 0);
  D3DXMATRIX v;
  D3DXMatrixLookAtLH(&v, &eye, &at, &up);
  // The eye must land on the origin and the target at its distance from the eye, 10, along z. The
  // two points beside the eye then fix the directions of x and y.
  EXPECT_TRUE(Near(Apply(v, eye), D3DXVECTOR3(0, 0, 0)));
  EXPECT_TRUE(Near(Apply(v, at), D3DXVECTOR3(0, 0, 10)));
  EXPECT_TRUE(Near(Apply(v, D3DXVECTOR3(11, 20, 30)), D3DXVECTOR3(1, 0, 0)));
  EXPECT_TRUE(Near(Apply(v, D3DXVECTOR3(10, 21, 30)), D3DXVECTOR3(0, 1, 0)));
  D3DXMatrixLookAtRH(&v, &eye, &at, &up);
  EXPECT_TRUE(Near(Apply(v, at), D3DXVECTOR3(0, 0, -10)));
  // The right-handed view flips x along with z, so a point one unit towards world +x now appears
  // at -1.
  EXPECT_TRUE(Near(Apply(v, D3DXVECTOR3(11, 20, 30)), D3DXVECTOR3(-1, 0, 0)));

  // A z-up world as the cameras use it: looking along +x.
  const D3DXVECTOR3 e2(0, 0, 0), a2(5, 0, 0), zUp(0, 0, 1);
  // The up vector may not be parallel to the viewing direction, or no right vector could be formed
  // from the two. With z up, looking along +x is fine.
  D3DXMatrixLookAtLH(&v, &e2, &a2, &zUp);
  EXPECT_TRUE(Near(Apply(v, D3DXVECTOR3(0, 0, 1)), D3DXVECTOR3(0, 1, 0)));
  EXPECT_TRUE(Near(Apply(v, D3DXVECTOR3(0, 1, 0)), D3DXVECTOR3(1, 0, 0)));  // right = up x forward
}

TEST(D3DXMatrix, ReflectMirrorsPointsAcrossThePlane) {
  const D3DXPLANE water(0, 0, 2, -10);  // z = 5, not normalised
  D3DXMATRIX r;
  D3DXMatrixReflect(&r, &water);
  // The plane is 2z - 10 = 0, so z = 8 lies 3 above it and mirrors to 2. If the plane were used
  // without normalising, its normal of length 2 would distort the result.
  EXPECT_TRUE(Near(Apply(r, D3DXVECTOR3(1, 2, 8)), D3DXVECTOR3(1, 2, 2)));
  EXPECT_TRUE(Near(Apply(r, D3DXVECTOR3(-3, 4, 5)), D3DXVECTOR3(-3, 4, 5)));
  const D3DXPLANE diagonal(1, 1, 0, 0);
  D3DXMatrixReflect(&r, &diagonal);
  // For the plane x + y = 0, mirroring swaps x and y and negates both, so (1, 0) becomes (0, -1)
  // while z stays as it is.
  EXPECT_TRUE(Near(Apply(r, D3DXVECTOR3(1, 0, 7)), D3DXVECTOR3(0, -1, 7)));
}

TEST(D3DXMatrix, TransformationAndDecomposeRoundTrip) {
  const D3DXVECTOR3 scale(2, 3, 0.5f), translation(7, -8, 9);
  D3DXQUATERNION rot;
  D3DXQuaternionRotationYawPitchRoll(&rot, 0.3f, -0.7f, 1.2f);
  D3DXMATRIX m;
  // The null arguments are the scaling centre, the scaling rotation and the rotation centre.
  // Leaving them out reduces the result to scale, then rotate, then move, the form that can be
  // decomposed again.
  D3DXMatrixTransformation(&m, nullptr, nullptr, &scale, nullptr, &rot, &translation);
  D3DXVECTOR3 s, t;
  D3DXQUATERNION q;
  ASSERT_EQ(D3DXMatrixDecompose(&s, &q, &t, &m), D3D_OK);
  EXPECT_TRUE(Near(s, scale));
  EXPECT_TRUE(Near(t, translation));
  // The sign of the recovered quaternion is not fixed, so it is compared as a rotation and not
  // element by element.
  EXPECT_TRUE(SameRotation(q, rot));

  D3DXMATRIX flat;
  D3DXMatrixScaling(&flat, 1, 0, 1);
  // A zero scale wipes out one axis, so no rotation can be recovered from the matrix and the call
  // must report failure.
  EXPECT_EQ(D3DXMatrixDecompose(&s, &q, &t, &flat), D3DERR_INVALIDCALL);
}

TEST(D3DXMatrix, TransformationRotatesAboutItsCentre) {
  // Texture-coordinate animation: scale, turn about (0.5, 0.5), then shift.
  const D3DXVECTOR3 scaling(2, 2, 0), centre(0.5f, 0.5f, 0), shift(0.25f, 0, 0);
  const float angle = D3DX_PI / 2;
  // A quaternion stores half the angle: the z part is sin(a / 2) and w is cos(a / 2).
  const D3DXQUATERNION q(0, 0, std::sin(angle / 2), std::cos(angle / 2));
  D3DXMATRIX m;
  D3DXMatrixTransformation(&m, nullptr, nullptr, &scaling, &centre, &q, &shift);
  // (0.25, 0) scales to (0.5, 0), turns a quarter about the centre to (1, 0.5), shifts to (1.25, 0.5).
  EXPECT_TRUE(Near(Apply(m, D3DXVECTOR3(0.25f, 0, 0)), D3DXVECTOR3(1.25f, 0.5f, 0)));

  D3DXMATRIX a;
  D3DXMatrixAffineTransformation(&a, 3, &centre, &q, &shift);
  // The uniform scale 3 takes (0, 0, 1) to (0, 0, 3). Relative to the centre the point is at
  // (-0.5, -0.5), which a quarter turn moves to (0.5, -0.5), that is (1, 0). The shift then gives
  // (1.25, 0, 3).
  EXPECT_TRUE(Near(Apply(a, D3DXVECTOR3(0, 0, 1)), D3DXVECTOR3(1.25f, 0, 3)));
  D3DXMatrixAffineTransformation(&a, 1, nullptr, nullptr, nullptr);
  // With no centre, rotation or translation and a scale of 1, nothing is left to apply.
  EXPECT_TRUE(D3DXMatrixIsIdentity(&a));
}

TEST(D3DXQuaternion, MultiplyComposesLikeMatrices) {
  D3DXQUATERNION q1, q2, p;
  const D3DXVECTOR3 a1(1, 2, 3), a2(-1, 0.5f, 2);
  D3DXQuaternionRotationAxis(&q1, &a1, 0.8f);
  D3DXQuaternionRotationAxis(&q2, &a2, -1.3f);
  D3DXQuaternionMultiply(&p, &q1, &q2);
  D3DXMATRIX m1, m2, mp;
  D3DXMatrixRotationQuaternion(&m1, &q1);
  D3DXMatrixRotationQuaternion(&m2, &q2);
  D3DXMatrixRotationQuaternion(&mp, &p);
  // The quaternion product applies its left factor first, in step with m1 * m2 for row vectors.
  // The two axes are not parallel, so a reversed order would give a different matrix.
  EXPECT_TRUE(Near(mp, m1 * m2));
  EXPECT_EQ(q1 * q2, p);

  // The axis matrix and the axis quaternion agree.
  D3DXMATRIX ma;
  D3DXMatrixRotationAxis(&ma, &a1, 0.8f);
  EXPECT_TRUE(Near(ma, m1));
}

TEST(D3DXQuaternion, MatrixConversionsRoundTripInEveryBranch) {
  // Angles near pi drive the trace negative and pick each diagonal branch.
  const D3DXVECTOR3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0.2f, -0.9f, 0.1f}};
  // The matrix trace is 1 + 2 cos(angle): about 1.14 at 1.5, but about -0.98 at 3.0. The small
  // angles thus test the positive case, and the large ones the cases that start from the largest
  // diagonal element.
  const float angles[] = {0.1f, 1.5f, 3.0f, 3.1f};
  for (const auto &axis : axes)
    for (float angle : angles) {
      D3DXQUATERNION q, back;
      D3DXQuaternionRotationAxis(&q, &axis, angle);
      D3DXMATRIX m;
      D3DXMatrixRotationQuaternion(&m, &q);
      D3DXQuaternionRotationMatrix(&back, &m);
      // The way back may return q or -q, so the comparison ignores the sign. The axis and angle
      // are printed because two nested loops give no other hint of the failing pair.
      EXPECT_TRUE(SameRotation(back, q, 1e-4f)) << axis.x << " " << axis.y << " " << axis.z << " @ " << angle;
    }
}

TEST(D3DXQuaternion, YawPitchRollMatchesTheMatrixForm) {
  const float yaw = 0.7f, pitch = -0.4f, roll = 1.9f;
  D3DXQUATERNION q;
  D3DXQuaternionRotationYawPitchRoll(&q, yaw, pitch, roll);
  D3DXMATRIX fromQ, m;
  D3DXMatrixRotationQuaternion(&fromQ, &q);
  D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
  EXPECT_TRUE(Near(fromQ, m));
  // The arguments are given as yaw, pitch, roll but take effect in the reverse order: roll about
  // z, then pitch about x, then yaw about y.
  EXPECT_TRUE(Near(m, RotZ(roll) * RotX(pitch) * RotY(yaw)));
}

TEST(D3DXQuaternion, SlerpEndpointsMidpointAndShortestArc) {
  const D3DXVECTOR3 z(0, 0, 1);
  D3DXQUATERNION a, b, out;
  D3DXQuaternionRotationAxis(&a, &z, 0.0f);
  D3DXQuaternionRotationAxis(&b, &z, D3DX_PI / 2);
  D3DXQuaternionSlerp(&out, &a, &b, 0.0f);
  EXPECT_TRUE(SameRotation(out, a));
  D3DXQuaternionSlerp(&out, &a, &b, 1.0f);
  EXPECT_TRUE(SameRotation(out, b));
  D3DXQUATERNION mid;
  D3DXQuaternionRotationAxis(&mid, &z, D3DX_PI / 4);
  D3DXQuaternionSlerp(&out, &a, &b, 0.5f);
  // Halfway between no turn and a quarter turn must be an eighth of a turn, built independently in
  // mid.
  EXPECT_TRUE(SameRotation(out, mid));
  EXPECT_NEAR(D3DXQuaternionLength(&out), 1.0f, kEps);

  // -b is the same rotation: the interpolation still takes the short way and lands on the same midpoint.
  const D3DXQUATERNION negB = -b;
  // The dot product of a and negB is negative, about -0.71. Without flipping one input, the
  // interpolation would go the long way round and miss mid.
  D3DXQuaternionSlerp(&out, &a, &negB, 0.5f);
  EXPECT_TRUE(SameRotation(out, mid));

  // Equal inputs stay put for any t.
  D3DXQuaternionSlerp(&out, &b, &b, 0.37f);
  // The angle between equal inputs is zero, and the slerp formula divides by its sine, so this
  // case needs separate handling to avoid an undefined result.
  EXPECT_TRUE(SameRotation(out, b));
}

TEST(D3DXQuaternion, InverseNormalizeAndAxisAngle) {
  D3DXQUATERNION q(1, 2, 3, 4), inv, p, n;
  D3DXQuaternionInverse(&inv, &q);
  D3DXQuaternionMultiply(&p, &q, &inv);
  // q has squared length 30, so conjugating alone would give w = 30. Only a division by the
  // squared length yields the identity.
  EXPECT_TRUE(SameRotation(p, D3DXQUATERNION(0, 0, 0, 1)));
  D3DXQuaternionNormalize(&n, &q);
  EXPECT_NEAR(D3DXQuaternionLength(&n), 1.0f, kEps);
  const D3DXQUATERNION zero(0, 0, 0, 0);
  D3DXQuaternionNormalize(&n, &zero);
  // A zero quaternion has no direction to keep; it must come back as zero and not as the outcome
  // of dividing by zero.
  EXPECT_EQ(n, zero);

  const D3DXVECTOR3 axis(0, 1, 0);
  D3DXQuaternionRotationAxis(&q, &axis, 1.2f);
  D3DXVECTOR3 outAxis;
  float angle = 0;
  D3DXQuaternionToAxisAngle(&q, &outAxis, &angle);
  EXPECT_NEAR(angle, 1.2f, kEps);
  // The test does not rely on the returned axis having unit length, only on its direction, so it
  // is normalised in place first.
  D3DXVec3Normalize(&outAxis, &outAxis);
  EXPECT_TRUE(Near(outAxis, axis));
}

TEST(D3DXPlane, ConstructionNormalisationAndDistances) {
  const D3DXVECTOR3 p(1, 2, 3), n(0, 0, 1);
  D3DXPLANE pl;
  D3DXPlaneFromPointNormal(&pl, &p, &n);
  // d is minus the dot product of normal and point, here -3, so the plane equation gives 0 at p.
  EXPECT_EQ(pl, D3DXPLANE(0, 0, 1, -3));
  const D3DXVECTOR3 q(5, 5, 10);
  // A point counts d, so z = 10 lies 10 - 3 = 7 from the plane. DotNormal treats the same values
  // as a direction and leaves d out, giving 10.
  EXPECT_FLOAT_EQ(D3DXPlaneDotCoord(&pl, &q), 7.0f);
  EXPECT_FLOAT_EQ(D3DXPlaneDotNormal(&pl, &q), 10.0f);

  // Counter-clockwise seen from above in a left-handed world: (v2 - v1) x (v3 - v1) points down.
  const D3DXVECTOR3 a(0, 0, 2), b(1, 0, 2), c(0, 1, 2);
  // The edges from a are (1, 0, 0) and (0, 1, 0), whose cross product is (0, 0, 1), so this order
  // gives c = 1 and d = -2. Swapping the last two points, as below, turns the normal round.
  D3DXPlaneFromPoints(&pl, &a, &b, &c);
  EXPECT_NEAR(pl.c, 1.0f, kEps);
  EXPECT_NEAR(pl.d, -2.0f, kEps);
  D3DXPlaneFromPoints(&pl, &a, &c, &b);
  EXPECT_NEAR(pl.c, -1.0f, kEps);

  const D3DXPLANE big(0, 3, 4, 10);
  // All four numbers are divided by the normal's length, 5, so d goes from 10 to 2. Scaling only
  // the normal would move the plane.
  D3DXPlaneNormalize(&pl, &big);
  EXPECT_TRUE(Near(D3DXVECTOR3(pl.a, pl.b, pl.c), D3DXVECTOR3(0, 0.6f, 0.8f)));
  EXPECT_NEAR(pl.d, 2.0f, kEps);
  const D3DXPLANE none(0, 0, 0, 5);
  D3DXPlaneNormalize(&pl, &none);
  // Without a normal there is no plane, so everything becomes zero, d included.
  EXPECT_EQ(pl, D3DXPLANE(0, 0, 0, 0));
}

TEST(D3DXPlane, IntersectLineTable) {
  struct Case {
    const char *name;
    D3DXPLANE plane;
    D3DXVECTOR3 v1, v2;
    bool hits;
    D3DXVECTOR3 at;
  };
  const Case cases[] = {
      {"through", {0, 0, 1, -5}, {1, 1, 0}, {1, 1, 10}, true, {1, 1, 5}},
      {"beyond the segment (a line, not a segment)", {0, 0, 1, -5}, {0, 0, 0}, {0, 0, 1}, true, {0, 0, 5}},
      {"slanted", {1, 0, 0, 0}, {-1, 0, 0}, {1, 2, 4}, true, {0, 1, 2}},
      {"parallel", {0, 0, 1, -5}, {0, 0, 0}, {3, 4, 0}, false, {}},
      {"inside the plane", {0, 0, 1, -5}, {0, 0, 5}, {1, 0, 5}, false, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The fill value is not the expected point of any row, so a miss that still wrote to out would
    // be noticed.
    D3DXVECTOR3 out(-1, -1, -1);
    const D3DXVECTOR3 *r = D3DXPlaneIntersectLine(&out, &c.plane, &c.v1, &c.v2);
    // A line whose direction is perpendicular to the normal is reported as null, even when it lies
    // inside the plane, because no single crossing point exists. In the slanted row, x runs from
    // -1 to 1 and crosses 0 halfway, at (0, 1, 2).
    EXPECT_EQ(r != nullptr, c.hits);
    if (c.hits) EXPECT_TRUE(Near(out, c.at));
    else EXPECT_TRUE(Near(out, D3DXVECTOR3(-1, -1, -1)));
  }
}

TEST(D3DXPlane, TransformByInverseTransposeMovesThePlane) {
  const D3DXPLANE ground(0, 0, 1, 0);
  D3DXMATRIX t, inv, it;
  D3DXMatrixTranslation(&t, 0, 0, 4);
  D3DXMatrixInverse(&inv, nullptr, &t);
  D3DXMatrixTranspose(&it, &inv);
  D3DXPLANE moved;
  // A plane needs the inverse transpose of the matrix that moves points. Raising z = 0 by 4 turns
  // (0, 0, 1, 0) into (0, 0, 1, -4), which a point at z = 4 satisfies.
  D3DXPlaneTransform(&moved, &ground, &it);
  const D3DXVECTOR3 onIt(3, 3, 4);
  EXPECT_NEAR(D3DXPlaneDotCoord(&moved, &onIt), 0.0f, kEps);
}

TEST(D3DXVector, TransformsNormalisationAndArrays) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 1, 2, 3);
  const D3DXVECTOR3 v(1, 1, 1);
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &v, &m);
  EXPECT_EQ(out, v);  // directions ignore translation
  D3DXVECTOR4 v4;
  D3DXVec3Transform(&v4, &v, &m);
  EXPECT_EQ(v4, D3DXVECTOR4(2, 3, 4, 1));

  // The perspective division of TransformCoord.
  const D3DXMATRIX w(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2);
  // The product is (2, 2, 2, 2), and dividing by w = 2 brings back (1, 1, 1). Without the division
  // the result would be twice as large.
  D3DXVec3TransformCoord(&out, &v, &w);
  EXPECT_TRUE(Near(out, D3DXVECTOR3(1, 1, 1)));

  // Vec2Transform treats the point as (x, y, 0, 1): rotation about z by a quarter turn.
  const D3DXVECTOR2 uv(1, 0);
  const D3DXMATRIX rz = RotZ(D3DX_PI / 2);
  D3DXVec2Transform(&v4, &uv, &rz);
  EXPECT_NEAR(v4.x, 0, kEps);
  EXPECT_NEAR(v4.y, 1, kEps);
  EXPECT_NEAR(v4.w, 1, kEps);

  D3DXVECTOR3 n;
  const D3DXVECTOR3 zero(0, 0, 0), long3(3, 0, 4);
  D3DXVec3Normalize(&n, &zero);
  EXPECT_EQ(n, zero);
  D3DXVec3Normalize(&n, &long3);
  EXPECT_TRUE(Near(n, D3DXVECTOR3(0.6f, 0, 0.8f)));

  // Interleaved vertices: position then a colour word, 16-byte stride, transformed in place.
  struct Vertex {
    D3DXVECTOR3 p;
    DWORD colour;
  } verts[3] = {{{0, 0, 0}, 0xAAAAAAAA}, {{1, 0, 0}, 0xBBBBBBBB}, {{0, 1, 0}, 0xCCCCCCCC}};
  // Source and target are the same array, and the stride steps over the colour. Only the 12 bytes
  // of each position may be written. The last vertex goes from (0, 1, 0) to (1, 3, 3) because m is
  // still the translation.
  D3DXVec3TransformCoordArray(&verts[0].p, sizeof(Vertex), &verts[0].p, sizeof(Vertex), &m, 3);
  EXPECT_TRUE(Near(verts[2].p, D3DXVECTOR3(1, 3, 3)));
  EXPECT_EQ(verts[1].colour, 0xBBBBBBBBu);
}

TEST(D3DXVector, ProjectAndUnprojectRoundTrip) {
  const D3DVIEWPORT9 vp = {100, 50, 800, 600, 0.0f, 1.0f};
  D3DXMATRIX proj, view, world;
  D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 3, 800.0f / 600.0f, 1, 1000);
  const D3DXVECTOR3 eye(0, -10, 2), at(0, 0, 2), up(0, 0, 1);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixTranslation(&world, 1, 2, 3);

  D3DXVECTOR3 screen;
  const D3DXVECTOR3 onAxis(0, -2, -1);  // world (1, 0, 2): left of the view centre, as right = up x forward = -x
  // The viewport spans x from 100 to 900 and y from 50 to 650, so its centre is (500, 350). The
  // point is level with the eye, which puts it on the middle line.
  D3DXVec3Project(&screen, &onAxis, &vp, &proj, &view, &world);
  EXPECT_LT(screen.x, 500.0f);
  EXPECT_NEAR(screen.y, 350.0f, 1e-3f);
  EXPECT_GT(screen.z, 0.0f);
  EXPECT_LT(screen.z, 1.0f);

  D3DXVECTOR3 back;
  // Takes the same viewport and matrices, since it has to undo all three transforms. The wider
  // tolerance below covers the rounding of both directions.
  ASSERT_NE(D3DXVec3Unproject(&back, &screen, &vp, &proj, &view, &world), nullptr);
  EXPECT_TRUE(Near(back, onAxis, 1e-3f));

  // Without matrices the point is already in clip space.
  const D3DXVECTOR3 corner(-1, 1, 0.5f);
  D3DXVec3Project(&screen, &corner, &vp, nullptr, nullptr, nullptr);
  // Clip-space (-1, 1) is the upper left corner of the viewport: y points up in clip space but
  // down on the screen.
  EXPECT_TRUE(Near(screen, D3DXVECTOR3(100, 50, 0.5f)));
}

TEST(D3DXColor, PackingClampsAndLerpBlendsEveryChannel) {
  const D3DXCOLOR c(0x80FF4000u);
  EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_NEAR(c.g, 64 / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(c.b, 0.0f);
  EXPECT_EQ(static_cast<DWORD>(c), 0x80FF4000u);
  // Channels are clamped to 0 and 1 before packing, so 2 becomes FF and -1 becomes 00. A half
  // gives 127.5, which must round up to 80 and not be cut off to 7F.
  EXPECT_EQ(static_cast<DWORD>(D3DXCOLOR(2.0f, -1.0f, 0.5f, 1.0f)), 0xFFFF0080u);

  const D3DXCOLOR black(0, 0, 0, 1), white(1, 1, 1, 0);
  D3DXCOLOR out;
  D3DXColorLerp(&out, &black, &white, 0.25f);
  // Alpha runs from 1 to 0, opposite to the colours, so a quarter of the way gives 0.75. These
  // fractions are exact in binary, so equality is safe to ask for.
  EXPECT_EQ(out, D3DXCOLOR(0.25f, 0.25f, 0.25f, 0.75f));
  const D3DCOLORVALUE &cv = out;
  EXPECT_FLOAT_EQ(cv.a, 0.75f);
}

TEST(D3DXMath, RadiansAndPi) {
  EXPECT_FLOAT_EQ(D3DXToRadian(180.0f), D3DX_PI);
  EXPECT_FLOAT_EQ(D3DXToRadian(1.0f), 0.017453292f);
  EXPECT_FLOAT_EQ(D3DXToDegree(D3DX_PI / 2), 90.0f);
}

}  // namespace
