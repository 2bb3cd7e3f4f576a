// The random blur on the counting back end: when it draws, how many draws a pass takes, which target holds
// the result, where its taps fall, and the one offset table all blurs share.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../Graphics/DeviceFixture.h"

#include "Engine/Graphics/Water/RandomBlur.h"

namespace {

// Runs the random blur on a 64 by 32 render target inside an open scene. A test builds a blur over
// that source, sets passes, taps and radius, and asks for the blurred texture; that request does
// the drawing, and the draw count and the returned pointer show what happened. The offset table is
// static and shared by the blurs, while the targets and the draw count are read from each blur.
class RandomBlurTest : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    ASSERT_EQ(m_Device->CreateTexture(64, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &m_Source,
                                      nullptr),
              D3D_OK);
  }
  void TearDown() override {
    // The source lives in the default pool of this device, so it is released before the base
    // fixture takes the device down.
    SAFE_RELEASE(m_Source);
    m_Device->EndScene();
    DeviceTest::TearDown();
  }
  // Replaces the device by one that reports the given number of texture units. The source and the
  // open scene belong to the old device, so both are ended first and made anew afterwards. Call it
  // before building a blur, which is tied to the device it was given.
  void UseTextureUnits(DWORD units) {
    fernmoor::d3d9::AdapterDesc adapter = fernmoor::d3d9::StandardAdapter();
    adapter.caps.MaxSimultaneousTextures = units;
    SAFE_RELEASE(m_Source);
    m_Device->EndScene();
    CreateDevice(adapter);
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    ASSERT_EQ(m_Device->CreateTexture(64, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &m_Source,
                                      nullptr),
              D3D_OK);
  }
  IDirect3DTexture9 *m_Source = nullptr;
};

// Parameter sets in which one value alone, zero or negative, leaves nothing to draw.
struct NothingToBlur {
  const char *name;
  int passes, taps;
  float radius;
};

class RandomBlurNothingTest : public RandomBlurTest, public ::testing::WithParamInterface<NothingToBlur> {};

TEST_P(RandomBlurNothingTest, ReturnsTheSourceAndPutsTheTargetBack) {
  IDirect3DSurface9 *before = nullptr;
  ASSERT_EQ(m_Device->GetRenderTarget(0, &before), D3D_OK);
  CRandomBlur blur(m_Device, m_Source, 0, 0, false);
  blur.SetParameters(GetParam().passes, GetParam().taps, GetParam().radius);
  // The source itself comes back, not a copy, so a caller can use the result without asking
  // whether a blur took place.
  EXPECT_EQ(blur.GetBlurredTexture(), m_Source);
  EXPECT_EQ(blur.GetDrawCount(), 0u);
  IDirect3DSurface9 *after = nullptr;
  ASSERT_EQ(m_Device->GetRenderTarget(0, &after), D3D_OK);
  EXPECT_EQ(after, before);
  // GetRenderTarget adds a reference on each call, so both pointers are released even when they
  // are the same surface.
  after->Release();
  before->Release();
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomBlurNothingTest,
                         ::testing::Values(NothingToBlur{"NoPasses", 0, 4, 0.01f}, NothingToBlur{"NoTaps", 3, 0, 0.01f},
                                           NothingToBlur{"NoRadius", 3, 4, 0.0f},
                                           NothingToBlur{"NegativePasses", -2, 4, 0.01f}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RandomBlurTest, FourTapsAreOneDrawWithFourUnitsAndFourWithOne) {
  for (DWORD units : {4u, 1u}) {
    UseTextureUnits(units);
    CRandomBlur blur(m_Device, m_Source, 0, 0, false);
    EXPECT_EQ(blur.GetTextureUnits(), static_cast<int>(units));
    blur.SetParameters(1, 4, 0.01f);
    ASSERT_NE(blur.GetBlurredTexture(), nullptr);
    // One draw samples as many taps as there are units: four taps fit into one draw with four
    // units and need four draws with one.
    EXPECT_EQ(blur.GetDrawCount(), units == 4 ? 1u : 4u) << units << " units";
  }
}

TEST_F(RandomBlurTest, TheLastPassWritesTheResult) {
  CRandomBlur blur(m_Device, m_Source, 0, 0, false);
  // A width and height of 0 take the size of the source.
  EXPECT_EQ(blur.GetWidth(), 64);
  EXPECT_EQ(blur.GetHeight(), 32);
  blur.SetParameters(3, 2, 0.01f);
  // The passes take turns on two targets, starting with target 0: three passes write 0, 1, 0 and
  // two write 0, 1.
  EXPECT_EQ(blur.GetBlurredTexture(), blur.GetTarget(0));
  blur.SetParameters(2, 2, 0.01f);
  EXPECT_EQ(blur.GetBlurredTexture(), blur.GetTarget(1));
}

TEST_F(RandomBlurTest, AKeptResultIsDrawnAgainOnlyWhenInvalidated) {
  CRandomBlur blur(m_Device, m_Source, 0, 0, false);
  blur.SetKeepResult(true);
  blur.SetParameters(2, 2, 0.01f);
  ASSERT_NE(blur.GetBlurredTexture(), nullptr);
  // The count runs on over calls, so an unchanged value means that nothing was drawn and a larger
  // one that the passes ran again.
  const unsigned draws = blur.GetDrawCount();
  EXPECT_NE(blur.GetBlurredTexture(), nullptr);
  EXPECT_EQ(blur.GetDrawCount(), draws);
  blur.Invalidate();
  EXPECT_NE(blur.GetBlurredTexture(), nullptr);
  EXPECT_GT(blur.GetDrawCount(), draws);
}

TEST_F(RandomBlurTest, TheTapsOfAPassAverageToTheHalfTexelShift) {
  CRandomBlur blur(m_Device, m_Source, 0, 0, false);
  blur.SetParameters(1, 6, 0.05f);
  float x = 0, y = 0;
  for (int k = 0; k < 6; ++k) {
    x += blur.GetTapOffset(3, k).x;
    y += blur.GetTapOffset(3, k).y;
  }
  // The random parts of the six taps cancel out, so the blur does not move the picture. What
  // remains is half a texel, 0.5 / 64 across and 0.5 / 32 down, which lines up pixel and texel
  // centres in Direct3D 9.
  EXPECT_NEAR(x / 6, 0.5f / 64, 1e-6f);
  EXPECT_NEAR(y / 6, 0.5f / 32, 1e-6f);
}

TEST_F(RandomBlurTest, ASecondBlurLeavesTheSharedOffsetsOfTheFirstAlone) {
  CRandomBlur first(m_Device, m_Source, 0, 0, false);
  first.SetParameters(1, 4, 0.05f);
  const D3DXVECTOR2 tap = first.GetTapOffset(0, 1);
  // Read after the first blur exists, so the table is already built and the test does not depend
  // on which tests ran before.
  const unsigned builds = CRandomBlur::GetOffsetTableBuilds();
  CRandomBlur second(m_Device, m_Source, 16, 16, false);
  EXPECT_EQ(CRandomBlur::GetOffsetTableBuilds(), builds);
  EXPECT_EQ(CRandomBlur::GetOffsetTable().size(), static_cast<size_t>(CRandomBlur::OffsetCount));
  EXPECT_EQ(first.GetTapOffset(0, 1), tap);
  EXPECT_EQ(second.GetWidth(), 16);
}

TEST_F(RandomBlurTest, TheOffsetsAreNormallyDistributed) {
  CRandomBlur blur(m_Device, m_Source, 0, 0, false);
  double sum = 0, squares = 0;
  for (const D3DXVECTOR2 &s : CRandomBlur::GetOffsetTable()) {
    sum += s.x;
    // The mean is close to 0, so the mean square stands for the variance, expected near 1.
    squares += static_cast<double>(s.x) * s.x;
  }
  const double n = static_cast<double>(CRandomBlur::OffsetCount);
  EXPECT_NEAR(sum / n, 0.0, 0.05);
  EXPECT_NEAR(squares / n, 1.0, 0.1);
}

// Expected settings for a level: passes follow the level but stay within 0 to 5, taps stay at 4,
// and the radius is 1e-4 per level with no cap at 5. Level 30 thus gives 5 passes and a radius of
// 0.003.
struct LevelCase {
  const char *name;
  int level, passes, taps;
  float radius;
};

class RandomBlurLevelTest : public RandomBlurTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(RandomBlurLevelTest, ALevelGivesPassesTapsAndRadius) {
  CRandomBlur blur(m_Device, m_Source, 0, 0, true);
  blur.ApplyLevel(GetParam().level);
  // The level is kept as given, even -3 or 30; only the values derived from it are limited.
  EXPECT_EQ(blur.GetLevel(), GetParam().level);
  EXPECT_EQ(blur.GetPasses(), GetParam().passes);
  EXPECT_EQ(blur.GetTaps(), GetParam().taps);
  EXPECT_FLOAT_EQ(blur.GetRadius(), GetParam().radius);
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomBlurLevelTest,
                         ::testing::Values(LevelCase{"Off", 0, 0, 4, 0.0f}, LevelCase{"Negative", -3, 0, 4, 0.0f},
                                           LevelCase{"One", 1, 1, 4, 1e-4f}, LevelCase{"Four", 4, 4, 4, 4e-4f},
                                           LevelCase{"Full", 5, 5, 4, 5e-4f},
                                           LevelCase{"DefaultTuning", 30, 5, 4, 30e-4f}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RandomBlurTest, TextureFormatsByCount) {
  // The base vertex format is 4 and each texture adds 256, so three textures give 4 + 3 * 256 =
  // 772.
  const DWORD expected[] = {4, 260, 516, 772, 1028, 1284, 1540, 1796, 2052};
  for (int n = 0; n <= 8; ++n) EXPECT_EQ(CRandomBlur::GetTextureFVF(n), expected[n]) << n;
  // A count above 8 falls back to the format without textures and leaves a line in the log.
  EXPECT_EQ(CRandomBlur::GetTextureFVF(9), 4u);
  EXPECT_NE(LogText().find("CRandomBlur::GetTextureFVF bad texture count 9.\n"), std::string::npos);
}

TEST_F(RandomBlurTest, WithoutADeviceItIsInvalid) {
  CRandomBlur blur(nullptr, m_Source, 0, 0, false);
  blur.SetParameters(2, 2, 0.01f);
  // Without a device the result is null, unlike a blur with nothing to do, which hands back its
  // source.
  EXPECT_EQ(blur.GetBlurredTexture(), nullptr);
}

}  // namespace
