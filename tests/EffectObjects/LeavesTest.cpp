// Far objects and leaves: their render-queue keys, the wind strength, the checks of AddLeaves, and deleted
// scene objects leaving the static octree.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <map>
#include <memory>

#include "../Support/LogMark.h"
#include "Engine/Graphics/EffectObjects/FarObject.h"
#include "Engine/Graphics/EffectObjects/Leaves.h"
#include "Engine/Graphics/EffectObjects/SceneObjects.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/RenderQueue.h"
#include "Engine/Graphics/StaticOctree.h"
#include "Engine/Utils/GlobalTimer.h"

namespace {

// m_Scene is built from the addresses of m_Objects and m_Queue, so a test puts an object into the
// scene by writing its pointer straight into m_Objects. The map holds bare pointers and frees
// nothing; each test decides whether its objects live on the stack or the heap.
class LeavesTest : public ::testing::Test {
protected:
  void SetUp() override { m_Log.Reset(); }
  LogMark m_Log;
  std::map<std::string, Object *> m_Objects;
  RenderQueue m_Queue;
  CSceneObjectTable m_Scene{&m_Objects, &m_Queue};
};

// The base priority is the second constructor argument: 250 + 99000 = 99250. A far object is its
// own single part, and GetPart returns it even for index 3, past the count of 1.
TEST_F(LeavesTest, AFarObjectsKeyIs99000AboveItsBasePriority) {
  GeomObject sky("Reflection_Skybox01");
  FarObject far(&sky, 250);
  far.PrepareSort();
  EXPECT_EQ(far.m_SortKey, 99250);
  EXPECT_EQ(far.m_SortOrder, 0);
  EXPECT_EQ(far.GetPartCount(), 1);
  EXPECT_EQ(far.GetPart(3), &far);
}

// With both limits at 0.7 there is no range left to blend over, so an arbitrary non-zero time and
// frequency must not move the result.
TEST_F(LeavesTest, EqualWindScalesMakeTheNoiseIrrelevant) {
  LeavesManager manager(&m_Scene);
  Leaves leaves(&manager);
  leaves.m_WindMinScale = leaves.m_WindMaxScale = 0.7f;
  leaves.m_WindChangeFrequency = 0.37f;
  leaves.m_Clock.SetTime(12.3f);
  EXPECT_FLOAT_EQ(leaves.WindScale(), 0.7f);
}

// The frequency is not set here, so the test also relies on its default being zero. The time of
// 55.5 then has no effect, and the scale sits on its lower limit, 0.2.
TEST_F(LeavesTest, AZeroChangeFrequencySamplesTheNoiseAtTheOrigin) {
  LeavesManager manager(&m_Scene);
  Leaves leaves(&manager);
  leaves.m_WindMinScale = 0.2f;
  leaves.m_WindMaxScale = 3.0f;
  leaves.m_Clock.SetTime(55.5f);
  EXPECT_FLOAT_EQ(leaves.WindScale(), 0.2f);
}

TEST_F(LeavesTest, NewLeavesSortLastAndFarOnesFirst) {
  LeavesManager manager(&m_Scene);
  Leaves leaves(&manager);
  float value = 0;
  // m_SortOrder holds the bits of a float, so they are copied out unchanged; a plain conversion
  // would give a different number.
  std::memcpy(&value, &leaves.m_SortOrder, sizeof value);
  EXPECT_EQ(leaves.m_SortKey, 200000);
  EXPECT_EQ(value, FLT_MAX);
}

// AddLeaves can fail at two stages, the name lookup and the initialising from the object's meshes,
// and each logs its own text. Both return null and add nothing to m_Leaves.
TEST_F(LeavesTest, MissingAndEmptyObjectsMakeNoLeaves) {
  LeavesManager manager(&m_Scene);
  EXPECT_EQ(manager.AddLeaves("Fern01"), nullptr);
  EXPECT_TRUE(m_Log.Has("Error while adding leaves. No object with name \"Fern01\"\n"));
  GeomObject empty("Fern02");
  m_Objects["Fern02"] = &empty;
  EXPECT_EQ(manager.AddLeaves("Fern02"), nullptr);
  EXPECT_TRUE(m_Log.Has("Error while initializing leaves. Leaves object contain 0 meshes. \n"));
  EXPECT_TRUE(m_Log.Has("Error while adding leaves. Failed to init leaves based on object \"Fern02\"\n"));
  EXPECT_TRUE(manager.m_Leaves.empty());
  EXPECT_EQ(m_Objects.count("Fern02"), 1u) << "a refused object stays in the scene";
}

TEST_F(LeavesTest, ADeletedSceneObjectLeavesTableParentAndOctree) {
  StaticOctree octree;
  GeomObject parent("Parent");
  // This one comes from new because DeleteSceneObject ends its life. The parent and child are on
  // the stack and must outlive it, the child with its parent link cleared.
  auto *placeholder = new GeomObject("Halo_Candle_01");
  Object::AttachTo(&parent, placeholder);
  GeomObject child("Child");
  Object::AttachTo(placeholder, &child);
  m_Objects["Halo_Candle_01"] = placeholder;
  placeholder->m_Octree = &octree;
  // The octree is handed the address of a flag inside the placeholder, so an entry that outlived
  // the object would refer to freed memory.
  octree.AddObject(placeholder, &placeholder->m_Culled, D3DXVECTOR3(-1, -1, -1), D3DXVECTOR3(1, 1, 1));
  ASSERT_TRUE(octree.HasObjects());
  DeleteSceneObject(m_Scene, placeholder);
  EXPECT_FALSE(octree.HasObjects());
  EXPECT_TRUE(m_Objects.empty());
  EXPECT_TRUE(parent.m_Children.empty());
  EXPECT_EQ(child.m_Parent, nullptr);
}

}  // namespace
