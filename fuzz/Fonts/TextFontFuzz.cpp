// Text-form font descriptions through the reader, then the same bytes measured and drawn as text.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "d3d9.h"
#include "d3d9backend.h"

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/TextFont.h"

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
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  TextFont font;
  std::istringstream in(bytes);
  font.ParseFnt(in);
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
