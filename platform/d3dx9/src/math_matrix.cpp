// Matrix products, inverse, decomposition, rotations, views and projections.
#include "d3dx9.h"

namespace {

// This helper and the two after it return by value, so they can stand directly inside matrix
// products.
D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

D3DXMATRIX TranslationOf(const D3DXVECTOR3 &v) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, v.x, v.y, v.z);
  return m;
}

D3DXMATRIX RotationOf(const D3DXQUATERNION &q) {
  D3DXMATRIX m;
  D3DXMatrixRotationQuaternion(&m, &q);
  return m;
}

// Cofactor expansion in double: the inverse of a near-singular float matrix keeps its digits.
double Cofactors(const D3DXMATRIX &a, double inv[16]) {
  // Fills inv with the transposed cofactors, not yet divided by the determinant, and returns the
  // determinant. The flat index is row * 4 + column, so m[6] is row 1, column 2.
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = a.m[i / 4][i % 4];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // Expands along the first row, whose cofactors lie in the first column of inv because of the
  // transposition.
  return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

// Right-handed views pass forward = eye - at, so their z points from the target back to the eye.
D3DXMATRIX *LookAt(D3DXMATRIX *pOut, const D3DXVECTOR3 &eye, const D3DXVECTOR3 &forward, const D3DXVECTOR3 &up) {
  // forward needn't have unit length, but it must not be zero or parallel to up, since the cross
  // product below would then be zero and give no side axis.
  D3DXVECTOR3 z, x, y;
  D3DXVec3Normalize(&z, &forward);
  D3DXVec3Cross(&x, &up, &z);
  D3DXVec3Normalize(&x, &x);
  // z and x are perpendicular unit vectors, so y needs no normalising. It replaces the given up
  // vector, which may lean towards the view direction. With the eye at (0, 0, -5) looking at the
  // origin left-handed, the axes are the world's own and the origin ends up at z = 5.
  D3DXVec3Cross(&y, &z, &x);
  *pOut = D3DXMATRIX(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -D3DXVec3Dot(&x, &eye),
                     -D3DXVec3Dot(&y, &eye), -D3DXVec3Dot(&z, &eye), 1);
  return pOut;
}

}  // namespace

D3DXMATRIX *WINAPI D3DXMatrixMultiply(D3DXMATRIX *pOut, const D3DXMATRIX *pM1, const D3DXMATRIX *pM2) {
  // Building the product in a local lets pOut be the same matrix as either input. Vectors are rows
  // here, so pM1 takes effect before pM2.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = pM1->m[i][0] * pM2->m[0][j] + pM1->m[i][1] * pM2->m[1][j] + pM1->m[i][2] * pM2->m[2][j] +
                  pM1->m[i][3] * pM2->m[3][j];
  *pOut = r;
  return pOut;
}

FLOAT WINAPI D3DXMatrixDeterminant(const D3DXMATRIX *pM) {
  double inv[16];
  return static_cast<FLOAT>(Cofactors(*pM, inv));
}

// Returns null for a singular or non-finite matrix and leaves pOut alone, but the determinant is
// still reported. All cofactors are computed before anything is stored, so pOut may be pM.
D3DXMATRIX *WINAPI D3DXMatrixInverse(D3DXMATRIX *pOut, FLOAT *pDeterminant, const D3DXMATRIX *pM) {
  double inv[16];
  const double det = Cofactors(*pM, inv);
  if (pDeterminant) *pDeterminant = static_cast<FLOAT>(det);
  // The test uses the double value: a determinant too small for a float is reported as 0 and can
  // still give an inverse.
  if (det == 0.0 || !std::isfinite(det)) return nullptr;
  const double f = 1.0 / det;
  for (int i = 0; i < 16; ++i) pOut->m[i / 4][i % 4] = static_cast<FLOAT>(inv[i] * f);
  return pOut;
}

D3DXMATRIX *WINAPI D3DXMatrixTranspose(D3DXMATRIX *pOut, const D3DXMATRIX *pM) {
  // The local copy is needed when transposing in place; otherwise entries would be overwritten
  // before they were read.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = pM->m[j][i];
  *pOut = r;
  return pOut;
}

// Splits a matrix made of scaling, then rotation, then translation. Rows (0, 2, 0), (-2, 0, 0) and
// (0, 0, 3) give the scale (2, 2, 3) and a quarter turn about z.
HRESULT WINAPI D3DXMatrixDecompose(D3DXVECTOR3 *pOutScale, D3DXQUATERNION *pOutRotation,
                                   D3DXVECTOR3 *pOutTranslation, const D3DXMATRIX *pM) {
  if (!pOutScale || !pOutRotation || !pOutTranslation || !pM) return D3DERR_INVALIDCALL;
  D3DXVECTOR3 rows[3] = {D3DXVECTOR3(pM->_11, pM->_12, pM->_13), D3DXVECTOR3(pM->_21, pM->_22, pM->_23),
                         D3DXVECTOR3(pM->_31, pM->_32, pM->_33)};
  const D3DXVECTOR3 scale(D3DXVec3Length(&rows[0]), D3DXVec3Length(&rows[1]), D3DXVec3Length(&rows[2]));
  *pOutTranslation = D3DXVECTOR3(pM->_41, pM->_42, pM->_43);
  *pOutScale = scale;
  // A zero length would divide by zero below. Scale and translation have been written by now, but
  // the rotation is left untouched.
  if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) return D3DERR_INVALIDCALL;
  const D3DXMATRIX rotation(rows[0].x / scale.x, rows[0].y / scale.x, rows[0].z / scale.x, 0, rows[1].x / scale.y,
                            rows[1].y / scale.y, rows[1].z / scale.y, 0, rows[2].x / scale.z, rows[2].y / scale.z,
                            rows[2].z / scale.z, 0, 0, 0, 0, 1);
  D3DXQuaternionRotationMatrix(pOutRotation, &rotation);
  return D3D_OK;
}

// The offset goes in the last row because points are multiplied as row vectors with w = 1.
D3DXMATRIX *WINAPI D3DXMatrixTranslation(D3DXMATRIX *pOut, FLOAT x, FLOAT y, FLOAT z) {
  *pOut = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
  return pOut;
}

D3DXMATRIX *WINAPI D3DXMatrixScaling(D3DXMATRIX *pOut, FLOAT sx, FLOAT sy, FLOAT sz) {
  *pOut = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
  return pOut;
}

// Angles are in radians. A positive quarter turn takes +y to +z.
D3DXMATRIX *WINAPI D3DXMatrixRotationX(D3DXMATRIX *pOut, FLOAT angle) {
  const FLOAT c = std::cos(angle), s = std::sin(angle);
  *pOut = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
  return pOut;
}

// A positive quarter turn takes +z to +x, which is why the signs of the sines are swapped compared
// with the other two axes.
D3DXMATRIX *WINAPI D3DXMatrixRotationY(D3DXMATRIX *pOut, FLOAT angle) {
  const FLOAT c = std::cos(angle), s = std::sin(angle);
  *pOut = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
  return pOut;
}

// A positive quarter turn takes +x to +y.
D3DXMATRIX *WINAPI D3DXMatrixRotationZ(D3DXMATRIX *pOut, FLOAT angle) {
  const FLOAT c = std::cos(angle), s = std::sin(angle);
  *pOut = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX *WINAPI D3DXMatrixRotationAxis(D3DXMATRIX *pOut, const D3DXVECTOR3 *pV, FLOAT angle) {
  D3DXVECTOR3 v;
  // The formula holds only for a unit axis, so callers may pass one of any non-zero length. For
  // (0, 0, 1) the result equals the rotation about z.
  D3DXVec3Normalize(&v, pV);
  const FLOAT c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  *pOut = D3DXMATRIX(t * v.x * v.x + c, t * v.x * v.y + s * v.z, t * v.x * v.z - s * v.y, 0,  //
                     t * v.x * v.y - s * v.z, t * v.y * v.y + c, t * v.y * v.z + s * v.x, 0,  //
                     t * v.x * v.z + s * v.y, t * v.y * v.z - s * v.x, t * v.z * v.z + c, 0,  //
                     0, 0, 0, 1);
  return pOut;
}

// The quaternion must have unit length, as it isn't normalised here. With z = w = 0.7071 the first
// row is (0, 1, 0), a quarter turn about z.
D3DXMATRIX *WINAPI D3DXMatrixRotationQuaternion(D3DXMATRIX *pOut, const D3DXQUATERNION *pQ) {
  const FLOAT x = pQ->x, y = pQ->y, z = pQ->z, w = pQ->w;
  *pOut = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,  //
                     2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,  //
                     2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,  //
                     0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX *WINAPI D3DXMatrixRotationYawPitchRoll(D3DXMATRIX *pOut, FLOAT yaw, FLOAT pitch, FLOAT roll) {
  // Roll is applied first, then pitch, then yaw, the reverse of the parameter order. Changing the
  // order of the product changes the result.
  D3DXMATRIX rz, rx, ry;
  D3DXMatrixRotationZ(&rz, roll);
  D3DXMatrixRotationX(&rx, pitch);
  D3DXMatrixRotationY(&ry, yaw);
  *pOut = rz * rx * ry;
  return pOut;
}

D3DXMATRIX *WINAPI D3DXMatrixAffineTransformation(D3DXMATRIX *pOut, FLOAT scaling, const D3DXVECTOR3 *pRotationCenter,
                                                  const D3DXQUATERNION *pRotation, const D3DXVECTOR3 *pTranslation) {
  // Scaling by the same factor in every direction looks the same in any rotated frame, so no
  // scaling rotation is passed on; the scaling is about the origin.
  const D3DXVECTOR3 s(scaling, scaling, scaling);
  return D3DXMatrixTransformation(pOut, nullptr, nullptr, &s, pRotationCenter, pRotation, pTranslation);
}

D3DXMATRIX *WINAPI D3DXMatrixTransformation(D3DXMATRIX *pOut, const D3DXVECTOR3 *pScalingCenter,
                                            const D3DXQUATERNION *pScalingRotation, const D3DXVECTOR3 *pScaling,
                                            const D3DXVECTOR3 *pRotationCenter, const D3DXQUATERNION *pRotation,
                                            const D3DXVECTOR3 *pTranslation) {
  // Parts are appended on the right, so scaling acts first, then rotation, then translation. A
  // null part is skipped, and without pScaling its centre and rotation are ignored too.
  D3DXMATRIX m = Identity();
  if (pScaling) {
    const D3DXVECTOR3 sc = pScalingCenter ? *pScalingCenter : D3DXVECTOR3(0, 0, 0);
    D3DXMATRIX sr = Identity(), srInv = Identity();
    if (pScalingRotation) {
      // The transpose below is the inverse only for a unit quaternion.
      sr = RotationOf(*pScalingRotation);
      D3DXMatrixTranspose(&srInv, &sr);  // a rotation's inverse is its transpose
    }
    D3DXMATRIX s;
    D3DXMatrixScaling(&s, pScaling->x, pScaling->y, pScaling->z);
    // Moves the centre to the origin, turns the scaling axes onto the coordinate axes, scales, and
    // undoes both. Doubling about (1, 0, 0) takes (3, 0, 0) to (5, 0, 0) and leaves the centre
    // fixed.
    m = TranslationOf(-sc) * srInv * s * sr * TranslationOf(sc);
  }
  if (pRotation) {
    const D3DXVECTOR3 rc = pRotationCenter ? *pRotationCenter : D3DXVECTOR3(0, 0, 0);
    // The centre is given in the space after scaling. A quarter turn about z around (1, 0, 0)
    // takes (2, 0, 0) to (1, 1, 0).
    m = m * TranslationOf(-rc) * RotationOf(*pRotation) * TranslationOf(rc);
  }
  if (pTranslation) m = m * TranslationOf(*pTranslation);
  *pOut = m;
  return pOut;
}

D3DXMATRIX *WINAPI D3DXMatrixLookAtLH(D3DXMATRIX *pOut, const D3DXVECTOR3 *pEye, const D3DXVECTOR3 *pAt,
                                      const D3DXVECTOR3 *pUp) {
  return LookAt(pOut, *pEye, *pAt - *pEye, *pUp);
}

D3DXMATRIX *WINAPI D3DXMatrixLookAtRH(D3DXMATRIX *pOut, const D3DXVECTOR3 *pEye, const D3DXVECTOR3 *pAt,
                                      const D3DXVECTOR3 *pUp) {
  return LookAt(pOut, *pEye, *pEye - *pAt, *pUp);
}

D3DXMATRIX *WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX *pOut, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf) {
  // fovy is the full vertical angle in radians, and the scale is the cotangent of its half: 90
  // degrees gives 1, and an aspect of 2 then makes xScale 0.5. The 1 in the third row copies view
  // z into w for the divide, and depth runs from 0 at zn to 1 at zf.
  const FLOAT yScale = 1.0f / std::tan(fovy * 0.5f), xScale = yScale / aspect;
  *pOut = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0);
  return pOut;
}

D3DXMATRIX *WINAPI D3DXMatrixPerspectiveFovRH(D3DXMATRIX *pOut, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf) {
  // The view looks along negative z, so w becomes -z and the depth terms change sign to match: z =
  // -zn still gives 0 and z = -zf gives 1.
  const FLOAT yScale = 1.0f / std::tan(fovy * 0.5f), xScale = yScale / aspect;
  *pOut = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zn - zf), -1, 0, 0, zn * zf / (zn - zf), 0);
  return pOut;
}

// w and h are the size of the view at the near plane, so a point at x = w / 2, z = zn lands on the
// edge at 1.
D3DXMATRIX *WINAPI D3DXMatrixPerspectiveLH(D3DXMATRIX *pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  *pOut = D3DXMATRIX(2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, zn * zf / (zn - zf), 0);
  return pOut;
}

// w stays 1, so size doesn't depend on distance, and depth goes linearly from 0 at zn to 1 at zf.
D3DXMATRIX *WINAPI D3DXMatrixOrthoLH(D3DXMATRIX *pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  *pOut = D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
  return pOut;
}

// Maps l to -1, r to 1, b to -1 and t to 1, and b may be larger than t. With l = 0, r = 800, t = 0
// and b = 600, coordinates run down from the top left corner: (0, 0) lands on (-1, 1).
D3DXMATRIX *WINAPI D3DXMatrixOrthoOffCenterLH(D3DXMATRIX *pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                              FLOAT zf) {
  *pOut = D3DXMATRIX(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zf - zn), 0, (l + r) / (l - r),
                     (t + b) / (b - t), zn / (zn - zf), 1);
  return pOut;
}

D3DXMATRIX *WINAPI D3DXMatrixReflect(D3DXMATRIX *pOut, const D3DXPLANE *pPlane) {
  D3DXPLANE p;
  // Moves each point by twice its signed distance along the normal, which holds only for a unit
  // normal. For the plane y = 2, stored as (0, 1, 0, -2), a point at y = 5 goes to -1.
  D3DXPlaneNormalize(&p, pPlane);
  *pOut = D3DXMATRIX(1 - 2 * p.a * p.a, -2 * p.b * p.a, -2 * p.c * p.a, 0,  //
                     -2 * p.a * p.b, 1 - 2 * p.b * p.b, -2 * p.c * p.b, 0,  //
                     -2 * p.a * p.c, -2 * p.b * p.c, 1 - 2 * p.c * p.c, 0,  //
                     -2 * p.a * p.d, -2 * p.b * p.d, -2 * p.c * p.d, 1);
  return pOut;
}
