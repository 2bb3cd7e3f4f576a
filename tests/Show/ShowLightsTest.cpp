// The show's lights on the generated glade: groups by name with their tuning, flicker and drift over the test
// clock, the eight nearest lights of each bump-mapped object with the candle and bottle rules, the flames with
// their own materials, and the lanterns' sway.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Engine/Graphics/LightManager.h"
#include "Engine/Utils/ImprovedNoise.h"
#include "FeatureShowSupport.h"
#include "Show/Scene/LightGroup.h"

namespace {

using showapp::FeatureFixture;

// A light's name as the scene holds it, the tuning name expected from it, and the group name
// expected from that tuning name.
struct NameCase {
  const char *light;
  const char *tuning;
  const char *group;
};

class LightNames : public ::testing::TestWithParam<NameCase> {};

// The group name is cut from the tuning name, not from the raw one. "Lamp.Big 2" first becomes
// "Lamp_Big 2", then loses everything from the space on, leaving "Lamp_Big". A point left in would
// read as one more level in a parameter path such as Light.Lamp_Big.Range.
TEST_P(LightNames, TakeTheFirstWordWithPointsAsUnderscores) {
  const NameCase &c = GetParam();
  EXPECT_EQ(LightTuningName(c.light), c.tuning);
  EXPECT_EQ(LightGroupName(LightTuningName(c.light)), c.group);
}

// The cut is at the first space, so "Candle 01 b" falls in the group "Candle"; a name with no
// space, such as "a.b.c", is its own group.
INSTANTIATE_TEST_SUITE_P(Cases, LightNames,
                         ::testing::Values(NameCase{"Lamp.Big 2", "Lamp_Big 2", "Lamp_Big"},
                                           NameCase{"Sun", "Sun", "Sun"},
                                           NameCase{"Candle 01 b", "Candle 01 b", "Candle"},
                                           NameCase{"a.b.c", "a_b_c", "a_b_c"}));

// Light names go into regular expressions, so their special characters must lose their meaning.
// Unescaped, "Torch[1" would not even compile: its bracket never closes and std::regex throws.
TEST(LightNames, EscapedForARegularExpressionMatchOnlyThemselves) {
  for (const std::string name : {"Lamp+ (3)", "Torch[1", "a.b*c?", "x|y^$\\{2}"}) {
    const std::regex pattern(EscapeRegex(name));
    EXPECT_TRUE(std::regex_match(name, pattern)) << name;
  }
  // If the plus sign still meant "one or more", the doubled p would match here.
  EXPECT_FALSE(std::regex_match(std::string("Lampp (3)"), std::regex(EscapeRegex("Lamp+ (3)"))));
}

// Builds the record of a white point light with a single key frame at time 0. The matrix is an
// identity whose last row carries the position, as Direct3D's row-vector convention has it.
ScenePack::Light PointRecord(const std::string &name, float x, float y, float z, float range) {
  ScenePack::Light record;
  ScenePack::ObjectProperties *object = record.mutable_object();
  object->set_name(name);
  ScenePack::MatrixFrame *frame = object->add_matrixframe();
  frame->set_time(0);
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  for (float v : m) frame->mutable_matrix()->add_values(v);
  record.set_type(ScenePack::Light::POINT);
  for (ScenePack::Color *c : {record.mutable_diffuse(), record.mutable_specular(), record.mutable_ambient()}) {
    c->set_r(1);
    c->set_g(1);
    c->set_b(1);
    c->set_a(0);
  }
  record.set_range(range);
  return record;
}

// The glade with helpers for its lights. LightsFor needs InitLightGroups and InitBumpObjects to
// have run first wherever a test depends on tuned ranges or on the candle list.
class ShowLights : public FeatureFixture {
protected:
  // A light of the record in the main scene, placed.
  Light *AddLight(const ScenePack::Light &record) {
    auto *light = new Light(record);
    EXPECT_TRUE(m_Show->m_pMainScene->AddObject(light));
    // The light is on only while its transform is worked out and leaves here off, the state in
    // which a test below expects every light in the list after a draw.
    light->m_On = true;
    light->UpdateTransform(m_Show->m_pMainScene->m_Root->m_WorldMatrix);
    light->m_On = false;
    return light;
  }
  // The lights the bump-object draw put on the device for the one object.
  std::vector<std::string> LightsFor(const char *object) {
    // With one object in the list, the lights left applied after the draw are those chosen for it.
    // This overwrites the list InitBumpObjects made, but m_CandleObjects stays, so the candle rule
    // still holds for later calls.
    m_Show->m_BumpObjects = {Geometry(object)};
    m_Show->RenderBumpObjects();
    std::vector<std::string> names;
    for (Light *light : m_Show->m_pMainScene->m_LightList->m_AppliedLights) names.push_back(light->m_Name);
    return names;
  }
};

TEST_F(ShowLights, GroupsGatherByFirstWordInNameOrderWithTheSunRemembered) {
  LoadGlade();
  m_Show->InitLightGroups();
  // The order is Candle, Lamp_Big, Sun. The tests below rely on it when they take group 0 for the
  // candles and group 1 for the lamps.
  ASSERT_EQ(m_Show->m_LightGroups.size(), 3u);
  EXPECT_EQ(m_Show->m_LightGroups[0].lights, (std::vector<Light *>{LightNamed("Candle 01"), LightNamed("Candle 02")}));
  EXPECT_EQ(m_Show->m_LightGroups[1].lights,
            (std::vector<Light *>{LightNamed("Lamp.Big 1"), LightNamed("Lamp.Big 2")}));
  EXPECT_EQ(m_Show->m_LightGroups[2].lights, std::vector<Light *>{LightNamed("Sun")});
  EXPECT_EQ(m_Show->m_pSunLight, LightNamed("Sun"));

  // The group's parameters take the first light's colour; both lights follow them.
  EXPECT_FLOAT_EQ(Get("Light.Lamp_Big.Color.B"), 0.2f);
  // A reference to the live light structure, so the checks after each change see the new values
  // without fetching the light again.
  const D3DLIGHT9 &second = LightNamed("Lamp.Big 2")->m_Light;
  EXPECT_FLOAT_EQ(second.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(second.Diffuse.g, 0.6f);
  EXPECT_FLOAT_EQ(second.Diffuse.b, 0.2f);
  // With no range tuned the light has no practical limit: the range is FLT_MAX rather than 0.
  EXPECT_EQ(second.Range, FLT_MAX);
  EXPECT_FLOAT_EQ(second.Attenuation0, 1.0f);

  Change("Light.Lamp_Big.Power", 2.0f);
  // The diffuse green is 0.6 times the power 2, so 1.2: values above 1 are kept, not clamped.
  EXPECT_FLOAT_EQ(second.Diffuse.g, 1.2f);
  EXPECT_FLOAT_EQ(second.Specular.g, 0.6f);
  EXPECT_FLOAT_EQ(m_Show->m_LightGroups[1].power, 2.0f);
  Change("Light.Lamp_Big.AttenQuad", 0.25f);
  // The quadratic parameter lands in Attenuation2, the factor of the squared distance in
  // Direct3D's falloff.
  EXPECT_FLOAT_EQ(second.Attenuation2, 0.25f);
}

// Enabled is a float because tuning parameters hold floats; expected is the range the light must
// end up with.
struct RangeCase {
  float range, enabled, expected;
};

// ShowLights is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LightRanges : public ShowLights, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(LightRanges, FollowRangeAndEnabled) {
  const RangeCase &c = GetParam();
  LoadGlade();
  // Both values are set before InitLightGroups, so they are in the tuning when the groups are
  // made.
  Set("Light.Lamp_Big.Range", c.range);
  Set("Light.Lamp_Big.Enabled", c.enabled);
  m_Show->InitLightGroups();
  EXPECT_EQ(LightNamed("Lamp.Big 1")->m_Light.Range, c.expected);
}

// A negative range means no limit and becomes FLT_MAX, while a range of 0 stays 0. A disabled
// light gets range 0 whatever its tuned range, and an enabled value of exactly 0.5 still counts as
// disabled.
INSTANTIATE_TEST_SUITE_P(Cases, LightRanges,
                         ::testing::Values(RangeCase{-1.0f, 1.0f, FLT_MAX}, RangeCase{12.0f, 1.0f, 12.0f},
                                           RangeCase{12.0f, 0.0f, 0.0f}, RangeCase{12.0f, 0.5f, 0.0f},
                                           RangeCase{0.0f, 0.6f, 0.0f}));

// InitLightGroups must drop the handlers bound under Scene for each light's name and leave those
// of other names. Read as an unescaped pattern, "Lamp+ (3)" would match "Lampp 3", since the plus
// repeats the p and the parentheses only group; the second counter would catch that.
TEST_F(ShowLights, TheLoadersHandlersOfALightGoWhateverItsNameHolds) {
  LoadGlade();
  AddLight(PointRecord("Lamp+ (3)", 0, 0, 1, 5));
  AddLight(PointRecord("Torch[1", 0, 0, 1, 5));
  int own = 0, other = 0;
  m_Show->m_Tuning.Bind("Scene.Lamp+ (3).Range", [&own](float) { ++own; });
  m_Show->m_Tuning.Bind("Scene.Lampp 3.Range", [&other](float) { ++other; });
  m_Show->m_Tuning.Bind("Scene.Torch[1.Range", [&own](float) { ++own; });
  // Counting starts afresh, so calls made during binding do not matter.
  own = other = 0;
  m_Show->InitLightGroups();
  // Runs the handlers still bound: the two for existing lights must be gone, and the look-alike
  // must run exactly once.
  m_Show->m_Tuning.NotifyAll();
  EXPECT_EQ(own, 0);
  EXPECT_EQ(other, 1);
}

TEST_F(ShowLights, FlickerFollowsTheGroupTimerAndStopsAtSpeedZero) {
  LoadGlade();
  Set("Light.Lamp_Big.Noise.Speed", 1.0f);
  Set("Light.Lamp_Big.Noise.PowerRange", 0.5f);
  Set("Light.Lamp_Big.Noise.CoordScale", 0.3f);
  m_Show->InitLightGroups();
  Light *lamp = LightNamed("Lamp.Big 2");
  // Group 1 is Lamp_Big; the reference holds as long as the group list is not rebuilt.
  const LightGroup &group = m_Show->m_LightGroups[1];

  std::vector<float> reds;
  for (int step = 0; step < 4; ++step) {
    Advance(0.25f);
    m_Show->UpdateLightGroups();
    // GetTime is not const, hence the cast. The clock has not ticked since the update, so this is
    // the time the update used.
    const float t = static_cast<float>(const_cast<CLocalTimer &>(group.timer).GetTime());
    const D3DXVECTOR3 p = *lamp->GetPosition();
    // The expected factor is noise times PowerRange plus 1, sampled at the scaled position with
    // time added on z, so lamps in different places flicker differently. A noise value of 0.4
    // gives 0.4 * 0.5 + 1 = 1.2 and a green of 0.72.
    const float e = Noise3D(0.3f * p.x, 0.3f * p.y, 0.3f * p.z + t) * 0.5f + 1.0f;
    EXPECT_NEAR(lamp->m_Light.Diffuse.g, e * 0.6f, 1e-5f);
    EXPECT_NEAR(lamp->m_Light.Diffuse.a, e, 1e-5f);
    reds.push_back(lamp->m_Light.Diffuse.r);
  }
  EXPECT_NE(reds.front(), reds.back());

  // Speed 0 keeps the last value; a new speed resumes.
  Change("Light.Lamp_Big.Noise.Speed", 0.0f);
  // Read after the speed change, so any value written by the change itself is already in it and
  // only the update is tested.
  const float kept = lamp->m_Light.Diffuse.r;
  Advance(0.5f);
  m_Show->UpdateLightGroups();
  // Compared exactly: at speed 0 the update must not alter the colour at all.
  EXPECT_EQ(lamp->m_Light.Diffuse.r, kept);
  Change("Light.Lamp_Big.Noise.Speed", 2.0f);
  Advance(0.5f);
  m_Show->UpdateLightGroups();
  EXPECT_NE(lamp->m_Light.Diffuse.r, kept);
}

// Each axis is switched on by its own strength. The 1e-7 on x is not zero but too small to count,
// y has none, and only z drifts.
TEST_F(ShowLights, DriftMovesTheGroupsLightsOnTheAxesWithStrength) {
  LoadGlade();
  Set("Light.Candle.Noise.Translation.Strength.x", 1e-7f);
  Set("Light.Candle.Noise.Translation.Strength.z", 0.5f);
  Set("Light.Candle.Noise.Translation.Freq.z", 1.0f);
  m_Show->InitLightGroups();
  const CNoiseCoord &drift = m_Show->m_LightGroups[0].drift;
  EXPECT_FALSE(drift.m_XOn);
  EXPECT_FALSE(drift.m_YOn);
  EXPECT_TRUE(drift.m_ZOn);
  // The start offsets are not fixed by the test, so only their bounds are checked.
  for (float offset : drift.m_StartOffsets) {
    EXPECT_GE(offset, -1000.0f);
    EXPECT_LE(offset, 1000.0f);
  }

  Light *hung = LightNamed("Candle 01");
  Light *lamp = LightNamed("Lamp.Big 1");
  const D3DXVECTOR3 lantern = *Geometry("Lantern_01")->GetPosition();
  const D3DXVECTOR3 before = *lamp->GetPosition();
  // Switched off on purpose, so the check in the loop can tell whether the move restores the state
  // it found.
  hung->m_On = false;
  std::vector<float> heights;
  for (int step = 0; step < 4; ++step) {
    Advance(0.3f);
    m_Show->UpdateLightGroups();
    const D3DXVECTOR3 p = *hung->GetPosition();
    EXPECT_FLOAT_EQ(p.x, lantern.x);
    EXPECT_FLOAT_EQ(p.y, lantern.y);
    // The light rests 0.5 below the lantern and drifts by at most the strength 0.5, so its height
    // stays between lantern.z - 1 and lantern.z.
    EXPECT_NEAR(p.z, lantern.z - 0.5f, 0.5f);
    heights.push_back(p.z);
    // A light that was off is off again after its move.
    EXPECT_FALSE(hung->m_On);
  }
  EXPECT_NE(heights.front(), heights.back());
  // A group without strengths does not drift.
  EXPECT_EQ(*lamp->GetPosition(), before);
}

TEST_F(ShowLights, BumpObjectsLeaveTheRenderListsAndCandlesAreListed) {
  WriteTable("Candle_objects.txt", "Candle_.*\n");
  LoadGlade();
  GeomObject *wall = Geometry("Wall_01");
  // Puts the wall in the blended list as well, so there is something for InitBumpObjects to take
  // out.
  m_Show->m_BlendedObjects.push_back(wall);
  m_Show->InitBumpObjects();
  EXPECT_EQ(m_Show->m_BumpObjects,
            (std::vector<GeomObject *>{Geometry("Bottle_01"), Geometry("Candle_01"), wall, Geometry("Wall_02")}));
  EXPECT_TRUE(m_Show->m_BlendedObjects.empty());
  // No part of a bump object may stay in the scene's render list, or it would be drawn there and
  // again by RenderBumpObjects.
  for (RenderQueueObjectPart *part : m_Show->m_pMainScene->m_RenderList.GetParts())
    for (GeomObject *bump : m_Show->m_BumpObjects)
      for (int i = 0; i < bump->GetPartCount(); ++i) EXPECT_NE(part, bump->GetPart(i));
  EXPECT_EQ(m_Show->m_CandleObjects, std::set<GeomObject *>{Geometry("Candle_01")});
}

TEST_F(ShowLights, AMissingCandleTableIsLoggedAndListsNoCandles) {
  LoadGlade();
  // Clears what loading logged, so the message checked below comes from InitBumpObjects.
  m_Log.Reset();
  m_Show->InitBumpObjects();
  EXPECT_TRUE(m_Log.Has("Error: Failed to open strings file name \"Candle_objects.txt\".\n"));
  EXPECT_TRUE(m_Show->m_CandleObjects.empty());
}

TEST_F(ShowLights, TheEightNearestOfNineLightsInRangeLightAnObject) {
  LoadGlade();
  const D3DXVECTOR3 wall = *Geometry("Wall_01")->GetPosition();
  // The torches stand 1 to 9 units from the wall and are added farthest first. Taking simply the
  // first eight of the list would keep Torch 9 and lose Torch 1, so only a choice by distance
  // passes.
  for (int i = 9; i >= 1; --i)
    AddLight(PointRecord("Torch " + std::to_string(i), wall.x + static_cast<float>(i), wall.y, wall.z, 100.0f));
  // The sun and the lamps are disabled, which gives them range 0, so they cannot take any of the
  // eight places.
  Set("Light.Sun.Enabled", 0.0f);
  Set("Light.Lamp_Big.Enabled", 0.0f);
  m_Show->InitLightGroups();
  m_Show->InitBumpObjects();
  const std::vector<std::string> lit = LightsFor("Wall_01");
  // Device slots go in list order, the lights added farthest first.
  EXPECT_EQ(lit, (std::vector<std::string>{"Torch 8", "Torch 7", "Torch 6", "Torch 5", "Torch 4", "Torch 3",
                                           "Torch 2", "Torch 1"}));
  // The draw must leave every light off again, or it would carry over to the next object.
  for (Light *light : m_Show->m_pMainScene->m_LightList->m_Lights) EXPECT_FALSE(light->m_On);
}

TEST_F(ShowLights, CandlesTakeOnlyCandleLightsAndBottlesNeverTheSun) {
  WriteTable("Candle_objects.txt", "Candle_.*\n");
  LoadGlade();
  // Without this the lamps would have no limit and reach everything. At 12, both reach the bottle
  // but only Lamp.Big 1 reaches Wall_01.
  Set("Light.Lamp_Big.Range", 12.0f);
  m_Show->InitLightGroups();
  m_Show->InitBumpObjects();
  // Candle 01 hangs in the lantern above the centre, Candle 02 stands at the candle.
  EXPECT_EQ(LightsFor("Candle_01"), (std::vector<std::string>{"Candle 01", "Candle 02"}));
  // Device slots go in the light list's order.
  EXPECT_EQ(LightsFor("Wall_01"), (std::vector<std::string>{"Lamp.Big 1", "Sun"}));
  // The sun lights the wall under the same settings, so its absence here comes from the bottle
  // rule, not from its range.
  EXPECT_EQ(LightsFor("Bottle_01"), (std::vector<std::string>{"Lamp.Big 1", "Lamp.Big 2"}));

  // A candle with no candle light in range is drawn with none; a light switched off is never chosen.
  Change("Light.Candle.Enabled", 0.0f);
  // The candle does not fall back on the lamps or the sun when its own kind of light is gone.
  EXPECT_TRUE(LightsFor("Candle_01").empty());
  Change("Light.Sun.Enabled", 0.0f);
  EXPECT_EQ(LightsFor("Wall_01"), std::vector<std::string>{"Lamp.Big 1"});
}

TEST_F(ShowLights, FlameObjectsGetMaterialsOfTheirOwnThatRunAtRandomSpeeds) {
  LoadGlade();
  GeomObject *first = Geometry("bb_candle_flame01");
  GeomObject *second = Geometry("bb_candle_flame02");
  Material *shared = first->m_Meshes[0]->m_Material;
  // Both flames must start on one material, or finding two different ones later would prove
  // nothing.
  ASSERT_EQ(second->m_Meshes[0]->m_Material, shared);
  m_Show->InitFlames();
  // The tuning had no flame speeds; InitFlames adds these defaults.
  EXPECT_FLOAT_EQ(Get("Flames.FPS_From"), 20.0f);
  EXPECT_FLOAT_EQ(Get("Flames.FPS_To"), 30.0f);

  Material *a = first->m_Meshes[0]->m_Material;
  Material *b = second->m_Meshes[0]->m_Material;
  EXPECT_NE(a, shared);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->name, "Flame Fire_bb_candle_flame01");
  EXPECT_EQ(b->name, "Flame Fire_bb_candle_flame02");
  // The new materials are not registered with the scene, so a lookup by name does not find them.
  EXPECT_EQ(m_Show->m_pMainScene->FindMaterial(a->name), nullptr);
  // The flame without "candle" in its name keeps the shared material.
  EXPECT_EQ(Geometry("bb_flame")->m_Meshes[0]->m_Material, shared);
  for (Material *m : {a, b}) {
    const float rate = m->effect.diffuseAlphaMap.m_FramesPerSecond;
    EXPECT_GE(rate, 20.0f);
    EXPECT_LE(rate, 30.0f);
    // The phase moves the flip-book on: the flame shows a frame from the start.
    EXPECT_NE(m->effect.diffuseAlphaMap.GetCurrentTexture(), nullptr);
  }
  for (GeomObject *flame : {first, second}) {
    // One plus one blending adds the flame to what is behind it, so flames may overlap in any
    // order; with depth writes off, none of them hides another.
    EXPECT_TRUE(flame->m_AlphaBlendSet && flame->m_AlphaBlend);
    EXPECT_EQ(flame->m_SrcBlend, static_cast<uint32_t>(D3DBLEND_ONE));
    EXPECT_EQ(flame->m_DestBlend, static_cast<uint32_t>(D3DBLEND_ONE));
    EXPECT_EQ(flame->m_ZWriteEnable, 0u);
    // The flame's part moves from the scene's render list to m_Flames, so it is not drawn twice.
    const auto &parts = m_Show->m_pMainScene->m_RenderList.GetParts();
    EXPECT_EQ(std::find(parts.begin(), parts.end(), flame->GetPart(0)), parts.end());
    const auto &flames = m_Show->m_Flames.GetParts();
    EXPECT_NE(std::find(flames.begin(), flames.end(), flame->GetPart(0)), flames.end());
  }
  EXPECT_EQ(m_Show->m_Flames.GetParts().size(), 2u);

  // From above To still gives a speed between them; equal bounds give that speed.
  Change("Flames.FPS_From", 40.0f);
  // From is now 40 while To is still 30: the bounds are reversed, and the speed must fall between
  // them all the same.
  const float rate = a->effect.diffuseAlphaMap.m_FramesPerSecond;
  EXPECT_GE(rate, 30.0f);
  EXPECT_LE(rate, 40.0f);
  Set("Flames.FPS_From", 25.0f);
  Change("Flames.FPS_To", 25.0f);
  EXPECT_FLOAT_EQ(a->effect.diffuseAlphaMap.m_FramesPerSecond, 25.0f);
  EXPECT_FLOAT_EQ(b->effect.diffuseAlphaMap.m_FramesPerSecond, 25.0f);
}

TEST_F(ShowLights, FlameMaterialsGoWithTheirMeshes) {
  LoadGlade();
  m_Show->InitFlames();
  // A weak pointer watches the material without keeping it alive.
  const std::weak_ptr<Material> flame = Geometry("bb_candle_flame01")->m_Meshes[0]->m_OwnedMaterial;
  ASSERT_FALSE(flame.expired());
  delete m_Show->m_pMainScene;
  // Cleared so the show is not left with a pointer to the deleted scene.
  m_Show->m_pMainScene = nullptr;
  // The mesh held the last owning reference, so the material dies with the scene.
  EXPECT_TRUE(flame.expired());
  // Their speed setters outlive them harmlessly.
  Change("Flames.FPS_From", 21.0f);
}

TEST_F(ShowLights, LanternsShareOneSwayOnTheAxesWithStrength) {
  LoadGlade();
  Set("LanternRotation.Strength.z", 0.2f);
  Set("LanternRotation.Freq.z", 0.3f);
  Set("LanternRotation.CoordScale.x", 3.0f);
  m_Show->InitLanterns();
  const CNoiseRotation &sway = *m_Show->m_LanternRotation;
  EXPECT_FALSE(sway.m_XOn);
  EXPECT_FALSE(sway.m_YOn);
  EXPECT_TRUE(sway.m_ZOn);
  // CoordScale.x is stored as the x frequency even though the x axis is off.
  EXPECT_FLOAT_EQ(sway.m_Frequencies[0], 3.0f);
  for (const char *name : {"Lantern_01", "Lantern_02"}) {
    const auto &modifiers = Geometry(name)->m_Modifiers;
    const auto &pending = Geometry(name)->m_PendingModifiers;
    // A modifier may still be waiting in the pending list or already be in the active one, so
    // being in either counts as attached.
    const bool attached = std::find(modifiers.begin(), modifiers.end(), m_Show->m_LanternRotation) != modifiers.end() ||
                          std::find(pending.begin(), pending.end(), m_Show->m_LanternRotation) != pending.end();
    EXPECT_TRUE(attached) << name;
  }
  // A name that goes on after the number, like Lantern_01b, gets no sway.
  EXPECT_TRUE(Geometry("Lantern_01b")->m_Modifiers.empty());
  EXPECT_TRUE(Geometry("Lantern_01b")->m_PendingModifiers.empty());

  // The sway turns the lantern about z only, within the strength.
  GeomObject *lantern = Geometry("Lantern_02");
  for (int step = 0; step < 5; ++step) {
    Advance(0.4f);
    // Updating the tree from its root applies the sway to the lantern's world matrix.
    m_Show->m_pMainScene->m_Root->Update();
    const D3DXMATRIX &m = lantern->m_WorldMatrix;
    // A turn about z alone leaves _33 at 1, and its angle is atan2(_12, _11); the strength 0.2 is
    // its limit in radians.
    EXPECT_NEAR(m._33, 1.0f, 1e-5f);
    EXPECT_LE(std::fabs(std::atan2(m._12, m._11)), 0.2f + 1e-4f);
  }
  // A strength set to 0 later leaves the axis on, turning by nothing.
  Change("LanternRotation.Strength.z", 0.0f);
  // Which axes are on is decided in InitLanterns and not revised when a strength changes later.
  EXPECT_TRUE(sway.m_ZOn);
}

TEST_F(ShowLights, LanternsWithoutStrengthHangStill) {
  LoadGlade();
  m_Show->InitLanterns();
  // The shared rotation is made even when no strength is tuned; it just has every axis off.
  const CNoiseRotation &sway = *m_Show->m_LanternRotation;
  EXPECT_FALSE(sway.m_XOn || sway.m_YOn || sway.m_ZOn);
}

}  // namespace

namespace {

// Checks the tuning file itself, without a show. Some values differ from the defaults the code
// fills in: HeightMax is about 1.5 here, where InitExpHeightFog would give 10, so losing an entry
// would change the picture without any error.
TEST(ShippedTuning, GivesTheFlamesLanternsAndHeightFogTheirValues) {
  TuningControl tuning;
  ASSERT_TRUE(tuning.LoadFileReportingLines(FERNMOOR_PLAYER_TUNING, 0));
  const std::pair<const char *, float> values[] = {
      {"Flames.FPS_From", 20.0f},           {"Flames.FPS_To", 30.0f},
      {"LanternRotation.Freq.z", 0.3f},     {"LanternRotation.Strength.z", 0.6f},
      {"LanternRotation.CoordScale.x", 3.0f}, {"Fog.ExpHeightFog.HeightMax", 1.5000032187f},
      {"Fog.ExpHeightFog.Density", 0.1675000638f}, {"Fog.ExpHeightFog.UseFogMapColor", 1.0f},
      {"Fog.ExpHeightFog.SceneSize.y", 20.0f}, {"Fog.RadialDensity", 1.0f}, {"Fog.Density", 0.0257999897f}};
  for (const auto &[name, value] : values) {
    // Stops at a missing name and reports it, before its value is read.
    ASSERT_TRUE(tuning.Exists(name)) << name;
    EXPECT_FLOAT_EQ(tuning.Use(name).value, value) << name;
  }
}

}  // namespace
