// What a draw pays for the fixed-function programs before GL sees it: making the state key, finding
// its texts in a cache, filling the values block; and, once per new key, writing the texts.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "DeviceStateAccess.h"
#include "GlFixedFunction.h"
#include "d3d9.h"
#include "d3d9backend.h"

namespace {

using namespace fernmoor::d3d9;

// A device on the null back end set up as a lit, fogged, two-stage textured draw with four lights.
struct Scene {
  Scene() {
    SetAdapterTable({StandardAdapter()});
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 640;
    p.BackBufferHeight = 480;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
    for (DWORD i = 0; i < 4; ++i) {
      D3DLIGHT9 l{};
      l.Type = i % 2 ? D3DLIGHT_POINT : D3DLIGHT_SPOT;
      l.Diffuse = {1, 1, 1, 1};
      l.Position = {float(i), 2, -3};
      l.Direction = {0, 0, 1};
      l.Range = 50;
      l.Attenuation0 = 1;
      l.Theta = 0.5f, l.Phi = 1;
      device->SetLight(i, &l);
      device->LightEnable(i, TRUE);
    }
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    for (DWORD s = 0; s < 2; ++s) {
      device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[s], nullptr);
      device->SetTexture(s, textures[s]);
    }
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    layout = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
              {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
              {0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
              {0, 28, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}};
  }
  ~Scene() {
    for (IDirect3DTexture9 *t : textures) t->Release();
    device->Release();
    d3d->Release();
  }
  const DeviceState &State() const { return GetDeviceState(device); }
  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
  IDirect3DTexture9 *textures[2] = {};
  std::vector<D3DVERTEXELEMENT9> layout;
};

// Key, hash and lookup among a few hundred cached keys: the cost of every fixed-function draw.
void BM_KeyAndLookup(benchmark::State &state) {
  Scene scene;
  std::unordered_map<FixedFunctionKey, int> cache;
  for (DWORD i = 0; i < 300; ++i) {
    scene.device->SetRenderState(D3DRS_FOGCOLOR, i);
    scene.device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1 + i % 20);
    scene.device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, i / 20 % 4);
    cache.emplace(MakeFixedFunctionKey(scene.State(), scene.layout), int(i));
  }
  int found = 0;
  for (auto _ : state) {
    const FixedFunctionKey key = MakeFixedFunctionKey(scene.State(), scene.layout);
    const PixelEpilogueKey epilogue = MakePixelEpilogueKey(scene.State(), 0);
    found += cache.count(key) ? 1 : 0;
    benchmark::DoNotOptimize(epilogue);
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyAndLookup);

// The values block with four lights: every draw whose program reads it.
void BM_FillBlock(benchmark::State &state) {
  Scene scene;
  FixedFunctionBlock block{};
  for (auto _ : state) {
    FillFixedFunctionBlock(scene.State(), scene.layout, block);
    benchmark::DoNotOptimize(block);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillBlock);

// Writing the three texts of a new key (before GL compiles them): once per distinct state.
void BM_WriteTexts(benchmark::State &state) {
  Scene scene;
  const FixedFunctionKey key = MakeFixedFunctionKey(scene.State(), scene.layout);
  const PixelEpilogueKey epilogue = MakePixelEpilogueKey(scene.State(), 0);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string vs = FixedFunctionVertexGlsl(key), ps = FixedFunctionPixelGlsl(key),
                      ep = PixelEpilogueGlsl(epilogue);
    bytes += vs.size() + ps.size() + ep.size();
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteTexts);

}  // namespace
