// The per-frame work of a texture map, and the load-time steps that touch every texel.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../Support/StandInDevice.h"
#include "Engine/Graphics/TexMap/DiffuseMap.h"
#include "Engine/Graphics/TexMap/TextureLoading.h"
#include "Engine/Scene/Scene.pb.h"
#include "ImageGenerators.h"

namespace {

IDirect3DTexture9 *FakeTexture(int i) {
  return reinterpret_cast<IDirect3DTexture9 *>(static_cast<uintptr_t>(0x1000 + 0x10 * i));
}

// An animated flip-book map as the material binds it each frame.
void BM_AnimatedMapFrame(benchmark::State &state) {
  DiffuseMap map;
  for (int i = 0; i < 8; ++i) map.AddTexture(FakeTexture(i));
  map.StartFrameAnimation(12.0f);
  map.StartUVAnimation({0.3f, 0.5f, 0.5f, 0.1f, 0.05f, 1.0f, 1.0f}, 0.0f);
  for (auto _ : state) {
    map.Update();
    benchmark::DoNotOptimize(map.GetCurrentTexture());
    benchmark::DoNotOptimize(map.GetTransformFlags());
    benchmark::DoNotOptimize(map.m_TextureMatrix);
    benchmark::DoNotOptimize(map.TakeChanged());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnimatedMapFrame);

// Cutting two levels off a 1024x1024 DXT1 file with a full chain.
void BM_CutDdsMipLevels(benchmark::State &state) {
  const std::string file =
      ScenePackTool::WriteDds(ScenePackTool::MakeSolidPicture(1024, 1024, 0xFF336699), true, true);
  size_t kept = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> cut = CutDdsMipLevels(file, 2);
    benchmark::DoNotOptimize(cut.data());
    kept = cut.size();
  }
  state.counters["kept_bytes"] = static_cast<double>(kept);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kept));
}
BENCHMARK(BM_CutDdsMipLevels);

// Alpha from grey levels over a 512x512 A8R8G8B8 texture with its mips.
void BM_MakeAlphaFromGrey(benchmark::State &state) {
  StandInDevice d;
  IDirect3DTexture9 *texture = nullptr;
  d.device->CreateTexture(512, 512, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
  for (auto _ : state) MakeAlphaFromGrey(texture, state.range(0) != 0);
  state.SetItemsProcessed(state.iterations() * (512 * 512 * 4 / 3));
  texture->Release();
}
BENCHMARK(BM_MakeAlphaFromGrey)->Arg(0)->Arg(1);

// Loading one 256x256 TGA into a diffuse map through a fresh cache, as a scene load does per file.
void BM_LoadDiffuseMap(benchmark::State &state) {
  StandInDevice d;
  ScenePack::TextureImage image;
  image.set_name("bark.tga");
  image.set_data(ScenePackTool::WriteTga(ScenePackTool::MakeCheckerPicture(256, 256, 16, 0xFF203040, 0xFF80A0C0)));
  ScenePack::TextureMap record;
  record.set_width(256);
  record.set_height(256);
  record.add_texture("bark.tga");
  for (auto _ : state) {
    TextureLoadingContext context;
    context.images["bark.tga"] = &image;
    DiffuseMap map;
    map.Load(record, context.images, context);
    benchmark::DoNotOptimize(map.m_Textures.data());
    // The 32-bit memory counters would overflow over millions of loads.
    CRenderDevice::Instance()->m_TotalMemory = 0;
    CRenderDevice::Instance()->m_LoadedTextureMemory = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadDiffuseMap);

}  // namespace
