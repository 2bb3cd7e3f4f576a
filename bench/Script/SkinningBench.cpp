// One frame of processor skinning: 10,000 vertices with four influences each, SSE kernel against the scalar one.
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Engine/Scene/AlignedAllocator.h"
#include "Engine/Script/SkinningKernels.h"

namespace {

constexpr uint32_t kVertices = 10000;
// Bone numbers run from 0 to 59. They index the palette and are stored in a byte, so this must
// stay within both SkinPaletteSize and 256.
constexpr uint32_t kBones = 60;

struct Frame {
  std::vector<D3DXMATRIX, AlignedAllocator<D3DXMATRIX, 64>> palette{SkinPaletteSize};
  // With the buffer aligned to 64 bytes, every vertex of stride 64 starts on a 64-byte boundary;
  // with stride 80, vertex 1 starts at byte 80, still a multiple of 16.
  std::vector<uint8_t, AlignedAllocator<uint8_t, 64>> source;
  std::vector<TangentFrame> frames{kVertices};
  std::vector<uint8_t> destination;
  std::vector<TangentFrame> tangents{kVertices};

  // The output has room for 48 bytes a vertex, the larger of the two destination strides used
  // below.
  explicit Frame(uint32_t stride) : source(std::size_t(kVertices) * stride), destination(std::size_t(kVertices) * 48) {
    // The fixed seed gives the SSE and scalar runs the same input, so their times can be compared.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> bone(0, kBones - 1);
    for (D3DXMATRIX &m : palette) {
      // The z of 2 keeps the axis from ever having zero length, whatever x and y are drawn.
      D3DXVECTOR3 axis(unit(random), unit(random), 2.0f);
      D3DXMatrixRotationAxis(&m, &axis, unit(random));
      m._41 = unit(random), m._42 = unit(random), m._43 = unit(random);
    }
    for (uint32_t i = 0; i < kVertices; ++i) {
      auto &v = *reinterpret_cast<SkinVertex *>(source.data() + std::size_t(i) * stride);
      // The four weights add up to 1, and each vertex draws its own four bones.
      v = SkinVertex{{unit(random), unit(random), unit(random), 1}, {0, 0, 1, 0}, {0.4f, 0.3f, 0.2f, 0.1f}, {0, 0}, 4,
                     {uint8_t(bone(random)), uint8_t(bone(random)), uint8_t(bone(random)), uint8_t(bone(random))}};
    }
  }
};

template <bool Sse, bool Tangents, uint32_t Stride>
void BM_Skin(benchmark::State &state) {
  Frame frame(Stride);
  // Stride 64 writes 32 bytes a vertex and stride 80 writes 48.
  const uint32_t destinationStride = Stride > 64 ? 48 : 32;
  for (auto _ : state) {
    if (Tangents) {
      (Sse ? SkinWithTangents : SkinWithTangentsScalar)(kVertices, frame.source.data(), Stride, frame.frames.data(),
                                                         frame.destination.data(), destinationStride,
                                                         frame.tangents.data(), frame.palette.data());
    } else {
      (Sse ? SkinPositionsNormals : SkinPositionsNormalsScalar)(kVertices, frame.source.data(), Stride,
                                                                 frame.destination.data(), destinationStride,
                                                                 frame.palette.data());
    }
    benchmark::DoNotOptimize(frame.destination.data());
    // Makes the compiler treat the written vertices as read, so no pass can be dropped as a
    // repeat.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}

BENCHMARK(BM_Skin<true, false, 64>)->Name("SkinPositionsNormals/SSE/10000x4");
BENCHMARK(BM_Skin<false, false, 64>)->Name("SkinPositionsNormals/Scalar/10000x4");
BENCHMARK(BM_Skin<true, true, 64>)->Name("SkinWithTangents/SSE/10000x4");
BENCHMARK(BM_Skin<false, true, 64>)->Name("SkinWithTangents/Scalar/10000x4");
BENCHMARK(BM_Skin<true, false, 80>)->Name("SkinPositionsNormals/SSE/10000x4/stride80");
BENCHMARK(BM_Skin<false, false, 80>)->Name("SkinPositionsNormals/Scalar/10000x4/stride80");

}  // namespace
