/*
 * Tests the size of a flexible vertex format and the two index-buffer optimisers, one for face
 * order and one for vertex order. The helpers build a grid of triangles, shuffle it with a fixed
 * seed, apply a face remap and measure the result with a simulated vertex cache. The cache test
 * compares ratios between orderings and does not expect one exact order, so an optimiser may
 * change its order and still pass. The two remaps run in opposite directions: a face remap lists
 * old faces by new position, a vertex remap gives the new position of an old vertex.
 */
#include "d3dx9mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <numeric>
#include <random>
#include <vector>

namespace {

TEST(FVFVertexSize, SumsTheElementsOfTheFormat) {
  const struct {
    DWORD fvf;
    UINT size;
  } cases[] = {
      {0, 0},
      {D3DFVF_XYZ, 12},
      {D3DFVF_XYZRHW, 16},
      {D3DFVF_XYZW, 16},
      {D3DFVF_XYZB1, 16},
      {D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4, 24},
      {D3DFVF_XYZB5, 32},
      {D3DFVF_XYZ | D3DFVF_NORMAL, 24},
      {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24},
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2, 40},
      {D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE, 20},
      {0x312, 48},  // XYZ, NORMAL, TEX3
      {D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE1(1), 28},
      {D3DFVF_XYZ | D3DFVF_TEX8 | D3DFVF_TEXCOORDSIZE4(7), 12 + 7 * 8 + 16},
      {D3DFVF_NORMAL | D3DFVF_TEX1, 20},
      // not formats: more than eight texture sets, the XYZW bit on another position kind
      {D3DFVF_XYZ | (9u << D3DFVF_TEXCOUNT_SHIFT), 0},
      {0x4004, 0},
  };
  // A failing format is printed in hex, so it can be compared with the D3DFVF flag values.
  for (const auto &c : cases) EXPECT_EQ(D3DXGetFVFVertexSize(c.fvf), c.size) << std::hex << c.fvf;
}

// A grid of (n + 1)^2 vertices and 2 n^2 triangles, rows of quads in order.
std::vector<std::uint16_t> Grid(int n) {
  // Vertices are numbered row by row, and 16-bit indices limit n to 255, where (n + 1)^2 is 65536.
  // For n = 1 the result is 0, 1, 2, 1, 3, 2: two triangles that share the edge from 1 to 2.
  std::vector<std::uint16_t> indices;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      auto v = [n](int i, int j) { return static_cast<std::uint16_t>(j * (n + 1) + i); };
      indices.insert(indices.end(), {v(x, y), v(x + 1, y), v(x, y + 1), v(x + 1, y), v(x + 1, y + 1), v(x, y + 1)});
    }
  }
  return indices;
}

template <class Index>
std::vector<Index> Reorder(const std::vector<Index> &indices, const std::vector<DWORD> &faceRemap) {
  // Entry k of faceRemap is the old number of the face that goes to place k. With indices 0, 1, 2,
  // 2, 1, 3 and the remap 1, 0 the result is 2, 1, 3, 0, 1, 2. An entry must be below the face
  // count, or the iterators run past the end of the indices.
  std::vector<Index> out;
  for (DWORD f : faceRemap) out.insert(out.end(), indices.begin() + 3 * f, indices.begin() + 3 * f + 3);
  return out;
}

// Average cache miss ratio: vertex transforms per triangle with a FIFO post-transform cache.
template <class Index>
double ACMR(const std::vector<Index> &indices, size_t cacheSize) {
  std::deque<Index> cache;
  size_t misses = 0;
  for (Index i : indices) {
    // A hit leaves the vertex where it is in the queue, which makes this first in, first out and
    // not least recently used.
    if (std::find(cache.begin(), cache.end(), i) != cache.end()) continue;
    ++misses;
    cache.push_back(i);
    // Checked after the push, so the queue holds up to cacheSize vertices between indices.
    if (cache.size() > cacheSize) cache.pop_front();
  }
  // Needs at least one triangle. The indices 0, 1, 2, 2, 1, 3 miss four times with a cache of
  // four, which gives 4 / 2 = 2.0; lower is better.
  return static_cast<double>(misses) / static_cast<double>(indices.size() / 3);
}

bool IsPermutation(const std::vector<DWORD> &remap) {
  // Sorts a copy and expects 0, 1, 2 and so on. 2, 0, 1 passes; 0, 2, 2 fails at position 1. An
  // empty remap passes.
  std::vector<DWORD> sorted = remap;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 0; i < sorted.size(); ++i)
    if (sorted[i] != i) return false;
  return true;
}

std::vector<std::uint16_t> ShuffledFaces(std::vector<std::uint16_t> indices, unsigned seed) {
  // Shuffles whole triangles and keeps the three corners of each in their order, so the winding
  // does not change.
  std::vector<DWORD> order(indices.size() / 3);
  std::iota(order.begin(), order.end(), 0u);
  std::mt19937 random(seed);
  std::shuffle(order.begin(), order.end(), random);
  return Reorder(indices, order);
}

TEST(OptimizeFaces, ReordersAGridForTheVertexCache) {
  const int n = 48;
  std::vector<std::uint16_t> grid = Grid(n);
  std::vector<std::uint16_t> shuffled = ShuffledFaces(grid, 7);
  const UINT faces = static_cast<UINT>(shuffled.size() / 3);
  // The fill value is far above any face number, so an entry the call did not write fails the
  // permutation check.
  std::vector<DWORD> remap(faces, 0xDEADBEEF);
  ASSERT_EQ(D3DXOptimizeFaces(shuffled.data(), faces, (n + 1) * (n + 1), FALSE, remap.data()), D3D_OK);
  // Has to be fatal, because Reorder below uses the entries as offsets into the indices.
  ASSERT_TRUE(IsPermutation(remap));
  std::vector<std::uint16_t> optimised = Reorder(shuffled, remap);
  for (size_t cache : {16u, 24u, 32u}) {
    double before = ACMR(shuffled, cache);
    double after = ACMR(optimised, cache);
    // The grid has 2401 vertices and 4608 triangles, so even one miss per vertex costs about 0.52
    // per triangle.
    EXPECT_LT(after, 0.5 * before) << cache;
    EXPECT_LT(after, ACMR(grid, cache)) << cache;  // better than rows of quads too
    EXPECT_LT(after, 0.85) << cache;                // a grid can reach about 0.6
  }
}

TEST(OptimizeFaces, ThirtyTwoBitIndicesDegenerateAndDisconnectedTriangles) {
  // Three separate triangles, one degenerate, plus a shared pair; 32-bit indices above 65535.
  const DWORD base = 70000;
  // Face 1 is the degenerate one, with base + 3 twice. Faces 0 and 3 share the vertices base + 0
  // and base + 2.
  std::vector<std::uint32_t> indices = {base + 0, base + 1, base + 2, base + 3, base + 3, base + 4,
                                        base + 5, base + 6, base + 7, base + 0, base + 2, base + 8};
  std::vector<DWORD> remap(4);
  ASSERT_EQ(D3DXOptimizeFaces(indices.data(), 4, base + 9, TRUE, remap.data()), D3D_OK);
  EXPECT_TRUE(IsPermutation(remap));
  // The two triangles sharing an edge follow each other.
  auto at = [&](DWORD face) { return std::find(remap.begin(), remap.end(), face) - remap.begin(); };
  // Either of the two may come first, so the distance is compared without its sign.
  EXPECT_EQ(std::abs(at(0) - at(3)), 1);
}

TEST(OptimizeFaces, BadInputIsRefusedAndTheRemapIsLeftAlone) {
  std::vector<std::uint16_t> indices = {0, 1, 2, 2, 1, 3};
  std::vector<DWORD> remap(2, 77);
  EXPECT_EQ(D3DXOptimizeFaces(indices.data(), 2, 3, FALSE, remap.data()), D3DERR_INVALIDCALL);  // index 3
  // The bad index is the last of six, so the call must not have written part of the remap before
  // finding it.
  EXPECT_EQ(remap, (std::vector<DWORD>{77, 77}));
  EXPECT_EQ(D3DXOptimizeFaces(nullptr, 2, 4, FALSE, remap.data()), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXOptimizeFaces(indices.data(), 2, 4, FALSE, nullptr), D3DERR_INVALIDCALL);
  // With no faces a null index pointer is accepted, unlike the call with two faces above.
  EXPECT_EQ(D3DXOptimizeFaces(nullptr, 0, 0, FALSE, remap.data()), D3D_OK);
  EXPECT_EQ(D3DXOptimizeFaces(indices.data(), 2, 4, FALSE, remap.data()), D3D_OK);
  EXPECT_TRUE(IsPermutation(remap));
}

TEST(OptimizeVertices, RemapFollowsFirstUseAndKeepsUnusedVerticesLast) {
  // Vertex 4 is used by no face.
  std::vector<std::uint16_t> indices = {3, 1, 5, 5, 1, 0, 2, 0, 1};
  std::vector<DWORD> remap(6, 99);
  ASSERT_EQ(D3DXOptimizeVertices(indices.data(), 3, 6, FALSE, remap.data()), D3D_OK);
  // First uses come in the order 3, 1, 5, 0, 2, so these get the positions 0 to 4 and the unused
  // vertex 4 gets position 5. Entry 0 is 3 because old vertex 0 moves to position 3.
  EXPECT_EQ(remap, (std::vector<DWORD>{3, 1, 4, 0, 5, 2}));
  EXPECT_TRUE(IsPermutation(remap));

  // Applied to a shuffled grid the vertices come in the order the faces use them.
  std::vector<std::uint16_t> grid = ShuffledFaces(Grid(16), 3);
  const UINT vertices = 17 * 17;
  std::vector<DWORD> vremap(vertices);
  ASSERT_EQ(D3DXOptimizeVertices(grid.data(), static_cast<UINT>(grid.size() / 3), vertices, FALSE, vremap.data()),
            D3D_OK);
  ASSERT_TRUE(IsPermutation(vremap));
  DWORD highest = 0;
  for (std::uint16_t i : grid) {
    // A vertex seen before has a position up to highest; a new one may go one further. A jump
    // would mean that a vertex was placed ahead of one used earlier.
    EXPECT_LE(vremap[i], highest + 1);  // each new vertex is the next position
    highest = std::max(highest, vremap[i]);
  }
}

TEST(OptimizeVertices, BadInputIsRefusedAndTheRemapIsLeftAlone) {
  std::vector<std::uint32_t> indices = {0, 1, 9};
  std::vector<DWORD> remap(3, 5);
  EXPECT_EQ(D3DXOptimizeVertices(indices.data(), 1, 3, TRUE, remap.data()), D3DERR_INVALIDCALL);
  EXPECT_EQ(remap, (std::vector<DWORD>{5, 5, 5}));
  // A vertex count of 10 makes index 9 valid, so the null remap is what gets this call refused.
  EXPECT_EQ(D3DXOptimizeVertices(indices.data(), 1, 10, TRUE, nullptr), D3DERR_INVALIDCALL);
  // No faces: every vertex keeps its place.
  ASSERT_EQ(D3DXOptimizeVertices(nullptr, 0, 3, TRUE, remap.data()), D3D_OK);
  EXPECT_EQ(remap, (std::vector<DWORD>{0, 1, 2}));
}

}  // namespace
