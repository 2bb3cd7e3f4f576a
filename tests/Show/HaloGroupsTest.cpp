// Halo groups over objects made in the test: members by pattern, the tuned angles in degrees, and the grey
// level of each halo from the angle between its up axis and the one its parent gives it.
#include <gtest/gtest.h>

#include <cmath>

#include <d3dx9math.h>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Tuning/TuningControl.h"
#include "Show/Scene/HaloGroups.h"

namespace {

constexpr float kDegree = 0.017453292f;

class HaloGroupsTest : public ::testing::Test {
protected:
  HaloGroupsTest() : m_Scene(nullptr) {}

  GeomObject *Add(const std::string &name, GeomObject *parent = nullptr) {
    auto *object = new GeomObject(name);
    EXPECT_TRUE(m_Scene.AddObject(object));
    if (parent != nullptr) Object::AttachTo(parent, object);
    return object;
  }
  // A halo under the post whose world matrix is its given one turned by the angle about x.
  GeomObject *HaloTurnedBy(const std::string &name, GeomObject *post, float degrees) {
    GeomObject *halo = Add(name, post);
    D3DXMatrixTranslation(&halo->m_LocalMatrix, 0, 0, 2);
    D3DXMATRIX turn;
    D3DXMatrixRotationX(&turn, degrees * kDegree);
    halo->m_WorldMatrix = turn * halo->m_LocalMatrix * post->m_WorldMatrix;
    return halo;
  }
  void Set(const std::string &name, float value) { m_Tuning.FindOrCreate(name).Value(0).Set(value); }

  Scene m_Scene;
  TuningControl m_Tuning;
  HaloGroups m_Groups;
};

TEST_F(HaloGroupsTest, TheLevelFallsFromFullAtTheStartAngleToNoneAtTheEnd) {
  const float start = 20 * kDegree, end = 60 * kDegree;
  struct Case {
    float degrees;
    unsigned level;
  };
  for (const Case &c : {Case{0, 255}, Case{20, 255}, Case{40, 128}, Case{60, 0}, Case{75, 0}})
    EXPECT_EQ(HaloGroups::Level(c.degrees * kDegree, start, end), c.level) << c.degrees << " degrees";
  // f = 0.5 exactly: 127.5 + 0.5 truncated.
  EXPECT_EQ(HaloGroups::Level(0.5f, 0.0f, 1.0f), 128u);
}

TEST_F(HaloGroupsTest, GroupsGetTheirMembersAndParentsAndTheirAnglesFromTheTuningInDegrees) {
  GeomObject *post = Add("Signal_post");
  D3DXMatrixTranslation(&post->m_WorldMatrix, 5, 0, 0);
  GeomObject *free = Add("bb2_traffic_02");
  GeomObject *held = Add("bb2_traffic_01", post);
  Add("bb2_Loco_lamp");
  m_Groups.AddObjects("TrafficLights", m_Scene, "bb2_.*traffic.*");
  m_Groups.AddObjects("Train", m_Scene, "bb2_.*Loco.*");
  m_Groups.AddObjects("Empty", m_Scene, "nothing");
  Set("Halo.TrafficLights.StartDisappearAngle", 20);
  Set("Halo.TrafficLights.EndDisappearAngle", 60);
  m_Groups.BindAngles(m_Tuning, "Halo");

  const HaloGroups::Group &traffic = m_Groups.m_Groups.at("TrafficLights");
  ASSERT_EQ(traffic.members.size(), 2u);
  EXPECT_EQ(traffic.members[0].first, held);
  EXPECT_EQ(traffic.members[0].second, post);
  EXPECT_EQ(traffic.members[1].first, free);
  // An object without a parent of its own hangs under the scene root, a geometry object.
  EXPECT_EQ(traffic.members[1].second, m_Scene.m_Root);
  EXPECT_FLOAT_EQ(traffic.startAngle, 20 * kDegree);
  EXPECT_FLOAT_EQ(traffic.endAngle, 60 * kDegree);
  // A group nothing matches still gets its defaults, 0 and 90 degrees.
  EXPECT_TRUE(m_Groups.m_Groups.at("Empty").members.empty());
  EXPECT_FLOAT_EQ(m_Tuning.Use("Halo.Empty.StartDisappearAngle").value, 0.0f);
  EXPECT_NEAR(m_Tuning.Use("Halo.Empty.EndDisappearAngle").value, 90.0f, 1e-4f);

  Set("Halo.Train.EndDisappearAngle", 90);
  m_Tuning.Notify("Halo.Train.EndDisappearAngle");
  EXPECT_FLOAT_EQ(m_Groups.m_Groups.at("Train").endAngle, 1.5707963f);
}

TEST_F(HaloGroupsTest, TheFadeGreysEachHaloByItsAngleAndLeavesHalosWithoutAGeometryParentAlone) {
  GeomObject *post = Add("Signal_post");
  D3DXMatrixTranslation(&post->m_WorldMatrix, 0, 4, 0);
  GeomObject *straight = HaloTurnedBy("bb2_traffic_01", post, 0);
  GeomObject *halfway = HaloTurnedBy("bb2_traffic_02", post, 40);
  GeomObject *away = HaloTurnedBy("bb2_traffic_03", post, 70);
  // Under a plain object, not a geometry object: the fade has no parent to measure against.
  auto *holder = new Object("Holder");
  ASSERT_TRUE(m_Scene.AddObject(holder));
  GeomObject *orphan = Add("bb2_traffic_04");
  Object::AttachTo(holder, orphan);
  orphan->m_AmbientColour = 0x00FFFFFF;
  m_Groups.AddObjects("TrafficLights", m_Scene, "bb2_.*traffic.*");
  Set("Halo.TrafficLights.StartDisappearAngle", 20);
  Set("Halo.TrafficLights.EndDisappearAngle", 60);
  m_Groups.BindAngles(m_Tuning, "Halo");

  m_Groups.UpdateFade();
  EXPECT_TRUE(straight->m_AmbientOverride);
  EXPECT_EQ(straight->m_AmbientColour, 0xFFFFFFFFu);
  EXPECT_EQ(halfway->m_AmbientColour, 0xFF808080u);
  EXPECT_EQ(away->m_AmbientColour, 0xFF000000u);
  EXPECT_FALSE(orphan->m_AmbientOverride);
  EXPECT_EQ(orphan->m_AmbientColour, 0x00FFFFFFu);

  // Equal angles, or a start of 180 degrees or more, switch the fade off: the colours stay.
  for (float start : {60.0f, 180.0f}) {
    away->m_AmbientColour = 0x00FFFFFF;
    Set("Halo.TrafficLights.StartDisappearAngle", start);
    Set("Halo.TrafficLights.EndDisappearAngle", start == 60.0f ? 60.0f : 200.0f);
    m_Tuning.Notify("Halo.TrafficLights.StartDisappearAngle");
    m_Groups.UpdateFade();
    EXPECT_EQ(away->m_AmbientColour, 0x00FFFFFFu) << start;
  }
}

}  // namespace
