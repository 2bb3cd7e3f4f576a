// Light halos: types from placeholder names, the packed colours and hiding cosines, the 44-byte vertices in
// type order, and the placeholders leaving the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "../Support/ParamName.h"
#include "Engine/Graphics/EffectObjects/Halos.h"
#include "Engine/Graphics/EffectObjects/SceneObjects.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Tuning/TuningControl.h"

namespace {

// Follows light halos from the text of a placeholder's name to the numbers in the vertex and index
// buffers. The name and colour cases call the two helper functions on their own. The set tests
// first fill the object table and the tuning and then call Build, which reads both, groups the
// halos by type and takes the matched placeholders out of the table. Objects that did not match
// stay there, and the test that added them deletes them.
struct NameCase {
  const char *name;
  bool matches;
  const char *type;
};

class HaloNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(HaloNames, TheWholeNameMustMatchAndTheTypeIsTheMiddle) {
  std::string type = "unchanged";
  EXPECT_EQ(MatchHaloName("Halo", GetParam().name, &type), GetParam().matches);
  // After a mismatch the test leaves open what the string holds, so callers should rely on the
  // return value first.
  if (GetParam().matches) {
    EXPECT_EQ(type, GetParam().type);
  }
}

// The type lies between the prefix's underscore and the last one, so it may contain underscores or
// be empty: "Halo__3" matches with an empty type, while "Halo_3" lacks the second underscore and
// fails. The prefix is case-sensitive and must start the name, and the digits must end it.
INSTANTIATE_TEST_SUITE_P(
    Names, HaloNames,
    ::testing::Values(NameCase{"Halo_Candle_01", true, "Candle"}, NameCase{"Halo_Moon_1", true, "Moon"},
                      NameCase{"Halo__3", true, ""}, NameCase{"Halo_Big_Lamp_7", true, "Big_Lamp"},
                      NameCase{"Halo_Candle_01a", false, ""}, NameCase{"Halo_Candle_", false, ""},
                      NameCase{"Halo_3", false, ""}, NameCase{"Halo_Candle", false, ""},
                      NameCase{"halo_Candle_1", false, ""}, NameCase{"MyHalo_Candle_1", false, ""},
                      NameCase{"HaloX_Candle_1", false, ""}, NameCase{"Halo", false, ""}),
    // Names that differ only in underscores would read alike.
    [](const auto &info) { return ParamName(std::string(info.param.name) + "_" + std::to_string(info.index)); });

TEST(HaloNames, ALongNameIsReadInOnePass) {
  // The type is the 200000 underscores and the x. So many possible split points would exhaust a
  // matcher that backtracks or recurses for each character.
  const std::string name = "Halo_" + std::string(200000, '_') + "x_" + std::string(100000, '7');
  std::string type;
  EXPECT_TRUE(MatchHaloName("Halo", name, &type));
  EXPECT_EQ(type.size(), 200001u);
}

struct ColourCase {
  const char *name;
  float value;
  DWORD byte;
};

class HaloColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(HaloColours, ChannelsAreRoundedAndClamped) {
  const float v = GetParam().value;
  const DWORD b = GetParam().byte;
  EXPECT_EQ(PackHaloColour(D3DXVECTOR4(v, 0, 0, 1)), 0xFF000000u | (b << 16));
  // Blue is the lowest byte, and a zero alpha has to stay zero instead of being forced opaque.
  EXPECT_EQ(PackHaloColour(D3DXVECTOR4(0, 0, v, 0)), b);
}

INSTANTIATE_TEST_SUITE_P(Channels, HaloColours,
                         ::testing::Values(ColourCase{"half", 0.5f, 128}, ColourCase{"above one", 1.2f, 255},
                                           ColourCase{"one", 1.0f, 255}, ColourCase{"negative", -0.1f, 0},
                                           ColourCase{"zero", 0.0f, 0}, ColourCase{"small", 0.001f, 0}),
                         [](const auto &info) { return ParamName(info.param.name); });

class HaloSetTest : public ::testing::Test {
protected:
  // The table holds plain pointers and the fixture frees nothing, so a test must delete each
  // object that Build leaves behind.
  GeomObject *Add(const std::string &name, D3DXVECTOR3 position) {
    auto *object = new GeomObject(name);
    D3DXMatrixTranslation(&object->m_WorldMatrix, position.x, position.y, position.z);
    m_Objects.emplace(name, object);
    return object;
  }
  // Sends no notification, so it is meant for values set before Build reads them.
  void Tune(const std::string &key, float value) { *m_Tuning.GetValuePtr("Halo." + key, value) = value; }

  // Sorted by name, which makes the halo order independent of the order in which a test adds
  // objects.
  std::multimap<std::string, Object *> m_Objects;
  CSceneObjectTable m_Scene{&m_Objects, nullptr};
  TuningControl m_Tuning;
};

TEST_F(HaloSetTest, WithoutPlaceholdersNothingIsMade) {
  GeomObject *other = Add("Lamp_01", {0, 0, 0});
  HaloSet halos;
  halos.Build(m_Scene, m_Tuning, "Halo");
  EXPECT_TRUE(halos.m_Types.empty());
  EXPECT_FALSE(halos.m_VertexBuffer);
  EXPECT_FALSE(halos.m_IndexBuffer);
  // A scene without halos must not even create the fog entry in the tuning.
  EXPECT_FALSE(m_Tuning.Exists("Fog.Mode"));
  EXPECT_EQ(halos.GetHaloCount(), 0u);
  // An empty set has nothing to draw, so it must return without using its argument.
  halos.Render(nullptr);
  delete other;
}

TEST_F(HaloSetTest, PlaceholdersBecomeTypedHalosInTypeOrderAndLeaveTheScene) {
  // Added out of order on purpose: Moon comes before Candle, and 02 before 01.
  Add("Halo_Moon_1", {7, 8, 9});
  Add("Halo_Candle_02", {4, 5, 6});
  Add("Halo_Candle_01", {1, 2, 3});
  Add("Halo__3", {0, 0, 1});
  GeomObject *kept = Add("Halo_Candle_01a", {0, 0, 0});
  Tune("Candle.color.r", 0.5f);
  Tune("Candle.color.g", 1.2f);
  Tune("Candle.color.b", -0.1f);
  Tune("Candle.color.a", 1.0f);
  Tune("Candle.size", 30);
  Tune("Candle.shift", 2);
  Tune("Candle.unityDistance", 500);
  Tune("Candle.hideStartAngle", 90);
  Tune("Candle.hideEndAngle", 180);
  Tune("Moon.hideStartAngle", 0);
  HaloSet halos;
  halos.Build(m_Scene, m_Tuning, "Halo");

  ASSERT_EQ(halos.m_Types.size(), 3u);
  EXPECT_EQ(halos.m_Types.begin()->first, "") << "the empty type sorts first";
  const HaloType &candle = halos.m_Types.at("Candle");
  ASSERT_EQ(candle.positions.size(), 2u);
  EXPECT_EQ(candle.positions[0], D3DXVECTOR3(1, 2, 3)) << "in the order of the scene's name table";
  EXPECT_EQ(candle.positions[1], D3DXVECTOR3(4, 5, 6));
  // The limits are stored as negated cosines of the angles in degrees: 90 gives 0, 180 gives 1,
  // and Moon's 0 gives -1.
  EXPECT_NEAR(candle.hideStart, 0.0f, 1e-6f);
  EXPECT_NEAR(candle.hideEnd, 1.0f, 1e-6f);
  EXPECT_NEAR(halos.m_Types.at("Moon").hideStart, -1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(candle.size, 30.0f);
  EXPECT_EQ(halos.GetHaloCount(), 4u);
  // The empty type's keys have two points in a row; missing keys are created.
  EXPECT_TRUE(m_Tuning.Exists("Halo..size"));
  EXPECT_TRUE(m_Tuning.Exists("Fog.Mode"));

  ASSERT_TRUE(halos.m_VertexBuffer && halos.m_IndexBuffer);
  // A vertex has 44 bytes, so the four corners of one halo take 176.
  EXPECT_EQ(halos.m_VertexBuffer->GetSize(), 4u * 176u);
  EXPECT_EQ(halos.m_IndexBuffer->GetSize(), 4u * 24u);
  EXPECT_EQ(halos.m_VertexBuffer->GetFormat(), DWORD(0x100342));
  const auto *v = reinterpret_cast<const HaloVertex *>(halos.m_VertexBuffer->Lock(false));
  // Type "" first, then Candle's two, then Moon.
  EXPECT_EQ(v[0].position[2], 1.0f);
  // The empty type's single halo fills vertices 0 to 3, so Candle's first begins at 4.
  const HaloVertex &first = v[4];
  EXPECT_EQ(first.position[0], 1.0f);
  // Alpha 1 gives FF, red 0.5 gives 80, green 1.2 is clamped to FF and blue -0.1 to 00.
  EXPECT_EQ(first.colour, 0xFF80FF00u);
  EXPECT_EQ(first.look[0], 30.0f);
  EXPECT_EQ(first.look[1], 2.0f);
  EXPECT_EQ(first.look[2], 500.0f);
  EXPECT_NEAR(first.hide[1], 1.0f, 1e-6f);
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(v[4 + k].uv[0], uv[k][0]);
    EXPECT_EQ(v[4 + k].uv[1], uv[k][1]);
  }
  EXPECT_EQ(v[8].position[0], 4.0f);
  EXPECT_EQ(v[12].position[0], 7.0f);
  const auto *index = reinterpret_cast<const std::uint32_t *>(halos.m_IndexBuffer->Lock(false));
  // Entry 18 starts the fourth halo, at six indices each, and its vertices start at 3 * 4 = 12.
  // The pattern 0, 3, 1, 1, 3, 2 then puts 15 at entry 19 and 14 at entry 23.
  EXPECT_EQ(index[18], 12u);
  EXPECT_EQ(index[19], 15u);
  EXPECT_EQ(index[23], 14u);

  // Only the placeholder that did not match is left.
  ASSERT_EQ(m_Objects.size(), 1u);
  EXPECT_EQ(m_Objects.begin()->second, kept);
  delete kept;
}

TEST_F(HaloSetTest, TuningChangesAfterTheBuildChangeNothingButTheFogMode) {
  Add("Halo_Candle_01", {1, 2, 3});
  Tune("Candle.size", 30);
  HaloSet halos;
  halos.Build(m_Scene, m_Tuning, "Halo");
  *m_Tuning.GetValuePtr("Halo.Candle.size", 0) = 99;
  m_Tuning.Notify("Halo.Candle.size");
  // Build copied the size into the type, so neither the new value nor the notification reaches it.
  EXPECT_FLOAT_EQ(halos.m_Types.at("Candle").size, 30.0f);
  *m_Tuning.GetValuePtr("Fog.Mode", 0) = 2;
  m_Tuning.Notify("Fog.Mode");
  // The fog mode is followed after Build, so the set must still be alive when this key is
  // notified.
  EXPECT_FLOAT_EQ(halos.m_FogMode, 2.0f);
}

}  // namespace
