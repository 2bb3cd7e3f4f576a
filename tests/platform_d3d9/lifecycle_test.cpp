// Device loss and Reset: what must be released first, what survives, and what a reset puts back.
#include "DeviceFixture.h"

namespace fernmoor::d3d9::testing {
namespace {

// Takes a device through refused, failed and successful resets and through a simulated loss, and
// reads its state back after each step. The tests share the device and present-parameter helpers
// that come with the fixture. Two answers are told apart throughout: D3DERR_DEVICELOST means a
// reset cannot work yet, while D3DERR_DEVICENOTRESET means the device is waiting for one. A
// refused reset also ends in that waiting state, so a good reset has to follow before the device
// presents again.
class LifecycleTest : public DeviceTest {};

TEST_F(LifecycleTest, ResetIsRefusedWhileTheProgramHoldsDefaultPoolObjects) {
  struct Holder {
    const char *what;
    // The lambdas capture nothing, so they convert to this plain function pointer. Whether the
    // object is created or fetched from the device, the caller gets one reference to release. The
    // makers ignore the HRESULT, so a failure shows up as the null that the loop asserts on.
    IUnknown *(*make)(IDirect3DDevice9 *);
  } holders[] = {
      {"default-pool texture",
       [](IDirect3DDevice9 *d) -> IUnknown * {
         IDirect3DTexture9 *t = nullptr;
         d->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr);
         return t;
       }},
      {"default-pool vertex buffer",
       [](IDirect3DDevice9 *d) -> IUnknown * {
         IDirect3DVertexBuffer9 *vb = nullptr;
         d->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb, nullptr);
         return vb;
       }},
      {"render target",
       [](IDirect3DDevice9 *d) -> IUnknown * {
         IDirect3DSurface9 *s = nullptr;
         d->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &s, nullptr);
         return s;
       }},
      {"back buffer",
       [](IDirect3DDevice9 *d) -> IUnknown * {
         IDirect3DSurface9 *s = nullptr;
         d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &s);
         return s;
       }},
      {"automatic depth surface",
       [](IDirect3DDevice9 *d) -> IUnknown * {
         IDirect3DSurface9 *s = nullptr;
         d->GetDepthStencilSurface(&s);
         return s;
       }},
      {"additional swap chain",
       [](IDirect3DDevice9 *d) -> IUnknown * {
         D3DPRESENT_PARAMETERS p = WindowedParams(100, 100, D3DFMT_UNKNOWN);
         IDirect3DSwapChain9 *c = nullptr;
         d->CreateAdditionalSwapChain(&p, &c);
         return c;
       }},
  };
  for (const Holder &h : holders) {
    IUnknown *held = h.make(device);
    ASSERT_NE(held, nullptr) << h.what;
    D3DPRESENT_PARAMETERS p = WindowedParams();
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL) << h.what;
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET) << "a refused reset leaves the device waiting";
    // Present reports a lost device even though TestCooperativeLevel has just said that the device
    // is ready to be reset.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // This was the test's one reference, so dropping it must be enough for the next reset to pass.
    // That reset also brings the device back to a working state, which the next entry needs to
    // make its object.
    held->Release();
    EXPECT_EQ(device->Reset(&p), D3D_OK) << h.what;
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  }
}

TEST_F(LifecycleTest, ManagedAndSystemMemoryResourcesSurviveAReset) {
  IDirect3DTexture9 *managed = nullptr;
  IDirect3DSurface9 *sysmem = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sysmem, nullptr), D3D_OK);
  D3DLOCKED_RECT lr{};
  managed->LockRect(0, &lr, nullptr, 0);
  // Index 3 is the fourth texel of the first row, at byte 12 with four-byte texels, so the pitch
  // plays no part in finding it again.
  static_cast<DWORD *>(lr.pBits)[3] = 0xCAFEF00D;
  managed->UnlockRect(0);
  // The texture stays bound across the reset, which shows that a managed binding does not block it
  // and gives the reset something to unbind.
  device->SetTexture(0, managed);
  D3DPRESENT_PARAMETERS p = WindowedParams(200, 100);
  ASSERT_EQ(device->Reset(&p), D3D_OK);
  managed->LockRect(0, &lr, nullptr, D3DLOCK_READONLY);
  EXPECT_EQ(static_cast<DWORD *>(lr.pBits)[3], 0xCAFEF00Du);
  managed->UnlockRect(0);
  // Starting from a non-null value proves that GetTexture itself wrote the null checked below.
  IDirect3DBaseTexture9 *bound = reinterpret_cast<IDirect3DBaseTexture9 *>(1);
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr) << "a reset unbinds everything";
  managed->Release();
  sysmem->Release();
}

TEST_F(LifecycleTest, ResetPutsBackDefaultsAndTheNewSize) {
  // The values set here all differ from the Direct3D defaults, so reading a default back later
  // shows that the reset restored it.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {0, -1, 0};
  device->SetLight(0, &light);
  // D3DFMT_UNKNOWN asks for no automatic depth surface, which is why depth testing starts off and
  // no depth surface is found further down.
  D3DPRESENT_PARAMETERS p = WindowedParams(200, 100, D3DFMT_UNKNOWN);
  ASSERT_EQ(device->Reset(&p), D3D_OK);
  DWORD value = 0;
  device->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, D3DCULL_CCW);
  device->GetRenderState(D3DRS_ZENABLE, &value);
  EXPECT_EQ(value, D3DZB_FALSE) << "no automatic depth buffer any more";
  device->GetTextureStageState(2, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, D3DTOP_DISABLE);
  device->GetSamplerState(0, D3DSAMP_MAGFILTER, &value);
  EXPECT_EQ(value, D3DTEXF_POINT);
  // The light was defined before the reset, so this failure means the definition itself is gone.
  EXPECT_EQ(device->GetLight(0, &light), D3DERR_INVALIDCALL);
  IDirect3DSurface9 *back = nullptr;
  device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 200u);
  EXPECT_EQ(desc.Height, 100u);
  back->Release();
  D3DVIEWPORT9 vp{};
  device->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 200u);
  IDirect3DSurface9 *depth = nullptr;
  EXPECT_EQ(device->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
}

TEST_F(LifecycleTest, ALostDeviceAnswersLostThenNotResetUntilReset) {
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  LoseDevice(device, 3);
  D3DPRESENT_PARAMETERS p = WindowedParams();
  // The count of 3 is used up by TestCooperativeLevel: calls 0, 1 and 2 answer lost and the fourth
  // answers not reset. The two resets tried in between do not shorten it. No reset is tried after
  // the third answer, which is the last lost one.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST) << i;
    if (i < 2) {
      EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST) << "cannot reset yet";
    }
  }
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

  // While lost: presents fail, drawing and clearing succeed without reaching the back end.
  ResetBackendStats(device);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  // Nine floats make three positions of 12 bytes, matching the D3DFVF_XYZ format and the stride
  // passed to the draw.
  const float tri[9] = {};
  device->SetFVF(D3DFVF_XYZ);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, 12), D3D_OK);
  device->EndScene();
  EXPECT_EQ(Stats().drawCalls, 0u);
  EXPECT_EQ(Stats().clears, 0u);
  EXPECT_EQ(Stats().presents, 0u);

  ASSERT_EQ(device->Reset(&p), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Present has been called twice since the counters were cleared, but the call made while lost
  // does not count.
  EXPECT_EQ(Stats().presents, 1u);
}

TEST_F(LifecycleTest, ResetWithParametersTheAdapterCannotShowFailsAndWaits) {
  D3DPRESENT_PARAMETERS fullScreen = FullScreenParams(1234, 567);  // no such mode
  EXPECT_EQ(device->Reset(&fullScreen), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // The earlier failure left the device waiting, and a reset to a listed mode is enough to recover
  // it.
  D3DPRESENT_PARAMETERS good = FullScreenParams(1024, 768, 75);
  ASSERT_EQ(device->Reset(&good), D3D_OK);
  D3DDISPLAYMODE mode{};
  device->GetDisplayMode(0, &mode);
  EXPECT_EQ(mode.Width, 1024u);
  EXPECT_EQ(mode.RefreshRate, 75u);
  EXPECT_EQ(device->Reset(nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
