// The cauldron: bubbles found by name, their wait-grow-pop cycle, and the liquid's rotation speed from tuning.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Engine/Graphics/EffectObjects/CauldronLiquid.h"
#include "Engine/Graphics/EffectObjects/SceneObjects.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Scene/RotationModifier.h"
#include "Engine/Tuning/TuningControl.h"

namespace {

// Tests add objects first and then run Setup, which finds them by name through m_Scene, a table
// holding a pointer to m_Objects. The map only refers to the objects; m_Owned keeps them alive,
// even one whose name is added twice and replaced in the map. Each cauldron is a local of its
// test, so it goes before the objects and the tuning it uses.
class CauldronTest : public ::testing::Test {
protected:
  GeomObject *Add(const std::string &name) {
    auto *object = new GeomObject(name);
    m_Owned.emplace_back(object);
    m_Objects[name] = object;
    return object;
  }

  std::vector<std::unique_ptr<Object>> m_Owned;
  std::map<std::string, Object *> m_Objects;
  CSceneObjectTable m_Scene{&m_Objects, nullptr};
  TuningControl m_Tuning;
};

// The whole name has to match, with its letter case and at least one digit.
TEST(CauldronBubbleNames, OnlyBubbleUnderscoreDigits) {
  EXPECT_TRUE(IsBubbleName("Bubble_12"));
  EXPECT_TRUE(IsBubbleName("Bubble_0"));
  EXPECT_FALSE(IsBubbleName("Bubble_12a"));
  EXPECT_FALSE(IsBubbleName("bubble_1"));
  EXPECT_FALSE(IsBubbleName("Bubble_"));
  EXPECT_FALSE(IsBubbleName("XBubble_1"));
}

// A missing liquid leaves a null pointer and does not stop the search for bubbles. "Bubble_2b" is
// not counted, hence two.
TEST_F(CauldronTest, WithoutTheLiquidTheBubblesStillWork) {
  Add("Bubble_1");
  Add("Bubble_2");
  Add("Bubble_2b");
  CauldronLiquid cauldron;
  cauldron.Setup(m_Scene, m_Tuning);
  EXPECT_EQ(cauldron.m_Liquid, nullptr);
  ASSERT_EQ(cauldron.m_Bubbles.m_Bubbles.size(), 2u);
  EXPECT_EQ(cauldron.m_Bubbles.m_Bubbles[0].object->m_Name, "Bubble_1");
  // The tuning defaults are the fields' initial values.
  EXPECT_FLOAT_EQ(*m_Tuning.GetValuePtr("CauldronLiquid.Bubbles.GrowSpeedMax", 0), 3.0f);
  // The 0 passed here differs from the expected 1.2, so the value must come from what Setup
  // registered.
  EXPECT_FLOAT_EQ(*m_Tuning.GetValuePtr("CauldronLiquid.Bubbles.FinalScaleMax", 0), 1.2f);
}

TEST_F(CauldronTest, TheLiquidTurnsAtTheTunedDegreesPerSecondAndZeroStopsIt) {
  GeomObject *liquid = Add("Dummy_cauldron01");
  CauldronLiquid cauldron;
  // Set before Setup, which must keep a value already tuned. 13 degrees per second become about
  // 0.2269 radians per second.
  m_Tuning.FindOrCreate("CauldronLiquid.RotationSpeed").Value(0).Set(13.0f);
  cauldron.Setup(m_Scene, m_Tuning);
  ASSERT_EQ(cauldron.m_Liquid, liquid);
  ASSERT_EQ(liquid->m_Modifiers.size(), 1u);
  EXPECT_NEAR(cauldron.m_Rotation->m_Timer.GetSpeed(), 13.0f * 0.017453292f, 1e-7f);
  EXPECT_FALSE(cauldron.m_Rotation->m_Off);
  m_Tuning.NotifyChanged("CauldronLiquid.RotationSpeed", 0.0f);
  EXPECT_TRUE(cauldron.m_Rotation->m_Off);
}

struct CycleCase {
  const char *name;
  float growSpeed;
  float finalScale;
  std::vector<float> scales;  // after each 0.5 s step from a delay of 1 s
};

class BubbleCycle : public ::testing::TestWithParam<CycleCase> {};

TEST_P(BubbleCycle, WaitsGrowsAndPops) {
  const CycleCase &c = GetParam();
  CauldronBubbles owner;
  // Equal minimum and maximum leave no room for chance, so the scales can be given exactly.
  owner.m_IntervalMin = owner.m_IntervalMax = 1.0f;
  owner.m_GrowSpeedMin = owner.m_GrowSpeedMax = c.growSpeed;
  owner.m_FinalScaleMin = owner.m_FinalScaleMax = c.finalScale;
  GeomObject object("Bubble_1");
  BubbleRecord bubble;
  bubble.object = &object;
  bubble.owner = &owner;
  D3DXMatrixTranslation(&bubble.baseMatrix, 1, 2, 3);
  bubble.Restart();
  for (std::size_t i = 0; i < c.scales.size(); ++i) {
    bubble.Step(0.5f);
    EXPECT_FLOAT_EQ(bubble.scale, c.scales[i]) << "step " << i;
    // Scale 0 is what hides a bubble. Scaling acts before the base translation, so z stays 3 at
    // any scale.
    EXPECT_FLOAT_EQ(object.m_LocalMatrix._11, c.scales[i]);
    EXPECT_FLOAT_EQ(object.m_LocalMatrix._43, 3.0f * (c.scales[i] == 0.0f ? 1.0f : 1.0f));
  }
}

// In the first case two steps use up the 1 s delay, the third grows to 0.5, and the fourth reaches
// the final scale 1 and shows 0 again; two more waiting steps follow before the next 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, BubbleCycle,
    ::testing::Values(CycleCase{"grows_to_its_final_scale_then_pops", 1.0f, 1.0f, {0, 0, 0.5f, 0, 0, 0, 0.5f}},
                      CycleCase{"grow_speed_zero_stays_invisible", 0.0f, 1.0f, {0, 0, 0, 0, 0, 0}},
                      CycleCase{"final_scale_zero_pops_at_once", 1.0f, 0.0f, {0, 0, 0, 0, 0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
