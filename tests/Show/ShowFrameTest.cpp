// Frames of the show on the generated woodland, drawn by the OpenGL back end on the software rasterizer at two
// moments of the test clock, saved as PNG and compared with the kept references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "../platform_d3d9_gl/screenshot.h"
#include "ShowAppSupport.h"

namespace {

using fernmoor::d3d9::testing::Picture;

int ChannelDifference(D3DCOLOR a, D3DCOLOR b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8)
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

class ShowFrame : public showapp::ShowFixture {
protected:
  void SetUp() override {
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::OpenGL);
    ShowFixture::SetUp();
    ASSERT_EQ(fernmoor::d3d9::GetBackendKind(m_Device), fernmoor::d3d9::BackendKind::OpenGL)
        << "no GL context: the software rasterizer is missing";
  }
  void TearDown() override {
    ShowFixture::TearDown();
    fernmoor::d3d9::UseDefaultBackend();
  }

  // One frame as the application draws it: the clear colour, then the scene.
  Picture Frame() {
    Picture picture;
    EXPECT_EQ(m_Device->BeginScene(), D3D_OK);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, m_Show->m_ClearColour, 1.0f, 0);
    m_Show->UpdateFrame();
    m_Show->RenderScene();
    EXPECT_EQ(m_Device->EndScene(), D3D_OK);
    IDirect3DSurface9 *target = nullptr;
    if (FAILED(m_Device->GetRenderTarget(0, &target))) return picture;
    if (fernmoor::d3d9::testing::ReadTarget(m_Device, target, &picture))
      for (D3DCOLOR &c : picture.pixels) c |= 0xFF000000;
    target->Release();
    return picture;
  }

  // Saves the frame and compares it with the kept reference of the name.
  void Compare(const Picture &frame, const std::string &name) {
    std::string error;
    ASSERT_TRUE(fernmoor::d3d9::testing::WritePng(name, frame, &error)) << error;
    const std::string reference = std::string(FERNMOOR_SHOW_REFERENCES) + "/" + name;
    if (std::getenv("FERNMOOR_UPDATE_REFERENCES") != nullptr)
      ASSERT_TRUE(fernmoor::d3d9::testing::WritePng(reference, frame, &error)) << error;
    Picture kept;
    ASSERT_TRUE(fernmoor::d3d9::testing::ReadPng(reference, &kept, &error)) << error;
    ASSERT_EQ(kept.width, frame.width);
    ASSERT_EQ(kept.height, frame.height);
    size_t off = 0;
    for (size_t i = 0; i < kept.pixels.size(); ++i) off += ChannelDifference(kept.pixels[i], frame.pixels[i]) > 8;
    EXPECT_LE(off, kept.pixels.size() / 100) << name << ": pixels off the reference by more than 8";
  }
};

TEST_F(ShowFrame, TheWoodlandUnderTheNightSkyAsTheCamerasMove) {
  QuietSettings();
  // The night sky's colour, and a shot long enough that the first camera is still shown at 2 s.
  m_Show->m_Tuning.FindOrCreate("BackgroundColor.R").Value(0).Set(0.05f);
  m_Show->m_Tuning.FindOrCreate("BackgroundColor.G").Value(0).Set(0.08f);
  m_Show->m_Tuning.FindOrCreate("BackgroundColor.B").Value(0).Set(0.16f);
  m_Show->m_Tuning.FindOrCreate("CameraSettings.Camera_01_01.Speed").Value(0).Set(1.0f);
  m_Show->m_Tuning.FindOrCreate("CameraSettings.Camera_02_01.Speed").Value(0).Set(1.0f);
  m_Show->m_Tuning.FindOrCreate("CameraSelector.InitialCameraGroup").Value(0).Set(1.0f);
  m_Show->InitScene();
  const D3DCOLOR sky = m_Show->m_ClearColour;
  EXPECT_EQ(sky, 0xFF0C1428u);

  const Picture start = Frame();
  ASSERT_EQ(start.width, 256u);
  // The top corners show the sky's colour.
  EXPECT_EQ(start.at(4, 4), sky);
  EXPECT_EQ(start.at(250, 4), sky);
  Compare(start, "show_frame_start.png");

  // The camera step takes the pose the previous frame's tree update left: a frame at 2 s, then the one shown.
  Advance(2.0f);
  Frame();
  const Picture later = Frame();
  Compare(later, "show_frame_2s.png");
  // The camera moved: the two frames differ.
  size_t changed = 0;
  for (size_t i = 0; i < start.pixels.size(); ++i) changed += start.pixels[i] != later.pixels[i];
  EXPECT_GT(changed, 0u);
}

}  // namespace
