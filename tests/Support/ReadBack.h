// Pictures read back from a device: a render target copied to system memory and locked.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "d3d9.h"

namespace fernmoor::d3d9::testing {

// D3DCOLOR values with row 0 at the top.
struct Picture {
  UINT width = 0, height = 0;
  std::vector<D3DCOLOR> pixels;
  D3DCOLOR at(UINT x, UINT y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The 32-bit pixels of a lockable surface; false (picture left empty) when it does not lock.
inline bool ReadLocked(IDirect3DSurface9 *surface, UINT width, UINT height, Picture *picture) {
  D3DLOCKED_RECT lr{};
  if (FAILED(surface->LockRect(&lr, nullptr, D3DLOCK_READONLY))) return false;
  Picture pic{width, height, {}};
  pic.pixels.reserve(static_cast<size_t>(width) * height);
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x)
      pic.pixels.push_back(reinterpret_cast<const DWORD *>(static_cast<const BYTE *>(lr.pBits) + y * lr.Pitch)[x]);
  surface->UnlockRect();
  *picture = std::move(pic);
  return true;
}

// A render target's pixels through a system-memory copy of its size and format; false (picture left
// empty) when the copy cannot be made or read.
inline bool ReadTarget(IDirect3DDevice9 *device, IDirect3DSurface9 *target, Picture *picture) {
  D3DSURFACE_DESC desc{};
  if (!target || FAILED(target->GetDesc(&desc))) return false;
  IDirect3DSurface9 *copy = nullptr;
  if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                 nullptr)))
    return false;
  const bool read = SUCCEEDED(device->GetRenderTargetData(target, copy)) &&
                    ReadLocked(copy, desc.Width, desc.Height, picture);
  copy->Release();
  return read;
}

// One pixel of the back buffer; a test failure and 0 when it cannot be read.
inline D3DCOLOR BackBufferPixel(IDirect3DDevice9 *device, UINT x, UINT y) {
  IDirect3DSurface9 *back = nullptr;
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
    ADD_FAILURE() << "no back buffer";
    return 0;
  }
  Picture pic;
  const bool read = ReadTarget(device, back, &pic);
  back->Release();
  if (!read || x >= pic.width || y >= pic.height) {
    ADD_FAILURE() << "the back buffer could not be read at (" << x << ", " << y << ")";
    return 0;
  }
  return pic.at(x, y);
}

}  // namespace fernmoor::d3d9::testing
