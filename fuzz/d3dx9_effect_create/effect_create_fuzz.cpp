// Effect text through D3DXCreateEffect on a headless device, then every technique begun and every pass
// applied: whatever the compiler and the reader accept must apply without a crash or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Support/CheckedBuffers.h"
#include "Support/FuzzDevice.h"
#include "Support/SameInclude.h"
#include "d3dx9effect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static IDirect3DDevice9 *device = MakeFuzzDevice();
  if (!device || size == 0) return 0;
  const char *text = reinterpret_cast<const char *>(data);
  CSameInclude include(text, static_cast<UINT>(size));
  const D3DXMACRO defines[] = {{"FUZZ", "1"}, {nullptr, nullptr}};
  ID3DXEffect *effect = nullptr;
  LPD3DXBUFFER errors = nullptr;
  const HRESULT hr =
      D3DXCreateEffect(device, text, static_cast<UINT>(size), defines, &include, 0, nullptr, &effect, &errors);
  CheckErrors(errors);
  if (FAILED(hr)) {
    if (effect) std::abort();
    return 0;
  }
  D3DXEFFECT_DESC desc{};
  effect->GetDesc(&desc);
  device->BeginScene();
  for (UINT t = 0; t < desc.Techniques; ++t) {
    if (FAILED(effect->SetTechnique(effect->GetTechnique(t)))) continue;
    UINT passes = 0;
    if (FAILED(effect->Begin(&passes, 0))) continue;
    for (UINT p = 0; p < passes && p < 64; ++p) {
      if (SUCCEEDED(effect->BeginPass(p))) {
        effect->CommitChanges();
        effect->EndPass();
      }
    }
    effect->End();
  }
  device->EndScene();
  effect->Release();
  return 0;
}
