// D3DX 9 math: vectors, matrices, quaternions, planes and colours in Direct3D's row-vector convention.
// A point is a row vector multiplied on the left of a matrix; projections are left-handed unless named RH.
#pragma once

#include <cmath>
#include <new>

#include "d3d9types.h"

// The literal has more digits than a float holds, so it rounds to about 3.14159274; angles built
// from it carry that rounding.
#define D3DX_PI (3.14159265358979323846f)
// The division is done in float and gives about 0.318310.
#define D3DX_1BYPI (1.0f / D3DX_PI)
// The argument is parenthesised, so a sum can be passed whole, and the factor is a float, so an
// integer argument is converted before multiplying: 90 gives about 1.5708.
#define D3DXToRadian(degree) ((degree) * (D3DX_PI / 180.0f))
#define D3DXToDegree(radian) ((radian) * (180.0f / D3DX_PI))

// ---------------------------------------------------------------------------------------------------------------------
// Types

struct D3DXVECTOR2 {
  // Both fields must stay adjacent and in this order, because the pointer conversions below hand
  // out &x as an array of two floats.
  FLOAT x, y;

  // Leaves x and y unset for a plain local variable; writing D3DXVECTOR2 v{} zeroes them instead.
  D3DXVECTOR2() = default;
  // Reads two floats from f without a null check. It is explicit so that a float pointer does not
  // turn into a vector unnoticed.
  explicit D3DXVECTOR2(const FLOAT *f) : x(f[0]), y(f[1]) {}
  D3DXVECTOR2(FLOAT fx, FLOAT fy) : x(fx), y(fy) {}

  // Gives indexing as well: v[1] is y. The pointer refers to the vector itself, so writes through
  // it change the vector, and it must not outlive it.
  operator FLOAT *() { return &x; }
  operator const FLOAT *() const { return &x; }

  D3DXVECTOR2 &operator+=(const D3DXVECTOR2 &v) { x += v.x; y += v.y; return *this; }
  D3DXVECTOR2 &operator-=(const D3DXVECTOR2 &v) { x -= v.x; y -= v.y; return *this; }
  D3DXVECTOR2 &operator*=(FLOAT f) { x *= f; y *= f; return *this; }
  // Divides once and multiplies by the reciprocal, so the last bit may differ from a true
  // division. Zero is not checked for: (1, 0) divided by 0 gives infinity and NaN.
  D3DXVECTOR2 &operator/=(FLOAT f) { const FLOAT inv = 1.0f / f; x *= inv; y *= inv; return *this; }

  D3DXVECTOR2 operator+() const { return *this; }
  D3DXVECTOR2 operator-() const { return D3DXVECTOR2(-x, -y); }
  D3DXVECTOR2 operator+(const D3DXVECTOR2 &v) const { return D3DXVECTOR2(x + v.x, y + v.y); }
  D3DXVECTOR2 operator-(const D3DXVECTOR2 &v) const { return D3DXVECTOR2(x - v.x, y - v.y); }
  D3DXVECTOR2 operator*(FLOAT f) const { return D3DXVECTOR2(x * f, y * f); }
  D3DXVECTOR2 operator/(FLOAT f) const { const FLOAT inv = 1.0f / f; return D3DXVECTOR2(x * inv, y * inv); }
  // A member operator needs the vector on the left, so this friend is what lets 2.0f * v compile.
  friend D3DXVECTOR2 operator*(FLOAT f, const D3DXVECTOR2 &v) { return D3DXVECTOR2(f * v.x, f * v.y); }

  // Compares exactly, without a tolerance; a NaN component makes a vector unequal even to itself.
  // Without this operator, v1 == v2 would still compile through the pointer conversion and compare
  // addresses.
  bool operator==(const D3DXVECTOR2 &v) const { return x == v.x && y == v.y; }
  bool operator!=(const D3DXVECTOR2 &v) const { return !(*this == v); }
};
typedef D3DXVECTOR2 *LPD3DXVECTOR2;

// Adds no fields to D3DVECTOR, so it has the same layout and can be passed wherever the plain
// Direct3D structure is expected.
struct D3DXVECTOR3 : public D3DVECTOR {
  D3DXVECTOR3() = default;
  // The fields belong to the base class and so cannot appear in an initialiser list; that is why
  // these constructors assign in their bodies.
  explicit D3DXVECTOR3(const FLOAT *f) { x = f[0]; y = f[1]; z = f[2]; }
  // Left implicit so that a plain D3DVECTOR can be used directly in the operators below.
  D3DXVECTOR3(const D3DVECTOR &v) { x = v.x; y = v.y; z = v.z; }
  D3DXVECTOR3(FLOAT fx, FLOAT fy, FLOAT fz) { x = fx; y = fy; z = fz; }

  operator FLOAT *() { return &x; }
  operator const FLOAT *() const { return &x; }

  D3DXVECTOR3 &operator+=(const D3DXVECTOR3 &v) { x += v.x; y += v.y; z += v.z; return *this; }
  D3DXVECTOR3 &operator-=(const D3DXVECTOR3 &v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  D3DXVECTOR3 &operator*=(FLOAT f) { x *= f; y *= f; z *= f; return *this; }
  // The reciprocal is taken once and shared by the three components, with the same rounding and
  // zero behaviour as in D3DXVECTOR2.
  D3DXVECTOR3 &operator/=(FLOAT f) { const FLOAT inv = 1.0f / f; x *= inv; y *= inv; z *= inv; return *this; }

  D3DXVECTOR3 operator+() const { return *this; }
  D3DXVECTOR3 operator-() const { return D3DXVECTOR3(-x, -y, -z); }
  D3DXVECTOR3 operator+(const D3DXVECTOR3 &v) const { return D3DXVECTOR3(x + v.x, y + v.y, z + v.z); }
  D3DXVECTOR3 operator-(const D3DXVECTOR3 &v) const { return D3DXVECTOR3(x - v.x, y - v.y, z - v.z); }
  D3DXVECTOR3 operator*(FLOAT f) const { return D3DXVECTOR3(x * f, y * f, z * f); }
  D3DXVECTOR3 operator/(FLOAT f) const { const FLOAT inv = 1.0f / f; return D3DXVECTOR3(x * inv, y * inv, z * inv); }
  friend D3DXVECTOR3 operator*(FLOAT f, const D3DXVECTOR3 &v) { return D3DXVECTOR3(f * v.x, f * v.y, f * v.z); }

  // Exact comparison by value; it also keeps == from falling back to comparing addresses through
  // the conversion to const FLOAT *.
  bool operator==(const D3DXVECTOR3 &v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const D3DXVECTOR3 &v) const { return !(*this == v); }
};
typedef D3DXVECTOR3 *LPD3DXVECTOR3;

struct D3DXVECTOR4 {
  FLOAT x, y, z, w;

  D3DXVECTOR4() = default;
  explicit D3DXVECTOR4(const FLOAT *f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
  // The caller chooses w: 1 makes a point that a matrix can translate, 0 a direction that
  // translation leaves alone.
  D3DXVECTOR4(const D3DVECTOR &v, FLOAT fw) : x(v.x), y(v.y), z(v.z), w(fw) {}
  D3DXVECTOR4(FLOAT fx, FLOAT fy, FLOAT fz, FLOAT fw) : x(fx), y(fy), z(fz), w(fw) {}

  operator FLOAT *() { return &x; }
  operator const FLOAT *() const { return &x; }

  D3DXVECTOR4 &operator+=(const D3DXVECTOR4 &v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
  D3DXVECTOR4 &operator-=(const D3DXVECTOR4 &v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
  D3DXVECTOR4 &operator*=(FLOAT f) { x *= f; y *= f; z *= f; w *= f; return *this; }
  // Goes through *= with the reciprocal, so w is divided too. This is not a perspective division,
  // which would divide x, y and z by w.
  D3DXVECTOR4 &operator/=(FLOAT f) { return *this *= 1.0f / f; }

  D3DXVECTOR4 operator+() const { return *this; }
  D3DXVECTOR4 operator-() const { return D3DXVECTOR4(-x, -y, -z, -w); }
  D3DXVECTOR4 operator+(const D3DXVECTOR4 &v) const { return D3DXVECTOR4(x + v.x, y + v.y, z + v.z, w + v.w); }
  D3DXVECTOR4 operator-(const D3DXVECTOR4 &v) const { return D3DXVECTOR4(x - v.x, y - v.y, z - v.z, w - v.w); }
  D3DXVECTOR4 operator*(FLOAT f) const { return D3DXVECTOR4(x * f, y * f, z * f, w * f); }
  D3DXVECTOR4 operator/(FLOAT f) const { return *this * (1.0f / f); }
  friend D3DXVECTOR4 operator*(FLOAT f, const D3DXVECTOR4 &v) { return v * f; }

  bool operator==(const D3DXVECTOR4 &v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
  bool operator!=(const D3DXVECTOR4 &v) const { return !(*this == v); }
};
typedef D3DXVECTOR4 *LPD3DXVECTOR4;

// Declared ahead so that D3DXMatrixMultiply can be named before the structure, whose inline
// operators call it.
struct D3DXMATRIX;
// In the row-vector convention the product applies M1 first, then M2. The *= operator below passes
// one matrix as both pOut and pM1, so an implementation must not overwrite entries it still has to
// read.
D3DXMATRIX *WINAPI D3DXMatrixMultiply(D3DXMATRIX *pOut, const D3DXMATRIX *pM1, const D3DXMATRIX *pM2);

// Adds operators but no fields to D3DMATRIX, whose _11 to _44 and m[row][col] name the same
// sixteen floats. With row vectors, the translation sits in the fourth row: _41, _42, _43.
struct D3DXMATRIX : public D3DMATRIX {
  D3DXMATRIX() = default;
  explicit D3DXMATRIX(const FLOAT *f) {
    // Reads the array row by row: i = 6 goes to m[1][2], which is _23.
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = f[i];
  }
  D3DXMATRIX(const D3DMATRIX &mat) : D3DMATRIX(mat) {}
  D3DXMATRIX(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14, FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24, FLOAT f31,
             FLOAT f32, FLOAT f33, FLOAT f34, FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44) {
    // Each source line here fills one row, matching the argument order, so a matrix literal reads
    // as it is laid out in memory.
    _11 = f11; _12 = f12; _13 = f13; _14 = f14;
    _21 = f21; _22 = f22; _23 = f23; _24 = f24;
    _31 = f31; _32 = f32; _33 = f33; _34 = f34;
    _41 = f41; _42 = f42; _43 = f43; _44 = f44;
  }

  // Indices count from zero while the field names count from one, so mat(3, 0) is _41. The range
  // is not checked.
  FLOAT &operator()(UINT row, UINT col) { return m[row][col]; }
  FLOAT operator()(UINT row, UINT col) const { return m[row][col]; }

  // Exposes the sixteen floats in row order, so element 12 is _41, the x translation.
  operator FLOAT *() { return &_11; }
  operator const FLOAT *() const { return &_11; }

  // M *= N gives M x N: the transform N is added after the one M already holds. Swapping the two
  // generally gives a different result.
  D3DXMATRIX &operator*=(const D3DXMATRIX &mat) { D3DXMatrixMultiply(this, this, &mat); return *this; }
  D3DXMATRIX &operator+=(const D3DXMATRIX &mat) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m[r][c] += mat.m[r][c];
    return *this;
  }
  D3DXMATRIX &operator-=(const D3DXMATRIX &mat) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m[r][c] -= mat.m[r][c];
    return *this;
  }
  // Scales all sixteen entries, including the ones that produce w. That is not a scaling
  // transform: for a point, the factor cancels once the result is divided by w. Use
  // D3DXMatrixScaling to resize geometry.
  D3DXMATRIX &operator*=(FLOAT f) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m[r][c] *= f;
    return *this;
  }
  D3DXMATRIX &operator/=(FLOAT f) { return *this *= 1.0f / f; }

  D3DXMATRIX operator+() const { return *this; }
  // Works on a copy, leaving this matrix alone. Zero entries become -0.0f, which still compares
  // equal to 0.0f.
  D3DXMATRIX operator-() const { D3DXMATRIX r(*this); return r *= -1.0f; }
  // The local r starts unset because D3DXMatrixMultiply fills all of it. In world * view *
  // projection, world is applied first.
  D3DXMATRIX operator*(const D3DXMATRIX &mat) const { D3DXMATRIX r; D3DXMatrixMultiply(&r, this, &mat); return r; }
  // This and the operators that follow copy the matrix and reuse the compound form, so a change to
  // the compound operator changes both.
  D3DXMATRIX operator+(const D3DXMATRIX &mat) const { D3DXMATRIX r(*this); return r += mat; }
  D3DXMATRIX operator-(const D3DXMATRIX &mat) const { D3DXMATRIX r(*this); return r -= mat; }
  D3DXMATRIX operator*(FLOAT f) const { D3DXMATRIX r(*this); return r *= f; }
  D3DXMATRIX operator/(FLOAT f) const { D3DXMATRIX r(*this); return r /= f; }
  friend D3DXMATRIX operator*(FLOAT f, const D3DXMATRIX &mat) { return mat * f; }

  // Stops at the first differing entry and allows no tolerance, so two matrices reached by
  // different calculations may differ through rounding alone. Without it, == would compare
  // addresses through the pointer conversion.
  bool operator==(const D3DXMATRIX &mat) const {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (m[r][c] != mat.m[r][c]) return false;
    return true;
  }
  bool operator!=(const D3DXMATRIX &mat) const { return !(*this == mat); }
};
typedef D3DXMATRIX *LPD3DXMATRIX;

// A matrix on a 16-byte boundary, on the stack and from new alike (SSE loads want it).
struct alignas(16) _D3DXMATRIXA16 : public D3DXMATRIX {
  // Constructors are not inherited automatically, so each one of D3DXMATRIX is repeated here and
  // forwards to the base.
  _D3DXMATRIXA16() = default;
  explicit _D3DXMATRIXA16(const FLOAT *f) : D3DXMATRIX(f) {}
  // The operators of D3DXMATRIX return the plain type; this implicit conversion lets their results
  // initialise an aligned matrix.
  _D3DXMATRIXA16(const D3DMATRIX &mat) : D3DXMATRIX(mat) {}
  _D3DXMATRIXA16(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14, FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24, FLOAT f31,
                 FLOAT f32, FLOAT f33, FLOAT f34, FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44)
      : D3DXMATRIX(f11, f12, f13, f14, f21, f22, f23, f24, f31, f32, f33, f34, f41, f42, f43, f44) {}
  // The assignment operator generated for this type hides the base's. Without this overload,
  // assigning a product such as a * b would first build a temporary aligned matrix through the
  // converting constructor.
  _D3DXMATRIXA16 &operator=(const D3DXMATRIX &mat) { D3DXMATRIX::operator=(mat); return *this; }
};
typedef _D3DXMATRIXA16 D3DXMATRIXA16, *LPD3DXMATRIXA16;

// Declared ahead for the same reason as the matrix: the operators inside the structure call
// D3DXQuaternionMultiply.
struct D3DXQUATERNION;
D3DXQUATERNION *WINAPI D3DXQuaternionMultiply(D3DXQUATERNION *pOut, const D3DXQUATERNION *pQ1,
                                              const D3DXQUATERNION *pQ2);

// The vector part is x, y, z and the scalar part w comes last, so the identity is (0, 0, 0, 1).
// The pointer conversions rely on this field order.
struct D3DXQUATERNION {
  FLOAT x, y, z, w;

  D3DXQUATERNION() = default;
  explicit D3DXQUATERNION(const FLOAT *f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
  D3DXQUATERNION(FLOAT fx, FLOAT fy, FLOAT fz, FLOAT fw) : x(fx), y(fy), z(fz), w(fw) {}

  operator FLOAT *() { return &x; }
  operator const FLOAT *() const { return &x; }

  D3DXQUATERNION &operator+=(const D3DXQUATERNION &q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
  D3DXQUATERNION &operator-=(const D3DXQUATERNION &q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
  // The quaternion product, not a product of components: it appends the rotation q to the one held
  // here. The same object is output and first input, which D3DXQuaternionMultiply has to allow.
  D3DXQUATERNION &operator*=(const D3DXQUATERNION &q) { D3DXQuaternionMultiply(this, this, &q); return *this; }
  // Scales the components and so the length; it does not scale the angle of the rotation.
  D3DXQUATERNION &operator*=(FLOAT f) { x *= f; y *= f; z *= f; w *= f; return *this; }
  D3DXQUATERNION &operator/=(FLOAT f) { return *this *= 1.0f / f; }

  D3DXQUATERNION operator+() const { return *this; }
  // Negates all four components, which stands for the same rotation. For the opposite rotation use
  // D3DXQuaternionConjugate on a unit quaternion.
  D3DXQUATERNION operator-() const { return D3DXQUATERNION(-x, -y, -z, -w); }
  // A sum of components, useful for blending; the result is generally not of unit length and does
  // not chain two rotations.
  D3DXQUATERNION operator+(const D3DXQUATERNION &q) const { return D3DXQUATERNION(x + q.x, y + q.y, z + q.z, w + q.w); }
  D3DXQUATERNION operator-(const D3DXQUATERNION &q) const { return D3DXQUATERNION(x - q.x, y - q.y, z - q.z, w - q.w); }
  // Left operand first: q1 * q2 rotates by q1, then by q2, matching the order of matrix products.
  // D3DXQuaternionMultiply fills the unset r.
  D3DXQUATERNION operator*(const D3DXQUATERNION &q) const {
    D3DXQUATERNION r;
    D3DXQuaternionMultiply(&r, this, &q);
    return r;
  }
  D3DXQUATERNION operator*(FLOAT f) const { return D3DXQUATERNION(x * f, y * f, z * f, w * f); }
  D3DXQUATERNION operator/(FLOAT f) const { return *this * (1.0f / f); }
  friend D3DXQUATERNION operator*(FLOAT f, const D3DXQUATERNION &q) { return q * f; }

  // Compares components, not rotations: q and -q turn a vector the same way but are unequal here.
  bool operator==(const D3DXQUATERNION &q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
  bool operator!=(const D3DXQUATERNION &q) const { return !(*this == q); }
};
typedef D3DXQUATERNION *LPD3DXQUATERNION;

// The plane a*x + b*y + c*z + d = 0.
struct D3DXPLANE {
  // The normal is (a, b, c). The plane z = 5 is (0, 0, 1, -5): d is the negated offset along a
  // unit normal, not the offset itself.
  FLOAT a, b, c, d;

  D3DXPLANE() = default;
  explicit D3DXPLANE(const FLOAT *f) : a(f[0]), b(f[1]), c(f[2]), d(f[3]) {}
  D3DXPLANE(FLOAT fa, FLOAT fb, FLOAT fc, FLOAT fd) : a(fa), b(fb), c(fc), d(fd) {}

  operator FLOAT *() { return &a; }
  operator const FLOAT *() const { return &a; }

  // A factor other than zero keeps the same set of points but changes the length of the normal,
  // and with it the values D3DXPlaneDotCoord returns. A negative factor also swaps the positive
  // and negative sides.
  D3DXPLANE &operator*=(FLOAT f) { a *= f; b *= f; c *= f; d *= f; return *this; }
  D3DXPLANE &operator/=(FLOAT f) { return *this *= 1.0f / f; }

  D3DXPLANE operator+() const { return *this; }
  // The same plane facing the other way: points that were in front are now behind.
  D3DXPLANE operator-() const { return D3DXPLANE(-a, -b, -c, -d); }
  D3DXPLANE operator*(FLOAT f) const { return D3DXPLANE(a * f, b * f, c * f, d * f); }
  D3DXPLANE operator/(FLOAT f) const { return *this * (1.0f / f); }
  friend D3DXPLANE operator*(FLOAT f, const D3DXPLANE &p) { return p * f; }

  // Compares coefficients, not geometry: (0, 0, 1, -5) and (0, 0, 2, -10) describe one plane but
  // are unequal. Normalise both before comparing.
  bool operator==(const D3DXPLANE &p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
  bool operator!=(const D3DXPLANE &p) const { return !(*this == p); }
};
typedef D3DXPLANE *LPD3DXPLANE;

// A floating-point colour; converts to and from a packed A8R8G8B8 value.
struct D3DXCOLOR {
  // Red comes first and alpha last, unlike the packed value, which has alpha in its top byte. The
  // casts to D3DCOLORVALUE below depend on this order and on there being no other fields.
  FLOAT r, g, b, a;

  D3DXCOLOR() = default;
  // Maps each byte from 0..255 to 0..1. For 0xFF804000 alpha is about 1, red 128 / 255 or about
  // 0.502, green 64 / 255 or about 0.251, and blue 0.
  D3DXCOLOR(DWORD argb) {
    constexpr FLOAT f = 1.0f / 255.0f;
    r = f * static_cast<FLOAT>((argb >> 16) & 0xFF);
    g = f * static_cast<FLOAT>((argb >> 8) & 0xFF);
    b = f * static_cast<FLOAT>(argb & 0xFF);
    a = f * static_cast<FLOAT>((argb >> 24) & 0xFF);
  }
  explicit D3DXCOLOR(const FLOAT *f) : r(f[0]), g(f[1]), b(f[2]), a(f[3]) {}
  // Implicit, so a D3DCOLORVALUE, such as a material or light colour, can be used directly as a
  // D3DXCOLOR.
  D3DXCOLOR(const D3DCOLORVALUE &c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
  D3DXCOLOR(FLOAT fr, FLOAT fg, FLOAT fb, FLOAT fa) : r(fr), g(fg), b(fb), a(fa) {}

  // Packing loses precision and range: channels are limited to 0..1 and rounded to 8 bits, so a
  // colour that goes to DWORD and back may change.
  operator DWORD() const {
    auto channel = [](FLOAT v) -> DWORD {
      // The limits are tested before the cast, so an out-of-range channel cannot spill into its
      // neighbours when shifted. Adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128, or
      // 0x80, while 1.5 gives 0xFF and -0.2 gives 0.
      return v >= 1.0f ? 0xFFu : v <= 0.0f ? 0x00u : static_cast<DWORD>(v * 255.0f + 0.5f);
    };
    // Alpha takes the top byte, then red, green and blue, so opaque red is 0xFFFF0000.
    return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
  }
  operator FLOAT *() { return &r; }
  operator const FLOAT *() const { return &r; }
  // This and the three conversions after it reinterpret the same storage without copying, so
  // writes through the result change this colour.
  operator D3DCOLORVALUE *() { return reinterpret_cast<D3DCOLORVALUE *>(&r); }
  operator const D3DCOLORVALUE *() const { return reinterpret_cast<const D3DCOLORVALUE *>(&r); }
  operator D3DCOLORVALUE &() { return *reinterpret_cast<D3DCOLORVALUE *>(&r); }
  operator const D3DCOLORVALUE &() const { return *reinterpret_cast<const D3DCOLORVALUE *>(&r); }

  // Nothing is clamped in the arithmetic: channels may leave 0..1 and keep their value until the
  // colour is packed to a DWORD.
  D3DXCOLOR &operator+=(const D3DXCOLOR &c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
  D3DXCOLOR &operator-=(const D3DXCOLOR &c) { r -= c.r; g -= c.g; b -= c.b; a -= c.a; return *this; }
  // Alpha is scaled along with the colour channels; to dim a colour alone, restore a afterwards.
  D3DXCOLOR &operator*=(FLOAT f) { r *= f; g *= f; b *= f; a *= f; return *this; }
  D3DXCOLOR &operator/=(FLOAT f) { return *this *= 1.0f / f; }

  D3DXCOLOR operator+() const { return *this; }
  // Plain negation, alpha included. D3DXColorNegative is the one that gives the photographic
  // negative.
  D3DXCOLOR operator-() const { return D3DXCOLOR(-r, -g, -b, -a); }
  D3DXCOLOR operator+(const D3DXCOLOR &c) const { return D3DXCOLOR(r + c.r, g + c.g, b + c.b, a + c.a); }
  D3DXCOLOR operator-(const D3DXCOLOR &c) const { return D3DXCOLOR(r - c.r, g - c.g, b - c.b, a - c.a); }
  D3DXCOLOR operator*(FLOAT f) const { return D3DXCOLOR(r * f, g * f, b * f, a * f); }
  D3DXCOLOR operator/(FLOAT f) const { return *this * (1.0f / f); }
  friend D3DXCOLOR operator*(FLOAT f, const D3DXCOLOR &c) { return c * f; }

  // Exact float comparison, finer than the packed form: grey levels 0.5 and 0.501 are unequal here
  // although both pack to 0x80.
  bool operator==(const D3DXCOLOR &c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
  bool operator!=(const D3DXCOLOR &c) const { return !(*this == c); }
};
typedef D3DXCOLOR *LPD3DXCOLOR;

// ---------------------------------------------------------------------------------------------------------------------
// Small helpers, inline as callers expect them to be cheap. Every function returns pOut so calls can be nested.

inline FLOAT D3DXVec2Length(const D3DXVECTOR2 *pV) { return std::sqrt(pV->x * pV->x + pV->y * pV->y); }
// Saves the square root, which is enough for comparing lengths: (3, 4) gives 25, to be compared
// with a squared limit.
inline FLOAT D3DXVec2LengthSq(const D3DXVECTOR2 *pV) { return pV->x * pV->x + pV->y * pV->y; }
// Zero for perpendicular vectors, positive when they point into the same half-plane; for unit
// vectors it is the cosine of the angle between them.
inline FLOAT D3DXVec2Dot(const D3DXVECTOR2 *pV1, const D3DXVECTOR2 *pV2) { return pV1->x * pV2->x + pV1->y * pV2->y; }
// The z component of the 3D cross product: positive when V2 lies counter-clockwise of V1.
inline FLOAT D3DXVec2CCW(const D3DXVECTOR2 *pV1, const D3DXVECTOR2 *pV2) { return pV1->x * pV2->y - pV1->y * pV2->x; }
// Each output component depends only on the same component of the inputs, so pOut may be one of
// them even though x is written before y is read.
inline D3DXVECTOR2 *D3DXVec2Add(D3DXVECTOR2 *pOut, const D3DXVECTOR2 *pV1, const D3DXVECTOR2 *pV2) {
  pOut->x = pV1->x + pV2->x; pOut->y = pV1->y + pV2->y; return pOut;
}
inline D3DXVECTOR2 *D3DXVec2Subtract(D3DXVECTOR2 *pOut, const D3DXVECTOR2 *pV1, const D3DXVECTOR2 *pV2) {
  pOut->x = pV1->x - pV2->x; pOut->y = pV1->y - pV2->y; return pOut;
}
// Chooses each component separately, so the result may be neither input: (1, 5) and (3, 2) give
// (1, 2). Folding it over a set of points yields the lower corner of their bounding box.
inline D3DXVECTOR2 *D3DXVec2Minimize(D3DXVECTOR2 *pOut, const D3DXVECTOR2 *pV1, const D3DXVECTOR2 *pV2) {
  pOut->x = pV1->x < pV2->x ? pV1->x : pV2->x; pOut->y = pV1->y < pV2->y ? pV1->y : pV2->y; return pOut;
}
// The upper-corner counterpart: (1, 5) and (3, 2) give (3, 5). If either component is NaN the
// comparison fails and the one from V2 is taken.
inline D3DXVECTOR2 *D3DXVec2Maximize(D3DXVECTOR2 *pOut, const D3DXVECTOR2 *pV1, const D3DXVECTOR2 *pV2) {
  pOut->x = pV1->x > pV2->x ? pV1->x : pV2->x; pOut->y = pV1->y > pV2->y ? pV1->y : pV2->y; return pOut;
}
inline D3DXVECTOR2 *D3DXVec2Scale(D3DXVECTOR2 *pOut, const D3DXVECTOR2 *pV, FLOAT s) {
  pOut->x = pV->x * s; pOut->y = pV->y * s; return pOut;
}
// s = 0 gives V1 and s = 1 gives V2, up to rounding. From 2 to 6 with s = 0.25 gives 3. s is not
// clamped, so values outside 0..1 continue along the line.
inline D3DXVECTOR2 *D3DXVec2Lerp(D3DXVECTOR2 *pOut, const D3DXVECTOR2 *pV1, const D3DXVECTOR2 *pV2, FLOAT s) {
  pOut->x = pV1->x + s * (pV2->x - pV1->x); pOut->y = pV1->y + s * (pV2->y - pV1->y); return pOut;
}

inline FLOAT D3DXVec3Length(const D3DXVECTOR3 *pV) { return std::sqrt(pV->x * pV->x + pV->y * pV->y + pV->z * pV->z); }
// The squared length: cheaper than D3DXVec3Length and good for comparing distances, as long as the
// limit is squared too.
inline FLOAT D3DXVec3LengthSq(const D3DXVECTOR3 *pV) { return pV->x * pV->x + pV->y * pV->y + pV->z * pV->z; }
inline FLOAT D3DXVec3Dot(const D3DXVECTOR3 *pV1, const D3DXVECTOR3 *pV2) {
  return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}
// The result is perpendicular to both inputs: (1, 0, 0) and (0, 1, 0) give (0, 0, 1). Swapping the
// inputs flips its sign, and parallel inputs give zero.
inline D3DXVECTOR3 *D3DXVec3Cross(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV1, const D3DXVECTOR3 *pV2) {
  // Built in a local first because every component reads other components of the inputs; writing
  // straight to pOut would spoil them when it equals pV1 or pV2.
  const D3DXVECTOR3 r(pV1->y * pV2->z - pV1->z * pV2->y, pV1->z * pV2->x - pV1->x * pV2->z,
                      pV1->x * pV2->y - pV1->y * pV2->x);
  *pOut = r;
  return pOut;
}
inline D3DXVECTOR3 *D3DXVec3Add(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV1, const D3DXVECTOR3 *pV2) {
  pOut->x = pV1->x + pV2->x; pOut->y = pV1->y + pV2->y; pOut->z = pV1->z + pV2->z; return pOut;
}
inline D3DXVECTOR3 *D3DXVec3Subtract(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV1, const D3DXVECTOR3 *pV2) {
  pOut->x = pV1->x - pV2->x; pOut->y = pV1->y - pV2->y; pOut->z = pV1->z - pV2->z; return pOut;
}
// Works per component as in two dimensions; with D3DXVec3Maximize it grows an axis-aligned
// bounding box point by point.
inline D3DXVECTOR3 *D3DXVec3Minimize(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV1, const D3DXVECTOR3 *pV2) {
  pOut->x = pV1->x < pV2->x ? pV1->x : pV2->x;
  pOut->y = pV1->y < pV2->y ? pV1->y : pV2->y;
  pOut->z = pV1->z < pV2->z ? pV1->z : pV2->z;
  return pOut;
}
inline D3DXVECTOR3 *D3DXVec3Maximize(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV1, const D3DXVECTOR3 *pV2) {
  pOut->x = pV1->x > pV2->x ? pV1->x : pV2->x;
  pOut->y = pV1->y > pV2->y ? pV1->y : pV2->y;
  pOut->z = pV1->z > pV2->z ? pV1->z : pV2->z;
  return pOut;
}
inline D3DXVECTOR3 *D3DXVec3Scale(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV, FLOAT s) {
  pOut->x = pV->x * s; pOut->y = pV->y * s; pOut->z = pV->z * s; return pOut;
}
// A straight-line blend with an unclamped s. Blending two unit directions gives a shorter vector
// in between, so normalise the result if length matters.
inline D3DXVECTOR3 *D3DXVec3Lerp(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV1, const D3DXVECTOR3 *pV2, FLOAT s) {
  pOut->x = pV1->x + s * (pV2->x - pV1->x);
  pOut->y = pV1->y + s * (pV2->y - pV1->y);
  pOut->z = pV1->z + s * (pV2->z - pV1->z);
  return pOut;
}

// w counts like the other components, so for a point with w = 1 this is not the length of its x,
// y, z part.
inline FLOAT D3DXVec4Length(const D3DXVECTOR4 *pV) {
  return std::sqrt(pV->x * pV->x + pV->y * pV->y + pV->z * pV->z + pV->w * pV->w);
}
inline FLOAT D3DXVec4LengthSq(const D3DXVECTOR4 *pV) {
  return pV->x * pV->x + pV->y * pV->y + pV->z * pV->z + pV->w * pV->w;
}
// With w = 0 in either vector this equals the three-component dot product.
inline FLOAT D3DXVec4Dot(const D3DXVECTOR4 *pV1, const D3DXVECTOR4 *pV2) {
  return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z + pV1->w * pV2->w;
}
inline D3DXVECTOR4 *D3DXVec4Add(D3DXVECTOR4 *pOut, const D3DXVECTOR4 *pV1, const D3DXVECTOR4 *pV2) {
  *pOut = *pV1 + *pV2; return pOut;
}
inline D3DXVECTOR4 *D3DXVec4Subtract(D3DXVECTOR4 *pOut, const D3DXVECTOR4 *pV1, const D3DXVECTOR4 *pV2) {
  *pOut = *pV1 - *pV2; return pOut;
}
// The whole result is built before it is assigned, so pOut may equal either input.
inline D3DXVECTOR4 *D3DXVec4Minimize(D3DXVECTOR4 *pOut, const D3DXVECTOR4 *pV1, const D3DXVECTOR4 *pV2) {
  *pOut = D3DXVECTOR4(pV1->x < pV2->x ? pV1->x : pV2->x, pV1->y < pV2->y ? pV1->y : pV2->y,
                      pV1->z < pV2->z ? pV1->z : pV2->z, pV1->w < pV2->w ? pV1->w : pV2->w);
  return pOut;
}
inline D3DXVECTOR4 *D3DXVec4Maximize(D3DXVECTOR4 *pOut, const D3DXVECTOR4 *pV1, const D3DXVECTOR4 *pV2) {
  *pOut = D3DXVECTOR4(pV1->x > pV2->x ? pV1->x : pV2->x, pV1->y > pV2->y ? pV1->y : pV2->y,
                      pV1->z > pV2->z ? pV1->z : pV2->z, pV1->w > pV2->w ? pV1->w : pV2->w);
  return pOut;
}
inline D3DXVECTOR4 *D3DXVec4Scale(D3DXVECTOR4 *pOut, const D3DXVECTOR4 *pV, FLOAT s) { *pOut = *pV * s; return pOut; }
// Interpolates w as well, so two points with w = 1 blend to a point whose w is still 1.
inline D3DXVECTOR4 *D3DXVec4Lerp(D3DXVECTOR4 *pOut, const D3DXVECTOR4 *pV1, const D3DXVECTOR4 *pV2, FLOAT s) {
  *pOut = *pV1 + s * (*pV2 - *pV1); return pOut;
}

inline D3DXMATRIX *D3DXMatrixIdentity(D3DXMATRIX *pOut) {
  *pOut = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return pOut;
}
// An exact test, so a matrix that is the identity only up to rounding, such as a product with a
// computed inverse, may give FALSE.
inline BOOL D3DXMatrixIsIdentity(const D3DXMATRIX *pM) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (pM->m[r][c] != (r == c ? 1.0f : 0.0f)) return FALSE;
  return TRUE;
}

// A quaternion stands for a pure rotation when this is 1; long chains of products drift from it
// through rounding, which D3DXQuaternionNormalize corrects.
inline FLOAT D3DXQuaternionLength(const D3DXQUATERNION *pQ) {
  return std::sqrt(pQ->x * pQ->x + pQ->y * pQ->y + pQ->z * pQ->z + pQ->w * pQ->w);
}
inline FLOAT D3DXQuaternionLengthSq(const D3DXQUATERNION *pQ) {
  return pQ->x * pQ->x + pQ->y * pQ->y + pQ->z * pQ->z + pQ->w * pQ->w;
}
// For unit quaternions this is the cosine of half the angle between the two rotations, up to sign.
// A negative value means that negating one of them gives the shorter arc.
inline FLOAT D3DXQuaternionDot(const D3DXQUATERNION *pQ1, const D3DXQUATERNION *pQ2) {
  return pQ1->x * pQ2->x + pQ1->y * pQ2->y + pQ1->z * pQ2->z + pQ1->w * pQ2->w;
}
inline D3DXQUATERNION *D3DXQuaternionIdentity(D3DXQUATERNION *pOut) {
  *pOut = D3DXQUATERNION(0, 0, 0, 1); return pOut;
}
// Exact, and only for w = +1: (0, 0, 0, -1) also leaves vectors unturned but returns FALSE.
inline BOOL D3DXQuaternionIsIdentity(const D3DXQUATERNION *pQ) {
  return pQ->x == 0.0f && pQ->y == 0.0f && pQ->z == 0.0f && pQ->w == 1.0f;
}
// Reverses the axis and keeps w. For a unit quaternion this is the inverse rotation; for other
// lengths use D3DXQuaternionInverse.
inline D3DXQUATERNION *D3DXQuaternionConjugate(D3DXQUATERNION *pOut, const D3DXQUATERNION *pQ) {
  *pOut = D3DXQUATERNION(-pQ->x, -pQ->y, -pQ->z, pQ->w); return pOut;
}

// The general form: w = 1 gives the result of D3DXPlaneDotCoord and w = 0 that of
// D3DXPlaneDotNormal.
inline FLOAT D3DXPlaneDot(const D3DXPLANE *pP, const D3DXVECTOR4 *pV) {
  return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d * pV->w;
}
// Treats V as a point. With a unit normal the result is the signed distance: for the plane (0, 0,
// 1, -5), the point (0, 0, 8) gives 3 and the origin gives -5.
inline FLOAT D3DXPlaneDotCoord(const D3DXPLANE *pP, const D3DXVECTOR3 *pV) {
  return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d;
}
// Treats V as a direction and leaves d out: zero means it runs parallel to the plane, and the sign
// tells whether it heads along or against the normal.
inline FLOAT D3DXPlaneDotNormal(const D3DXPLANE *pP, const D3DXVECTOR3 *pV) {
  return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z;
}
inline D3DXPLANE *D3DXPlaneScale(D3DXPLANE *pOut, const D3DXPLANE *pP, FLOAT s) { *pOut = *pP * s; return pOut; }

// Inverts the colour channels and keeps alpha: (1, 0.25, 0, 0.5) becomes (0, 0.75, 1, 0.5). A
// channel above 1 comes out negative.
inline D3DXCOLOR *D3DXColorNegative(D3DXCOLOR *pOut, const D3DXCOLOR *pC) {
  *pOut = D3DXCOLOR(1.0f - pC->r, 1.0f - pC->g, 1.0f - pC->b, pC->a); return pOut;
}
// Adds alpha too and does not saturate: 0.7 + 0.6 stays 1.3 until packing limits it, so two opaque
// colours sum to an alpha of 2.
inline D3DXCOLOR *D3DXColorAdd(D3DXCOLOR *pOut, const D3DXCOLOR *pC1, const D3DXCOLOR *pC2) {
  *pOut = *pC1 + *pC2; return pOut;
}
inline D3DXCOLOR *D3DXColorSubtract(D3DXCOLOR *pOut, const D3DXCOLOR *pC1, const D3DXCOLOR *pC2) {
  *pOut = *pC1 - *pC2; return pOut;
}
inline D3DXCOLOR *D3DXColorScale(D3DXCOLOR *pOut, const D3DXCOLOR *pC, FLOAT s) { *pOut = *pC * s; return pOut; }
// Multiplies channel by channel, as a texture is tinted by a light or vertex colour: white leaves
// the other colour unchanged and black removes it.
inline D3DXCOLOR *D3DXColorModulate(D3DXCOLOR *pOut, const D3DXCOLOR *pC1, const D3DXCOLOR *pC2) {
  *pOut = D3DXCOLOR(pC1->r * pC2->r, pC1->g * pC2->g, pC1->b * pC2->b, pC1->a * pC2->a); return pOut;
}
// Alpha is interpolated with the colour channels, and s is not clamped.
inline D3DXCOLOR *D3DXColorLerp(D3DXCOLOR *pOut, const D3DXCOLOR *pC1, const D3DXCOLOR *pC2, FLOAT s) {
  *pOut = D3DXCOLOR(pC1->r + s * (pC2->r - pC1->r), pC1->g + s * (pC2->g - pC1->g), pC1->b + s * (pC2->b - pC1->b),
                    pC1->a + s * (pC2->a - pC1->a));
  return pOut;
}

// ---------------------------------------------------------------------------------------------------------------------
// Vectors. The out pointer may equal an input.

D3DXVECTOR2 *WINAPI D3DXVec2Normalize(D3DXVECTOR2 *pOut, const D3DXVECTOR2 *pV);
// (x, y, 0, 1) x M.
D3DXVECTOR4 *WINAPI D3DXVec2Transform(D3DXVECTOR4 *pOut, const D3DXVECTOR2 *pV, const D3DXMATRIX *pM);
// (x, y, 0, 1) x M, divided by the resulting w.
D3DXVECTOR2 *WINAPI D3DXVec2TransformCoord(D3DXVECTOR2 *pOut, const D3DXVECTOR2 *pV, const D3DXMATRIX *pM);
// (x, y, 0, 0) x M.
D3DXVECTOR2 *WINAPI D3DXVec2TransformNormal(D3DXVECTOR2 *pOut, const D3DXVECTOR2 *pV, const D3DXMATRIX *pM);
// Strides are the byte distances between consecutive elements, so the vectors may lie inside
// larger vertex structures. Tightly packed arrays use 16 for OutStride and 8 for VStride.
D3DXVECTOR4 *WINAPI D3DXVec2TransformArray(D3DXVECTOR4 *pOut, UINT OutStride, const D3DXVECTOR2 *pV, UINT VStride,
                                           const D3DXMATRIX *pM, UINT n);
D3DXVECTOR2 *WINAPI D3DXVec2TransformCoordArray(D3DXVECTOR2 *pOut, UINT OutStride, const D3DXVECTOR2 *pV,
                                                UINT VStride, const D3DXMATRIX *pM, UINT n);
D3DXVECTOR2 *WINAPI D3DXVec2TransformNormalArray(D3DXVECTOR2 *pOut, UINT OutStride, const D3DXVECTOR2 *pV,
                                                 UINT VStride, const D3DXMATRIX *pM, UINT n);

// A zero vector stays zero.
D3DXVECTOR3 *WINAPI D3DXVec3Normalize(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV);
// (x, y, z, 1) x M.
D3DXVECTOR4 *WINAPI D3DXVec3Transform(D3DXVECTOR4 *pOut, const D3DXVECTOR3 *pV, const D3DXMATRIX *pM);
// (x, y, z, 1) x M, divided by the resulting w.
D3DXVECTOR3 *WINAPI D3DXVec3TransformCoord(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV, const D3DXMATRIX *pM);
// (x, y, z, 0) x M: directions ignore the translation.
D3DXVECTOR3 *WINAPI D3DXVec3TransformNormal(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV, const D3DXMATRIX *pM);
D3DXVECTOR4 *WINAPI D3DXVec3TransformArray(D3DXVECTOR4 *pOut, UINT OutStride, const D3DXVECTOR3 *pV, UINT VStride,
                                           const D3DXMATRIX *pM, UINT n);
// The input is a point with w = 1 and the output has three components, so packed arrays use a
// stride of 12 on both sides, unlike the 16-byte output of D3DXVec3TransformArray.
D3DXVECTOR3 *WINAPI D3DXVec3TransformCoordArray(D3DXVECTOR3 *pOut, UINT OutStride, const D3DXVECTOR3 *pV,
                                                UINT VStride, const D3DXMATRIX *pM, UINT n);
// For surface normals under non-uniform scaling, pass the inverse transpose of the matrix; the
// matrix itself would tilt them away from the surface.
D3DXVECTOR3 *WINAPI D3DXVec3TransformNormalArray(D3DXVECTOR3 *pOut, UINT OutStride, const D3DXVECTOR3 *pV,
                                                 UINT VStride, const D3DXMATRIX *pM, UINT n);
// Object space to the viewport: world x view x projection, perspective division, then the viewport mapping.
// Any of the three matrices may be null (identity).
D3DXVECTOR3 *WINAPI D3DXVec3Project(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV, const D3DVIEWPORT9 *pViewport,
                                    const D3DXMATRIX *pProjection, const D3DXMATRIX *pView,
                                    const D3DXMATRIX *pWorld);
// The inverse of D3DXVec3Project; null when the combined matrix is singular.
D3DXVECTOR3 *WINAPI D3DXVec3Unproject(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV, const D3DVIEWPORT9 *pViewport,
                                      const D3DXMATRIX *pProjection, const D3DXMATRIX *pView,
                                      const D3DXMATRIX *pWorld);

D3DXVECTOR4 *WINAPI D3DXVec4Normalize(D3DXVECTOR4 *pOut, const D3DXVECTOR4 *pV);
// Uses the w that V brings instead of assuming 1 or 0, and leaves the result undivided.
D3DXVECTOR4 *WINAPI D3DXVec4Transform(D3DXVECTOR4 *pOut, const D3DXVECTOR4 *pV, const D3DXMATRIX *pM);
D3DXVECTOR4 *WINAPI D3DXVec4TransformArray(D3DXVECTOR4 *pOut, UINT OutStride, const D3DXVECTOR4 *pV, UINT VStride,
                                           const D3DXMATRIX *pM, UINT n);

// ---------------------------------------------------------------------------------------------------------------------
// Matrices. The out pointer may equal an input.

FLOAT WINAPI D3DXMatrixDeterminant(const D3DXMATRIX *pM);
// Null (pOut untouched) when M is singular; pDeterminant, when given, receives the determinant either way.
D3DXMATRIX *WINAPI D3DXMatrixInverse(D3DXMATRIX *pOut, FLOAT *pDeterminant, const D3DXMATRIX *pM);
// For a pure rotation the transpose is also the inverse, at much less cost than D3DXMatrixInverse.
D3DXMATRIX *WINAPI D3DXMatrixTranspose(D3DXMATRIX *pOut, const D3DXMATRIX *pM);
// Splits M = S x R x T; D3DERR_INVALIDCALL when a scale factor is zero.
HRESULT WINAPI D3DXMatrixDecompose(D3DXVECTOR3 *pOutScale, D3DXQUATERNION *pOutRotation,
                                   D3DXVECTOR3 *pOutTranslation, const D3DXMATRIX *pM);

// The offsets go into the fourth row, where a row vector with w = 1 picks them up.
D3DXMATRIX *WINAPI D3DXMatrixTranslation(D3DXMATRIX *pOut, FLOAT x, FLOAT y, FLOAT z);
D3DXMATRIX *WINAPI D3DXMatrixScaling(D3DXMATRIX *pOut, FLOAT sx, FLOAT sy, FLOAT sz);
// Angles are in radians. A positive angle turns +y towards +z here, +z towards +x in RotationY and
// +x towards +y in RotationZ.
D3DXMATRIX *WINAPI D3DXMatrixRotationX(D3DXMATRIX *pOut, FLOAT angle);
D3DXMATRIX *WINAPI D3DXMatrixRotationY(D3DXMATRIX *pOut, FLOAT angle);
D3DXMATRIX *WINAPI D3DXMatrixRotationZ(D3DXMATRIX *pOut, FLOAT angle);
// Rotation about an axis through the origin; the axis need not be of unit length.
D3DXMATRIX *WINAPI D3DXMatrixRotationAxis(D3DXMATRIX *pOut, const D3DXVECTOR3 *pV, FLOAT angle);
// Pass a unit quaternion, since only those stand for a pure rotation.
D3DXMATRIX *WINAPI D3DXMatrixRotationQuaternion(D3DXMATRIX *pOut, const D3DXQUATERNION *pQ);
// Roll about z, then pitch about x, then yaw about y.
D3DXMATRIX *WINAPI D3DXMatrixRotationYawPitchRoll(D3DXMATRIX *pOut, FLOAT yaw, FLOAT pitch, FLOAT roll);
// Ms x Mrc^-1 x Mr x Mrc x Mt; null centre, rotation or translation stand for none.
D3DXMATRIX *WINAPI D3DXMatrixAffineTransformation(D3DXMATRIX *pOut, FLOAT scaling, const D3DXVECTOR3 *pRotationCenter,
                                                  const D3DXQUATERNION *pRotation, const D3DXVECTOR3 *pTranslation);
// Msc^-1 x Msr^-1 x Ms x Msr x Msc x Mrc^-1 x Mr x Mrc x Mt; any null argument stands for none.
D3DXMATRIX *WINAPI D3DXMatrixTransformation(D3DXMATRIX *pOut, const D3DXVECTOR3 *pScalingCenter,
                                            const D3DXQUATERNION *pScalingRotation, const D3DXVECTOR3 *pScaling,
                                            const D3DXVECTOR3 *pRotationCenter, const D3DXQUATERNION *pRotation,
                                            const D3DXVECTOR3 *pTranslation);
// Builds the view matrix that moves the eye to the origin with the target on the +z axis. Eye and
// target must differ, and the up vector must not be parallel to the line of sight, or no sideways
// axis can be formed.
D3DXMATRIX *WINAPI D3DXMatrixLookAtLH(D3DXMATRIX *pOut, const D3DXVECTOR3 *pEye, const D3DXVECTOR3 *pAt,
                                      const D3DXVECTOR3 *pUp);
// The right-handed form puts the target on the -z axis, so pair it with an RH projection.
D3DXMATRIX *WINAPI D3DXMatrixLookAtRH(D3DXMATRIX *pOut, const D3DXVECTOR3 *pEye, const D3DXVECTOR3 *pAt,
                                      const D3DXVECTOR3 *pUp);
// fovy is the full vertical angle in radians and aspect is width over height. View depth zn maps
// to 0 and zf to 1, so zn must be above zero and differ from zf.
D3DXMATRIX *WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX *pOut, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf);
D3DXMATRIX *WINAPI D3DXMatrixPerspectiveFovRH(D3DXMATRIX *pOut, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf);
// Here w and h are the size of the view volume at the near plane, not an angle and an aspect
// ratio, so changing zn alone changes the field of view.
D3DXMATRIX *WINAPI D3DXMatrixPerspectiveLH(D3DXMATRIX *pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
// No perspective: size does not depend on depth and w stays 1. It is the centred case of the next
// function, with l = -w/2, r = w/2, b = -h/2 and t = h/2.
D3DXMATRIX *WINAPI D3DXMatrixOrthoLH(D3DXMATRIX *pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
D3DXMATRIX *WINAPI D3DXMatrixOrthoOffCenterLH(D3DXMATRIX *pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                              FLOAT zf);
// Reflection about a plane (normalised first).
D3DXMATRIX *WINAPI D3DXMatrixReflect(D3DXMATRIX *pOut, const D3DXPLANE *pPlane);

// ---------------------------------------------------------------------------------------------------------------------
// Quaternions

// The rotation of Q1 followed by that of Q2 (the matrix of the result is M(Q1) x M(Q2)).
D3DXQUATERNION *WINAPI D3DXQuaternionMultiply(D3DXQUATERNION *pOut, const D3DXQUATERNION *pQ1,
                                              const D3DXQUATERNION *pQ2);
D3DXQUATERNION *WINAPI D3DXQuaternionNormalize(D3DXQUATERNION *pOut, const D3DXQUATERNION *pQ);
// For a unit quaternion this matches D3DXQuaternionConjugate; other lengths also need dividing by
// the squared length.
D3DXQUATERNION *WINAPI D3DXQuaternionInverse(D3DXQUATERNION *pOut, const D3DXQUATERNION *pQ);
// The quaternion holds half the angle: a quarter turn about z is about (0, 0, 0.7071, 0.7071).
D3DXQUATERNION *WINAPI D3DXQuaternionRotationAxis(D3DXQUATERNION *pOut, const D3DXVECTOR3 *pV, FLOAT angle);
// The matrix should hold a rotation only; for one that also scales, D3DXMatrixDecompose separates
// the rotation.
D3DXQUATERNION *WINAPI D3DXQuaternionRotationMatrix(D3DXQUATERNION *pOut, const D3DXMATRIX *pM);
// Takes the angles in the same order as D3DXMatrixRotationYawPitchRoll: yaw about y, pitch about
// x, roll about z, in radians.
D3DXQUATERNION *WINAPI D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION *pOut, FLOAT yaw, FLOAT pitch, FLOAT roll);
// Spherical interpolation along the shorter arc: t = 0 gives Q1, t = 1 gives Q2 (or -Q2, the same rotation).
D3DXQUATERNION *WINAPI D3DXQuaternionSlerp(D3DXQUATERNION *pOut, const D3DXQUATERNION *pQ1,
                                           const D3DXQUATERNION *pQ2, FLOAT t);
// The reverse of D3DXQuaternionRotationAxis, with the angle in radians: a w of about 0.7071 gives
// about 1.5708, a quarter turn.
void WINAPI D3DXQuaternionToAxisAngle(const D3DXQUATERNION *pQ, D3DXVECTOR3 *pAxis, FLOAT *pAngle);

// ---------------------------------------------------------------------------------------------------------------------
// Planes

D3DXPLANE *WINAPI D3DXPlaneFromPointNormal(D3DXPLANE *pOut, const D3DXVECTOR3 *pPoint, const D3DXVECTOR3 *pNormal);
// The plane through three points, normal = normalize((V2 - V1) x (V3 - V1)).
D3DXPLANE *WINAPI D3DXPlaneFromPoints(D3DXPLANE *pOut, const D3DXVECTOR3 *pV1, const D3DXVECTOR3 *pV2,
                                      const D3DXVECTOR3 *pV3);
// Scales the plane so that its normal has unit length; a plane without a normal becomes zero.
D3DXPLANE *WINAPI D3DXPlaneNormalize(D3DXPLANE *pOut, const D3DXPLANE *pP);
// (a, b, c, d) x M. To move a plane by a transform T, pass the inverse transpose of T.
D3DXPLANE *WINAPI D3DXPlaneTransform(D3DXPLANE *pOut, const D3DXPLANE *pP, const D3DXMATRIX *pM);
// Where the line through V1 and V2 meets the plane; null when it runs parallel to it.
D3DXVECTOR3 *WINAPI D3DXPlaneIntersectLine(D3DXVECTOR3 *pOut, const D3DXPLANE *pP, const D3DXVECTOR3 *pV1,
                                           const D3DXVECTOR3 *pV2);
