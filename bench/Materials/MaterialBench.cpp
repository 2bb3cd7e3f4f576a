// Per-pass cost of materials on the stand-in device, and what the compiled-effect cache saves a copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <strings.h>

#include "../../tests/Support/MemoryFile.h"
#include "../Support/StandInDevice.h"
#include "Engine/Graphics/EffectManager.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Storage/StorageFile.h"

namespace {

// The benchmark's own descriptions in front of the program's resources.
class TextStorage : public Storage::IStorage {
public:
  // Name and text of each file, searched in order, so the first of two equal names wins.
  std::vector<std::pair<std::string, std::string>> files;
  Storage::IStorageFile *Open(const std::string &name) override {
    // Names are compared without regard to case, and null means that the name is not held here. A
    // file that is found is newly allocated and belongs to the caller until it goes back through
    // Close, which deletes it.
    for (auto &f : files)
      if (strcasecmp(f.first.c_str(), name.c_str()) == 0) return new MemoryFile(f.second);
    return nullptr;
  }
  void Close(Storage::IStorageFile *file) override { delete file; }
  bool FindFiles(const std::string &pattern, std::vector<std::string> *names) override {
    // regex_match needs the pattern to cover the whole name: "bench.*" finds BENCHMIX.XML, "bench"
    // alone does not. Matches are appended to what the list already holds, and the result is true
    // even when there are none.
    std::regex expression(pattern, std::regex::ECMAScript | std::regex::icase);
    for (auto &f : files)
      if (std::regex_match(f.first, expression)) names->push_back(f.first);
    return true;
  }
};

// Builds a description whose technique repeats one and the same pass, so the number of passes is
// the only thing that varies.
std::string Lit(int passes) {
  std::string text =
      "<?xml version=\"1.0\"?>\n<Effect>\n<Name>BenchOmni_D</Name>\n"
      "<Condition><Texture>Diffuse</Texture></Condition>\n<Technique><Name>OmniPass</Name>\n";
  for (int i = 0; i < passes; ++i)
    text += "<Pass><Stage><TextureStageState State=\"ColorOp\" Value=\"Modulate\"/>"
            "<Texture Value=\"Variable:Diffuse\"/></Stage>"
            "<Transform State=\"World\" Value=\"Variable:WorldViewProjectionMatrix\"/>"
            "<RenderState State=\"TextureFactor\" Value=\"Variable:LightPosition\"/></Pass>\n";
  return text + "</Technique>\n</Effect>\n";
}

// Lua tables count from 1, so a MatDiffMixType of 1 prints Modulate and 2 prints Add. Any other
// value indexes nothing and falls back to Modulate through the `or`.
const char kMix[] =
    "<?xml version=\"1.0\"?>\n<Effect>\n<Name>BenchMix_D</Name>\n"
    "<Condition><Texture>Diffuse</Texture></Condition>\n<Technique><Name>Mix</Name><Pass><Stage>"
    "<TextureStageState State=\"ColorOp\" Value=\"<lua>print(({'Modulate', 'Add'})[Variable.MatDiffMixType] or "
    "'Modulate')</lua>\"/><Texture Value=\"Variable:Diffuse\"/></Stage></Pass></Technique>\n</Effect>\n";

struct Scene {
  Scene() {
    storage.files = {{"BENCHOMNI.XML", Lit(2)}, {"BENCHMIX.XML", kMix}};
    // The main storage is handed the address of a member, so the destructor has to remove it
    // before the member goes away.
    Storage::CMainStorage::Instance()->AddStorage(&storage, true);
    device.device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
  }
  ~Scene() {
    // The manager goes first, and its compiled effects with it, so the next Scene starts with an
    // empty cache.
    EffectManager::DestroyInstance();
    Storage::CMainStorage::Instance()->RemoveStorage(&storage);
    if (texture) texture->Release();
  }
  void WithDiffuse(Material &material, const char *pattern) {
    material.effect.pattern = pattern;
    material.effect.diffuseMap.AddTexture(texture);
    material.effect.mapTable[MaterialEffect::RowDiffuse].loaded = true;
    // The fields above are written directly, so the material has to be told that its effect and
    // texture changed.
    material.dirty = true;
  }
  // Declared first and therefore destroyed last: the texture is released in the destructor's body
  // while the device still exists.
  StandInDevice device{64};
  TextStorage storage;
  IDirect3DTexture9 *texture = nullptr;
};

void BM_ApplyPlainPass(benchmark::State &state) {
  Scene scene;
  Material material;
  scene.WithDiffuse(material, "Basic.*");
  // Finding the effect happens here, ahead of the clock. After SkipWithError the loop runs no
  // iterations, so no return is needed.
  if (!material.GetTechnique()) state.SkipWithError("no effect");
  for (auto _ : state) benchmark::DoNotOptimize(material.Apply(scene.device.device, 0));
}
BENCHMARK(BM_ApplyPlainPass);

// An "OmniPass" material under three lights: one ambient pass and two passes per light.
void BM_ApplyMultiLightFrame(benchmark::State &state) {
  Scene scene;
  CRenderDevice *rd = CRenderDevice::Instance();
  for (int i = 0; i < 3; ++i) {
    rd->m_Lights[i].enabled = TRUE;
    rd->m_Lights[i].light.Attenuation0 = 1;
    rd->m_Lights[i].light.Attenuation1 = 0.5f;
  }
  rd->m_EnabledLightCount = 3;
  Material material;
  scene.WithDiffuse(material, "BenchOmni.*");
  const int passes = material.GetPassCount();
  // One ambient pass and two for each of three lights, 1 + 3 * 2 = 7. Any other count would mean
  // that another effect or light setup is being timed.
  if (passes != 7) state.SkipWithError("unexpected pass count");
  for (auto _ : state)
    for (int pass = 0; pass < passes; ++pass) benchmark::DoNotOptimize(material.Apply(scene.device.device, pass));
  // The lights live in the singleton and would otherwise stay on for the benchmarks that run after
  // this one.
  for (int i = 0; i < 3; ++i) rd->m_Lights[i].enabled = FALSE;
  rd->m_EnabledLightCount = 0;
}
BENCHMARK(BM_ApplyMultiLightFrame);

// A per-object copy of a scene material whose meta effect another copy compiled already.
void BM_CopyFromCompiledCache(benchmark::State &state) {
  Scene scene;
  Material source;
  scene.WithDiffuse(source, "BenchMix.*");
  // Compiles the effect once before the loop, so that the copies find it in the cache.
  source.GetTechnique();
  for (auto _ : state) {
    Material copy(source, "Copy");
    benchmark::DoNotOptimize(copy.GetTechnique());
  }
}
BENCHMARK(BM_CopyFromCompiledCache);

// The same copy when the cache holds nothing: the scripts run and the text is compiled each time.
void BM_CopyCompilingItsEffect(benchmark::State &state) {
  Scene scene;
  Material source;
  scene.WithDiffuse(source, "BenchMix.*");
  source.GetTechnique();
  EffectManager *manager = EffectManager::Instance(Storage::CMainStorage::Instance());
  for (auto _ : state) {
    state.PauseTiming();
    // The previous copy has put its effect back into the cache. Without this only the first
    // iteration would compile, and the rest would repeat BM_CopyFromCompiledCache.
    manager->compiledEffects.clear();
    state.ResumeTiming();
    Material copy(source, "Copy");
    benchmark::DoNotOptimize(copy.GetTechnique());
  }
}
BENCHMARK(BM_CopyCompilingItsEffect);

}  // namespace
