// Object lists: patterns from a text file choose geometric objects by whole name, the owner's filter decides, and
// bad lines are logged with their file and line instead of stopping the load.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "../Support/LogMark.h"
#include "../Support/TempDir.h"
#include "Engine/Graphics/EffectObjects/ObjectList.h"
#include "Engine/Graphics/EffectObjects/SceneObjects.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Scene/Object.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"

namespace {

// m_Owned owns the objects, while m_Objects lists the same pointers by name for m_Scene. The scene
// table gets a null render queue, so these tests must stay with calls that do not need one.
class ObjectListTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_Log.Reset();
    m_Disk.SetDirectory(m_Dir.Path());
    // The disk storage is registered with the one global main storage, which lets LoadPatterns
    // open files in the temporary directory by bare name. TearDown has to take it out again,
    // because m_Disk is destroyed with the fixture and the global would keep a dangling pointer.
    Storage::CMainStorage::Instance()->AddStorage(&m_Disk, true);
    for (const char *name : {"Big_Water", "Rock", "Water_01", "Water_02"}) Add(new GeomObject(name));
    // This name fits "Water.*" but the object is not a GeomObject, so it shows that the type is
    // checked as well as the name.
    Add(new Object("Water_Plain"));
  }
  void TearDown() override { Storage::CMainStorage::Instance()->RemoveStorage(&m_Disk); }

  void Add(Object *object) {
    m_Owned.emplace_back(object);
    m_Objects[object->m_Name] = object;
  }
  // An unknown name throws here and fails the test, where operator[] would quietly add a null
  // entry to the scene.
  Object *Get(const std::string &name) { return m_Objects.at(name); }

  LogMark m_Log;
  TempDir m_Dir;
  Storage::CDiskStorage m_Disk;
  std::vector<std::unique_ptr<Object>> m_Owned;
  std::map<std::string, Object *> m_Objects;
  CSceneObjectTable m_Scene{&m_Objects, nullptr};
};

// Setting the filter with no patterns loaded asks it nothing. Loading then rebuilds the list:
// "Water.*" brings Water_01 and Water_02 and "Rock" one more, three in all. Big_Water stays out
// because the pattern must cover the whole name.
TEST_F(ObjectListTest, FilterFirstThenPatternsRebuildsAtBothCalls) {
  CObjectList list(&m_Scene);
  int asked = 0;
  list.SetFilter([&](Object *) {
    ++asked;
    return true;
  });
  EXPECT_EQ(asked, 0);
  m_Dir.Write("Under.txt", "Water.*\nRock");
  list.LoadPatterns("Under.txt");
  EXPECT_EQ(list.m_Members.size(), 3u);
  EXPECT_TRUE(list.m_Members.count(Get("Water_01")));
  EXPECT_TRUE(list.m_Members.count(Get("Rock")));
  EXPECT_FALSE(list.m_Members.count(Get("Big_Water")));
  EXPECT_FALSE(list.m_Members.count(Get("Water_Plain"))) << "not a geometric object";
  EXPECT_EQ(list.m_Patterns, (std::vector<std::string>{"Water.*", "Rock"}));
}

// Without a filter no object is accepted, so the patterns wait. SetFilter then rebuilds from the
// patterns already loaded.
TEST_F(ObjectListTest, PatternsBeforeTheFilterAddNothingUntilItIsSet) {
  CObjectList list(&m_Scene);
  m_Dir.Write("Above.txt", "Water.*");
  list.LoadPatterns("Above.txt");
  EXPECT_TRUE(list.m_Members.empty());
  list.SetFilter([this](Object *object) { return object != Get("Water_02"); });
  EXPECT_EQ(list.m_Members.size(), 1u);
  EXPECT_TRUE(list.m_Members.count(Get("Water_01")));
  // A member stays when the filter would now refuse it: a rebuild only adds.
  list.SetFilter([](Object *) { return false; });
  EXPECT_EQ(list.m_Members.size(), 1u);
}

// Water_01 fits both patterns and Water_02 only the second. That makes three matches, but two
// members and two calls of the filter.
TEST_F(ObjectListTest, AnObjectMatchingTwoPatternsIsAMemberOnce) {
  CObjectList list(&m_Scene);
  int asked = 0;
  m_Dir.Write("Both.txt", "Water_01\nWater_0[0-9]");
  list.LoadPatterns("Both.txt");
  list.SetFilter([&](Object *) {
    ++asked;
    return true;
  });
  EXPECT_EQ(list.m_Members.size(), 2u);
  EXPECT_EQ(asked, 2) << "a member is not offered to the filter again";
}

TEST_F(ObjectListTest, ABadPatternLineIsLoggedWithFileAndLineAndTheRestLoads) {
  CObjectList list(&m_Scene);
  list.SetFilter([](Object *) { return true; });
  m_Dir.Write("Bad.txt", "Rock\nWater[\n(a+)+\\1\nWater_01");
  list.LoadPatterns("Bad.txt");
  EXPECT_TRUE(m_Log.Has("Error: \"Bad.txt\" line 2 is not a valid name pattern (unmatched '['"));
  EXPECT_TRUE(m_Log.Has("Error: \"Bad.txt\" line 3 is not a valid name pattern (back-references"));
  EXPECT_EQ(list.m_Patterns, (std::vector<std::string>{"Rock", "Water_01"}));
  EXPECT_EQ(list.m_Members.size(), 2u);
}

// A failed open is reported in the log only; nothing is thrown and the list stays usable.
TEST_F(ObjectListTest, AMissingFileLogsAndLeavesThePatterns) {
  CObjectList list(&m_Scene);
  list.LoadPatterns("UnderwaterObjects.txt");
  EXPECT_TRUE(m_Log.Has("Error: Failed to open strings file name \"UnderwaterObjects.txt\"."));
  EXPECT_TRUE(list.m_Patterns.empty());
}

}  // namespace
