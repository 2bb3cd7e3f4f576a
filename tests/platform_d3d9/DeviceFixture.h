// A headless Direct3D device on a chosen adapter table, for the stand-in's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d9.h"
#include "d3d9backend.h"

namespace fernmoor::d3d9::testing {

// Copies the bit pattern instead of converting the value, so 1.0f gives 0x3F800000; memcpy does
// this without breaking the aliasing rules.
inline DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

// Passing D3DFMT_UNKNOWN as depth switches the automatic depth buffer off. The size is not checked
// here, so zeros reach CreateDevice.
inline D3DPRESENT_PARAMETERS WindowedParams(UINT width = 320, UINT height = 240,
                                            D3DFORMAT depth = D3DFMT_D24S8) {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
  p.AutoDepthStencilFormat = depth;
  p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return p;
}

// The window handle is a made-up non-null value, so nothing may use it as a real window.
inline D3DPRESENT_PARAMETERS FullScreenParams(UINT width, UINT height, UINT refresh = 0) {
  D3DPRESENT_PARAMETERS p = WindowedParams(width, height);
  p.Windowed = FALSE;
  p.FullScreen_RefreshRateInHz = refresh;
  p.hDeviceWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x100));
  return p;
}

// Owns a Direct3D object and a device made on adapter 0 of the table.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeDevice({StandardAdapter()}); }
  void TearDown() override {
    if (device) {
      EXPECT_EQ(device->Release(), 0u) << "the test leaked references to the device";
    }
    if (d3d) d3d->Release();
    UseSystemAdapters();
  }

  // Can be called again in a test to swap the adapter table: the old device goes before its
  // Direct3D object, and the table is set before Direct3DCreate9. params is a copy, so values that
  // CreateDevice fills in do not reach the caller.
  void MakeDevice(std::vector<AdapterDesc> table, D3DPRESENT_PARAMETERS params = WindowedParams(),
                  DWORD behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING) {
    if (device) device->Release();
    if (d3d) d3d->Release();
    device = nullptr;
    SetAdapterTable(std::move(table));
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, behavior, &params, &device), D3D_OK);
  }

  BackendStats Stats() { return GetBackendStats(device); }

  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
};

}  // namespace fernmoor::d3d9::testing
