// The head modifiers: the turn towards a target, the end of a look beyond the limits, the easing, the choice
// of targets among groups and the camera, and the random selector's picks.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "CreatureTestSupport.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Tuning/TuningControl.h"
#include "Show/Creatures/Animation.h"
#include "Show/Creatures/HeadRotationModifier.h"

using namespace CreatureTest;

namespace {

D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, x, y, z);
  return m;
}

// A head at the origin with its view marker below it: forward +x, up +z.
class HeadTest : public ::testing::Test {
protected:
  // The creature camera and both random sources live outside the fixture, so each test resets
  // them. The head looks have a seed of their own; std::srand alone would not make them
  // repeatable.
  void SetUp() override {
    Object::AttachTo(&m_Head, &m_View);
    SetCreatureCamera(nullptr);
    std::srand(1);
    SeedHeadLookRandom(1);
  }
  // The camera may be an object owned by m_Targets. Clearing it here, before the fixture's members
  // are destroyed, keeps the shared pointer from outliving that object.
  void TearDown() override { SetCreatureCamera(nullptr); }

  // One frame of the head: its world matrix made anew, then the modifier.
  void Frame(HeadRotationModifier &modifier) {
    // Apply turns the matrix it finds, so without the reset the turns of successive frames would
    // pile up. What has to last between frames, the eased rotation, is kept in the modifier.
    m_Head.m_WorldMatrix = Identity();
    modifier.Apply(m_Head);
  }
  // With D3DX row vectors the first row of the matrix is where the head's own +x, its forward
  // axis, points in the world.
  D3DXVECTOR3 HeadForward() const {
    return D3DXVECTOR3(m_Head.m_WorldMatrix._11, m_Head.m_WorldMatrix._12, m_Head.m_WorldMatrix._13);
  }
  // The result is in radians from 0 to pi. The absolute value is needed because q and -q are the
  // same turn, and the cap at 1 because a w rounded slightly above it would make acos return NaN.
  // A quarter turn has w = 0.7071 and gives pi / 2.
  static float Angle(const D3DXQUATERNION &q) { return 2.0f * std::acos(std::min(1.0f, std::fabs(q.w))); }
  // The fixture owns the object, and the returned pointer stays good until the test ends, since
  // the vector holds unique_ptrs and may grow freely. The object hangs below nothing, so its world
  // matrix stays as set here.
  Object *Place(const std::string &name, float x, float y, float z) {
    m_Targets.push_back(std::make_unique<Object>(name));
    m_Targets.back()->m_WorldMatrix = Translation(x, y, z);
    return m_Targets.back().get();
  }

  Object m_Head{"Cat_armature_Head"};
  Object m_View{"Cat_viewdirection_dummy"};
  std::vector<std::unique_ptr<Object>> m_Targets;
};

}  // namespace

TEST_F(HeadTest, ATargetStraightAheadNeedsNoTurn) {
  auto head = std::make_shared<TargetedHeadRotationModifier>(&m_View);
  head->target = Place("Ahead", 10, 0, 0);
  head->looking = true;
  // Starts as true so that the check below proves the call itself writes false.
  bool out = true;
  const D3DXQUATERNION q = head->ComputeRotation(m_View, &out);
  EXPECT_FALSE(out);
  EXPECT_NEAR(q.x, 0.0f, 1e-6f);
  EXPECT_NEAR(q.y, 0.0f, 1e-6f);
  EXPECT_NEAR(q.z, 0.0f, 1e-6f);
  EXPECT_NEAR(q.w, 1.0f, 1e-6f);
}

TEST_F(HeadTest, WithTheFullSpeedFactorTheHeadSnapsToLookAtTheTarget) {
  auto head = std::make_shared<TargetedHeadRotationModifier>(&m_View);
  head->rotationSpeedFactor = 1.0f;
  // The target lies 45 degrees to the side and about 35.3 degrees up, both within 80, so the look
  // is not cut short.
  head->horizAngleLimit = head->vertAngleLimit = 80.0f;
  head->target = Place("Branch", 10, 10, 10);
  // The sign of lookTimer tells the phase: above 0 a look is under way, and below 0 it counts the
  // rest, until the rest interval is used up and a new target is chosen. Setting it to 3 starts in
  // the middle of a look without a choice that could replace the target.
  head->lookTimer.SetTime(3.0f);
  head->restInterval = 10.0f;
  Frame(*head);
  EXPECT_TRUE(head->looking);
  D3DXVECTOR3 wanted(1, 1, 1);
  D3DXVec3Normalize(&wanted, &wanted);
  const D3DXVECTOR3 forward = HeadForward();
  EXPECT_NEAR(forward.x, wanted.x, 1e-5f);
  EXPECT_NEAR(forward.y, wanted.y, 1e-5f);
  EXPECT_NEAR(forward.z, wanted.z, 1e-5f);
  // The head keeps its place.
  EXPECT_EQ(m_Head.m_WorldMatrix._41, 0.0f);

  // With a factor of 0 it never moves.
  auto still = std::make_shared<TargetedHeadRotationModifier>(&m_View);
  // A new modifier starts with no turn, so the head would move only through this factor.
  still->rotationSpeedFactor = 0.0f;
  still->target = head->target;
  still->lookTimer.SetTime(3.0f);
  Frame(*still);
  ExpectMatrixNear(m_Head.m_WorldMatrix, Identity());
}

TEST_F(HeadTest, ATargetNinetyDegreesOffEndsTheLookInTheSameFrame) {
  auto head = std::make_shared<TargetedHeadRotationModifier>(&m_View);
  head->horizAngleLimit = 60.0f;
  // Straight along +y is 90 degrees from the forward +x, past the limit of 60.
  head->target = Place("Aside", 0, 10, 0);
  head->lookTimer.SetTime(2.0f);
  head->restInterval = 10.0f;
  Frame(*head);
  // The head starts to turn towards it for this one frame: 0.02 of a quarter turn about z.
  EXPECT_NEAR(Angle(head->rotation), 0.02f * static_cast<float>(D3DX_PI) / 2.0f, 1e-4f);
  EXPECT_GT(HeadForward().y, 0.0f);
  // The look had 2 s left; going beyond the limit cuts the timer to 0, where the rest begins.
  EXPECT_EQ(head->lookTimer.GetTime(), 0.0);
  // The rest follows: no look, the head eases back.
  const float turned = Angle(head->rotation);
  // The constant needs its namespace here because the fixture's own Frame method hides it.
  Advance(CreatureTest::Frame);
  Frame(*head);
  EXPECT_FALSE(head->looking);
  EXPECT_LT(Angle(head->rotation), turned);
  EXPECT_LT(head->lookTimer.GetTime(), 0.0);
}

TEST_F(HeadTest, AnInvisibleHeadIsLeftAloneAndMakesNoChoice) {
  GeomObject hidden("Owl_armature_Head");
  hidden.m_Visible = false;
  auto head = std::make_shared<CameraAwareTargetedHeadRotationModifier>(nullptr);
  // With a rest this long overdue, a visible head would choose at once, so an unchanged timer
  // proves that Apply did nothing at all.
  head->lookTimer.SetTime(-5.0f);
  hidden.m_WorldMatrix = Translation(1, 2, 3);
  head->Apply(hidden);
  ExpectMatrixNear(hidden.m_WorldMatrix, Translation(1, 2, 3));
  EXPECT_EQ(head->lookTimer.GetTime(), -5.0);
  // Visible, the overdue rest ends in a choice that starts a look.
  hidden.m_Visible = true;
  // There is no camera and the groups are empty, so the choice ends in the random look, which
  // lasts 3 to 5 s.
  head->Apply(hidden);
  EXPECT_GE(head->lookTimer.GetTime(), 3.0);
  EXPECT_LE(head->lookTimer.GetTime(), 5.0);
}

TEST_F(HeadTest, TheRandomLookStaysWithinTheLimitsAhead) {
  auto head = std::make_shared<HeadRotationModifier>(&m_View);
  // Raising the marker by 1 shows that the look point is measured from the marker: measured from
  // the world's origin, the distance below would not come out as 100.
  m_View.m_WorldMatrix = Translation(0, 0, 1);
  for (int i = 0; i < 50; ++i) {
    head->ChooseTarget(m_View);
    const D3DXVECTOR3 d = head->lookPoint - D3DXVECTOR3(0, 0, 1);
    EXPECT_NEAR(D3DXVec3Length(&d), 100.0f, 1e-3f);
    const float yaw = std::atan2(d.y, d.x) / GlenUnits::DegreesToRadians;
    // The point lies 100 away, so its height over 100 is the sine of the pitch: a height of 50
    // means 30 degrees. The pitch stays within 95% of its limit, 60 * 0.95 = 57 degrees, while the
    // yaw may use its full 80.
    const float pitch = std::asin(d.z / 100.0f) / GlenUnits::DegreesToRadians;
    EXPECT_LE(std::fabs(yaw), 80.0f + 1e-3f);
    EXPECT_LE(std::fabs(pitch), 60.0f * 0.95f + 1e-3f);
    EXPECT_GE(head->lookTimer.GetTime(), 3.0);
    EXPECT_LE(head->lookTimer.GetTime(), 5.0);
  }
}

// The axes are read from the matrix of the object passed in. Which row counts as up depends on
// whether the modifier was made with a view object: y without one, z with one.
TEST_F(HeadTest, WithoutAViewObjectTheHeadGivesTheAxesWithUpAlongY) {
  auto head = std::make_shared<HeadRotationModifier>(nullptr);
  EXPECT_FALSE(head->hasViewObject);
  const HeadRotationModifier::Axes axes = head->GetAxes(m_Head);
  EXPECT_EQ(axes.up, D3DXVECTOR3(0, 1, 0));
  EXPECT_EQ(axes.side, D3DXVECTOR3(0, 0, 1));
  auto viewed = std::make_shared<HeadRotationModifier>(&m_View);
  EXPECT_EQ(viewed->GetAxes(m_View).up, D3DXVECTOR3(0, 0, 1));
}

TEST_F(HeadTest, GroupsAreSearchedInOrderForAVisibleTargetInRange) {
  auto head = std::make_shared<TargetedHeadRotationModifier>(&m_View);
  // Nothing in any group: the random look, no target.
  head->ChooseTarget(m_View);
  EXPECT_EQ(head->target, nullptr);
  EXPECT_GE(head->lookTimer.GetTime(), 3.0);

  GeomObject hidden("Hidden");
  hidden.m_Visible = false;
  hidden.m_WorldMatrix = Translation(5, 0, 0);
  // Each of the three fails for a reason of its own: the first is near and in front but invisible,
  // the second is 50 away, the third is behind. The search gives up on this group after ten picks
  // and goes on to the next.
  head->targetGroups[0].Add(&hidden);
  head->targetGroups[0].Add(Place("TooFar", 50, 0, 0));
  head->targetGroups[0].Add(Place("Behind", -5, 0, 0));
  head->targetGroups[1].Add(Place("LastResort", 6, 1, 0));
  head->ChooseTarget(m_View);
  ASSERT_NE(head->target, nullptr);
  EXPECT_EQ(head->target->m_Name, "LastResort");
  // Every attempt counts as a use: ten picks spread over the three.
  int uses = 0;
  for (int count : head->targetGroups[0].m_UseCounts) uses += count;
  EXPECT_EQ(uses, 10);
  // The point is the target's world position, the translation row of its matrix.
  EXPECT_EQ(head->GetTargetPoint(m_View), D3DXVECTOR3(6, 1, 0));

  Object *good = Place("Perch", 8, 2, 1);
  // The other three still fail, so Perch is the one target that can end the search within the
  // first group.
  head->targetGroups[0].Add(good);
  head->ChooseTarget(m_View);
  EXPECT_EQ(head->target, good);
}

TEST_F(HeadTest, TheCameraIsTrackedAsOftenAsItsProbabilityWithinRange) {
  auto head = std::make_shared<CameraAwareTargetedHeadRotationModifier>(&m_View);
  Object *camera = Place("Camera01", 8, 1, 0.5f);
  SetCreatureCamera(camera);
  struct Case {
    const char *what;
    float probability;
    D3DXVECTOR3 position;
    bool tracked;
  };
  const Case cases[] = {
      {"probability 0", 0.0f, {8, 1, 0.5f}, false},
      {"probability 1, in front", 1.0f, {8, 1, 0.5f}, true},
      {"probability 1, too far", 1.0f, {30, 0, 0}, false},
      {"probability 1, too near", 1.0f, {0.5f, 0, 0}, false},
      {"probability 1, behind", 1.0f, {-8, 0, 0}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    head->cameraTrackingProbability = c.probability;
    camera->m_WorldMatrix = Translation(c.position.x, c.position.y, c.position.z);
    // Probabilities of 0 and 1 leave nothing to chance, so all twenty choices must agree. The
    // cases with probability 1 that are not tracked show that distance and direction can still
    // rule the camera out.
    for (int i = 0; i < 20; ++i) {
      head->ChooseTarget(m_View);
      EXPECT_EQ(head->trackingCamera, c.tracked);
    }
    if (c.tracked) {
      // Followed anew every frame.
      camera->m_WorldMatrix = Translation(9, 2, 0);
      EXPECT_EQ(head->GetTargetPoint(m_View), D3DXVECTOR3(9, 2, 0));
    }
  }
  // A camera that goes leaves the look point.
  head->cameraTrackingProbability = 1.0f;
  // The last case left the camera behind the head, so it has to come back into range before it can
  // be tracked again.
  camera->m_WorldMatrix = Translation(8, 1, 0.5f);
  head->ChooseTarget(m_View);
  ASSERT_TRUE(head->trackingCamera);
  SetCreatureCamera(nullptr);
  EXPECT_EQ(head->GetTargetPoint(m_View), head->lookPoint);
}

TEST_F(HeadTest, TuningBindsBaseKeysFirstAndOnePrefixForAll) {
  TuningControl tuning;
  tuning.GetValuePtr("Units.HeadRotation.RotationSpeedFactor", 0.07f);
  auto owl = std::make_shared<CameraAwareTargetedHeadRotationModifier>(&m_View);
  auto cat = std::make_shared<CameraAwareTargetedHeadRotationModifier>(nullptr);
  owl->BindTuning(tuning, "Units.HeadRotation");
  cat->BindTuning(tuning, "Units.HeadRotation");
  // The value already in the tree wins over the constructor's; the keys checked next were absent
  // and took the constructor's values.
  EXPECT_EQ(owl->rotationSpeedFactor, 0.07f);
  EXPECT_EQ(*tuning.GetValuePtr("Units.HeadRotation.MinLookTime", 0.0f), 3.0f);
  EXPECT_FLOAT_EQ(*tuning.GetValuePtr("Units.HeadRotation.LowPriorityGroupProbability", 0.0f), 0.3f);
  EXPECT_EQ(*tuning.GetValuePtr("Units.HeadRotation.CameraTrackingProbability", 0.0f), 0.2f);

  SetTuning(tuning, "Units.HeadRotation.NextTargetIntervalMin", 2.0f);
  // The rest interval is a random draw between the two bounds. It reads 2 below without any Apply,
  // so the change itself draws it anew, and equal bounds make the result certain.
  SetTuning(tuning, "Units.HeadRotation.NextTargetIntervalMax", 2.0f);
  SetTuning(tuning, "Units.HeadRotation.VertAngleLimit", 140.0f);
  SetTuning(tuning, "Units.HeadRotation.LowPriorityGroupProbability", 0.4f);
  SetTuning(tuning, "Units.HeadRotation.DrawDebugInfo", 1.0f);
  for (const auto *head : {owl.get(), cat.get()}) {
    EXPECT_EQ(head->restInterval, 2.0f);
    EXPECT_EQ(head->vertAngleLimit, 140.0f);
    // The head keeps the complement of the tuned probability: 1 - 0.4 = 0.6.
    EXPECT_FLOAT_EQ(head->lowPriorityThreshold, 0.6f);
    EXPECT_TRUE(head->drawDebugInfo);
  }
  // A head that is gone takes no further values.
  owl.reset();
  SetTuning(tuning, "Units.HeadRotation.MaxLookTime", 9.0f);
  EXPECT_EQ(cat->maxLookTime, 9.0f);
}

TEST(RandomSelector, PicksTheLeastUsedOtherThanTheLastPick) {
  struct Case {
    const char *what;
    std::vector<int> counts;
    int current;
    std::set<int> picks;
  };
  // The last pick is left out first and the fewest uses decide among the rest: with counts 1, 0, 1
  // and item 1 picked last, items 0 and 2 tie although item 1 has fewer uses. A single item is
  // picked again, since there is no other.
  const Case cases[] = {
      {"all unused", {0, 0, 0}, 1, {0, 2}},
      {"the last is the least used", {1, 0, 1}, 1, {0, 2}},
      {"one least used", {2, 1, 3}, 0, {1}},
      {"a single item", {5}, 0, {0}},
  };
  Object items[3] = {Object("A"), Object("B"), Object("C")};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::set<int> seen;
    // A fresh selector for each seed repeats the same situation with other draws. The set
    // comparison fails both on a pick that is not allowed and on an allowed one that never turns
    // up.
    for (unsigned seed = 1; seed <= 40; ++seed) {
      std::srand(seed);
      CRandomSelector<Object *> selector;
      for (std::size_t i = 0; i < c.counts.size(); ++i) selector.Add(&items[i]);
      selector.m_UseCounts = c.counts;
      selector.m_Last = c.current;
      Object *picked = PickNext(selector);
      ASSERT_NE(picked, nullptr);
      // The items are one array, so the distance of the picked pointer from its start is the
      // index.
      const int index = static_cast<int>(picked - items);
      seen.insert(index);
      EXPECT_EQ(selector.m_UseCounts[static_cast<std::size_t>(index)], c.counts[static_cast<std::size_t>(index)] + 1);
    }
    EXPECT_EQ(seen, c.picks);
  }
  // A pick past the items gives none.
  CRandomSelector<Object *> empty;
  EXPECT_EQ(PickNext(empty), nullptr);
}
