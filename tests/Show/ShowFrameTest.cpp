// Frames of the show on the generated woodland, drawn by the OpenGL back end on the software rasterizer at two
// moments of the test clock, saved as PNG and compared with the kept references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "FrameCompare.h"
#include "ShowAppSupport.h"

namespace {

using fernmoor::d3d9::testing::Picture;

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
  Picture Frame() { return showapp::DrawShowFrame(m_Device, *m_Show); }

  void Compare(const Picture &frame, const std::string &name) {
    showapp::CompareWithReference(frame, FERNMOOR_SHOW_REFERENCES, name);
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
