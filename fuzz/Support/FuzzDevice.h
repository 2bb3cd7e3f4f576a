// The small headless device the fuzz targets draw on; null when it cannot be made.
#pragma once

#include "d3d9.h"
#include "d3d9backend.h"

inline IDirect3DDevice9 *MakeFuzzDevice() {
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
