// Assembly speed of a typical shader, and speed and result (ACMR) of the mesh optimisation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "d3dx9mesh.h"
#include "d3dx9shader.h"

namespace {

const char kVertexShader[] =
    "vs_1_1\n"
    "dcl_position v0\ndcl_normal v1\ndcl_texcoord0 v2\n"
    "m4x4 oPos, v0, c0\n"
    "m3x3 r0.xyz, v1, c4\n"
    "dp3 r1.x, r0, c8\n"
    "max r1.x, r1.x, c9.x\n"
    "mad oD0, r1.x, c10, c11\n"
    "mov oT0.xy, v2\n"
    "dp4 r2.z, v0, c2\n"
    "mad oFog, r2.z, c12.x, c12.y\n";

void AssembleVertexShader(benchmark::State &state) {
  for (auto _ : state) {
    LPD3DXBUFFER shader = nullptr;
    D3DXAssembleShader(kVertexShader, sizeof kVertexShader - 1, nullptr, nullptr, 0, &shader, nullptr);
    benchmark::DoNotOptimize(shader);
    shader->Release();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sizeof kVertexShader - 1));
}
BENCHMARK(AssembleVertexShader);

// A grid of n x n quads with its faces shuffled, 32-bit indices.
std::vector<std::uint32_t> ShuffledGrid(int n) {
  std::vector<std::uint32_t> quads;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      auto v = [n](int i, int j) { return static_cast<std::uint32_t>(j * (n + 1) + i); };
      quads.insert(quads.end(), {v(x, y), v(x + 1, y), v(x, y + 1), v(x + 1, y), v(x + 1, y + 1), v(x, y + 1)});
    }
  std::vector<std::uint32_t> order(quads.size() / 3);
  std::iota(order.begin(), order.end(), 0u);
  std::mt19937 random(11);
  std::shuffle(order.begin(), order.end(), random);
  std::vector<std::uint32_t> out;
  for (std::uint32_t f : order) out.insert(out.end(), quads.begin() + 3 * f, quads.begin() + 3 * f + 3);
  return out;
}

double FifoACMR(const std::vector<std::uint32_t> &indices, size_t cacheSize) {
  std::deque<std::uint32_t> cache;
  size_t misses = 0;
  for (std::uint32_t i : indices) {
    if (std::find(cache.begin(), cache.end(), i) != cache.end()) continue;
    ++misses;
    cache.push_back(i);
    if (cache.size() > cacheSize) cache.pop_front();
  }
  return static_cast<double>(misses) / static_cast<double>(indices.size() / 3);
}

void OptimizeFaces(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::uint32_t> indices = ShuffledGrid(n);
  const UINT faces = static_cast<UINT>(indices.size() / 3);
  const UINT vertices = static_cast<UINT>((n + 1) * (n + 1));
  std::vector<DWORD> remap(faces);
  for (auto _ : state) {
    D3DXOptimizeFaces(indices.data(), faces, vertices, TRUE, remap.data());
    benchmark::DoNotOptimize(remap.data());
  }
  std::vector<std::uint32_t> optimised;
  for (DWORD f : remap) optimised.insert(optimised.end(), indices.begin() + 3 * f, indices.begin() + 3 * f + 3);
  state.counters["acmr_in_fifo16"] = FifoACMR(indices, 16);
  state.counters["acmr_out_fifo16"] = FifoACMR(optimised, 16);
  state.counters["acmr_out_fifo32"] = FifoACMR(optimised, 32);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * faces);
}
BENCHMARK(OptimizeFaces)->Arg(64)->Arg(180)->Unit(benchmark::kMillisecond);

void OptimizeVertices(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::uint32_t> indices = ShuffledGrid(n);
  const UINT faces = static_cast<UINT>(indices.size() / 3);
  const UINT vertices = static_cast<UINT>((n + 1) * (n + 1));
  std::vector<DWORD> remap(vertices);
  for (auto _ : state) {
    D3DXOptimizeVertices(indices.data(), faces, vertices, TRUE, remap.data());
    benchmark::DoNotOptimize(remap.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * faces);
}
BENCHMARK(OptimizeVertices)->Arg(180)->Unit(benchmark::kMillisecond);

}  // namespace
