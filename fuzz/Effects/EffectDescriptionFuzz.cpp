// Effect-description text through the meta-text split, the one-line blocks and the full reader, and the
// passes it built applied on a headless device. Scripts are not run: a fuzzed script could loop forever.
#include <cstddef>
#include <cstdint>

#include "Engine/Graphics/Effect.h"
#include "Engine/Graphics/EffectDescriptionReader.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Support/FuzzDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static IDirect3DDevice9 *device = MakeFuzzDevice();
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
