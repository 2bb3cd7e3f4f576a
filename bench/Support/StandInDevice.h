// A stand-in Direct3D device (null back end) handed to the render device for the life of a benchmark.
#pragma once

#include <d3d9.h>
#include <d3d9backend.h>

#include "Engine/Graphics/RenderDevice.h"

struct StandInDevice {
  explicit StandInDevice(UINT size = 256) {
    fernmoor::d3d9::SetAdapterTable({fernmoor::d3d9::StandardAdapter()});
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = size;
    params.BackBufferHeight = size;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device);
    CRenderDevice::Instance()->SetDevice(device);
  }
  ~StandInDevice() {
    CRenderDevice::Instance()->SetDevice(nullptr);
    if (device) device->Release();
    if (d3d) d3d->Release();
  }
  StandInDevice(const StandInDevice &) = delete;
  StandInDevice &operator=(const StandInDevice &) = delete;

  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
};
