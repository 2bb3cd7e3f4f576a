// Assembly and HLSL compile speed of a typical shader (new and cached), and speed and result (ACMR) of the mesh optimisation.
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

// Two benchmarks measure shader building from source text to released buffer, by assembler and by
// HLSL compiler, the latter with repeated and with changing text. The mesh benchmarks share
// ShuffledGrid, whose random face order gives the optimiser poor vertex reuse to improve on. They
// time only the D3DX call; OptimizeFaces then applies the resulting face order and uses FifoACMR
// to report cache misses per triangle before and after.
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
    // The size leaves out the literal's terminating zero, as does the byte count reported for
    // throughput.
    D3DXAssembleShader(kVertexShader, sizeof kVertexShader - 1, nullptr, nullptr, 0, &shader, nullptr);
    benchmark::DoNotOptimize(shader);
    shader->Release();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sizeof kVertexShader - 1));
}
BENCHMARK(AssembleVertexShader);

// An HLSL vertex program as the effect reader hands it over: generated declarations, then the code.
const char kHlslVertexShader[] =
    "float4x4 WorldViewProjection : register(c0);\n"
    "float4x4 World : register(c4);\n"
    "float4 LightDirection : register(c8);\n"
    "float4 Ambient : register(c9);\n"
    "struct Output { float4 position : POSITION; float2 uv : TEXCOORD0; float4 color : COLOR0; };\n"
    "Output main(float3 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0) {\n"
    "  Output o;\n"
    "  o.position = mul(float4(position, 1), WorldViewProjection);\n"
    "  float3 n = normalize(mul(normal, (float3x3)World));\n"
    "  o.color = Ambient + saturate(dot(n, -LightDirection.xyz));\n"
    "  o.uv = uv;\n"
    "  return o;\n"
    "}\n";

// The same request again, as every further effect load of a run makes it: answered by the cache.
// Runs before the compile benchmark, whose programs fill the cache to its limit.
void CompileHlslVertexShaderCached(benchmark::State &state) {
  // No warming call comes first: a request that has to compile falls inside a loop, and the later
  // ones find its result.
  for (auto _ : state) {
    LPD3DXBUFFER shader = nullptr;
    D3DXCompileShader(kHlslVertexShader, sizeof kHlslVertexShader - 1, nullptr, nullptr, "main", "vs_2_0", 0, &shader,
                      nullptr, nullptr);
    if (!shader) {
      state.SkipWithError("the program does not compile");
      break;
    }
    shader->Release();
  }
}
BENCHMARK(CompileHlslVertexShaderCached)->Unit(benchmark::kMicrosecond);

// A program not seen before: glslang, SPIR-V and SPIRV-Cross (a different comment defeats the cache).
void CompileHlslVertexShader(benchmark::State &state) {
  int run = 0;
  for (auto _ : state) {
    // The numbered comment goes after the program, so the code stays the same while the text
    // differs. Building the string is part of the measured time.
    const std::string text = std::string(kHlslVertexShader) + "// " + std::to_string(++run) + "\n";
    LPD3DXBUFFER shader = nullptr;
    D3DXCompileShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr, "main", "vs_2_0", 0, &shader,
                      nullptr, nullptr);
    if (!shader) {
      state.SkipWithError("the program does not compile");
      break;
    }
    shader->Release();
  }
}
BENCHMARK(CompileHlslVertexShader)->Unit(benchmark::kMicrosecond);

// A grid of n x n quads with its faces shuffled, 32-bit indices.
std::vector<std::uint32_t> ShuffledGrid(int n) {
  std::vector<std::uint32_t> quads;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Vertices are numbered row by row with n + 1 in a row. For n = 2, v(1, 1) is 1 * 3 + 1 = 4.
      auto v = [n](int i, int j) { return static_cast<std::uint32_t>(j * (n + 1) + i); };
      // Both triangles share the diagonal and keep the same winding. For n = 2 the first quad
      // gives 0, 1, 3 and 1, 4, 3.
      quads.insert(quads.end(), {v(x, y), v(x + 1, y), v(x, y + 1), v(x + 1, y), v(x + 1, y + 1), v(x, y + 1)});
    }
  // Face numbers are shuffled rather than indices, so each triangle stays whole.
  std::vector<std::uint32_t> order(quads.size() / 3);
  std::iota(order.begin(), order.end(), 0u);
  // The fixed seed gives every call with the same n the same order, which keeps runs comparable.
  std::mt19937 random(11);
  std::shuffle(order.begin(), order.end(), random);
  std::vector<std::uint32_t> out;
  for (std::uint32_t f : order) out.insert(out.end(), quads.begin() + 3 * f, quads.begin() + 3 * f + 3);
  return out;
}

// Average cache misses per triangle, for a list of at least one triangle. With room for 16, the
// indices 0, 1, 2, 2, 1, 3 miss four times over two triangles, giving 2.0.
double FifoACMR(const std::vector<std::uint32_t> &indices, size_t cacheSize) {
  std::deque<std::uint32_t> cache;
  size_t misses = 0;
  for (std::uint32_t i : indices) {
    // A hit leaves the entry where it is; moving it to the back would model a least-recently-used
    // cache instead.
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
    // TRUE declares the indices 32-bit, matching the vector's element type. The call only reads
    // them, so every iteration starts from the same shuffled faces.
    D3DXOptimizeFaces(indices.data(), faces, vertices, TRUE, remap.data());
    benchmark::DoNotOptimize(remap.data());
  }
  std::vector<std::uint32_t> optimised;
  // Entry k of remap names the old face that goes to place k, so copying old faces in that order
  // builds the new list. This and the counters stay outside the timing.
  for (DWORD f : remap) optimised.insert(optimised.end(), indices.begin() + 3 * f, indices.begin() + 3 * f + 3);
  state.counters["acmr_in_fifo16"] = FifoACMR(indices, 16);
  state.counters["acmr_out_fifo16"] = FifoACMR(optimised, 16);
  state.counters["acmr_out_fifo32"] = FifoACMR(optimised, 32);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * faces);
}
// 64 means 8,192 faces and 4,225 vertices; 180 means 64,800 faces and 32,761 vertices.
BENCHMARK(OptimizeFaces)->Arg(64)->Arg(180)->Unit(benchmark::kMillisecond);

void OptimizeVertices(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::uint32_t> indices = ShuffledGrid(n);
  const UINT faces = static_cast<UINT>(indices.size() / 3);
  const UINT vertices = static_cast<UINT>((n + 1) * (n + 1));
  // This remap has one entry per vertex, not per face, though throughput is still reported in
  // faces.
  std::vector<DWORD> remap(vertices);
  for (auto _ : state) {
    D3DXOptimizeVertices(indices.data(), faces, vertices, TRUE, remap.data());
    benchmark::DoNotOptimize(remap.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * faces);
}
BENCHMARK(OptimizeVertices)->Arg(180)->Unit(benchmark::kMillisecond);

}  // namespace
