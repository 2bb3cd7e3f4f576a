// A stand-in Direct3D device handed to the render device, and the main log's text.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include <d3d9.h>
#include <d3d9backend.h>

#include "Engine/Graphics/DeviceObject.h"
#include "Engine/Graphics/RenderDevice.h"
#include "../Support/LogMark.h"

// Gives each test a fresh device behind the shared render device. SetUp creates the standard
// windowed one, and a test needing other capabilities, depth format or full screen calls
// CreateDevice again, which replaces it. The render device is a singleton that outlives the tests,
// so its pointer must be cleared before the device is released.
class DeviceTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_Log.Reset();
    CreateDevice(fernmoor::d3d9::StandardAdapter());
  }

  void CreateDevice(const fernmoor::d3d9::AdapterDesc &adapter, D3DFORMAT depthFormat = D3DFMT_D24S8,
                    bool windowed = true) {
    ReleaseDevice();
    // The table holds just this adapter, so index 0 in CreateDevice below refers to it.
    fernmoor::d3d9::SetAdapterTable({adapter});
    m_D3D = Direct3DCreate9(D3D_SDK_VERSION);
    // A failed ASSERT returns from this function only; the calling test goes on unless it checks
    // for fatal failures.
    ASSERT_NE(m_D3D, nullptr);
    m_Params = D3DPRESENT_PARAMETERS{};
    // Full screen must match a display mode, so it takes the desktop's size and refresh rate.
    m_Params.BackBufferWidth = windowed ? 256 : adapter.desktopMode.Width;
    m_Params.BackBufferHeight = windowed ? 256 : adapter.desktopMode.Height;
    if (!windowed) {
      m_Params.FullScreen_RefreshRateInHz = adapter.desktopMode.RefreshRate;
      m_Params.hDeviceWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x100));  // full screen needs a window
    }
    m_Params.BackBufferFormat = D3DFMT_X8R8G8B8;
    m_Params.BackBufferCount = 1;
    m_Params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_Params.Windowed = windowed ? TRUE : FALSE;
    m_Params.EnableAutoDepthStencil = TRUE;
    m_Params.AutoDepthStencilFormat = depthFormat;
    ASSERT_EQ(m_D3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &m_Params, &m_Device),
              D3D_OK);
    CRenderDevice::Instance()->SetDevice(m_Device);
    // Done last, so that calls made while the device was being handed over are not counted.
    fernmoor::d3d9::ResetBackendStats(m_Device);
  }

  // As the application's shutdown does: every device object lets go of its resources first.
  void ReleaseDevice() {
    // Iterates over a copy, so an object that changes the list from OnLostDevice cannot upset the
    // loop.
    const auto objects = CRenderDevice::Instance()->m_DeviceObjects;
    for (CDeviceObject *object : objects) object->OnLostDevice();
    CRenderDevice::Instance()->SetDevice(nullptr);
    SAFE_RELEASE(m_Device);
    SAFE_RELEASE(m_D3D);
  }

  void TearDown() override { ReleaseDevice(); }

  fernmoor::d3d9::BackendStats Stats() { return fernmoor::d3d9::GetBackendStats(m_Device); }
  std::uint64_t RenderSends(D3DRENDERSTATETYPE state) { return Stats().renderStateSends[state]; }
  // Asks the device itself and not the render device's cache, so a state that was cached but not
  // sent shows up.
  DWORD DeviceRenderState(D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    m_Device->GetRenderState(state, &value);
    return value;
  }
  // What the main log received since this test's SetUp.
  std::string LogText() const { return m_Log.Text(); }

  LogMark m_Log;

  IDirect3D9 *m_D3D = nullptr;
  IDirect3DDevice9 *m_Device = nullptr;
  D3DPRESENT_PARAMETERS m_Params{};
  CRenderDevice *m_RD = CRenderDevice::Instance();
};
