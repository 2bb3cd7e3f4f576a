// The shallow water and its pond on the counting back end: tuning names and defaults per mode, the fall-back
// to the mixed diffuse water when the targets cannot be made, the projection scale and shift, the clip planes,
// the pond's effect and the targets after a device loss.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WaterFixture.h"

namespace {

// One row for each mode. The absentKey of one row is the attenuationKey of the other, which proves
// that Init adds the names of its own mode and leaves the other mode's out of the tuning.
struct ModeKeys {
  const char *name;
  int mode;
  const char *sizeKey;
  const char *attenuationKey;
  const char *absentKey;
};

// The fixture's SetUp and TearDown run anew for each row, so no tuning name made in one mode can
// be seen in the other.
class ShallowWaterModeTest : public ShallowWaterTest, public ::testing::WithParamInterface<ModeKeys> {};

TEST_P(ShallowWaterModeTest, TuningNamesAndDefaults) {
  MakeWater(GetParam().mode);
  EXPECT_EQ(m_Water->m_Mode, GetParam().mode);
  // A missing name would give Value's fallback of -12345, so these comparisons check that the name
  // exists as well as its default.
  EXPECT_EQ(Value(GetParam().sizeKey), 512.0f);
  EXPECT_EQ(Value(GetParam().attenuationKey), 100000.0f);
  // Exists is asked here and not Value, because GetValuePtr can add the name it is asked for, and
  // the check would then disturb what it tests.
  EXPECT_FALSE(m_Tuning.Exists(GetParam().absentKey));
  EXPECT_EQ(m_Water->m_RefractionWidth, 512);
  EXPECT_EQ(Value("Water.Bump.TexCoord.Tile"), 5.0f);
  EXPECT_EQ(m_Water->m_Pond.m_BumpTile, 5.0f);
  EXPECT_EQ(Value("Water.Reflection.FresnelPow"), 3.0f);
  EXPECT_EQ(Value("Water.Refraction.DepthFactor"), 0.0002f);
  EXPECT_EQ(m_Water->m_Pond.m_DepthFactor, 0.0002f);
  EXPECT_EQ(Value("Water.ProjectionScale.W"), 1.0f);
  // No smoothing strength in the tuning: no blur, the optimisation and the simple diffuse water off.
  EXPECT_EQ(m_Water->m_ReflectionBlur, nullptr);
  EXPECT_FALSE(m_Water->m_UseTextureSpaceOptimization);
  EXPECT_FALSE(m_Water->m_Pond.m_SimpleDiffuse);
  EXPECT_EQ(m_Water->m_Pond.m_LowQuality, GetParam().mode == 1 ? 1 : 0);
  // The fog keys are the scene's, not the water's.
  EXPECT_FALSE(m_Tuning.Exists("Fog.WaterDensity"));
}

// The two size keys name different targets, a refraction width and a depth height, but share the
// default of 512. The last argument turns the row's name into the test's suffix, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, ShallowWaterModeTest,
    ::testing::Values(ModeKeys{"High", 2, "Water.RefractionTexture.Hi.Width", "Water.Bump.Attenuation_HiQuality.Max",
                               "Water.Bump.Attenuation_LowQuality.Max"},
                      ModeKeys{"Low", 1, "Water.DepthTexture.Low.Height", "Water.Bump.Attenuation_LowQuality.Max",
                               "Water.Bump.Attenuation_HiQuality.Max"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ShallowWaterTest, ATotalBlurMakesABlurOfThatLevel) {
  *m_Tuning.GetValuePtr("Water.ReflectionTexture.Smooth.TotalBlur", 0) = 3.0f;
  *m_Tuning.GetValuePtr("Water.ReflectionTexture.Smooth.Size", 0) = 128.0f;
  // Both values are already in the tuning at this point, since Init reads the blur's level and
  // size from there.
  MakeWater(2);
  ASSERT_NE(m_Water->m_ReflectionBlur, nullptr);
  EXPECT_EQ(m_Water->m_ReflectionBlur->GetLevel(), 3);
  EXPECT_EQ(m_Water->m_ReflectionBlur->GetPasses(), 3);
  EXPECT_EQ(m_Water->m_ReflectionBlur->GetWidth(), 128);
}

TEST_F(ShallowWaterTest, AdvancedSettingsWithoutIterationsMakeNoBlur) {
  *m_Tuning.GetValuePtr("Water.ReflectionTexture.Smooth.UseAdvancedSettings", 0) = 1.0f;
  *m_Tuning.GetValuePtr("Water.ReflectionTexture.Smooth.TotalBlur", 0) = 30.0f;
  MakeWater(2);
  // With the advanced settings on, the total of 30 does not count. The iterations decide, and as
  // the test sets none there is nothing to blur.
  EXPECT_EQ(m_Water->m_ReflectionBlur, nullptr);
}

TEST_F(ShallowWaterTest, TargetsThatCannotBeMadeFallBackToTheMixedDiffuseWater) {
  fernmoor::d3d9::RefuseTexturesFrom(256);
  MakeWater(2);
  // Mode 2 was asked for, but its 512-wide targets are refused, so Init changes m_Mode itself and
  // makes the mixer and its texture instead.
  EXPECT_EQ(m_Water->m_Mode, 0);
  ASSERT_TRUE(m_Water->m_Mixer);
  ASSERT_TRUE(m_Water->m_MixedDiffuse);
  EXPECT_EQ(Value("Water.TextureMixer.MoveSpeed1.Y"), -0.04f);
  EXPECT_EQ(m_Water->m_Mixer->GetMoveSpeed2(), D3DXVECTOR2(-0.02f, -0.03f));
  // The water object's diffuse map now shows the mixer's output.
  ASSERT_EQ(m_Material.effect.diffuseMap.m_Textures.size(), 1u);
  // SetUp already put one texture into this map, so a size of one means that the mixer's output
  // replaced it and did not join it.
  EXPECT_EQ(m_Material.effect.diffuseMap.m_Textures[0], m_Water->m_MixedDiffuse->GetTexture());
  ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
  const auto draws = Stats().drawCalls;
  // A null camera is enough in this mode, as the mixer works on textures and takes no view of the
  // scene.
  m_Water->RenderTextures(nullptr);
  m_Water->RenderWater();
  m_Device->EndScene();
  EXPECT_GE(Stats().drawCalls - draws, 1u);  // the mixer only
}

TEST_F(ShallowWaterTest, ClipPlanesFollowTheShift) {
  MakeWater(2);
  *m_Tuning.GetValuePtr("Water.ClipPlaneShift", 0) = 0.5f;
  // Writing through the pointer changes the number alone; the notification is what makes the water
  // work out its planes again.
  m_Tuning.Notify("Water.ClipPlaneShift");
  EXPECT_EQ(m_Water->m_MirrorPlane, D3DXPLANE(0, 0, 1, -2.0f));
  // The water lies at z = 2 and the mirror plane stays there. The reflection keeps z >= 2 - 0.5 =
  // 1.5 and the refraction keeps z <= 2 + 0.5 = 2.5, so the two halves overlap by one unit around
  // the surface.
  EXPECT_EQ(m_Water->m_ReflectionClipPlane, D3DXPLANE(0, 0, 1, -1.5f));
  EXPECT_EQ(m_Water->m_RefractionClipPlane, D3DXPLANE(0, 0, -1, 2.5f));
  // The pond's depth clip plane keeps what lies below the shifted level.
  const float *plane = m_Water->m_Pond.m_ClipPlane;
  EXPECT_FLOAT_EQ(plane[2], -1.0f);
  EXPECT_FLOAT_EQ(plane[3], 2.5f);
  // A point is kept where the plane gives a positive value: -2.4 + 2.5 = 0.1 is kept, -2.6 + 2.5 =
  // -0.1 is cut.
  EXPECT_GT(plane[2] * 2.4f + plane[3], 0.0f);
  EXPECT_LT(plane[2] * 2.6f + plane[3], 0.0f);
}

TEST_F(ShallowWaterTest, ProjectionScaleAndShiftReachTheEffectHalvedAndFlipped) {
  MakeWater(2);
  CWaterfallPond &pond = m_Water->m_Pond;
  pond.m_EffectSource = "water.fx";
  pond.m_Refraction = true;
  pond.m_Camera = nullptr;
  pond.Render();  // initialises: compiles the effect
  ASSERT_NE(pond.GetEffect(), nullptr) << pond.GetLastCompileError();
  pond.SetProjectionScale(2, 4, 7, 9);
  pond.SetProjectionShift(0.25f, 0.5f);
  D3DXVECTOR4 scale, shift;
  ASSERT_EQ(pond.GetEffect()->GetVector(pond.GetHandle(CWaterfallPond::ProjectionScale), &scale), D3D_OK);
  ASSERT_EQ(pond.GetEffect()->GetVector(pond.GetHandle(CWaterfallPond::ProjectionShift), &shift), D3D_OK);
  // The scale's x and y arrive halved, 2 and 4 as 1 and 2, while z and w are sent as 1 whatever
  // was passed. The 7 and 9 stay in the member, as the last check shows.
  EXPECT_EQ(scale, D3DXVECTOR4(1, 2, 1, 1));
  // The shift is not halved; only its y changes sign.
  EXPECT_EQ(shift, D3DXVECTOR4(0.25f, -0.5f, 0, 0));
  EXPECT_EQ(pond.m_ProjectionScale, D3DXVECTOR4(2, 4, 7, 9));
}

TEST_F(ShallowWaterTest, AMissingSourceFallsBackToTheDefaultAndIsLoggedOnce) {
  MakeWater(2);
  CWaterfallPond &pond = m_Water->m_Pond;
  pond.m_EffectSource = "JapaneseWater.fx";
  pond.Render();
  ASSERT_NE(pond.GetEffect(), nullptr) << pond.GetLastCompileError();
  EXPECT_EQ(pond.GetCompiledSource(), "water.fx");
  // Without a planar specular texture the flag stays off, so the source adds nothing it cannot sample.
  EXPECT_FALSE(pond.m_PlanarSpecular);
  EXPECT_EQ(pond.GetHandle(CWaterfallPond::TextureSpecular), nullptr);
  const std::string line = "FAILED to compile effect JapaneseWater.fx";
  // Losing the device drops the effect, so the next Render has to compile once more and could log
  // the failure a second time.
  pond.OnLostDevice();
  EXPECT_EQ(pond.GetEffect(), nullptr);
  pond.Render();
  ASSERT_NE(pond.GetEffect(), nullptr);
  const std::string log = LogText();
  const size_t first = log.find(line);
  ASSERT_NE(first, std::string::npos);
  // The search goes on one character past the first hit and must find nothing, although the effect
  // has been made twice.
  EXPECT_EQ(log.find(line, first + 1), std::string::npos);
}

TEST_F(ShallowWaterTest, TargetsAreMadeAgainAfterADeviceLoss) {
  MakeWater(2);
  ASSERT_NE(m_Water->m_ReflectionTarget.GetTexture(), nullptr);
  ASSERT_NE(m_Water->m_RefractionTarget.GetTexture(), nullptr);
  ASSERT_NE(m_Water->m_Pond.m_DepthTarget.GetTexture(), nullptr);
  // The loop uses a copy of the list, so an object may change the registration while it is being
  // told of the loss.
  for (CDeviceObject *object : std::vector<CDeviceObject *>(m_RD->m_DeviceObjects)) object->OnLostDevice();
  EXPECT_TRUE(m_Water->m_Pond.m_NeedsInitialization);
  // The effect is not made again here. It waits for the pond's next Render, which sees
  // m_NeedsInitialization.
  EXPECT_EQ(m_Water->m_Pond.GetEffect(), nullptr);
  IDirect3DTexture9 *reflection = m_Water->m_ReflectionTarget.GetTexture();
  // No frame has been drawn since the loss, so a target must be back by the time its texture is
  // asked for.
  EXPECT_NE(reflection, nullptr);
  EXPECT_NE(m_Water->m_RefractionTarget.GetTexture(), nullptr);
  D3DSURFACE_DESC desc{};
  ASSERT_NE(m_Water->m_Pond.m_DepthTarget.GetTexture(), nullptr);
  m_Water->m_Pond.m_DepthTarget.GetTexture()->GetLevelDesc(0, &desc);
  // The new depth target must keep its format as well as its size: a single 16-bit float channel,
  // where an 8-bit one would round the depth.
  EXPECT_EQ(desc.Format, D3DFMT_R16F);
  EXPECT_EQ(desc.Width, 512u);
}

TEST_F(ShallowWaterTest, FogColourPacking) {
  // Each part is clamped to 0..1, scaled to 255 and packed as alpha, red, green, blue: 1.5 becomes
  // FF, 0.5 gives 127.5 and rounds up to 80, -1 becomes 00, and the alpha of 1 goes on top as FF.
  EXPECT_EQ(ShallowWater::PackColour(D3DXVECTOR4(1.5f, 0.5f, -1.0f, 1.0f)), 0xFFFF8000u);
  EXPECT_EQ(ShallowWater::PackColour(D3DXVECTOR4(0, 0, 0, 0)), 0x00000000u);
  // This water has not been through Init, so the colour is the constructor's default; the shift
  // leaves its alpha byte, which must be opaque.
  ShallowWater water;
  EXPECT_EQ(ShallowWater::PackColour(water.m_ReflectionFogColour) >> 24, 0xFFu);
}

}  // namespace
