// The frame step on the null back end: the copy to another monitor with its bars cleared every
// frame, and a lost device that comes back.
#include <gtest/gtest.h>

#include "../Support/ReadBack.h"
#include "Engine/Utils/GlobalTimer.h"
#include "FrameTestSupport.h"

using namespace frame_testing;
using fernmoor::d3d9::testing::Picture;
using fernmoor::d3d9::testing::ReadTarget;

namespace {

class FrameStepTest : public ::testing::Test {
protected:
  void SetUp() override {
    fernmoor::d3d9::AdapterDesc first = fernmoor::d3d9::StandardAdapter();
    first.desktopMode = {1920, 1080, 60, D3DFMT_X8R8G8B8};
    fernmoor::d3d9::AdapterDesc second = fernmoor::d3d9::StandardAdapter();
    second.deviceName = "\\\\.\\DISPLAY2";
    second.desktopMode = {1280, 1024, 60, D3DFMT_X8R8G8B8};
    fernmoor::d3d9::SetAdapterTable({first, second});
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::Null);
    frame.m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_EQ(frame.BuildDeviceList(), S_OK);
    frame.m_rcWindowClient = RECT{0, 0, 192, 108};
    ASSERT_EQ(frame.InitDevice(), S_OK);
    // The other monitor as the copy sees it: 128 x 102 (5:4), from the 16:9 main picture.
    D3DPRESENT_PARAMETERS other = frame.m_d3dpp;
    other.BackBufferWidth = 128;
    other.BackBufferHeight = 102;
    frame.m_AdapterPresentParameters = {frame.m_d3dpp, other};
    ASSERT_EQ(frame.m_pd3dDevice->CreateAdditionalSwapChain(&other, &frame.m_AdditionalSwapChains[0]), D3D_OK);
    frame.m_AdditionalSwapChainCount = 1;
  }
  void TearDown() override {
    CRenderDevice::Instance()->SetDevice(nullptr);
    fernmoor::d3d9::UseSystemAdapters();
  }

  Picture OtherMonitor() {
    IDirect3DSurface9 *back = nullptr;
    frame.m_AdditionalSwapChains[0]->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    Picture picture;
    EXPECT_TRUE(ReadTarget(frame.m_pd3dDevice, back, &picture));
    back->Release();
    return picture;
  }

  // The test clock before the frame takes its timer.
  struct TestClock {
    TestClock() { SetTimerMode(TIMER_MODE_TEST); }
  } clock;
  TestFrame frame;
};

TEST_F(FrameStepTest, TheCopyToAnotherMonitorKeepsTheAspectAndClearsItsBarsEveryFrame) {
  // Something of an earlier picture in the other monitor's buffer.
  IDirect3DSurface9 *back = nullptr;
  frame.m_AdditionalSwapChains[0]->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  frame.m_pd3dDevice->ColorFill(back, nullptr, D3DCOLOR_XRGB(255, 0, 0));
  back->Release();
  ASSERT_EQ(frame.RenderStep(), S_OK);
  frame.CopyToSecondarySwapChains();
  const Picture picture = OtherMonitor();
  // 192 x 108 on 128 x 102: the picture is 128 x 72 from row 15; the bars above and below are black.
  EXPECT_EQ(picture.at(64, 0) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(picture.at(64, 14) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(picture.at(64, 15) & 0xFFFFFF, frame.clearColour & 0xFFFFFF);
  EXPECT_EQ(picture.at(64, 86) & 0xFFFFFF, frame.clearColour & 0xFFFFFF);
  EXPECT_EQ(picture.at(64, 87) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(picture.at(0, 101) & 0xFFFFFF, 0x000000u);
}

TEST_F(FrameStepTest, ALostDeviceIsResetOnceItCanBeAndTheShowGoesOn) {
  ASSERT_EQ(frame.RenderStep(), S_OK);
  EXPECT_EQ(frame.m_FrameCounter, 1);
  const double before = GetGlobalTimer()->GetTime();
  // Minimised or behind the lock screen: lost for two passes, then ready for a reset.
  fernmoor::d3d9::LoseDevice(frame.m_pd3dDevice, 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(frame.RenderStep(), S_OK);
  EXPECT_EQ(frame.m_FrameCounter, 1);
  EXPECT_EQ(frame.m_pd3dDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // The additional swap chain held the reset back before; now it goes and comes again.
  EXPECT_EQ(frame.RenderStep(), S_OK);
  EXPECT_EQ(frame.m_pd3dDevice->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(frame.m_AdditionalSwapChainCount, 1);
  ASSERT_NE(frame.m_AdditionalSwapChains[0], nullptr);
  EXPECT_EQ(frame.RenderStep(), S_OK);
  EXPECT_EQ(frame.m_FrameCounter, 2);
  // The paused time runs again.
  EXPECT_GT(GetGlobalTimer()->GetTime(), before);
}

TEST_F(FrameStepTest, TheFadeDrawsOverTheSceneUntilItIsVisible) {
  frame.m_SceneVisibility = 0.5f;
  ASSERT_EQ(frame.RenderStep(), S_OK);
  const D3DCOLOR pixel = fernmoor::d3d9::testing::BackBufferPixel(frame.m_pd3dDevice, 10, 10);
  // Null back end: the quad is not drawn, only counted; the scene under it stays as cleared.
  EXPECT_EQ(pixel & 0xFFFFFF, frame.clearColour & 0xFFFFFF);
  EXPECT_GE(fernmoor::d3d9::GetBackendStats(frame.m_pd3dDevice).drawCalls, 1u);
}

}  // namespace
