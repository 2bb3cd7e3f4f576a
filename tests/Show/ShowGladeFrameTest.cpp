// Frames of the glade drawn by the OpenGL back end on the software rasterizer: the walls, the bottle and the
// candle lit by their nearest lamps and candles, the flames added over them and the lanterns hanging, at the
// start and after the lights flickered and the lanterns swayed. Saved as PNG and compared with the references.
#include <gtest/gtest.h>

#include <string>

#include "FeatureShowSupport.h"
#include "FrameCompare.h"

namespace {

using fernmoor::d3d9::testing::Picture;

class GladeFrame : public showapp::FeatureFixture {
protected:
  void SetUp() override {
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::OpenGL);
    FeatureFixture::SetUp();
    ASSERT_EQ(fernmoor::d3d9::GetBackendKind(m_Device), fernmoor::d3d9::BackendKind::OpenGL)
        << "no GL context: the software rasterizer is missing";
  }
  void TearDown() override {
    FeatureFixture::TearDown();
    fernmoor::d3d9::UseDefaultBackend();
  }

  Picture Frame() { return showapp::DrawShowFrame(m_Device, *m_Show); }
};

TEST_F(GladeFrame, LampsCandlesFlamesAndLanternsAtNight) {
  WriteTable("Candle_objects.txt", "Candle_.*\n");
  Set("BackgroundColor.R", 0.02f);
  Set("BackgroundColor.G", 0.03f);
  Set("BackgroundColor.B", 0.08f);
  // A thin exponential fog: what the frame draws after its blended objects is always fogged.
  Set("Fog.Mode", 1.0f);
  Set("Fog.RadialDensity", 0.0f);
  Set("Fog.Density", 0.01f);
  Set("CameraSettings.Camera_01_01.Speed", 0.1f);
  // Warm lamps that fall off with distance and flicker; candles that drift in their lantern.
  Set("Light.Lamp_Big.AttenLinear", 0.15f);
  Set("Light.Lamp_Big.Range", 14.0f);
  Set("Light.Lamp_Big.Noise.Speed", 2.0f);
  Set("Light.Lamp_Big.Noise.PowerRange", 0.6f);
  Set("Light.Candle.Power", 2.0f);
  Set("Light.Candle.AttenLinear", 0.4f);
  Set("Light.Candle.Noise.Translation.Strength.x", 0.3f);
  Set("Light.Candle.Noise.Translation.Freq.x", 1.0f);
  Set("LanternRotation.Strength.z", 0.6f);
  Set("LanternRotation.Strength.x", 0.3f);
  Set("LanternRotation.Freq.z", 0.3f);
  Set("LanternRotation.Freq.x", 0.7f);
  Set("LanternRotation.CoordScale.x", 3.0f);
  m_Show->InitScene();
  ASSERT_EQ(m_Show->m_BumpObjects.size(), 4u);
  ASSERT_EQ(m_Show->m_Flames.GetParts().size(), 2u);

  // The flames' effect family, as the woodland's own assets bring it.
  for (const char *flame : {"bb_candle_flame01", "bb_candle_flame02", "bb_flame"}) {
    Material *material = Geometry(flame)->m_Meshes[0]->m_Material;
    material->effect.pattern = "Flame.*";
    material->dirty = true;
  }
  const Picture start = Frame();
  ASSERT_EQ(start.width, 256u);
  // The flames add their light over the candle and below the lantern.
  size_t flames = 0;
  for (D3DCOLOR c : start.pixels) flames += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 150;
  EXPECT_GT(flames, 10u);
  showapp::CompareWithReference(start, FERNMOOR_SHOW_REFERENCES, "show_glade_start.png");

  Advance(1.5f);
  Frame();
  const Picture later = Frame();
  showapp::CompareWithReference(later, FERNMOOR_SHOW_REFERENCES, "show_glade_later.png");
  size_t changed = 0;
  for (size_t i = 0; i < start.pixels.size(); ++i) changed += start.pixels[i] != later.pixels[i];
  EXPECT_GT(changed, 0u);
}

}  // namespace
