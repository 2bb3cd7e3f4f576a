// Quaternions and planes.
#include "d3dx9math.h"

// Both inputs are copied before the write, so pOut may be pQ1 or pQ2. With Q1 a quarter turn about
// X (0.7071, 0, 0, 0.7071) and Q2 a quarter turn about Y (0, 0.7071, 0, 0.7071) the result is
// (0.5, 0.5, -0.5, 0.5); swapping the arguments flips the sign of z.
D3DXQUATERNION *WINAPI D3DXQuaternionMultiply(D3DXQUATERNION *pOut, const D3DXQUATERNION *pQ1,
                                              const D3DXQUATERNION *pQ2) {
  // The Hamilton product Q2 * Q1, so that the rotations apply in argument order as matrix products do.
  const D3DXQUATERNION a = *pQ2, b = *pQ1;
  *pOut = D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                         a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
  return pOut;
}

// A zero quaternion stays zero instead of turning into NaN.
D3DXQUATERNION *WINAPI D3DXQuaternionNormalize(D3DXQUATERNION *pOut, const D3DXQUATERNION *pQ) {
  const FLOAT len = D3DXQuaternionLength(pQ);
  *pOut = len == 0.0f ? D3DXQUATERNION(0, 0, 0, 0) : *pQ / len;
  return pOut;
}

// The conjugate over the squared length, which also holds for inputs that are not unit length: (0,
// 0, 0, 2) gives n = 4 and w = 0.5. Zero has no inverse and yields zero.
D3DXQUATERNION *WINAPI D3DXQuaternionInverse(D3DXQUATERNION *pOut, const D3DXQUATERNION *pQ) {
  const FLOAT n = D3DXQuaternionLengthSq(pQ);
  if (n == 0.0f) {
    *pOut = D3DXQUATERNION(0, 0, 0, 0);
    return pOut;
  }
  *pOut = D3DXQUATERNION(-pQ->x / n, -pQ->y / n, -pQ->z / n, pQ->w / n);
  return pOut;
}

// The angle is in radians and is halved, as a quaternion acts twice on a vector. The axis may have
// any length, but a zero axis leaves only the cosine in w, which is generally not a unit
// quaternion.
D3DXQUATERNION *WINAPI D3DXQuaternionRotationAxis(D3DXQUATERNION *pOut, const D3DXVECTOR3 *pV, FLOAT angle) {
  D3DXVECTOR3 v;
  D3DXVec3Normalize(&v, pV);
  const FLOAT s = std::sin(angle * 0.5f);
  *pOut = D3DXQUATERNION(v.x * s, v.y * s, v.z * s, std::cos(angle * 0.5f));
  return pOut;
}

// Expects a pure rotation in the upper 3x3; scaling there would distort the result.
D3DXQUATERNION *WINAPI D3DXQuaternionRotationMatrix(D3DXQUATERNION *pOut, const D3DXMATRIX *pM) {
  const D3DXMATRIX &m = *pM;
  const FLOAT trace = m._11 + m._22 + m._33;
  D3DXQUATERNION q;
  // Take the root of the largest of w, x, y, z to keep the division well away from zero.
  if (trace > 0.0f) {
    // trace + 1 equals 4w², so s is 4w and 0.25 * s gives w back. The identity has trace 3, hence
    // s = 4 and q = (0, 0, 0, 1).
    const FLOAT s = std::sqrt(trace + 1.0f) * 2.0f;
    q = D3DXQUATERNION((m._23 - m._32) / s, (m._31 - m._13) / s, (m._12 - m._21) / s, 0.25f * s);
  } else if (m._11 >= m._22 && m._11 >= m._33) {
    // Here s is 4x. A half turn about X has the diagonal (1, -1, -1) and trace -1, so s = 4 and x
    // = 1, where dividing by 4w would divide by zero.
    const FLOAT s = std::sqrt(1.0f + m._11 - m._22 - m._33) * 2.0f;
    q = D3DXQUATERNION(0.25f * s, (m._12 + m._21) / s, (m._13 + m._31) / s, (m._23 - m._32) / s);
  } else if (m._22 >= m._33) {
    const FLOAT s = std::sqrt(1.0f + m._22 - m._11 - m._33) * 2.0f;
    q = D3DXQUATERNION((m._12 + m._21) / s, 0.25f * s, (m._23 + m._32) / s, (m._31 - m._13) / s);
  } else {
    const FLOAT s = std::sqrt(1.0f + m._33 - m._11 - m._22) * 2.0f;
    q = D3DXQUATERNION((m._13 + m._31) / s, (m._23 + m._32) / s, 0.25f * s, (m._12 - m._21) / s);
  }
  *pOut = q;
  return pOut;
}

// Equals the product of three single-axis rotations: roll about Z first, then pitch about X, then
// yaw about Y. Angles are in radians.
D3DXQUATERNION *WINAPI D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION *pOut, FLOAT yaw, FLOAT pitch, FLOAT roll) {
  const FLOAT sy = std::sin(yaw * 0.5f), cy = std::cos(yaw * 0.5f);
  const FLOAT sp = std::sin(pitch * 0.5f), cp = std::cos(pitch * 0.5f);
  const FLOAT sr = std::sin(roll * 0.5f), cr = std::cos(roll * 0.5f);
  *pOut = D3DXQUATERNION(cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
                         cy * cp * cr + sy * sp * sr);
  return pOut;
}

// Expects unit quaternions, since the dot product is taken as the cosine of the angle between
// them; the result is not normalised again.
D3DXQUATERNION *WINAPI D3DXQuaternionSlerp(D3DXQUATERNION *pOut, const D3DXQUATERNION *pQ1,
                                           const D3DXQUATERNION *pQ2, FLOAT t) {
  FLOAT dot = D3DXQuaternionDot(pQ1, pQ2);
  FLOAT sign = 1.0f;
  // q and -q are the same rotation, so a negative dot means the other sign of Q2 is nearer.
  // Flipping it takes the shorter arc.
  if (dot < 0.0f) {
    dot = -dot;
    sign = -1.0f;
  }
  FLOAT w1 = 1.0f - t, w2 = t;
  // Nearly equal rotations: sin(theta) is too small to divide by, and the straight blend is as good.
  if (1.0f - dot > 0.001f) {
    // A dot rounded slightly above 1 never gets here, so acos stays in its domain. For dot = 0 and
    // t = 0.5 both weights are 0.7071.
    const FLOAT theta = std::acos(dot), sinTheta = std::sin(theta);
    w1 = std::sin(theta * (1.0f - t)) / sinTheta;
    w2 = std::sin(theta * t) / sinTheta;
  }
  // Applied after the weights are chosen, so that the straight blend gets the flip too.
  w2 *= sign;
  *pOut = D3DXQUATERNION(w1 * pQ1->x + w2 * pQ2->x, w1 * pQ1->y + w2 * pQ2->y, w1 * pQ1->z + w2 * pQ2->z,
                         w1 * pQ1->w + w2 * pQ2->w);
  return pOut;
}

// Either output may be null. The axis is the raw vector part, with length |sin(angle / 2)| for a
// unit quaternion, so callers needing a unit axis must normalise it.
void WINAPI D3DXQuaternionToAxisAngle(const D3DXQUATERNION *pQ, D3DXVECTOR3 *pAxis, FLOAT *pAngle) {
  if (pAxis) *pAxis = D3DXVECTOR3(pQ->x, pQ->y, pQ->z);
  if (pAngle) {
    // Rounding can push w just past 1 or -1, where acos would return NaN.
    const FLOAT w = pQ->w > 1.0f ? 1.0f : pQ->w < -1.0f ? -1.0f : pQ->w;
    *pAngle = 2.0f * std::acos(w);
  }
}

// d is chosen so that a*x + b*y + c*z + d is zero at the point: (0, 5, 0) with normal (0, 1, 0)
// gives d = -5. The normal is used at the length given.
D3DXPLANE *WINAPI D3DXPlaneFromPointNormal(D3DXPLANE *pOut, const D3DXVECTOR3 *pPoint, const D3DXVECTOR3 *pNormal) {
  *pOut = D3DXPLANE(pNormal->x, pNormal->y, pNormal->z, -D3DXVec3Dot(pPoint, pNormal));
  return pOut;
}

// The order of the points sets the side the normal faces: (0,0,0), (1,0,0), (0,1,0) gives +Z.
// Points on one line have a zero cross product and produce an all-zero plane.
D3DXPLANE *WINAPI D3DXPlaneFromPoints(D3DXPLANE *pOut, const D3DXVECTOR3 *pV1, const D3DXVECTOR3 *pV2,
                                      const D3DXVECTOR3 *pV3) {
  const D3DXVECTOR3 e1 = *pV2 - *pV1, e2 = *pV3 - *pV1;
  D3DXVECTOR3 n;
  D3DXVec3Cross(&n, &e1, &e2);
  D3DXVec3Normalize(&n, &n);
  const D3DXVECTOR3 p = *pV1;
  return D3DXPlaneFromPointNormal(pOut, &p, &n);
}

// Only the normal's length counts, but d is divided as well, so the plane stays in place: (0, 2,
// 0, -10) becomes (0, 1, 0, -5).
D3DXPLANE *WINAPI D3DXPlaneNormalize(D3DXPLANE *pOut, const D3DXPLANE *pP) {
  const FLOAT len = std::sqrt(pP->a * pP->a + pP->b * pP->b + pP->c * pP->c);
  *pOut = len == 0.0f ? D3DXPLANE(0, 0, 0, 0) : *pP / len;
  return pOut;
}

// For a plane to follow points moved by a matrix, pM must be the inverse transpose of that matrix.
// Moving points up Y by 3 puts -3 in _24, and (0, 1, 0, -5) becomes (0, 1, 0, -8).
D3DXPLANE *WINAPI D3DXPlaneTransform(D3DXPLANE *pOut, const D3DXPLANE *pP, const D3DXMATRIX *pM) {
  const D3DXPLANE p = *pP;
  const D3DXMATRIX &m = *pM;
  *pOut = D3DXPLANE(p.a * m._11 + p.b * m._21 + p.c * m._31 + p.d * m._41,
                    p.a * m._12 + p.b * m._22 + p.c * m._32 + p.d * m._42,
                    p.a * m._13 + p.b * m._23 + p.c * m._33 + p.d * m._43,
                    p.a * m._14 + p.b * m._24 + p.c * m._34 + p.d * m._44);
  return pOut;
}

// Treats the two points as an infinite line, so the hit may lie outside the segment. A parallel
// line returns null and leaves pOut untouched, even when it lies in the plane.
D3DXVECTOR3 *WINAPI D3DXPlaneIntersectLine(D3DXVECTOR3 *pOut, const D3DXPLANE *pP, const D3DXVECTOR3 *pV1,
                                           const D3DXVECTOR3 *pV2) {
  const D3DXVECTOR3 dir = *pV2 - *pV1;
  const FLOAT denom = D3DXPlaneDotNormal(pP, &dir);
  if (denom == 0.0f) return nullptr;
  // The plane need not be normalised, as its scale cancels in the division. For plane (0, 1, 0,
  // -5) and a line from the origin to (0, 10, 0), t = 5 / 10 = 0.5.
  const FLOAT t = -D3DXPlaneDotCoord(pP, pV1) / denom;
  *pOut = *pV1 + t * dir;
  return pOut;
}
