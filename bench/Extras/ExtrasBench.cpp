// The octree's frame pass against testing every object's box, and clipping a grid at the frustum.

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Engine/Graphics/FrustumClipping.h"
#include "Engine/Graphics/StaticOctree.h"
#include "Engine/Scene/Camera.h"

namespace {

// Boxes of size 2 scattered over a 2000 x 2000 x 200 world, and a view that takes in about a sixth of it.
struct World {
  // The empty parentheses zero the flags, so every object starts as not culled. A plain bool array
  // is needed because each entry points at its own flag, and std::vector<bool> can't hand out a
  // bool pointer.
  explicit World(int count) : flags(new bool[count]()) {
    // The fixed seed gives both benchmarks the same boxes for the same count, so their times can
    // be compared.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> x(-1000, 1000), z(-100, 100);
    for (int i = 0; i < count; ++i) {
      const D3DXVECTOR3 p(x(random), x(random), z(random));
      entries.push_back(OctreeEntry{nullptr, &flags[i], p - D3DXVECTOR3(1, 1, 1), p + D3DXVECTOR3(1, 1, 1)});
    }
    // Pointers are taken only now that the vector has its final size; a later push_back could move
    // the entries and leave these addresses dangling.
    for (OctreeEntry& e : entries) pointers.push_back(&e);
    const D3DXVECTOR3 lo(-200, -300, -100), hi(300, 200, 100);
    // The normals point inward, so a point is inside where all six plane values are zero or more.
    // For the first plane x = 0 gives 200, x = -200 gives 0 and x = -300 gives -100.
    const D3DXPLANE p[6] = {D3DXPLANE(1, 0, 0, -lo.x), D3DXPLANE(-1, 0, 0, hi.x), D3DXPLANE(0, 1, 0, -lo.y),
                            D3DXPLANE(0, -1, 0, hi.y), D3DXPLANE(0, 0, 1, -lo.z), D3DXPLANE(0, 0, -1, hi.z)};
    std::memcpy(planes, p, sizeof planes);
  }
  std::unique_ptr<bool[]> flags;
  std::vector<OctreeEntry> entries;
  std::vector<OctreeEntry*> pointers;
  D3DXPLANE planes[6];
};

void BM_OctreeFramePass(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  OctreeNode root;
  // Built before the loop, so the tree's construction is not part of the frame pass.
  root.Build(world.pointers, OctreeNode::KindOctree, nullptr, 4);
  for (auto _ : state) {
    // Undoes what the previous iteration marked, so that every pass starts from the same state;
    // the reset itself is timed.
    for (OctreeEntry* e : world.pointers) *e->culled = false;
    root.MarkVisibility(world.planes);
    benchmark::DoNotOptimize(world.flags.get());
  }
  // Items are the objects in the world, not the nodes visited, as in BM_EveryObjectTested, so the
  // two rates compare directly.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OctreeFramePass)->Arg(1000)->Arg(10000);

// Every object's eight corners against the six planes, as without a tree.
void BM_EveryObjectTested(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (OctreeEntry* e : world.pointers) {
      // The node serves only as a box to test, and making it for each object is part of the
      // measured cost.
      OctreeNode node;
      node.SetBox(e->boxMin, e->boxMax);
      node.TestVisibility(world.planes);
      *e->culled = !node.IsVisible();
    }
    benchmark::DoNotOptimize(world.flags.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EveryObjectTested)->Arg(1000)->Arg(10000);

// A 100 x 100 grid of 20,000 triangles over [-2, 2]: about a quarter inside the identity frustum, the rest
// clipped or dropped.
void BM_FrustumClipGrid(benchmark::State& state) {
  struct Vertex {
    float x, y, z, u, v;
  };
  // Vertices along a side, one more than the cells. The 10,201 vertices in all stay within reach
  // of a 16-bit index.
  constexpr int N = 101;
  auto source = std::make_shared<FrustumClipping::SourceVertices>();
  // Has to agree with Vertex: three floats of position and one pair of texture coordinates, 20
  // bytes together.
  source->fvf = D3DFVF_XYZ | D3DFVF_TEX1;
  source->stride = sizeof(Vertex);
  source->count = N * N;
  source->data.resize(sizeof(Vertex) * N * N);
  auto* v = reinterpret_cast<Vertex*>(source->data.data());
  // i = 0 gives -2, i = 50 gives 0 and i = 100 gives 2. The constant z of 0.5 lies between the
  // identity frustum's near plane at 0 and far plane at 1, so only its four sides cut the grid.
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) v[j * N + i] = Vertex{-2 + 4.0f * i / (N - 1), -2 + 4.0f * j / (N - 1), 0.5f, 0, 0};
  auto indices = std::make_shared<std::vector<uint16_t>>();
  for (int j = 0; j + 1 < N; ++j)
    for (int i = 0; i + 1 < N; ++i) {
      // The lower corner of the cell. Cell (0, 0) gives the triangles 0, 1, 101 and 1, 102, 101,
      // both wound the same way.
      const auto a = static_cast<uint16_t>(j * N + i);
      for (uint16_t k : {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + N), static_cast<uint16_t>(a + 1),
                         static_cast<uint16_t>(a + N + 1), static_cast<uint16_t>(a + N)})
        indices->push_back(k);
    }
  Camera camera(std::string("Eye"));
  D3DXMatrixIdentity(&camera.m_View);
  D3DXMatrixIdentity(&camera.m_Projection);
  FrustumClipping clipper;
  clipper.Init(source, indices);
  clipper.SetCamera(&camera);
  D3DXMATRIX world;
  D3DXMatrixIdentity(&world);
  for (auto _ : state) {
    clipper.Clip(world);
    benchmark::DoNotOptimize(clipper.GetIndexCount());
  }
  state.SetItemsProcessed(state.iterations() * (N - 1) * (N - 1) * 2);
}
BENCHMARK(BM_FrustumClipGrid);

}  // namespace
