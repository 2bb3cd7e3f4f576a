// The camera control's shots: the switch, the play direction and its streak limits, the speed factor, the fade
// around a cut, the in-order walk and the look-ahead of the show's control. On the test clock.
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShowTestSupport.h"
#include "Show/Scene/SnowmereCameraControl.h"

namespace {

using showtest::Advance;
using showtest::MovingCamera;

// Drives the camera control shot by shot, without waiting for real time. Tests register cameras
// through Add, force a cut with Switch or move the clock with Advance, and then read the control's
// fields and the camera's animation timer directly. The control is handed plain pointers, while
// the fixture's vector owns the cameras.
class CameraSwitch : public ::testing::Test {
protected:
  void SetUp() override {
    // The test clock is installed before the control is built, so that its shot timer moves only
    // when a test advances or sets it.
    showtest::UseTestClock();
    control = std::make_unique<SnowmereCameraControl>();
  }
  // Registers a camera that plays at rate 1, so the rate seen later equals the speed factor, with
  // a minus sign when it plays backward. The index in the name keeps cameras of one group apart.
  // The returned pointer stays valid when the vector grows, because only the owning pointers move.
  Camera *Add(int group, CameraKind kind, float duration, bool forwardNext = false) {
    cameras.push_back(MovingCamera("Camera_" + std::to_string(group) + "_" + std::to_string(cameras.size()), 11, 1.0f));
    CameraInfo info;
    info.camera = cameras.back().get();
    info.group = group;
    info.kind = kind;
    info.duration = duration;
    info.playSpeed = 1.0f;
    info.flag = forwardNext;
    control->AddCamera(info);
    return cameras.back().get();
  }
  // Ends the running shot so that the next Update switches.
  Object *Switch() {
    // One second past the shot's length counts as ended whatever the length is. Before the first
    // shot this is not needed, as the first Update switches anyway.
    control->m_ShotTimer.SetTime(control->m_ShotDuration + 1.0f);
    return control->Update();
  }
  std::unique_ptr<SnowmereCameraControl> control;
  std::vector<std::unique_ptr<Camera>> cameras;
};

// The sign of the timer's rate is the direction; a rate of exactly zero would count as backward.
bool PlaysForward(Object *camera) { return camera->m_AnimationTimer.GetSpeed() > 0.0f; }

}  // namespace

TEST_F(CameraSwitch, TheFirstUpdateSwitchesAtOnceAndStartsAReversiveCameraForward) {
  // The preference is set to backward on purpose: the forward start must come from the first
  // switch itself.
  Camera *camera = Add(1, CameraKind::Reversive, 10.0f, /*forwardNext=*/false);
  EXPECT_EQ(control->Update(), camera);
  EXPECT_EQ(control->m_SwitchCount, 1);
  EXPECT_TRUE(PlaysForward(camera));
  EXPECT_EQ(control->m_Streak, 1);
  EXPECT_FLOAT_EQ(control->m_ShotDuration, 10.0f);
  // Not overruled: the camera's preference flips for its next showing.
  EXPECT_TRUE(control->m_Current->flag);
  // 5 of the shot's 10 seconds have passed, so the next Update must return the same camera without
  // counting a switch.
  Advance(5.0f);
  EXPECT_EQ(control->Update(), camera);
  EXPECT_EQ(control->m_SwitchCount, 1);
}

TEST_F(CameraSwitch, AReversiveCameraShownTwiceGoesForwardThenBackward) {
  Camera *camera = Add(1, CameraKind::Reversive, 4.0f, /*forwardNext=*/true);
  Switch();
  EXPECT_TRUE(PlaysForward(camera));
  Switch();
  EXPECT_FALSE(PlaysForward(camera));
  // The streak is signed: forwards count up from 1, backwards down from -1. A turn starts the
  // count anew on the other side, so 1 becomes -1 here and not 0.
  EXPECT_EQ(control->m_Streak, -1);
  // Backward from just before the clip's start, which wraps to its end.
  EXPECT_NEAR(camera->m_AnimationTimer.GetTime(), -0.0001, 1e-6);
}

// The play direction of a reversive camera by its preference and the streak, with the default limits
// (forwards 0..3, backwards 0..2) and with minima of 1.
struct StreakCase {
  const char *name;
  bool preferForward;
  // The run before the switch: 2 means two forwards in a row, -2 two backwards.
  int streak;
  // A minimum is the run needed before a wish to turn is granted; a maximum is the run after which
  // a turn is forced.
  int minForwards, maxForwards, minBackwards, maxBackwards;
  bool forward;
  int streakAfter;
  // A preference that was followed flips, and one that was overruled is kept for the next showing.
  // Either way the flag ends up opposite to the direction just played.
  bool flagAfter;
};

class StreakTable : public CameraSwitch, public ::testing::WithParamInterface<StreakCase> {};

TEST_P(StreakTable, DecidesTheDirection) {
  const StreakCase &c = GetParam();
  Camera *camera = Add(1, CameraKind::Reversive, 4.0f);
  Switch();  // the first switch always goes forward; the table starts from the second
  // The state is written after the first switch, which would otherwise change the flag and the
  // streak. With a single camera, the current record is also the one shown next, so its flag
  // decides the second switch.
  control->m_Current->flag = c.preferForward;
  control->m_Streak = c.streak;
  control->m_MinForwards = c.minForwards;
  control->m_MaxForwards = c.maxForwards;
  control->m_MinBackwards = c.minBackwards;
  control->m_MaxBackwards = c.maxBackwards;
  Switch();
  EXPECT_EQ(PlaysForward(camera), c.forward);
  EXPECT_EQ(control->m_Streak, c.streakAfter);
  EXPECT_EQ(control->m_Current->flag, c.flagAfter);
}

// Each limit is tried on both of its sides. With a minimum of 2 forwards, a camera that wants to
// go backward at streak 1 is sent forward to streak 2 and keeps its wish; at streak 2 the wish is
// granted and the streak becomes -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreakTable,
    ::testing::Values(StreakCase{"ForwardBelowTheMaximum", true, 2, 0, 3, 0, 2, true, 3, false},
                      StreakCase{"ForwardAtTheMaximumTurns", true, 3, 0, 3, 0, 2, false, -1, true},
                      StreakCase{"ForwardAfterBackwardsBelowTheMinimumTurns", true, -1, 0, 3, 2, 2, false, -2, true},
                      StreakCase{"ForwardAfterEnoughBackwards", true, -2, 0, 3, 2, 3, true, 1, false},
                      StreakCase{"BackwardBelowTheMaximum", false, -1, 0, 3, 0, 2, false, -2, true},
                      StreakCase{"BackwardAtTheMaximumTurns", false, -2, 0, 3, 0, 2, true, 1, false},
                      StreakCase{"BackwardAfterForwardsBelowTheMinimumTurns", false, 1, 2, 3, 0, 2, true, 2, false},
                      StreakCase{"BackwardAfterEnoughForwards", false, 2, 2, 3, 0, 2, false, -1, true}),
    [](const ::testing::TestParamInfo<StreakCase> &info) { return std::string(info.param.name); });

TEST_F(CameraSwitch, WithTheDefaultLimitsRunsStayWithinThreeForwardsAndTwoBackwards) {
  // Two reversive cameras that both want to go forward every time.
  Add(1, CameraKind::Reversive, 4.0f, true);
  Add(1, CameraKind::Reversive, 4.0f, true);
  int forwards = 0;
  int backwards = 0;
  for (int i = 0; i < 40; ++i) {
    // A followed preference flips, so it is set again before each switch to keep the pressure
    // towards forward on both cameras.
    for (auto &record : control->m_AllCameras) record->flag = true;
    Object *camera = Switch();
    if (PlaysForward(camera)) {
      ++forwards;
      backwards = 0;
    } else {
      ++backwards;
      forwards = 0;
    }
    EXPECT_LE(forwards, 3);
    EXPECT_LE(backwards, 2);
  }
}

TEST_F(CameraSwitch, ACycledCameraStillRunningOnlyChangesItsRate) {
  Camera *camera = Add(1, CameraKind::Cycled, 4.0f);
  Switch();
  EXPECT_TRUE(camera->m_Playing);
  // A loop count of -1 marks the endless loop of a cycled camera.
  EXPECT_EQ(camera->m_LoopCount, -1);
  Advance(2.0f);
  const double before = camera->m_AnimationTimer.GetTime();
  // The field is set directly, not through SetSpeedFactor, so that the new rate can only come from
  // the switch. Showing the same running camera again must not restart its clip: the time stays
  // where it was and only the rate becomes 2.
  control->m_SpeedFactor = 2.0f;
  Switch();
  EXPECT_DOUBLE_EQ(camera->m_AnimationTimer.GetTime(), before);
  EXPECT_FLOAT_EQ(camera->m_AnimationTimer.GetSpeed(), 2.0f);
}

TEST_F(CameraSwitch, TheSpeedFactorZeroBecomesEpsilonAndTheShotKeepsItsProgress) {
  Camera *camera = Add(1, CameraKind::Normal, 10.0f);
  Switch();
  Advance(5.0f);
  control->SetSpeedFactor(0.0f);
  // The length is divided by the factor, so zero is replaced by a tiny value. 10 seconds then
  // become about 84 million, which is still finite, and the timer is scaled along to stay at half
  // of the shot.
  EXPECT_FLOAT_EQ(control->m_SpeedFactor, 1.1920929e-7f);
  EXPECT_TRUE(std::isfinite(control->m_ShotDuration));
  EXPECT_NEAR(control->m_ShotTimer.GetTime() / control->m_ShotDuration, 0.5, 1e-3);
  control->SetSpeedFactor(2.0f);
  // 10 seconds at factor 2 last 5, and half of that is 2.5. The running camera takes the new rate
  // at once, without a switch.
  EXPECT_FLOAT_EQ(control->m_ShotDuration, 5.0f);
  EXPECT_NEAR(control->m_ShotTimer.GetTime(), 2.5, 1e-3);
  EXPECT_FLOAT_EQ(camera->m_AnimationTimer.GetSpeed(), 2.0f);
}

TEST_F(CameraSwitch, WithoutCamerasNothingIsShownAndNothingBreaks) {
  EXPECT_EQ(control->Update(), nullptr);
  EXPECT_EQ(control->Update(), nullptr);
  EXPECT_EQ(control->UpdateInOrder(), nullptr);
  // The qualified call runs the base class's walk on the same object, so both versions are checked
  // with an empty camera list.
  EXPECT_EQ(control->CameraControl::UpdateInOrder(), nullptr);
  EXPECT_FLOAT_EQ(control->GetFadeFactor(), 1.0f);
  control->SetSpeedFactor(3.0f);
  EXPECT_FLOAT_EQ(control->m_SpeedFactor, 3.0f);
}

struct FadeCase {
  const char *name;
  float blackTime;
  float t;
  float expected;
};

class FadeTable : public CameraSwitch, public ::testing::WithParamInterface<FadeCase> {};

// The qualified call leaves out the fade-group rule of the show's control and tests the curve
// alone. With a black time of 2 in a shot of 10 seconds, t = 1 is halfway in and t = 9 halfway
// out, both 0.5. A black time of 0 gives full brightness even at the cut.
TEST_P(FadeTable, FollowsTheHalfSineAroundTheCuts) {
  const FadeCase &c = GetParam();
  CameraControl &base = *control;
  base.m_BlackTime = c.blackTime;
  base.m_ShotDuration = 10.0f;
  base.m_ShotTimer.SetTime(c.t);
  EXPECT_NEAR(base.CameraControl::GetFadeFactor(), c.expected, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, FadeTable,
                         ::testing::Values(FadeCase{"NoBlackTime", 0.0f, 0.0f, 1.0f}, FadeCase{"AtTheCut", 2.0f, 0.0f, 0.0f},
                                           FadeCase{"HalfWayIn", 2.0f, 1.0f, 0.5f},
                                           FadeCase{"FadedIn", 2.0f, 2.0f, 1.0f}, FadeCase{"Middle", 2.0f, 5.0f, 1.0f},
                                           FadeCase{"HalfWayOut", 2.0f, 9.0f, 0.5f},
                                           FadeCase{"AtTheEnd", 2.0f, 10.0f, 0.0f}),
                         [](const ::testing::TestParamInfo<FadeCase> &info) { return std::string(info.param.name); });

// The two ends of a shot ask different cameras: the fade-in depends on the current camera's group,
// the fade-out on the group of the next one. Without a next camera there is no fade-out.
TEST_F(CameraSwitch, OnlyFadeGroupsFadeInAndOnlyACutToOneFadesOut) {
  Add(1, CameraKind::Normal, 10.0f);
  control->m_BlackTime = 2.0f;
  control->m_FadeGroups = {2};
  Switch();
  control->m_ShotTimer.SetTime(1.0f);
  EXPECT_FLOAT_EQ(control->GetFadeFactor(), 1.0f);  // group 1 cuts in without a fade
  control->m_Current->group = 2;
  EXPECT_NEAR(control->GetFadeFactor(), 0.5f, 1e-5);
  control->m_ShotTimer.SetTime(9.0f);
  control->m_Next->group = 1;
  EXPECT_FLOAT_EQ(control->GetFadeFactor(), 1.0f);  // the next one does not fade: no fade-out
  control->m_Next->group = 2;
  EXPECT_NEAR(control->GetFadeFactor(), 0.5f, 1e-5);
  control->m_Next.reset();
  EXPECT_FLOAT_EQ(control->GetFadeFactor(), 1.0f);
}

TEST_F(CameraSwitch, TheShowsControlKnowsTheNextCameraOneSwitchAhead) {
  // A fixed seed keeps the choice of cameras repeatable from run to run.
  std::srand(5);
  for (int g = 1; g <= 3; ++g) Add(g, CameraKind::Normal, 4.0f);
  Object *shown = Switch();
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(control->m_Next);
    // Read before the switch, because the switch shows this camera and puts another announcement
    // in m_Next.
    Object *announced = control->m_Next->camera;
    shown = Switch();
    EXPECT_EQ(shown, announced);
  }
}

TEST_F(CameraSwitch, InOrderTheShowsControlWalksTheCamerasWithTheNextAfter) {
  Camera *a = Add(1, CameraKind::Normal, 3.0f);
  Camera *b = Add(2, CameraKind::Normal, 3.0f);
  Camera *c = Add(3, CameraKind::Normal, 3.0f);
  const std::vector<Camera *> expected = {a, b, c, a, b};
  for (size_t i = 0; i < expected.size(); ++i) {
    // 10 seconds is past the 3 of each shot, so every call moves one camera on. After c the walk
    // wraps to a, and the announced next camera wraps in the same way.
    control->m_ShotTimer.SetTime(10.0f);
    EXPECT_EQ(control->UpdateInOrder(), expected[i]);
    EXPECT_EQ(control->m_Next->camera, expected[(i + 1) % 3]);
  }
  // The fifth step shows b, so a is the one before it. It was shown in steps one and four, hence
  // two uses.
  EXPECT_EQ(control->m_Previous->camera, a);
  EXPECT_EQ(control->m_AllCameras[0]->uses, 2);
  // Before the shot's end the same camera stays.
  control->m_ShotTimer.SetTime(1.0f);
  EXPECT_EQ(control->UpdateInOrder(), b);
}

TEST_F(CameraSwitch, TheBaseInOrderWalkDividesByTheSpeedFactorAndPlaysOnce) {
  Camera *a = Add(1, CameraKind::Normal, 3.0f);
  control->m_SpeedFactor = 2.0f;
  EXPECT_EQ(control->CameraControl::UpdateInOrder(), a);
  // 3 seconds at factor 2 give 1.5. The loop count of 1 plays the clip a single time.
  EXPECT_FLOAT_EQ(control->m_ShotDuration, 1.5f);
  EXPECT_EQ(a->m_LoopCount, 1);
}

TEST_F(CameraSwitch, TheCameraLeftIsHeldNearlyStill) {
  Camera *a = Add(1, CameraKind::Normal, 3.0f);
  Switch();
  ASSERT_TRUE(a->IsAnimating(true));
  control->FreezeCurrentCamera();
  // The rate drops to a small positive value, not to zero, and the camera still counts as playing.
  EXPECT_FLOAT_EQ(a->m_AnimationTimer.GetSpeed(), 0.0001f);
  EXPECT_TRUE(a->m_Playing);
}

TEST(CameraLocks, EveryGroupOfALineLocksTheOthers) {
  showtest::UseTestClock();
  CameraControl control;
  control.AddMutualLocks({5, 6, 7});
  control.AddMutualLocks({5, 6});
  control.AddMutualLocks({3});
  const std::map<int, std::set<int>> expected = {{4, {5, 6}}, {5, {4, 6}}, {6, {4, 5}}};
  EXPECT_EQ(control.m_MutualLocks.followBar, expected);
  EXPECT_EQ(control.m_GroupTable, &control.m_MutualLocks);
}
