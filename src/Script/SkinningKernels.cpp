/*
 * Skins vertices on the CPU: the bone matrices of a vertex are mixed by weight into one matrix,
 * which then transforms its position, its normal and, in the tangent variants, its tangent frame.
 * Vectors are rows multiplied from the left, so a result is a sum of matrix rows scaled by the
 * vector's components. The SSE path (Blend, SkinOne) and the scalar path (BlendScalar,
 * SkinOneScalar) write the same output layout, so a change to one formula has to be made in both.
 */
#include "Engine/Script/SkinningKernels.h"

#include <cstring>

#include <xmmintrin.h>

namespace {

// The blended matrix of one vertex, as four rows.
struct BlendRows {
  __m128 r0, r1, r2, r3;
};

// Bone 0 is taken without looking at the count, so a count of 0 acts like 1, and counts above 4
// are cut to 4. Weights are not normalized here: with affine bones, weights 0.5 and 0.25 leave
// 0.75 in element (4,4), which SkinOne divides out of the position but not out of the normal. The
// palette must hold each bone index used.
inline BlendRows Blend(const SkinVertex &v, const D3DXMATRIX *palette) {
  // The matrix is read as 16 floats, row after row. The loads are unaligned because D3DXMATRIX
  // promises no more than float alignment.
  const float *m = static_cast<const float *>(palette[v.bone[0]]);
  __m128 w = _mm_set1_ps(v.weight[0]);
  BlendRows b{_mm_mul_ps(w, _mm_loadu_ps(m)), _mm_mul_ps(w, _mm_loadu_ps(m + 4)),
              _mm_mul_ps(w, _mm_loadu_ps(m + 8)), _mm_mul_ps(w, _mm_loadu_ps(m + 12))};
  const uint32_t count = v.count < 4 ? v.count : 4;
  for (uint32_t j = 1; j < count; ++j) {
    m = static_cast<const float *>(palette[v.bone[j]]);
    w = _mm_set1_ps(v.weight[j]);
    b.r0 = _mm_add_ps(b.r0, _mm_mul_ps(w, _mm_loadu_ps(m)));
    b.r1 = _mm_add_ps(b.r1, _mm_mul_ps(w, _mm_loadu_ps(m + 4)));
    b.r2 = _mm_add_ps(b.r2, _mm_mul_ps(w, _mm_loadu_ps(m + 8)));
    b.r3 = _mm_add_ps(b.r3, _mm_mul_ps(w, _mm_loadu_ps(m + 12)));
  }
  return b;
}

// Leaves out row r3, the translation, so directions turn and scale but do not move. The fourth
// lane holds the product with the matrix's fourth column, which is 0 for affine bones.
inline __m128 Transform3(const BlendRows &b, const float *v) {
  __m128 r = _mm_mul_ps(_mm_set1_ps(v[0]), b.r0);
  r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(v[1]), b.r1));
  return _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(v[2]), b.r2));
}

// Goes through a temporary because a direct 16-byte store would also write the four bytes after
// the vector: after the position at 0 that is the normal's x at 12.
inline void Store3(uint8_t *to, __m128 value) {
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, value);
  std::memcpy(to, lanes, 12);
}

// Writes position at 0, normal at 12 and tex0 at 24, 32 bytes in all; a source stride above
// SkinStrideShort adds 16 bytes at 32, so the destination stride must then be at least 48. The
// normal is read after the position has been stored, so source and destination must not overlap.
inline void SkinOne(const uint8_t *from, uint32_t sourceStride, uint8_t *to, const BlendRows &b) {
  const SkinVertex &v = *reinterpret_cast<const SkinVertex *>(from);
  // The translation row is scaled by position[3], so the stored w decides how much of the
  // translation applies; 1 gives all of it.
  __m128 p = _mm_add_ps(Transform3(b, v.position), _mm_mul_ps(_mm_set1_ps(v.position[3]), b.r3));
  // The divisor is element (4,4) of the blend: the total weight for affine bones.
  p = _mm_div_ps(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3)));
  Store3(to, p);
  Store3(to + 12, Transform3(b, v.normal));
  std::memcpy(to + 24, v.tex0, 8);
  if (sourceStride > SkinStrideShort) std::memcpy(to + 32, from + 64, 16);
}

// The reference: the same formulas, one float at a time.
struct ScalarBlend {
  float m[4][4];
};

ScalarBlend BlendScalar(const SkinVertex &v, const D3DXMATRIX *palette) {
  ScalarBlend b{};
  const uint32_t count = v.count < 4 ? v.count : 4;
  // A count of 0 still uses the first bone and its weight, as Blend does; without that the matrix
  // would stay zero and the division by p[3] would be 0/0.
  for (uint32_t j = 0; j < (count ? count : 1); ++j) {
    const D3DXMATRIX &m = palette[v.bone[j]];
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) b.m[r][c] += v.weight[j] * m.m[r][c];
  }
  return b;
}

void Transform3Scalar(const ScalarBlend &b, const float *v, float *out) {
  for (int c = 0; c < 3; ++c) out[c] = v[0] * b.m[0][c] + v[1] * b.m[1][c] + v[2] * b.m[2][c];
}

void SkinOneScalar(const uint8_t *from, uint32_t sourceStride, uint8_t *to, const ScalarBlend &b) {
  const SkinVertex &v = *reinterpret_cast<const SkinVertex *>(from);
  float p[4];
  for (int c = 0; c < 4; ++c)
    p[c] = v.position[0] * b.m[0][c] + v.position[1] * b.m[1][c] + v.position[2] * b.m[2][c] +
           v.position[3] * b.m[3][c];
  // Stops before p[3], since that element is the divisor and has to keep its value for all three.
  for (int c = 0; c < 3; ++c) p[c] /= p[3];
  float n[3];
  Transform3Scalar(b, v.normal, n);
  std::memcpy(to, p, 12);
  std::memcpy(to + 12, n, 12);
  std::memcpy(to + 24, v.tex0, 8);
  if (sourceStride > SkinStrideShort) std::memcpy(to + 32, from + 64, 16);
}

// Fills all four floats of each vector, as the four-lane stores in SkinWithTangents do. `in` and
// `out` must be different objects: out.tangent[0] is written before in.tangent[0] is read again
// for the next column.
void TransformFrameScalar(const ScalarBlend &b, const TangentFrame &in, TangentFrame &out) {
  for (int c = 0; c < 4; ++c) {
    out.tangent[c] = in.tangent[0] * b.m[0][c] + in.tangent[1] * b.m[1][c] + in.tangent[2] * b.m[2][c];
    out.binormal[c] = in.binormal[0] * b.m[0][c] + in.binormal[1] * b.m[1][c] + in.binormal[2] * b.m[2][c];
  }
}

}  // namespace

// Strides are in bytes and advance the two streams independently, so source and destination may
// have different vertex sizes. A count of zero touches no memory.
void SkinPositionsNormals(uint32_t vertexCount, const void *source, uint32_t sourceStride, void *destination,
                          uint32_t destinationStride, const D3DXMATRIX *palette) {
  const uint8_t *from = static_cast<const uint8_t *>(source);
  uint8_t *to = static_cast<uint8_t *>(destination);
  for (uint32_t i = 0; i < vertexCount; ++i, from += sourceStride, to += destinationStride)
    SkinOne(from, sourceStride, to, Blend(*reinterpret_cast<const SkinVertex *>(from), palette));
}

// Blends once per vertex and uses the result for both the vertex and its frame. Vertices are
// stepped by stride, but frames and tangentDestination are plain arrays of TangentFrame and need
// vertexCount elements each.
void SkinWithTangents(uint32_t vertexCount, const void *source, uint32_t sourceStride, const TangentFrame *frames,
                      void *destination, uint32_t destinationStride, TangentFrame *tangentDestination,
                      const D3DXMATRIX *palette) {
  const uint8_t *from = static_cast<const uint8_t *>(source);
  uint8_t *to = static_cast<uint8_t *>(destination);
  for (uint32_t i = 0; i < vertexCount; ++i, from += sourceStride, to += destinationStride) {
    const BlendRows b = Blend(*reinterpret_cast<const SkinVertex *>(from), palette);
    SkinOne(from, sourceStride, to, b);
    // The destination stream may be any device-copy memory: unaligned stores.
    _mm_storeu_ps(tangentDestination[i].tangent, Transform3(b, frames[i].tangent));
    _mm_storeu_ps(tangentDestination[i].binormal, Transform3(b, frames[i].binormal));
  }
}

// Takes the same arguments and has the same stride and overlap rules as SkinPositionsNormals, so
// the two can be exchanged or compared.
void SkinPositionsNormalsScalar(uint32_t vertexCount, const void *source, uint32_t sourceStride, void *destination,
                                uint32_t destinationStride, const D3DXMATRIX *palette) {
  const uint8_t *from = static_cast<const uint8_t *>(source);
  uint8_t *to = static_cast<uint8_t *>(destination);
  for (uint32_t i = 0; i < vertexCount; ++i, from += sourceStride, to += destinationStride)
    SkinOneScalar(from, sourceStride, to, BlendScalar(*reinterpret_cast<const SkinVertex *>(from), palette));
}

void SkinWithTangentsScalar(uint32_t vertexCount, const void *source, uint32_t sourceStride,
                            const TangentFrame *frames, void *destination, uint32_t destinationStride,
                            TangentFrame *tangentDestination, const D3DXMATRIX *palette) {
  const uint8_t *from = static_cast<const uint8_t *>(source);
  uint8_t *to = static_cast<uint8_t *>(destination);
  for (uint32_t i = 0; i < vertexCount; ++i, from += sourceStride, to += destinationStride) {
    const ScalarBlend b = BlendScalar(*reinterpret_cast<const SkinVertex *>(from), palette);
    SkinOneScalar(from, sourceStride, to, b);
    TransformFrameScalar(b, frames[i], tangentDestination[i]);
  }
}
