// Effect costs the pond pays: compiling its effect, creating it again (after a device loss, shaders
// from the compile cache), and one frame of parameter updates and passes.
#include <benchmark/benchmark.h>

#include <string>

#include "PondEffect.h"
#include "d3d9backend.h"
#include "d3dx9.h"

namespace {

// Each benchmark builds its own device and gets the pond effect from CreatePond, which reports
// failure as a null pointer. Two of them time creation together with release, one against a cache
// filled beforehand and one with text that differs on each iteration. The other two create the
// effect before the timed loop, so only parameter updates and pass calls are measured. The device
// is declared first in each benchmark and so outlives the effects made on it.
struct NullDevice {
  NullDevice() {
    fernmoor::d3d9::SetAdapterTable({fernmoor::d3d9::StandardAdapter()});
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 256;
    params.BackBufferHeight = 256;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device);
  }
  ~NullDevice() {
    // The device goes before the object that created it. The checks cover a creation that failed
    // and left its pointer null.
    if (device) device->Release();
    if (d3d) d3d->Release();
  }
  // A copy would release the same two references a second time.
  NullDevice(const NullDevice &) = delete;
  NullDevice &operator=(const NullDevice &) = delete;
  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
};

// The pair of null pointers ends the list; D3DX takes no count and reads macros until it meets
// one.
const D3DXMACRO kAllMacros[] = {{"USE_SPECULAR_LIGHTSOURCE", ""}, {"USE_REFRACTION_TEXTURE", ""}, {nullptr, nullptr}};

// Returns a reference the caller must release, or null when creation fails, since the result code
// is not kept. The prefix goes ahead of the effect text, so a comment line there changes the
// source without changing the effect.
ID3DXEffect *CreatePond(IDirect3DDevice9 *device, const std::string &prefix = {}) {
  const std::string text = prefix + fernmoor::effect::testing::kPond;
  ID3DXEffect *effect = nullptr;
  D3DXCreateEffect(device, text.data(), static_cast<UINT>(text.size()), kAllMacros, nullptr, 0, nullptr, &effect,
                   nullptr);
  return effect;
}

void CreatePondEffect(benchmark::State &state) {
  NullDevice d;
  CreatePond(d.device)->Release();  // fills the compile cache, as the first load of a run does
  for (auto _ : state) {
    ID3DXEffect *effect = CreatePond(d.device);
    if (!effect) {
      // SkipWithError only marks the run as failed and does not leave the loop, so the break is
      // needed.
      state.SkipWithError("the effect does not compile");
      break;
    }
    effect->Release();
  }
}
BENCHMARK(CreatePondEffect)->Unit(benchmark::kMillisecond);

// The first load of a run: every shader compiled (a different comment line defeats the cache).
void CompilePondEffect(benchmark::State &state) {
  NullDevice d;
  int run = 0;
  for (auto _ : state) {
    // The counter rises before use, so the texts begin with "// load 1", "// load 2" and so on.
    // The newline ends the comment and keeps the effect's own first line as code.
    ID3DXEffect *effect = CreatePond(d.device, "// load " + std::to_string(++run) + "\n");
    if (!effect) {
      state.SkipWithError("the effect does not compile");
      break;
    }
    effect->Release();
  }
}
// A fixed count stops the library from making trial calls to find one. Each such call would
// restart the counter at 1 and could meet texts that are already cached.
BENCHMARK(CompilePondEffect)->Unit(benchmark::kMillisecond)->Iterations(20);

// One frame of the pond: handles found once, then matrices, displacements, eye and light, and both passes.
void PondFrame(benchmark::State &state) {
  NullDevice d;
  ID3DXEffect *effect = CreatePond(d.device);
  if (!effect) {
    state.SkipWithError("the effect does not compile");
    return;
  }
  const char *const matrices[] = {"MatrixWorld", "MatrixWorldView", "MatrixWorldViewProjection"};
  const char *const vectors[] = {"BumpTexCoordDispl1", "BumpTexCoordDispl2", "BumpTexCoordDispl3", "EyePosition",
                                 "LightPosition", "LightColor"};
  D3DXHANDLE matrixHandles[3], vectorHandles[6];
  // A semantic the effect lacks gives a null handle, which the frame loop skips.
  for (int i = 0; i < 3; ++i) matrixHandles[i] = effect->GetParameterBySemantic(nullptr, matrices[i]);
  for (int i = 0; i < 6; ++i) vectorHandles[i] = effect->GetParameterBySemantic(nullptr, vectors[i]);
  D3DXHANDLE depth = effect->GetParameterBySemantic(nullptr, "TextureDepth");
  IDirect3DTexture9 *texture = nullptr;
  // Direct3D 9 allows render targets only in the default pool.
  d.device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R16F, D3DPOOL_DEFAULT, &texture, nullptr);
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  float t = 0;
  for (auto _ : state) {
    // Time moves on each iteration, so the vectors carry new values: the first frame sets (0.016,
    // 0.008, 0, 0), the second (0.032, 0.016, 0, 0).
    t += 0.016f;
    for (D3DXHANDLE h : matrixHandles)
      if (h) effect->SetMatrix(h, &m);
    if (depth) effect->SetTexture(depth, texture);
    const D3DXVECTOR4 v(t, t * 0.5f, 0, 0);
    for (D3DXHANDLE h : vectorHandles)
      if (h) effect->SetVector(h, &v);
    UINT passes = 0;
    // Begin writes the pass count that bounds the loop below. The parameters are already set by
    // then, so BeginPass picks them up and no CommitChanges is needed.
    effect->Begin(&passes, 0);
    for (UINT p = 0; p < passes; ++p) {
      effect->BeginPass(p);
      effect->EndPass();
    }
    effect->End();
  }
  effect->Release();
  if (texture) texture->Release();
}
BENCHMARK(PondFrame)->Unit(benchmark::kMicrosecond);

// A parameter changed inside a pass reaches the device through CommitChanges.
void CommitOneChange(benchmark::State &state) {
  NullDevice d;
  ID3DXEffect *effect = CreatePond(d.device);
  if (!effect) {
    state.SkipWithError("the effect does not compile");
    return;
  }
  D3DXHANDLE eye = effect->GetParameterBySemantic(nullptr, "EyePosition");
  UINT passes = 0;
  // The pass is opened once, outside the loop, so the timing holds just the parameter change and
  // its commit.
  effect->Begin(&passes, 0);
  effect->BeginPass(0);
  float t = 0;
  for (auto _ : state) {
    const D3DXVECTOR4 v(t += 1, 0, 0, 0);
    effect->SetVector(eye, &v);
    effect->CommitChanges();
  }
  effect->EndPass();
  effect->End();
  effect->Release();
}
BENCHMARK(CommitOneChange)->Unit(benchmark::kNanosecond);

}  // namespace
