// The water's frame on the counting back end: debugger markers, bump scrolling on the test clock, the
// specular-light requirement, stencil states, the depth bindings, the texture-space optimisation switched
// off, and the mixed diffuse water after a device reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WaterFixture.h"

#include "Engine/Graphics/LightManager.h"
#include "Engine/Utils/GlobalTimer.h"

namespace {

// Overlapping hits count too, because each search starts one character past the last hit: "aaa"
// holds "aa" twice. The log tests use it to tell a line written once from one written on every
// frame.
size_t Count(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(ShallowWaterTest, EachPassIsMarkedForDebuggers) {
  // The strength has to be in the tuning before MakeWater, because Init decides there whether to
  // make the blur. Without it m_ReflectionBlur stays null and the third marker in the list below
  // would not appear.
  Set("Water.ReflectionTexture.Smooth.TotalBlur", 2.0f);
  MakeWater(2);
  ASSERT_NE(m_Water->m_ReflectionBlur, nullptr);
  // Recording starts after the set-up, so the list holds the markers of this one frame. TearDown
  // switches it off again.
  fernmoor::d3d9::RecordPerfEvents(true);
  Frame();
  EXPECT_EQ(fernmoor::d3d9::TakePerfEvents(),
            (std::vector<std::wstring>{L"Render_water_reflection_texture", L"Render_water_refraction_texture",
                                       L"Blur_water_reflection", L"Render_water", L"Render_water_depth_texture"}));
  // Every marker is closed again.
  EXPECT_EQ(D3DPERF_EndEvent(), -1);
}

TEST_F(ShallowWaterTest, BumpLayersScrollWithTheTestClockWithoutWrapping) {
  MakeWater(2);
  GetGlobalTimer()->SetSpeed(1.0f / 60.0f);
  for (int frame = 0; frame < 60; ++frame) Frame();
  CWaterfallPond &pond = m_Water->m_Pond;
  ASSERT_NE(pond.GetEffect(), nullptr) << pond.GetLastCompileError();
  D3DXVECTOR4 displ;
  // The value is read back from the effect, so the test covers what the shader receives and not
  // just the pond's own offsets.
  ASSERT_EQ(pond.GetEffect()->GetVector(pond.GetHandle(CWaterfallPond::BumpDispl1), &displ), D3D_OK);
  EXPECT_NEAR(displ.x, 0.1f, 1e-4f);
  EXPECT_NEAR(displ.y, 0.1f, 1e-4f);
  EXPECT_EQ(displ.z, 0.0f);
  for (int frame = 0; frame < 600; ++frame) Frame();
  // 660 frames have run by now, at 0.1 for every sixty, which gives 1.1. A wrap at 1 would leave
  // 0.1 here.
  EXPECT_NEAR(pond.m_BumpOffsets[2].x, 1.1f, 1e-3f);
}

TEST_F(ShallowWaterTest, SpecularLightWithoutActiveLightsIsLoggedOnceAndCompiledAway) {
  MakeWater(2);
  CWaterfallPond &pond = m_Water->m_Pond;
  LightManager lights(m_RD);
  pond.m_LightSystem = &lights;
  pond.m_SpecularLight = true;
  // The light settings are looked at when the pond initialises, so a change made after MakeWater
  // needs this flag to take effect in the next frame.
  pond.m_NeedsInitialization = true;
  Frame();
  ASSERT_NE(pond.GetEffect(), nullptr) << pond.GetLastCompileError();
  EXPECT_FALSE(pond.m_SpecularLight);
  // The frame that finds no active light clears the specular flag and asks for another
  // initialisation, which leaves the rebuild to the following frame.
  EXPECT_TRUE(pond.m_NeedsInitialization);
  const unsigned compiles = pond.GetCompileCount();
  Frame();
  Frame();
  // Two frames add one compile: the first rebuilds the effect without the light, the second finds
  // nothing left to do.
  EXPECT_EQ(pond.GetCompileCount(), compiles + 1);
  ASSERT_NE(pond.GetEffect(), nullptr);
  // A null handle means the compiled effect has no such parameter at all, so the light code is
  // gone and not merely unused.
  EXPECT_EQ(pond.GetHandle(CWaterfallPond::LightColor), nullptr);
  UINT passes = 0;
  ASSERT_EQ(pond.GetEffect()->Begin(&passes, 0), D3D_OK);
  pond.GetEffect()->End();
  EXPECT_EQ(passes, 1u);
  EXPECT_EQ(Count(LogText(), "hasn't light sources"), 1u);
}

TEST_F(ShallowWaterTest, SpecularLightWithoutALightSystemIsLogged) {
  MakeWater(2);
  m_Water->m_Pond.m_SpecularLight = true;
  m_Water->m_Pond.m_NeedsInitialization = true;
  Frame();
  // The second frame would log the error again if the first had not cleared the flag.
  Frame();
  EXPECT_FALSE(m_Water->m_Pond.m_SpecularLight);
  EXPECT_EQ(Count(LogText(), "Error: WaterfallPond need to set light system."), 1u);
}

TEST_F(ShallowWaterTest, TheFogColourIsOpaqueBlackUntilAKeySetsIt) {
  MakeWater(2);
  Frame();
  CWaterfallPond &pond = m_Water->m_Pond;
  ASSERT_NE(pond.GetEffect(), nullptr) << pond.GetLastCompileError();
  D3DXVECTOR4 fog;
  ASSERT_EQ(pond.GetEffect()->GetVector(pond.GetHandle(CWaterfallPond::FogColor), &fog), D3D_OK);
  EXPECT_EQ(fog, D3DXVECTOR4(0, 0, 0, 1));
}

TEST_F(ShallowWaterTest, StencilStatesAreSetOnlyWithTheStencilTestOn) {
  MakeWater(2);
  Frame();
  // The first frame gives the baseline. The frame after it, still without the stencil test, must
  // not add a single send.
  const auto before = RenderSends(D3DRS_STENCILFUNC);
  Frame();
  EXPECT_EQ(RenderSends(D3DRS_STENCILFUNC), before);
  m_RD->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  Frame();
  // With GREATER the reference is compared against the stored value: 1 & 255 = 1 is greater than 0
  // alone, so the water passes where the stencil is still zero. KEEP then leaves that value as it
  // is.
  EXPECT_EQ(DeviceRenderState(D3DRS_STENCILFUNC), static_cast<DWORD>(D3DCMP_GREATER));
  EXPECT_EQ(DeviceRenderState(D3DRS_STENCILREF), 1u);
  EXPECT_EQ(DeviceRenderState(D3DRS_STENCILMASK), 255u);
  EXPECT_EQ(DeviceRenderState(D3DRS_STENCILPASS), static_cast<DWORD>(D3DSTENCILOP_KEEP));
}

TEST_F(ShallowWaterTest, BindingTheDepthEffectTwiceKeepsFourBindings) {
  MakeWater(2);
  Frame();
  CWaterfallPond &pond = m_Water->m_Pond;
  ASSERT_TRUE(pond.m_WaterDepth) << LogText();
  // Each call has to rebuild the list. If it appended instead, the size would grow by four with
  // every call and the names below would repeat.
  pond.BindDepthEffect();
  pond.BindDepthEffect();
  ASSERT_EQ(pond.GetDepthBindings().size(), 4u);
  std::vector<std::string> names;
  for (const auto &binding : pond.GetDepthBindings()) names.push_back(binding.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ViewProjectionMatrix", "EyePosition", "DepthFactor", "ClipPlane"}));
}

TEST_F(ShallowWaterTest, WithoutTheOptimisationThePassesKeepTheCamerasProjection) {
  Set("Water.UseTextureSpaceOptimization", 1.0f);
  MakeWater(2);
  // The first frame's set-up of the pond delivers the tuned scale once more; the second frame's rectangle holds.
  Frame();
  Frame();
  CWaterfallPond &pond = m_Water->m_Pond;
  // This shows that the optimisation really changed the scale. Otherwise the checks for the
  // identity values below would pass without proving anything.
  EXPECT_NE(pond.m_ProjectionScale, D3DXVECTOR4(1, 1, 1, 1));
  Set("Water.UseTextureSpaceOptimization", 0.0f);
  // No frame has run since the switch, so the reset must come from the tuning notification itself.
  EXPECT_EQ(pond.m_ProjectionScale, D3DXVECTOR4(1, 1, 1, 1));
  EXPECT_EQ(pond.m_ProjectionShift, D3DXVECTOR4(0, 0, 0, 0));
  // A copy taken before the frame: the comparison after it shows that the passes hand the camera
  // back with the same projection.
  const D3DXMATRIX projection = m_Camera.m_Projection;
  Frame();
  EXPECT_EQ(pond.m_ProjectionScale, D3DXVECTOR4(1, 1, 1, 1));
  EXPECT_EQ(pond.m_ProjectionShift, D3DXVECTOR4(0, 0, 0, 0));
  EXPECT_EQ(m_Camera.m_Projection, projection);
  EXPECT_FALSE(m_Camera.m_Mirrored);
  // The passes leave the clip plane off and the four blend states on.
  EXPECT_EQ(DeviceRenderState(D3DRS_CLIPPLANEENABLE), 0u);
  EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
}

TEST_F(ShallowWaterTest, AfterADeviceResetTheMixerDrawsIntoTheNewTexture) {
  // The targets are 512 wide by default, so with textures from 256 up refused they cannot be made,
  // and Init turns the requested mode 2 into mode 0.
  fernmoor::d3d9::RefuseTexturesFrom(256);
  MakeWater(2);
  ASSERT_EQ(m_Water->m_Mode, 0);
  ASSERT_TRUE(m_Water->m_Mixer && m_Water->m_MixedDiffuse);
  Frame();
  // Held, so that the texture made after the reset cannot take the old one's place.
  IDirect3DTexture9 *old = m_Water->m_MixedDiffuse->GetTexture();
  ASSERT_NE(old, nullptr);
  old->AddRef();
  // The loop runs over a copy of the list, so it stays valid even if an object registers or
  // removes itself while it handles the loss.
  for (CDeviceObject *object : std::vector<CDeviceObject *>(m_RD->m_DeviceObjects)) object->OnLostDevice();
  // Cleared by hand, so that a true value at the end can come only from the reset or the frame
  // after it.
  m_Material.effect.diffuseMap.m_Changed = false;
  Frame();
  IDirect3DTexture9 *current = m_Water->m_MixedDiffuse->GetTexture();
  // The new texture's address is known by now, so the old one may go; from here on its pointer is
  // compared but not followed.
  old->Release();
  ASSERT_NE(current, nullptr);
  EXPECT_NE(current, old);
  EXPECT_EQ(m_Water->m_Mixer->GetTarget(), current);
  ASSERT_EQ(m_Material.effect.diffuseMap.m_Textures.size(), 1u);
  EXPECT_EQ(m_Material.effect.diffuseMap.m_Textures[0], current);
  EXPECT_TRUE(m_Material.effect.diffuseMap.m_Changed);
}

}  // namespace
