// The SSE skinning kernels against the scalar reference on random poses, and the blend rules on small cases.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Scene/AlignedAllocator.h"
#include "Engine/Script/SkinningKernels.h"

namespace {

using Palette = std::vector<D3DXMATRIX, AlignedAllocator<D3DXMATRIX, 64>>;
using Bytes = std::vector<uint8_t, AlignedAllocator<uint8_t, 64>>;

// A random rigid pose with a little scale: rotation about a random axis, then a translation.
D3DXMATRIX RandomBone(std::mt19937 &random) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  // Adding 2 keeps z between 1 and 3, so the axis can never be the zero vector, which has no
  // direction to rotate about.
  D3DXVECTOR3 axis(unit(random), unit(random), unit(random) + 2.0f);
  D3DXMATRIX rotation, scale, translation, m;
  D3DXMatrixRotationAxis(&rotation, &axis, unit(random) * 3.14159f);
  const float s = 0.8f + 0.2f * unit(random);
  D3DXMatrixScaling(&scale, s, s, s);
  D3DXMatrixTranslation(&translation, 5 * unit(random), 5 * unit(random), 5 * unit(random));
  D3DXMatrixMultiply(&m, &scale, &rotation);
  // With row vectors the left matrix acts first, so the translation, multiplied in last, is
  // neither scaled nor rotated.
  D3DXMatrixMultiply(&m, &m, &translation);
  return m;
}

// Random vertices with one to four influences over `bones` bones, weights normalised.
Bytes RandomVertices(std::mt19937 &random, uint32_t count, uint32_t stride, int bones) {
  // Zero filled, so bytes that the loop does not set are the same on every run. The 64-byte
  // aligned start and a stride of 64 or 80 put each vertex on a 16-byte boundary.
  Bytes data(std::size_t(count) * stride, 0);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> bone(0, bones - 1), influences(1, 4);
  for (uint32_t i = 0; i < count; ++i) {
    auto &v = *reinterpret_cast<SkinVertex *>(data.data() + std::size_t(i) * stride);
    v = SkinVertex{{3 * unit(random), 3 * unit(random), 3 * unit(random), 1},
                   {unit(random), unit(random), unit(random), 0}, {}, {unit(random), unit(random)}, 0, {}};
    v.count = static_cast<uint32_t>(influences(random));
    float sum = 0;
    // Slots from count upwards get NoBone and weight 0. Used slots get at least 0.1 before
    // scaling, so the sum to divide by is never zero. The same bone may be drawn for two slots.
    for (uint32_t j = 0; j < 4; ++j) {
      v.bone[j] = j < v.count ? static_cast<uint8_t>(bone(random)) : SkinVertex::NoBone;
      v.weight[j] = j < v.count ? 0.1f + std::fabs(unit(random)) : 0.0f;
      sum += v.weight[j];
    }
    for (float &w : v.weight) w /= sum;
    // The longer stride carries four more floats from byte 64, the room of two further texture
    // sets.
    if (stride > SkinStrideShort)
      for (int k = 0; k < 4; ++k) reinterpret_cast<float *>(data.data() + std::size_t(i) * stride + 64)[k] = unit(random);
  }
  return data;
}

// Compares the buffers float by float. The margin grows with the value: at 1e-5 a reference of 0
// allows 0.00001 and one of 99 allows 0.001. A NaN on either side fails.
void ExpectClose(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, float tolerance) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i + 4 <= a.size(); i += 4) {
    float x, y;
    std::memcpy(&x, &a[i], 4);
    std::memcpy(&y, &b[i], 4);
    ASSERT_NEAR(x, y, tolerance * (1.0f + std::fabs(y))) << "float " << i / 4;
  }
}

TEST(SkinningKernels, TheSseKernelsAgreeWithTheScalarReferenceOnRandomPoses) {
  struct Case {
    uint32_t sourceStride, destinationStride;
    bool tangents;
  };
  // The output leaves out the weights, bone indices, count and the fourth floats of position and
  // normal, 32 bytes in all, so 64 becomes 32 and 80 becomes 48.
  const Case cases[] = {{64, 32, false}, {80, 48, false}, {64, 32, true}, {80, 48, true}};
  std::mt19937 random(20261231);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.sourceStride << " " << c.tangents);
    for (int pose = 0; pose < 8; ++pose) {
      Palette palette(SkinPaletteSize);
      for (D3DXMATRIX &m : palette) m = RandomBone(random);
      const uint32_t count = 500;
      const Bytes source = RandomVertices(random, count, c.sourceStride, 60);
      std::vector<TangentFrame> frames(count);
      std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
      for (TangentFrame &f : frames) f = {{unit(random), unit(random), unit(random), 0}, {unit(random), unit(random), unit(random), 0}};
      // Both outputs start with the same pattern, so a float written by only one kernel shows up
      // as a large difference.
      std::vector<uint8_t> fast(std::size_t(count) * c.destinationStride, 0xCD), slow = fast;
      std::vector<TangentFrame> fastFrames(count), slowFrames(count);
      if (c.tangents) {
        SkinWithTangents(count, source.data(), c.sourceStride, frames.data(), fast.data(), c.destinationStride,
                         fastFrames.data(), palette.data());
        SkinWithTangentsScalar(count, source.data(), c.sourceStride, frames.data(), slow.data(), c.destinationStride,
                               slowFrames.data(), palette.data());
        const auto *f = reinterpret_cast<const uint8_t *>(fastFrames.data());
        const auto *s = reinterpret_cast<const uint8_t *>(slowFrames.data());
        // A frame is two vectors of four floats, hence 32 bytes.
        ExpectClose(std::vector<uint8_t>(f, f + count * 32), std::vector<uint8_t>(s, s + count * 32), 1e-5f);
      } else {
        SkinPositionsNormals(count, source.data(), c.sourceStride, fast.data(), c.destinationStride, palette.data());
        SkinPositionsNormalsScalar(count, source.data(), c.sourceStride, slow.data(), c.destinationStride,
                                   palette.data());
      }
      ExpectClose(fast, slow, 1e-5f);
    }
  }
}

TEST(SkinningKernels, OneInfluenceUsesExactlyItsBoneAndTheTextureSetsAreCopied) {
  Palette palette(SkinPaletteSize);
  // Each bone but number 7 moves by 100, so an influence taken from a wrong slot throws the
  // position far off.
  for (D3DXMATRIX &m : palette) D3DXMatrixTranslation(&m, 100, 100, 100);
  D3DXMatrixTranslation(&palette[7], 1, 2, 3);
  alignas(64) uint8_t source[80] = {};
  auto &v = *reinterpret_cast<SkinVertex *>(source);
  // The stored fourth weight counts nothing when its slot is empty.
  v = SkinVertex{{1, 1, 1, 1}, {0, 0, 1, 0}, {1, 0, 0, 0.5f}, {0.25f, 0.75f}, 1, {7, 255, 255, 255}};
  const float extra[4] = {9, 8, 7, 6};
  std::memcpy(source + 64, extra, 16);
  float out[12] = {};
  SkinPositionsNormals(1, source, 80, out, 48, palette.data());
  // Position 1, 1, 1 moved by 1, 2, 3 gives 2, 3, 4. The normal ignores the translation; then come
  // the vertex's own texture set and the 16 bytes from offset 64.
  const float expected[12] = {2, 3, 4, 0, 0, 1, 0.25f, 0.75f, 9, 8, 7, 6};
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

TEST(SkinningKernels, PositionsAreDividedByTheBlendedHomogeneousWeight) {
  Palette palette(SkinPaletteSize);
  D3DXMatrixIdentity(&palette[0]);
  D3DXMatrixScaling(&palette[1], 2, 2, 2);
  palette[1]._44 = 2.0f;  // a projective bone: its (4,4) enters the divisor
  alignas(64) uint8_t source[64] = {};
  *reinterpret_cast<SkinVertex *>(source) = SkinVertex{{1, 2, 3, 1}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {}, 2, {0, 1, 255, 255}};
  float out[8] = {};
  // The point (1, 2, 3) blends to (1.5, 3, 4.5) with w 1.5, and dividing by w gives (1, 2, 3)
  // back; without the division the first check would see 1.5.
  SkinPositionsNormals(1, source, 64, out, 32, palette.data());
  // Blend = 0.5 I + 0.5 S: diagonal 1.5 and w 1.5.
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[1], 2.0f);
  EXPECT_FLOAT_EQ(out[2], 3.0f);
  EXPECT_FLOAT_EQ(out[3], 1.5f);  // the normal is neither divided nor renormalised
}

}  // namespace
