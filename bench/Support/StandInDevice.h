// A stand-in Direct3D device (null back end unless asked for another) handed to the render device for the life
// of a benchmark.
#pragma once

#include <d3d9.h>
#include <d3d9backend.h>

#include "Engine/Graphics/DeviceObject.h"
#include "Engine/Graphics/RenderDevice.h"

struct StandInDevice {
  explicit StandInDevice(UINT size = 256) : StandInDevice(size, size, fernmoor::d3d9::BackendKind::Null, false) {}
  // With a depth-stencil buffer when asked; `device` stays null when the back end cannot be had.
  StandInDevice(UINT width, UINT height, fernmoor::d3d9::BackendKind kind, bool depthStencil) {
    fernmoor::d3d9::SetBackendKind(kind);
    fernmoor::d3d9::SetAdapterTable({fernmoor::d3d9::StandardAdapter()});
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = depthStencil ? TRUE : FALSE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (d3d) d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device);
    if (device && fernmoor::d3d9::GetBackendKind(device) != kind) {
      device->Release();
      device = nullptr;
    }
    CRenderDevice::Instance()->SetDevice(device);
  }
  ~StandInDevice() {
    // As the application's shutdown does: every device object lets go of its resources first.
    const auto objects = CRenderDevice::Instance()->m_DeviceObjects;
    for (CDeviceObject *object : objects) object->OnLostDevice();
    CRenderDevice::Instance()->SetDevice(nullptr);
    if (device) device->Release();
    if (d3d) d3d->Release();
    fernmoor::d3d9::UseDefaultBackend();
  }
  StandInDevice(const StandInDevice &) = delete;
  StandInDevice &operator=(const StandInDevice &) = delete;

  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
};
