// A frame of each of the show's effect objects on the generated clearing, drawn by the OpenGL back end on the
// software rasterizer, saved as PNG and compared with the kept references: the sky and the moon, the water,
// halos, impostors, leaves, fireflies, and the steam and fire.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <string>

#include "ObjectsShowSupport.h"
#include "FrameCompare.h"

namespace {

using fernmoor::d3d9::testing::Picture;

// A 32-bit TGA of a soft round spot: white, its alpha falling from the centre to the rim.
std::string SpotTga(unsigned size) {
  // An 18-byte TGA header, zero but for the fields below: type 2 is uncompressed true colour, then
  // width, height, 32 bits per pixel and 8 alpha bits. Only the low byte of each dimension is
  // written, so size has to stay below 256.
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(size);
  bytes[14] = static_cast<char>(size);
  bytes[16] = 32;
  bytes[17] = 8;
  const float half = size / 2.0f;
  for (unsigned y = 0; y < size; ++y)
    for (unsigned x = 0; x < size; ++x) {
      // Distance of the pixel's centre from the middle, in units of the radius. For size 16, pixel
      // (8, 8) gives 0.088 and alpha 232, while the corner (0, 0) gives 1.33, which the clamp
      // below turns into alpha 0 instead of a negative number.
      const float d = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
      const auto alpha = static_cast<char>(static_cast<int>(255.0f * std::max(0.0f, 1.0f - d)));
      bytes += std::string{'\xFF', '\xFF', '\xFF', alpha};
    }
  return bytes;
}

class ObjectsFrame : public showobjects::ObjectsFixture {
protected:
  // The back end is chosen before the base set-up, and the assertion then checks the device that
  // came out of it. A failed assertion here ends SetUp and skips the test body, but TearDown still
  // runs.
  void SetUp() override {
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::OpenGL);
    ObjectsFixture::SetUp();
    ASSERT_EQ(fernmoor::d3d9::GetBackendKind(m_Device), fernmoor::d3d9::BackendKind::OpenGL)
        << "no GL context: the software rasterizer is missing";
    // A fixed seed, so that whatever draws from rand() repeats from run to run; a picture with
    // other random positions would not match its reference.
    std::srand(7);
    for (const char *texture : {"SteamParticle.tga", "FireParticle.tga", "Firefly.tga"})
      WriteTable(texture, SpotTga(16));
    Set("BackgroundColor.R", 0.05f);
    Set("BackgroundColor.G", 0.08f);
    Set("BackgroundColor.B", 0.16f);
    Set("Ambient.r", 0.4f);
    Set("Ambient.g", 0.4f);
    Set("Ambient.b", 0.45f);
    // The same colour as BackgroundColor above, in bytes: 0.05, 0.08 and 0.16 times 255, cut to
    // whole numbers, are 12, 20 and 40, or 0x0C, 0x14 and 0x28. Change both together.
    m_Show->m_ClearColour = 0xFF0C1428;
    LoadClearing();
  }
  // Undoes SetUp in reverse: the base fixture goes first, then the back-end choice, which would
  // otherwise carry over to later tests in the same process.
  void TearDown() override {
    ObjectsFixture::TearDown();
    fernmoor::d3d9::UseDefaultBackend();
  }

  Picture Frame() { return showapp::DrawShowFrame(m_Device, *m_Show); }
  // Two frames a little apart on the test clock, the second saved and compared with the kept reference.
  Picture FrameAfterAWhile() {
    // This first picture is dropped; the ten ticks after it move the effects on before the one
    // that counts.
    Frame();
    for (int i = 0; i < 10; ++i) GetGlobalTimer()->Tick();
    return Frame();
  }
  void Compare(const Picture &frame, const std::string &name) {
    showapp::CompareWithReference(frame, FERNMOOR_SHOW_REFERENCES, name);
  }
};

TEST_F(ObjectsFrame, TheSkyAndTheMoonBehindTheClearing) {
  m_Show->m_pSkyScene = std::make_unique<Scene>(CRenderDevice::Instance());
  m_Show->InitSkybox();
  Set("Moon.Glow.color.r", 0.9f);
  Set("Moon.Glow.color.g", 0.85f);
  Set("Moon.Glow.color.b", 0.6f);
  // Notified once, after all three channels are in, so that what is bound to the name runs with
  // the complete colour.
  m_Show->m_Tuning.Notify("Moon.Glow.color.r");
  const Picture frame = FrameAfterAWhile();
  Compare(frame, "objects_sky_moon.png");
}

TEST_F(ObjectsFrame, TheWaterOfThePond) {
  // The fog goes first because its clone is made from the water surface, which can no longer be
  // found in the scene once both calls are done.
  m_Show->InitWaterFog();
  m_Show->InitWater();
  Compare(FrameAfterAWhile(), "objects_water.png");
}

TEST_F(ObjectsFrame, HalosAroundTheLampAndTheTrafficLight) {
  m_Show->InitHalos();
  Compare(FrameAfterAWhile(), "objects_halos.png");
}

TEST_F(ObjectsFrame, ImpostorCardsFacingTheCamera) {
  m_Show->InitImpostors();
  Compare(FrameAfterAWhile(), "objects_impostors.png");
}

TEST_F(ObjectsFrame, LeavesSwayingInTheWind) {
  WriteTable("Leaves.txt", "[Ferns]\nFern_0[12]\n[Oak]\nOak_leaves\n");
  for (const char *group : {"Leaves.Ferns", "Leaves.Oak"}) {
    const std::string p = group;
    Set(p + ".WaveDistortX.X", 0.3f);
    Set(p + ".WaveDistortZ.Y", 0.2f);
    Set(p + ".WaveDirX.X", 1.0f);
    Set(p + ".WaveDirY.Y", 1.0f);
    Set(p + ".WaveSpeed.X", 1.0f);
    Set(p + ".WaveFrequency", 1.0f);
    // Equal ends leave the wind scale no range to vary in.
    Set(p + ".Wind.MaxScale", 1.0f);
    Set(p + ".Wind.MinScale", 1.0f);
  }
  m_Show->InitLeaves();
  Compare(FrameAfterAWhile(), "objects_leaves.png");
}

TEST_F(ObjectsFrame, FirefliesInTheirBoxes) {
  const std::string p = "Fireflies.Dummy_Firefly01";
  Set(p + ".Color.r", 0.85f);
  Set(p + ".Color.g", 0.9f);
  Set(p + ".Color.b", 0.35f);
  Set(p + ".Color.a", 1.0f);
  Set(p + ".Size.x", 12);
  Set(p + ".Size.y", 6);
  Set(p + ".Size.z", 5);
  // A swarm without a size of its own gets a 1000-unit cube, which would scatter its flies far
  // outside the view of the clearing. Its colour is left out on purpose of the list: unset
  // channels come from the first swarm.
  Set("Fireflies.Dummy_Firefly07.Size.x", 4);
  Set("Fireflies.Dummy_Firefly07.Size.y", 4);
  Set("Fireflies.Dummy_Firefly07.Size.z", 4);
  for (const char *swarm : {"Fireflies.Dummy_Firefly01", "Fireflies.Dummy_Firefly07"}) {
    const std::string s = swarm;
    Set(s + ".FireflySizeMin", 0.25f);
    Set(s + ".FireflySizeMax", 0.35f);
    // Minimum and maximum are equal, so the number of flies is fixed at 120 for each swarm.
    Set(s + ".NumFirefliesMin", 120);
    Set(s + ".NumFirefliesMax", 120);
    Set(s + ".Strength1", 0.2f);
    Set(s + ".Strength2", 0.2f);
  }
  m_Show->InitFireflies();
  Compare(FrameAfterAWhile(), "objects_fireflies.png");
}

TEST_F(ObjectsFrame, SteamFromTheCauldronAndSparksFromTheFires) {
  for (const char *system : {"Steam", "FireParticles"}) {
    const std::string p = system;
    Set(p + ".ParticleLifeTimeFrom", 2);
    Set(p + ".ParticleLifeTimeTo", 3);
    Set(p + ".ParticleStartTransparenceTime", 0.5f);
    Set(p + ".ParticleEndTransparenceTime", 1);
    Set(p + ".ParticleStartSizeFrom", 2);
    Set(p + ".ParticleStartSizeTo", 3);
    Set(p + ".ParticleMoveSpeedFrom", 0.8f);
    Set(p + ".ParticleMoveSpeedTo", 1.5f);
    // Noise and gravity are set to 0 explicitly, since leaving them out would bring in the
    // defaults, 50 for the noise strength and -9.8 for gravity.
    Set(p + ".ParticleNoiseMoveStrength_x", 0);
    Set(p + ".ParticleNoiseMoveStrength_z", 0);
    Set(p + ".Gravity", 0);
    Set(p + ".WindowWidth", 50);
    Set(p + ".ParticleAppearTimeFrom", 0.05f);
    Set(p + ".ParticleAppearTimeTo", 0.1f);
    Set(p + ".Noise.Amplitude", 0);
    Set(p + ".Emitter.AreaRadius", 0.3f);
    Set(p + ".Emitter.DispersionRadius", 0.5f);
  }
  Set("Steam.Color1.r", 0.8f);
  Set("Steam.Color2.r", 0.8f);
  Set("Steam.Color2.g", 0.8f);
  Set("Steam.Color2.b", 0.85f);
  Set("FireParticles.Color2.r", 1.0f);
  Set("FireParticles.Color2.g", 0.55f);
  Set("FireParticles.Color2.b", 0.1f);
  // Has to be in place before the two Init calls, which read it: quality 4 gives an appear-time
  // factor of 1, while a missing setting gives 5 and so stretches the times between particles.
  m_Show->m_Settings.GetNode("GraphicsQuality") = SettingsNode(4);
  m_Show->InitSteam();
  m_Show->InitFireParticles();
  Compare(FrameAfterAWhile(), "objects_steam_fire.png");
}

}  // namespace
