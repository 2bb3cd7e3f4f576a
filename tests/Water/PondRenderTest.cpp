// The pond drawn on the OpenGL back end: the test pack's water plane, the bed below it and two posts standing
// in it, set up as the scene logic sets up its water, drawn for two frames, read back, saved as PNG and
// compared with the kept reference picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../Graphics/DeviceFixture.h"
#include "../platform_d3d9_gl/screenshot.h"
#include "PondScene.h"

#include "Engine/Utils/GlobalTimer.h"

namespace {

using fernmoor::d3d9::testing::Picture;

// A 16-bit float as stored in a D3DFMT_R16F texel.
float HalfToFloat(uint16_t h) {
  const int exponent = (h >> 10) & 31, mantissa = h & 1023;
  const float magnitude = exponent == 0 ? std::ldexp(static_cast<float>(mantissa), -24)
                                        : std::ldexp(static_cast<float>(1024 + mantissa), exponent - 25);
  return (h & 0x8000) ? -magnitude : magnitude;
}

int ChannelDifference(D3DCOLOR a, D3DCOLOR b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8)
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

class PondRenderTest : public DeviceTest {
protected:
  void SetUp() override {
    SetTimerMode(TIMER_MODE_TEST);
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::OpenGL);
    DeviceTest::SetUp();
    ASSERT_EQ(fernmoor::d3d9::GetBackendKind(m_Device), fernmoor::d3d9::BackendKind::OpenGL)
        << "no GL context: the software rasterizer is missing";
  }
  void TearDown() override {
    m_Pond.reset();
    DeviceTest::TearDown();
    fernmoor::d3d9::UseDefaultBackend();
  }

  // The surface's pixels, opaque, saved under `name` in the working directory.
  Picture Save(IDirect3DSurface9 *surface, const std::string &name) {
    Picture picture;
    if (!fernmoor::d3d9::testing::ReadTarget(m_Device, surface, &picture)) return picture;
    for (D3DCOLOR &c : picture.pixels) c |= 0xFF000000;
    std::string error;
    EXPECT_TRUE(fernmoor::d3d9::testing::WritePng(name, picture, &error)) << error;
    return picture;
  }
  void SaveTexture(IDirect3DTexture9 *texture, const std::string &name) {
    IDirect3DSurface9 *surface = nullptr;
    if (!texture || FAILED(texture->GetSurfaceLevel(0, &surface))) return;
    Save(surface, name);
    surface->Release();
  }

  std::unique_ptr<PondScene> m_Pond;
};

TEST_F(PondRenderTest, ThePondReflectsRefractsAndFogsAndMatchesTheKeptPicture) {
  m_Pond = std::make_unique<PondScene>();
  std::string error;
  ASSERT_TRUE(m_Pond->Load(256, &error)) << error << LogText();
  for (int frame = 0; frame < 2; ++frame) ASSERT_TRUE(m_Pond->Frame());
  const CWaterfallPond &pond = m_Pond->m_Water->m_Pond;
  ASSERT_NE(pond.GetEffect(), nullptr) << pond.GetLastCompileError() << LogText();
  // The scene's own source is not among the resources: the default one draws.
  EXPECT_EQ(pond.GetCompiledSource(), "water.fx");
  EXPECT_GT(pond.GetDepthDrawCount(), 0u);
  EXPECT_FALSE(m_Pond->m_WaterObject->m_Visible);

  // What the surface samples, for a person looking at the frame.
  SaveTexture(m_Pond->m_Water->m_ReflectionTarget.GetTexture(), "pond_reflection.png");
  SaveTexture(m_Pond->m_Water->m_RefractionTarget.GetTexture(), "pond_refraction.png");
  IDirect3DSurface9 *target = nullptr;
  ASSERT_EQ(m_Device->GetRenderTarget(0, &target), D3D_OK);
  const Picture picture = Save(target, "pond_frame.png");
  target->Release();
  ASSERT_EQ(picture.width, 256u);
  ASSERT_EQ(picture.height, 256u);

  // Above the horizon: the sky.
  EXPECT_EQ(picture.at(8, 8), PondScene::kSky);
  // The lower part is water, not the clear colour.
  int water = 0;
  for (UINT y = 200; y < 256; y += 4)
    for (UINT x = 0; x < 256; x += 8) water += ChannelDifference(picture.at(x, y), PondScene::kSky) > 8;
  EXPECT_GE(water, 13 * 32);
  // Below each post, its reflection: the green stump's greener and the orange post's redder than open water.
  const auto channel = [&](UINT x, UINT y, int shift) { return static_cast<int>((picture.at(x, y) >> shift) & 0xFF); };
  EXPECT_GT(channel(150, 100, 8), channel(200, 100, 8) + 20);
  EXPECT_GT(channel(110, 95, 16), channel(200, 95, 16) + 20);

  const std::string reference = std::string(FERNMOOR_WATER_REFERENCES) + "/pond_frame.png";
  if (std::getenv("FERNMOOR_UPDATE_REFERENCES") != nullptr) {
    ASSERT_TRUE(fernmoor::d3d9::testing::WritePng(reference, picture, &error)) << error;
  }
  Picture kept;
  ASSERT_TRUE(fernmoor::d3d9::testing::ReadPng(reference, &kept, &error)) << error;
  ASSERT_EQ(kept.width, picture.width);
  ASSERT_EQ(kept.height, picture.height);
  size_t off = 0;
  for (size_t i = 0; i < kept.pixels.size(); ++i) off += ChannelDifference(kept.pixels[i], picture.pixels[i]) > 8;
  EXPECT_LE(off, kept.pixels.size() / 100) << "pixels off the reference by more than 8";
}

TEST_F(PondRenderTest, TheDepthTextureHoldsTheLengthOfEachRayBelowTheWater) {
  m_Pond = std::make_unique<PondScene>();
  std::string error;
  ASSERT_TRUE(m_Pond->Load(256, &error)) << error << LogText();
  ASSERT_TRUE(m_Pond->Frame());
  IDirect3DTexture9 *depth = m_Pond->m_Water->m_Pond.m_DepthTarget.GetTexture();
  ASSERT_NE(depth, nullptr);
  IDirect3DSurface9 *surface = nullptr, *copy = nullptr;
  ASSERT_EQ(depth->GetSurfaceLevel(0, &surface), D3D_OK);
  ASSERT_EQ(m_Device->CreateOffscreenPlainSurface(256, 256, D3DFMT_R16F, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
  ASSERT_EQ(m_Device->GetRenderTargetData(surface, copy), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  const auto at = [&](int x, int y) {
    return HalfToFloat(reinterpret_cast<const uint16_t *>(static_cast<const BYTE *>(lr.pBits) + y * lr.Pitch)[x]);
  };
  // The camera at z = 4 looks 20 degrees down; its middle ray meets the bed at z = -2 after 6 / sin 20 units, of
  // which the last third lies below the water at z = 0 (depth factor 1).
  const float pitch = std::asin(0.34202f), length = 6.0f / std::sin(pitch);
  EXPECT_NEAR(at(128, 128), length / 3.0f, 0.05f);
  // Above the horizon no object is drawn: the clear value.
  EXPECT_EQ(at(128, 2), 1.0f);
  copy->UnlockRect();
  copy->Release();
  surface->Release();
}

}  // namespace
