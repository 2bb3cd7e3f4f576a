// A generated pack loaded into a scene and drawn through its materials on the OpenGL back end, read back and
// saved as a PNG screenshot.
#include <gtest/gtest.h>

#include <string>

#include "../Graphics/DeviceFixture.h"
#include "../platform_d3d9_gl/screenshot.h"

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"

namespace {

using fernmoor::d3d9::testing::Picture;

constexpr D3DCOLOR kClear = 0xFF102040;

class SceneRenderTest : public DeviceTest {
protected:
  void SetUp() override {
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::OpenGL);
    DeviceTest::SetUp();
    ASSERT_EQ(fernmoor::d3d9::GetBackendKind(m_Device), fernmoor::d3d9::BackendKind::OpenGL)
        << "no GL context: the software rasterizer is missing";
    m_Disk.SetDirectory(".");
    Storage::CMainStorage::Instance()->AddStorage(&m_Disk, false);
  }
  void TearDown() override {
    Storage::CMainStorage::Instance()->RemoveStorage(&m_Disk);
    DeviceTest::TearDown();
    fernmoor::d3d9::UseDefaultBackend();
  }

  Picture ReadBack() {
    Picture picture;
    IDirect3DSurface9 *target = nullptr;
    if (FAILED(m_Device->GetRenderTarget(0, &target))) return picture;
    if (fernmoor::d3d9::testing::ReadTarget(m_Device, target, &picture))
      for (D3DCOLOR &c : picture.pixels) c |= 0xFF000000;
    target->Release();
    return picture;
  }

  Storage::CDiskStorage m_Disk;
};

TEST_F(SceneRenderTest, PackDrawsThroughItsMaterialsAndIsSavedAsPng) {
  Scene scene(nullptr);
  scene.LoadSceneFile("packs/LOADER.SSS", nullptr);
  ASSERT_NE(scene.GetActiveCamera(), nullptr);
  const uint32_t drawsBefore = GeomObject::g_drawCallCount;

  ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kClear, 1.0f, 0);
  scene.Update();
  ASSERT_EQ(m_Device->EndScene(), D3D_OK);
  EXPECT_EQ(GeomObject::g_drawCallCount - drawsBefore, 7u);

  const Picture picture = ReadBack();
  ASSERT_EQ(picture.width, 256u);
  ASSERT_EQ(picture.height, 256u);
  // The camera looks level along the ground from 5 units up: sky above the horizon, the lit ground below it.
  EXPECT_EQ(picture.at(8, 8), kClear);
  EXPECT_EQ(picture.at(248, 8), kClear);
  EXPECT_EQ(picture.at(128, 120), kClear);
  // The near ground is the one-sided "Stone" through its shader program: grey, covering the picture's width,
  // its checker map in light cells (0.8 of white, the material's colour) and black ones.
  int ground = 0, light = 0, dark = 0, grey = 0;
  for (UINT y = 200; y < 256; y += 4)
    for (UINT x = 0; x < 256; x += 8) {
      const D3DCOLOR c = picture.at(x, y);
      const unsigned red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
      ground += c != kClear;
      grey += red == green && green == blue;
      light += red >= 0xC8 && red <= 0xCE;
      dark += red <= 0x08;
    }
  EXPECT_EQ(ground, 14 * 32);
  EXPECT_EQ(grey, 14 * 32);
  EXPECT_GE(light, 64);
  EXPECT_GE(dark, 64);
  // The rock and the boxes stand on the ground at the middle: the two-sided "Bark" boxes show their brown
  // there beside the rock, and nowhere near the picture's sides.
  auto brown = [&picture](UINT x0, UINT x1) {
    int n = 0;
    for (UINT y = 150; y < 210; ++y)
      for (UINT x = x0; x < x1; ++x) {
        const D3DCOLOR c = picture.at(x, y);
        n += ((c >> 16) & 0xFF) > (c & 0xFF) + 0x20;
      }
    return n;
  };
  EXPECT_GE(brown(112, 144), 4);
  EXPECT_EQ(brown(0, 64) + brown(192, 256), 0);

  std::string error;
  EXPECT_TRUE(fernmoor::d3d9::testing::WritePng("scene_render.png", picture, &error)) << error;
}

}  // namespace
