// The show's effect-object set-up on the generated clearing: rotors and their tuning names, the steam and
// fire systems with their pre-warm, and the fireflies' swarms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ObjectsShowSupport.h"
#include "Show/Scene/SceneObjectsSetup.h"

namespace {

using showobjects::ObjectsFixture;

TEST(RotationTuningName, DropsOnlyAFinalUnderscoreAndDigits) {
  struct Case {
    const char *object;
    const char *name;
  };
  for (const Case &c : {Case{"Mill_rotor_01", "Mill_rotor"}, Case{"Mill_rotor_02", "Mill_rotor"},
                        Case{"Rotation_2_10", "Rotation_2"}, Case{"rotorA", "rotorA"}, Case{"rotor_", "rotor_"},
                        Case{"_7", ""}})
    EXPECT_EQ(RotationTuningName(c.object), c.name) << c.object;
}

TEST(PrewarmSteps, FiftySecondsInStepsOfThirtyMillisecondsWithTheRemainderCarriedOver) {
  float remainder = 0.0f;
  std::vector<int> steps;
  for (int i = 0; i < 50; ++i) steps.push_back(PrewarmSteps(remainder));
  EXPECT_EQ(steps[0], 33);
  int total = 0;
  for (int n : steps) {
    EXPECT_TRUE(n == 33 || n == 34) << n;
    total += n;
  }
  // 50 s hold 1666 whole steps; what is left is less than one step.
  EXPECT_NEAR(total * 0.03f + remainder, 50.0f, 0.01f);
  EXPECT_GE(remainder, 0.0f);
  EXPECT_LT(remainder, 0.03f);
  EXPECT_GE(total, 1665);
  EXPECT_LE(total, 1667);
}

class ShowObjects : public ObjectsFixture {};

TEST_F(ShowObjects, RotorsTurnAboutTheirZAxisAtTheirTunedSpeed) {
  LoadClearing();
  Set("RotationObjects.Mill_rotor.speed", 90);
  m_Show->InitRotationObjects();
  ASSERT_EQ(m_Show->m_RotationObjects.size(), 1u);
  const RotationObject &rotor = m_Show->m_RotationObjects[0];
  EXPECT_EQ(rotor.object, Geometry("Mill_rotor_01"));
  EXPECT_NEAR(rotor.speed, 1.5707965f, 1e-6f);
  // Not in the file: 0, so the wandering adds nothing.
  EXPECT_EQ(rotor.speedChangeFrequency, 0.0f);
  EXPECT_EQ(rotor.speedMaxDelta, 0.0f);

  const D3DXMATRIX before = rotor.object->m_LocalMatrix;
  GetGlobalTimer()->Tick();
  const float dt = GetGlobalTimer()->GetFrameTime();
  ASSERT_GT(dt, 0.0f);
  m_Show->UpdateRotationObjects();
  D3DXMATRIX turn;
  D3DXMatrixRotationZ(&turn, rotor.speed * dt);
  const D3DXMATRIX expected = turn * before;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(rotor.object->m_LocalMatrix[i], expected[i], 1e-5f) << i;

  Change("RotationObjects.Mill_rotor.speed", 0);
  EXPECT_EQ(m_Show->m_RotationObjects[0].speed, 0.0f);
}

TEST_F(ShowObjects, SteamSitsAtTheCauldronWithTheQualityFactorAndFiftySecondsOfHistory) {
  LoadClearing();
  m_Show->m_Settings.GetNode("GraphicsQuality") = SettingsNode(4);
  m_Show->InitSteam();
  CParticleRenderer &steam = m_Show->m_Steam;
  EXPECT_EQ(steam.m_Emitter.m_Source, m_Show->m_pMainScene->FindObject("Dummy_cauldron_particles_01", 0));
  EXPECT_EQ(steam.m_Emitter.m_BaseDirection, D3DXVECTOR3(0, 0, 1));
  EXPECT_FALSE(steam.m_Additive);
  // Quality 4: factor 1, the appear times as tuned.
  EXPECT_FLOAT_EQ(steam.m_Settings.appearTimeFactor, 1.0f);
  EXPECT_FLOAT_EQ(steam.m_Settings.appearTimeFrom, 0.01f);
  EXPECT_FLOAT_EQ(steam.m_Settings.appearTimeTo, 0.05f);
  // The pre-warm ran: the system already has particles, and the remainder is below a step.
  EXPECT_GT(steam.m_List->GetCount(), 0u);
  EXPECT_LT(m_Show->m_PrewarmRemainder, 0.03f);
}

TEST_F(ShowObjects, FireSystemsOnePerNumberedDummyInNameOrderWithSharedTuningAndTheirSettersStillReachThem) {
  LoadClearing();
  m_Show->InitFireParticles();
  auto &fires = m_Show->m_FireParticles;
  ASSERT_EQ(fires.size(), 2u);
  // "12" sorts before "3"; "Dummy_fire_particles_" has no number.
  EXPECT_EQ(fires[0]->m_Emitter.m_Source, Geometry("Dummy_fire_particles_12"));
  EXPECT_EQ(fires[1]->m_Emitter.m_Source, Geometry("Dummy_fire_particles_3"));
  for (auto &fire : fires) {
    EXPECT_TRUE(fire->m_Additive);
    // No quality setting: factor 5.
    EXPECT_FLOAT_EQ(fire->m_Settings.appearTimeFactor, 5.0f);
    EXPECT_FLOAT_EQ(fire->m_Settings.appearTimeFrom, 0.05f);
    EXPECT_FLOAT_EQ(fire->m_Settings.appearTimeTo, 0.25f);
    EXPECT_GT(fire->m_List->GetCount(), 0u);
  }
  // Many more dummies: the list grows, and every system's setters still write into that system.
  for (int i = 20; i < 60; ++i) {
    auto *dummy = new GeomObject("Dummy_fire_particles_" + std::to_string(i));
    ASSERT_TRUE(m_Show->m_pMainScene->AddObject(dummy));
  }
  const CParticleRenderer *first = fires[0].get();
  m_Show->InitFireParticles();
  ASSERT_EQ(fires.size(), 2u + 2u + 40u);
  EXPECT_EQ(fires[0].get(), first);
  Change("FireParticles.ParticleStartSizeTo", 77);
  Change("FireParticles.Gravity", -1.5f);
  for (auto &fire : fires) {
    EXPECT_FLOAT_EQ(fire->m_Settings.startSizeTo, 77.0f);
    EXPECT_FLOAT_EQ(fire->m_Settings.gravity, -1.5f);
  }
}

TEST_F(ShowObjects, TheParticleSettersFollowTheTuningFileAndItsDefaults) {
  LoadClearing();
  Set("Steam.ParticleStartSizeTo", 30);
  m_Show->InitSteam();
  const ParticleSettings &s = m_Show->m_Steam.m_Settings;
  EXPECT_FLOAT_EQ(s.startSizeFrom, 10.0f);
  EXPECT_FLOAT_EQ(s.startSizeTo, 30.0f);
  EXPECT_FLOAT_EQ(s.maxTransparence, 1.0f);
  EXPECT_FLOAT_EQ(s.windowWidth, 5000.0f);
  EXPECT_FLOAT_EQ(s.gravity, -9.8f);
  EXPECT_FLOAT_EQ(s.noiseMoveStrength[0], 50.0f);
  // One component of the triple: the setter rewrites all three with the current values.
  Change("Steam.ParticleNoiseMoveStrength_y", 7);
  EXPECT_FLOAT_EQ(s.noiseMoveStrength[0], 50.0f);
  EXPECT_FLOAT_EQ(s.noiseMoveStrength[1], 7.0f);
  EXPECT_FLOAT_EQ(s.noiseMoveStrength[2], 50.0f);
}

TEST_F(ShowObjects, FirefliesSwarmInBoxesAroundNumberedDummiesWithTheFirstSwarmsColour) {
  LoadClearing();
  Set("Fireflies.Dummy_Firefly01.Color.r", 0.44f);
  Set("Fireflies.Dummy_Firefly01.Color.g", 0.45f);
  Set("Fireflies.Dummy_Firefly01.Color.b", 0.18f);
  Set("Fireflies.Dummy_Firefly01.Color.a", 1.0f);
  Set("Fireflies.Dummy_Firefly01.Size.x", 12);
  Set("Fireflies.Dummy_Firefly01.Size.y", 14);
  Set("Fireflies.Dummy_Firefly01.Size.z", 5);
  Set("Fireflies.Dummy_Firefly07.Color.g", 0.9f);
  m_Show->InitFireflies();
  auto &swarms = m_Show->m_Fireflies;
  // "Dummy_Firefly" has no digits.
  ASSERT_EQ(swarms.size(), 2u);
  ASSERT_EQ(swarms[0]->m_Areas.size(), 1u);
  const FireflyArea &first = swarms[0]->m_Areas.front();
  EXPECT_EQ(first.min, D3DXVECTOR3(-6, 6 - 7, 3 - 2.5f));
  EXPECT_EQ(first.max, D3DXVECTOR3(6, 6 + 7, 3 + 2.5f));
  // No size of its own: the 1000-unit cube.
  const FireflyArea &second = swarms[1]->m_Areas.front();
  EXPECT_EQ(second.min, D3DXVECTOR3(-6 - 500, 8 - 500, 3 - 500));
  EXPECT_FLOAT_EQ(Get("Fireflies.Dummy_Firefly07.Color.r"), 0.44f);
  EXPECT_FLOAT_EQ(Get("Fireflies.Dummy_Firefly07.Color.g"), 0.9f);
  EXPECT_FLOAT_EQ(Get("Fireflies.Dummy_Firefly07.Color.b"), 0.18f);
  EXPECT_FLOAT_EQ(swarms[1]->m_Color.y, 0.9f);
  // A size changed later is kept, and the box stays as it was built.
  Change("Fireflies.Dummy_Firefly07.Size.x", 40);
  EXPECT_FLOAT_EQ(m_Show->m_FireflySizes.at("Fireflies.Dummy_Firefly07").x, 40.0f);
  EXPECT_EQ(swarms[1]->m_Areas.front().min, second.min);
}

}  // namespace
