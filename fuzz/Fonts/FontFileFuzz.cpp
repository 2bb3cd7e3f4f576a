// Font files through the loader, then the same bytes as text measured and laid out with whatever loaded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "d3d9.h"
#include "d3d9backend.h"

#include "Engine/Graphics/CachedText.h"
#include "Engine/Graphics/Font.h"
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
