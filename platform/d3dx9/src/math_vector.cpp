// Vector normalisation, transforms and viewport projection.
#include <type_traits>

#include "d3dx9math.h"

namespace {

// Strided arrays step by bytes; a stride of 0 means tightly packed.
template <typename T>
T *At(T *base, UINT stride, UINT i) {
  using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
  // The stride counts from the start of one element to the start of the next, so it includes the
  // element itself.
  const UINT step = stride ? stride : static_cast<UINT>(sizeof(T));
  // Widening to size_t before multiplying keeps large offsets from wrapping at 32 bits on 64-bit
  // builds. Stride 32 and index 3 land 96 bytes in.
  return reinterpret_cast<T *>(reinterpret_cast<Byte *>(base) + static_cast<size_t>(step) * i);
}

// Applies one transform to every element of a strided array.
template <typename Out, typename In>
Out *TransformEach(Out *pOut, UINT outStride, const In *pV, UINT vStride, const D3DXMATRIX *pM, UINT n,
                   Out *(WINAPI *one)(Out *, const In *, const D3DXMATRIX *)) {
  // Elements go in ascending order, one at a time, so an array can be transformed in place when
  // input and output strides match. With n = 0 nothing is touched.
  for (UINT i = 0; i < n; ++i) one(At(pOut, outStride, i), At(pV, vStride, i), pM);
  return pOut;
}

// Row vector times matrix, so translation sits in the fourth row and in[3] scales it: 1 for
// points, 0 for directions. out must not overlap in, because every column reads all four inputs
// again.
void Row4(const FLOAT in[4], const D3DXMATRIX &m, FLOAT out[4]) {
  for (int c = 0; c < 4; ++c)
    out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + in[3] * m.m[3][c];
}

}  // namespace

// A zero vector stays zero rather than becoming NaN.
D3DXVECTOR2 *WINAPI D3DXVec2Normalize(D3DXVECTOR2 *pOut, const D3DXVECTOR2 *pV) {
  const FLOAT len = D3DXVec2Length(pV);
  *pOut = len == 0.0f ? D3DXVECTOR2(0, 0) : *pV / len;
  return pOut;
}

// Treats the input as a point with z = 0 and w = 1, and keeps the resulting w without dividing by
// it.
D3DXVECTOR4 *WINAPI D3DXVec2Transform(D3DXVECTOR4 *pOut, const D3DXVECTOR2 *pV, const D3DXMATRIX *pM) {
  const FLOAT in[4] = {pV->x, pV->y, 0.0f, 1.0f};
  FLOAT out[4];
  Row4(in, *pM, out);
  *pOut = D3DXVECTOR4(out);
  return pOut;
}

// Projects back to w = 1 by dividing by out[3]. The matrix must not give w = 0 for the point; an
// affine matrix leaves w at 1.
D3DXVECTOR2 *WINAPI D3DXVec2TransformCoord(D3DXVECTOR2 *pOut, const D3DXVECTOR2 *pV, const D3DXMATRIX *pM) {
  const FLOAT in[4] = {pV->x, pV->y, 0.0f, 1.0f};
  FLOAT out[4];
  Row4(in, *pM, out);
  *pOut = D3DXVECTOR2(out[0] / out[3], out[1] / out[3]);
  return pOut;
}

// Uses just the upper 2x2, so translation has no effect, and the length is not restored.
D3DXVECTOR2 *WINAPI D3DXVec2TransformNormal(D3DXVECTOR2 *pOut, const D3DXVECTOR2 *pV, const D3DXMATRIX *pM) {
  *pOut = D3DXVECTOR2(pV->x * pM->_11 + pV->y * pM->_21, pV->x * pM->_12 + pV->y * pM->_22);
  return pOut;
}

// Both strides are in bytes and independent, so positions can be read straight out of larger
// vertex structures.
D3DXVECTOR4 *WINAPI D3DXVec2TransformArray(D3DXVECTOR4 *pOut, UINT OutStride, const D3DXVECTOR2 *pV, UINT VStride,
                                           const D3DXMATRIX *pM, UINT n) {
  return TransformEach(pOut, OutStride, pV, VStride, pM, n, D3DXVec2Transform);
}

// The divide by w happens per element, so one matrix may give each point a different divisor.
D3DXVECTOR2 *WINAPI D3DXVec2TransformCoordArray(D3DXVECTOR2 *pOut, UINT OutStride, const D3DXVECTOR2 *pV,
                                                UINT VStride, const D3DXMATRIX *pM, UINT n) {
  return TransformEach(pOut, OutStride, pV, VStride, pM, n, D3DXVec2TransformCoord);
}

D3DXVECTOR2 *WINAPI D3DXVec2TransformNormalArray(D3DXVECTOR2 *pOut, UINT OutStride, const D3DXVECTOR2 *pV,
                                                 UINT VStride, const D3DXMATRIX *pM, UINT n) {
  return TransformEach(pOut, OutStride, pV, VStride, pM, n, D3DXVec2TransformNormal);
}

// The zero check is exact; a very short vector is still scaled up to unit length.
D3DXVECTOR3 *WINAPI D3DXVec3Normalize(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV) {
  const FLOAT len = D3DXVec3Length(pV);
  *pOut = len == 0.0f ? D3DXVECTOR3(0, 0, 0) : *pV / len;
  return pOut;
}

// The implied w = 1 brings in the translation row. The output keeps w for a later perspective
// divide.
D3DXVECTOR4 *WINAPI D3DXVec3Transform(D3DXVECTOR4 *pOut, const D3DXVECTOR3 *pV, const D3DXMATRIX *pM) {
  const FLOAT in[4] = {pV->x, pV->y, pV->z, 1.0f};
  FLOAT out[4];
  Row4(in, *pM, out);
  *pOut = D3DXVECTOR4(out);
  return pOut;
}

// Same as the plain transform, then divided by w, which must not be zero. Project and Unproject
// rely on this divide for perspective matrices.
D3DXVECTOR3 *WINAPI D3DXVec3TransformCoord(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV, const D3DXMATRIX *pM) {
  const FLOAT in[4] = {pV->x, pV->y, pV->z, 1.0f};
  FLOAT out[4];
  Row4(in, *pM, out);
  *pOut = D3DXVECTOR3(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
  return pOut;
}

// w = 0 cancels the translation row, and out[3] is dropped. Under non-uniform scaling, surface
// normals stay perpendicular only if pM is the inverse transpose; the result is not normalised.
D3DXVECTOR3 *WINAPI D3DXVec3TransformNormal(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV, const D3DXMATRIX *pM) {
  const FLOAT in[4] = {pV->x, pV->y, pV->z, 0.0f};
  FLOAT out[4];
  Row4(in, *pM, out);
  *pOut = D3DXVECTOR3(out);
  return pOut;
}

D3DXVECTOR4 *WINAPI D3DXVec3TransformArray(D3DXVECTOR4 *pOut, UINT OutStride, const D3DXVECTOR3 *pV, UINT VStride,
                                           const D3DXMATRIX *pM, UINT n) {
  return TransformEach(pOut, OutStride, pV, VStride, pM, n, D3DXVec3Transform);
}

// Goes through the single-point version, so each element gets its own divide by w.
D3DXVECTOR3 *WINAPI D3DXVec3TransformCoordArray(D3DXVECTOR3 *pOut, UINT OutStride, const D3DXVECTOR3 *pV,
                                                UINT VStride, const D3DXMATRIX *pM, UINT n) {
  return TransformEach(pOut, OutStride, pV, VStride, pM, n, D3DXVec3TransformCoord);
}

D3DXVECTOR3 *WINAPI D3DXVec3TransformNormalArray(D3DXVECTOR3 *pOut, UINT OutStride, const D3DXVECTOR3 *pV,
                                                 UINT VStride, const D3DXMATRIX *pM, UINT n) {
  return TransformEach(pOut, OutStride, pV, VStride, pM, n, D3DXVec3TransformNormal);
}

namespace {

// Multiplies world, view, projection in that order, as row vectors meet the leftmost matrix first.
// A null matrix counts as identity.
D3DXMATRIX Combined(const D3DXMATRIX *pProjection, const D3DXMATRIX *pView, const D3DXMATRIX *pWorld) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  if (pWorld) m = *pWorld;
  if (pView) m = m * *pView;
  if (pProjection) m = m * *pProjection;
  return m;
}

}  // namespace

// Takes an object-space point to screen space. Without a viewport the result stays in the
// coordinates left after the divide by w.
D3DXVECTOR3 *WINAPI D3DXVec3Project(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV, const D3DVIEWPORT9 *pViewport,
                                    const D3DXMATRIX *pProjection, const D3DXMATRIX *pView,
                                    const D3DXMATRIX *pWorld) {
  const D3DXMATRIX m = Combined(pProjection, pView, pWorld);
  D3DXVECTOR3 v;
  D3DXVec3TransformCoord(&v, pV, &m);
  if (pViewport) {
    // Maps -1..1 onto the viewport's width: with X = 0 and Width = 640, x = 0 lands at 320.
    v.x = static_cast<FLOAT>(pViewport->X) + (1.0f + v.x) * static_cast<FLOAT>(pViewport->Width) * 0.5f;
    // Y is flipped because screen rows grow downwards: y = 1 is the top edge, y = -1 the bottom.
    v.y = static_cast<FLOAT>(pViewport->Y) + (1.0f - v.y) * static_cast<FLOAT>(pViewport->Height) * 0.5f;
    v.z = pViewport->MinZ + v.z * (pViewport->MaxZ - pViewport->MinZ);
  }
  *pOut = v;
  return pOut;
}

// Undoes Project step by step in reverse: viewport first, then the inverse of the combined matrix.
// It needs the same viewport and matrices to return the original point.
D3DXVECTOR3 *WINAPI D3DXVec3Unproject(D3DXVECTOR3 *pOut, const D3DXVECTOR3 *pV, const D3DVIEWPORT9 *pViewport,
                                      const D3DXMATRIX *pProjection, const D3DXMATRIX *pView,
                                      const D3DXMATRIX *pWorld) {
  D3DXMATRIX m = Combined(pProjection, pView, pWorld);
  // A singular matrix cannot be undone, so null is returned and pOut is left unwritten.
  if (!D3DXMatrixInverse(&m, nullptr, &m)) return nullptr;
  D3DXVECTOR3 v = *pV;
  if (pViewport) {
    // Inverts the viewport mapping: 320 in a 640-wide viewport at X = 0 gives 0. Width and Height
    // must be nonzero, and MinZ must differ from MaxZ.
    v.x = 2.0f * (v.x - static_cast<FLOAT>(pViewport->X)) / static_cast<FLOAT>(pViewport->Width) - 1.0f;
    v.y = 1.0f - 2.0f * (v.y - static_cast<FLOAT>(pViewport->Y)) / static_cast<FLOAT>(pViewport->Height);
    v.z = (v.z - pViewport->MinZ) / (pViewport->MaxZ - pViewport->MinZ);
  }
  // The inverse of a perspective matrix generally yields w other than 1, so the divide is needed
  // here too.
  D3DXVec3TransformCoord(pOut, &v, &m);
  return pOut;
}

// All four components count towards the length, w included.
D3DXVECTOR4 *WINAPI D3DXVec4Normalize(D3DXVECTOR4 *pOut, const D3DXVECTOR4 *pV) {
  const FLOAT len = D3DXVec4Length(pV);
  *pOut = len == 0.0f ? D3DXVECTOR4(0, 0, 0, 0) : *pV / len;
  return pOut;
}

// The input's own w is used, so the caller decides how much translation applies. Row4 reads x, y,
// z, w as four consecutive floats, and the local out lets pOut equal pV.
D3DXVECTOR4 *WINAPI D3DXVec4Transform(D3DXVECTOR4 *pOut, const D3DXVECTOR4 *pV, const D3DXMATRIX *pM) {
  FLOAT out[4];
  Row4(&pV->x, *pM, out);
  *pOut = D3DXVECTOR4(out);
  return pOut;
}

// A stride of 0 steps by 16 bytes here, the size of four floats.
D3DXVECTOR4 *WINAPI D3DXVec4TransformArray(D3DXVECTOR4 *pOut, UINT OutStride, const D3DXVECTOR4 *pV, UINT VStride,
                                           const D3DXMATRIX *pM, UINT n) {
  return TransformEach(pOut, OutStride, pV, VStride, pM, n, D3DXVec4Transform);
}
