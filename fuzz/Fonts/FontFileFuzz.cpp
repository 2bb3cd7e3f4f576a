// Font files through the loader, then the same bytes as text measured and laid out with whatever loaded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Graphics/CachedText.h"
#include "Engine/Graphics/Font.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Support/FuzzDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static IDirect3DDevice9 *device = MakeFuzzDevice();
  CRenderDevice::Instance()->SetDevice(device);
  Font font;
  font.LoadFromMemory(data, static_cast<unsigned int>(size));
  CachedText text(&font);
  const std::string bytes(reinterpret_cast<const char *>(data), size < 256 ? size : 256);
  const float white[4] = {1, 1, 1, 1};
  text.MeasureText(bytes, 1.5f);
  text.AddText(bytes, {3.7f, 1.2f}, white, 1);
  if (device) {
    device->BeginScene();
    text.Draw();
    device->EndScene();
  }
  return 0;
}
