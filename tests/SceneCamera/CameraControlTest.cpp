/*
 * Checks how cameras are chosen, from the random selector up to the camera control that uses it
 * for its groups. The selector tests set its use counts, exclusions and last choice by hand and
 * read the candidates that result. The control tests register small records, choose from them and
 * inspect the two lists, where direction 1 lands in m_Lists[0] and direction 0 in m_Lists[1].
 * Calls to srand come before the choices they affect, because the picks draw on random numbers.
 */
#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

#include "Engine/Scene/CameraControl.h"

namespace {

CameraInfo Record(int group, int direction = 1) {
  CameraInfo info;
  info.group = group;
  info.kind = static_cast<CameraKind>(direction);
  return info;
}

// A made-up non-null address, such as 0x1001 for Tag(1). The tests only compare it, so it must not
// be dereferenced.
Object *Tag(int n) { return reinterpret_cast<Object *>(static_cast<uintptr_t>(0x1000 + n)); }

}  // namespace

// Six picks over three items must use each twice. After the third pick all counts are equal again,
// so only the memory of the last choice prevents a repeat there.
TEST(RandomSelector, CyclesThroughTheLeastUsedWithoutRepeating) {
  std::srand(3);
  CRandomSelector<int> selector;
  for (int i = 0; i < 3; ++i) selector.Add(i);
  std::map<int, int> counts;
  int previous = -1;
  for (int i = 0; i < 6; ++i) {
    const int pick = selector.Pick();
    EXPECT_NE(pick, previous);
    previous = pick;
    ++counts[pick];
  }
  EXPECT_EQ(counts, (std::map<int, int>{{0, 2}, {1, 2}, {2, 2}}));
}

// Pick returns the index and not the item, hence 0 for the stored 42. With a single item the last
// choice has to be allowed again.
TEST(RandomSelector, OneItemIsPickedEveryTime) {
  CRandomSelector<int> selector;
  selector.Add(42);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(selector.Pick(), 0);
  EXPECT_EQ(selector.m_UseCounts[0], 4);
}

TEST(RandomSelector, ExclusionsAndTheLastChoice) {
  CRandomSelector<int> selector;
  for (int i = 0; i < 4; ++i) selector.Add(i);
  // Item 2 is unused but excluded, so the least count is sought among items 0, 1 and 3 (1, 0 and
  // 5) and only item 1 qualifies.
  selector.m_UseCounts = {1, 0, 0, 5};
  selector.m_Exclusions = {2};
  EXPECT_EQ(selector.LeastUsed(), (std::vector<int>{1}));
  selector.m_Last = 1;
  // The last one is avoided: the least used of the rest is item 0.
  EXPECT_EQ(selector.GetCandidates(), (std::vector<int>{0}));
  selector.m_Exclusions = {0, 2, 3};
  // Nothing else left: the last choice is taken again.
  EXPECT_EQ(selector.GetCandidates(), (std::vector<int>{1}));
  // Avoiding the last choice must leave no trace in the caller's exclusions.
  EXPECT_EQ(selector.m_Exclusions, (std::vector<int>{0, 2, 3}));
}

// Groups are numbered from 1 and stored from index 0, so group 3 sits at index 2 and the gaps
// before it are filled with empty groups. Group 0 has no index and is dropped.
TEST(CameraControl, RegisteringIntoGroupThreeMakesTwoEmptyGroups) {
  CameraControl control;
  CameraInfo info = Record(3);
  info.camera = Tag(1);
  control.AddCamera(info);
  control.AddCamera(Record(0));  // ignored
  const auto &list = *control.m_Lists[0];
  ASSERT_EQ(list.m_Items.size(), 3u);
  EXPECT_TRUE(list.m_Items[0]->m_Items.empty());
  EXPECT_TRUE(list.m_Items[1]->m_Items.empty());
  ASSERT_EQ(list.m_Items[2]->m_Items.size(), 1u);
  EXPECT_EQ(list.m_Items[2]->m_Items[0]->camera, Tag(1));
  EXPECT_EQ(control.m_AllCameras.size(), 1u);
  EXPECT_TRUE(control.m_Lists[1]->m_Items.empty());
}

TEST(CameraControl, FollowBarLeavingNoCandidateTakesTheLastGroupAgain) {
  std::srand(5);
  CameraControl control;
  control.AddCamera(Record(1));
  control.AddCamera(Record(2));
  CameraGroupTable table;
  // Each group bars the other as its successor. Whichever comes first, the next choice has no
  // candidate left and falls back to the same group.
  table.followBar[0] = {1};
  table.followBar[1] = {0};
  control.SetGroupTable(&table);
  CameraControl::Group *first = control.ChooseGroup();
  ASSERT_NE(first, nullptr);
  const int last = control.m_LastGroup;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(control.ChooseGroup(), first);
    EXPECT_EQ(control.m_LastGroup, last);
  }
}

TEST(CameraControl, ListsTakeTurnsAndCamerasCountTheirUses) {
  std::srand(9);
  CameraControl control;
  for (int i = 0; i < 2; ++i) {
    CameraInfo forward = Record(1, 1);
    forward.camera = Tag(i);
    control.AddCamera(forward);
    CameraInfo backward = Record(1, 0);
    backward.camera = Tag(10 + i);
    control.AddCamera(backward);
  }
  // Records which list served each pick, true for the direction 1 cameras. Two picks per list over
  // two cameras leave every camera with one use.
  std::vector<bool> forwardPicks;
  for (int i = 0; i < 4; ++i) {
    auto camera = control.ChooseCamera();
    ASSERT_TRUE(camera);
    forwardPicks.push_back(camera->kind == CameraKind::Static);
  }
  EXPECT_EQ(forwardPicks, (std::vector<bool>{true, false, true, false}));
  for (const auto &camera : control.m_AllCameras) EXPECT_EQ(camera->uses, 1);
}

TEST(CameraControl, EmptyGroupsAreRetriedThenGivenUp) {
  CameraControl control;
  EXPECT_EQ(control.ChooseCamera(), nullptr);
  control.AddCamera(Record(2));
  // The list holds an empty group 1 and group 2 with a camera: the retries find group 2.
  std::srand(1);
  // One hit in ten calls is enough, since a call whose retries all meet the empty group may still
  // return null.
  int found = 0;
  for (int i = 0; i < 10; ++i) found += control.ChooseCamera() ? 1 : 0;
  EXPECT_GT(found, 0);
}

TEST(CameraControl, TuningSetsTheInitialGroupAndTheStreakLimits) {
  TuningControl tuning;
  // These values are set before RegisterTuning, so registration itself has to read them. Group 2
  // becomes index 1.
  tuning.FindOrCreate("CameraSelector.InitialCameraGroup").Value(0).Set(2.0f);
  tuning.FindOrCreate("CameraSelector.MinConsecutiveForwards").Value(0).Set(5.0f);
  CameraControl control;
  control.AddCamera(Record(1, 0));
  control.AddCamera(Record(2, 0));
  control.AddCamera(Record(3, 0));
  control.RegisterTuning(tuning);
  EXPECT_EQ(control.m_MinForwards, 5);
  EXPECT_EQ(control.m_MaxForwards, 5);  // the default 3 is raised to the minimum
  EXPECT_EQ(control.m_MaxBackwards, 2);
  ASSERT_EQ(control.m_InitialGroup.m_Items, (std::vector<int>{1}));
  // The first choice is the initial group; the selector is emptied afterwards.
  control.m_ListTurn = 1;
  EXPECT_EQ(control.ChooseGroup(), control.m_Lists[1]->m_Items[1].get());
  EXPECT_TRUE(control.m_InitialGroup.m_Items.empty());
  // The forced first choice is counted like an ordinary one, so later choices see group 2 as used.
  EXPECT_EQ(control.m_Lists[1]->m_UseCounts[1], 1);

  // A change after registration arrives through Notify. The new minimum of 4 lifts the maximum
  // from 2 to 4.
  tuning.FindOrCreate("CameraSelector.MinConsecutiveBackwards").Value(0).Set(4.0f);
  tuning.Notify("CameraSelector.MinConsecutiveBackwards");
  EXPECT_EQ(control.m_MinBackwards, 4);
  EXPECT_EQ(control.m_MaxBackwards, 4);
}

TEST(CameraControl, InitialGroupOutsideTheListIsIgnored) {
  TuningControl tuning;
  tuning.FindOrCreate("CameraSelector.InitialCameraGroup").Value(0).Set(7.0f);
  CameraControl control;
  control.AddCamera(Record(1, 0));
  control.RegisterTuning(tuning);
  EXPECT_TRUE(control.m_InitialGroup.m_Items.empty());
  // The test never creates this variable, so registration must have done it.
  EXPECT_TRUE(tuning.Exists("CameraSelector.MaxConsecutiveForwards"));
}
