// Text-form font descriptions through the reader, then the same bytes measured and drawn as text.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/TextFont.h"
#include "Support/FuzzDevice.h"

// Whatever the parser made of the bytes is sized, measured and given buffers before the draw, with
// no early exit for a rejected description.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Static, so one device serves all inputs.
  static IDirect3DDevice9 *device = MakeFuzzDevice();
  CRenderDevice::Instance()->SetDevice(device);
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  TextFont font;
  std::istringstream in(bytes);
  font.ParseFnt(in);
  // Heights run from 0 to 63, zero included.
  font.SetHeight(static_cast<float>(size % 64));
  font.GetTextWidth(bytes);
  font.CreateBuffers();
  font.FillBuffers();
  font.SetBackgroundColor(0x80000000u);
  if (device) {
    device->BeginScene();
    font.DrawTextAligned(8, 8, 0.5f, 0.5f, bytes.substr(0, 1000));
    device->EndScene();
  }
  return 0;
}
