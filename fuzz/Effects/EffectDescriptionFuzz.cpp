// Effect-description text through the meta-text split, the one-line blocks and the full reader, and the
// passes it built applied on a headless device. Scripts are not run: a fuzzed script could loop forever.
#include <cstddef>
#include <cstdint>

#include "d3d9.h"
#include "d3d9backend.h"

#include "Engine/Graphics/Effect.h"
#include "Engine/Graphics/EffectDescriptionReader.h"
#include "Engine/Graphics/RenderDevice.h"

namespace {
IDirect3DDevice9 *MakeDevice() {
  fernmoor::d3d9::SetAdapterTable({fernmoor::d3d9::StandardAdapter()});
  IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 16;
  p.BackBufferHeight = 16;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = TRUE;
  IDirect3DDevice9 *device = nullptr;
  if (d3d) d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
  return device;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static IDirect3DDevice9 *device = MakeDevice();
  CRenderDevice::Instance()->SetDevice(device);
  const char *text = reinterpret_cast<const char *>(data);

  Effect meta;
  meta.SetMetaText(text, std::uint32_t(size));

  Effect effect;
  EffectDescriptionReader reader;
  reader.Load(text, size, &effect);
  for (Technique &technique : effect.techniques) {
    Technique copy = technique;
    for (int i = 0; i < int(copy.GetPassCount()); ++i) {
      CRenderDevice::Instance()->PushStates();
      copy.ApplyPass(i);
      CRenderDevice::Instance()->PopStates();
    }
  }
  return 0;
}
