// Ears, belly, tail and idle sway over the test clock: the bones each finds, the transform each applies and
// the phases of their moves.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CreatureTestSupport.h"
#include "Engine/Tuning/TuningControl.h"
#include "Show/Creatures/BellyAnimation.h"
#include "Show/Creatures/EarAnimation.h"
#include "Show/Creatures/OwlIdleAnimation.h"
#include "Show/Creatures/TailAnimation.h"

using namespace CreatureTest;
using GlenUnits::BellyAnimation;
using GlenUnits::DegreesToRadians;
using GlenUnits::EarAnimation;
using GlenUnits::OwlIdleAnimation;
using GlenUnits::TailAnimation;

namespace {

// The numbers carry no leading zeros, so from ten bones on the order as text differs from the
// order by number: "Tail_10" comes right after "Tail_1". The sorting test relies on this.
std::vector<std::string> TailNames(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back("Cat_armature_Tail_" + std::to_string(i));
  return names;
}

D3DXMATRIX RotationX(float degrees) {
  D3DXMATRIX m;
  D3DXMatrixRotationX(&m, degrees * DegreesToRadians);
  return m;
}

}  // namespace

// The angle is set by hand and the animation's own Update is not called, so the phases play no
// part: the root's update applies the modifiers with whatever currentAngle holds.
TEST(TailAnimation, TheLastBonesTurnByTheirShareOfTheAngle) {
  Skeleton skeleton(TailNames(6));
  auto tail = std::make_shared<TailAnimation>();
  tail->Attach(skeleton.root.get());
  ASSERT_EQ(tail->bones.size(), 6u);
  ASSERT_EQ(tail->activeBones.size(), 4u);
  tail->currentAngle = 40.0f;
  skeleton.root->Update();
  // Bones 1 and 2 carry the modifier but stay still; 3 to 6 turn by 1/4 to 4/4 of the angle.
  const float shares[6] = {0, 0, 10, 20, 30, 40};
  // A bone's expected matrix is its own turn alone because the bones hang directly below the root.
  // In a chain the parents' turns would add up, and bone 6 would stand at 10 + 20 + 30 + 40 = 100
  // degrees.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    Object *bone = skeleton.Bone("Cat_armature_Tail_" + std::to_string(i + 1));
    EXPECT_EQ(bone->m_Modifiers.size(), 1u);
    ExpectMatrixNear(bone->m_WorldMatrix, RotationX(shares[i]));
  }
}

TEST(TailAnimation, BonesSortByNameAndTheNumberOfMovingOnesFollowsTuning) {
  Skeleton skeleton(TailNames(10));
  // Not tail bones: characters after the number, or another armature's name.
  skeleton.bones.push_back(std::make_unique<Object>("Cat_armature_Tail_3b"));
  // The skeleton holds its bones through unique_ptr, so growing the vector moves no Object. Both
  // strays have to be in the tree before the tail's Attach, which gathers the bones.
  Object::AttachTo(skeleton.root.get(), skeleton.bones.back().get());
  skeleton.bones.push_back(std::make_unique<Object>("Owl_armature_Tail_1"));
  Object::AttachTo(skeleton.root.get(), skeleton.bones.back().get());
  auto tail = std::make_shared<TailAnimation>();
  // The attach picks the moving bones by this count. Further down a change of the tuning value
  // picks them again without a new attach.
  tail->numBones = 2;
  tail->Attach(skeleton.root.get());
  ASSERT_EQ(tail->bones.size(), 10u);
  // As text the ten names sort as 1, 10, 2, 3 and on to 9, so the last two are 8 and 9, and
  // Tail_10 is not among the moving ones.
  EXPECT_EQ(tail->bones[1]->m_Name, "Cat_armature_Tail_10");
  ASSERT_EQ(tail->activeBones.size(), 2u);
  EXPECT_EQ(tail->activeBones[0]->m_Name, "Cat_armature_Tail_8");
  EXPECT_EQ(tail->activeBones[1]->m_Name, "Cat_armature_Tail_9");

  TuningControl tuning;
  tail->BindTuning(tuning, "Units.Cat.Animations");
  // The 0 is only the fallback for a missing key. Reading 2 shows that the binding has already
  // created the key from the animation's current numBones.
  EXPECT_EQ(*tuning.GetValuePtr("Units.Cat.Animations.Tail.NumBones", 0.0f), 2.0f);
  struct Case {
    float value;
    std::size_t moving;
  };
  const float infinity = std::numeric_limits<float>::infinity();
  // The value is rounded to the nearest whole number, 2.5 going up to 3 and 6.4 down to 6, and
  // held between 1 and the ten bones present. The infinities end at those bounds, and NaN gives 1.
  const Case cases[] = {{0.0f, 1},      {-3.0f, 1},    {2.5f, 3},
                        {6.4f, 6},      {40.0f, 10},   {-infinity, 1},
                        {infinity, 10}, {2.0f, 2},     {std::numeric_limits<float>::quiet_NaN(), 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    SetTuning(tuning, "Units.Cat.Animations.Tail.NumBones", c.value);
    EXPECT_EQ(tail->activeBones.size(), c.moving);
    // The moving bones come from the end of the sorted list, so the last one is Tail_9 for each
    // count, even when all ten move. No Update runs in between: the notification alone rebuilds
    // the list.
    EXPECT_EQ(tail->activeBones.back()->m_Name, "Cat_armature_Tail_9");
  }
}

TEST(TailAnimation, SwingsOutHoldsAndSwingsBackToRest) {
  std::srand(11);
  Skeleton skeleton(TailNames(4));
  auto tail = std::make_shared<TailAnimation>();
  // Equal bounds leave a random draw one possible result, which makes the timing below computable.
  tail->intervalMin = tail->intervalMax = 0.5f;
  tail->angleMin = tail->angleMax = 20.0f;
  tail->moveSpeed = 40.0f;
  tail->holdTime = 0.25f;
  tail->Attach(skeleton.root.get());
  std::vector<int> states;
  float largest = 0.0f;
  // The 192 frames are 3 s. Rest 0.5, out 20 / 40 = 0.5, hold 0.25 and back 0.5 make a cycle of
  // 1.75 s, so the second swing out runs from about 2.25 to 2.75 s. The run has to end before the
  // next swing back, or startAngle and moveDuration below would belong to that move.
  for (int frame = 0; frame < 3 * 64; ++frame) {
    Advance(Frame);
    tail->Update();
    if (states.empty() || states.back() != tail->state) states.push_back(tail->state);
    largest = std::max(largest, tail->currentAngle);
    EXPECT_GE(tail->currentAngle, 0.0f);
    EXPECT_LE(tail->currentAngle, 20.0f);
  }
  const std::vector<int> expected = {TailAnimation::Rest, TailAnimation::SwingOut, TailAnimation::Hold,
                                     TailAnimation::SwingBack, TailAnimation::Rest, TailAnimation::SwingOut};
  // A record that is too short fails the comparison instead of being read past its end, and states
  // after the sixth are ignored.
  EXPECT_EQ(std::vector<int>(states.begin(), states.begin() + std::min(states.size(), expected.size())), expected);
  // Half a second out at 40 degrees a second. A move's last frame leaves its value short of the target, and
  // the next move starts from there: the second swing starts a little above rest.
  EXPECT_GT(largest, 19.0f);
  EXPECT_GT(tail->startAngle, 0.0f);
  EXPECT_LT(tail->startAngle, 0.1f);
  // The duration follows from the distance still to go: a start at 0.05 degrees would give 19.95 /
  // 40 = 0.49875 s.
  EXPECT_FLOAT_EQ(tail->moveDuration, (20.0f - tail->startAngle) / 40.0f);
}

TEST(TailAnimation, AMoveSpeedOfZeroMovesAtOnceInsteadOfDividingByIt) {
  std::srand(2);
  Skeleton skeleton(TailNames(2));
  auto tail = std::make_shared<TailAnimation>();
  tail->moveSpeed = 0.0f;
  // Intervals of 0 let the rests run out at once, so the eight frames get into the moves, where
  // the speed matters.
  tail->intervalMin = tail->intervalMax = 0.0f;
  tail->Attach(skeleton.root.get());
  for (int frame = 0; frame < 8; ++frame) {
    Advance(Frame);
    tail->Update();
    EXPECT_TRUE(std::isfinite(tail->currentAngle));
    EXPECT_TRUE(std::isfinite(tail->moveDuration));
  }
  EXPECT_EQ(tail->moveDuration, 0.0f);
}

// The tip bone is found as well: text after the ear's name does no harm, unlike text after a tail
// bone's number. One modifier on each bone after both attaches shows that neither ear takes the
// other's bones.
TEST(EarAnimation, EachEarFindsItsBoneAndTheRightOneMirrorsTheLeft) {
  Skeleton skeleton({"Cat_armature_Left_Ear", "Cat_armature_Right_Ear", "Cat_armature_Left_Ear_tip"});
  auto left = std::make_shared<EarAnimation>(true), right = std::make_shared<EarAnimation>(false);
  left->Attach(skeleton.root.get());
  right->Attach(skeleton.root.get());
  EXPECT_EQ(skeleton.Bone("Cat_armature_Left_Ear")->m_Modifiers.size(), 1u);
  EXPECT_EQ(skeleton.Bone("Cat_armature_Left_Ear_tip")->m_Modifiers.size(), 1u);
  EXPECT_EQ(skeleton.Bone("Cat_armature_Right_Ear")->m_Modifiers.size(), 1u);
  // Both animations hold the same angle; the right ear's sign is turned only when the angle is
  // applied to the bone.
  left->currentAngle = right->currentAngle = 25.0f;
  skeleton.root->Update();
  D3DXMATRIX turn, mirrored;
  D3DXMatrixRotationY(&turn, 25.0f * DegreesToRadians);
  D3DXMatrixRotationY(&mirrored, -25.0f * DegreesToRadians);
  ExpectMatrixNear(skeleton.Bone("Cat_armature_Left_Ear")->m_WorldMatrix, turn);
  ExpectMatrixNear(skeleton.Bone("Cat_armature_Right_Ear")->m_WorldMatrix, mirrored);
}

TEST(EarAnimation, MovesStartAtOnceEaseToTheTargetAndRest) {
  std::srand(4);
  Skeleton skeleton({"Cat_armature_Left_Ear"});
  auto ear = std::make_shared<EarAnimation>(true);
  ear->Attach(skeleton.root.get());
  Advance(Frame);
  ear->Update();
  ASSERT_EQ(ear->moving, 1);
  EXPECT_GE(ear->targetAngle, -30.0f);
  EXPECT_LE(ear->targetAngle, 30.0f);
  // Drawn at 60 to 180 degrees a second.
  EXPECT_GE(ear->moveDuration, std::fabs(ear->targetAngle) / 180.0f - 1e-6f);
  EXPECT_LE(ear->moveDuration, std::fabs(ear->targetAngle) / 60.0f + 1e-6f);
  const float target = ear->targetAngle, duration = ear->moveDuration;
  int frames = 0;
  float previous = 0.0f;
  // The longest move, 0.5 s, is 32 frames. The limit of 256 only keeps a move that never ends from
  // hanging the test.
  while (ear->moving && frames < 64 * 4) {
    Advance(Frame);
    ear->Update();
    ++frames;
    if (ear->moving) {
      EXPECT_LE(std::fabs(ear->currentAngle), std::fabs(target) + 1e-4f);
      EXPECT_GE(std::fabs(ear->currentAngle), std::fabs(previous) - 1e-4f);
      previous = ear->currentAngle;
    }
  }
  EXPECT_EQ(ear->moving, 0);
  EXPECT_NEAR(frames, duration * 64.0f, 1.5f);
  // The move's last frame left the angle where it was; the rest lasts 3 to 5 seconds.
  EXPECT_EQ(ear->currentAngle, previous);
  // Read before the clock moves on from the frame that ended the move, so the timer still holds
  // the whole rest as drawn.
  const double rest = ear->timer.GetTime();
  EXPECT_GE(rest, 3.0);
  EXPECT_LE(rest, 5.0);
}

TEST(BellyAnimation, BreathesInHoldsAndOutAndScalesEveryBellyBone) {
  std::srand(8);
  Skeleton skeleton({"Cat_armature_Belly", "Cat_armature_UpperBelly_2", "Cat_armature_Chest"});
  auto belly = std::make_shared<BellyAnimation>();
  belly->Attach(skeleton.root.get());
  // By now the attach has drawn the first rest, so this interval takes effect from the next one
  // on.
  belly->intervalMin = belly->intervalMax = 0.25f;
  EXPECT_EQ(skeleton.Bone("Cat_armature_UpperBelly_2")->m_Modifiers.size(), 1u);
  EXPECT_TRUE(skeleton.Bone("Cat_armature_Chest")->m_Modifiers.empty());
  // The first rest comes from the constructor's interval: 2 to 4 seconds, drawn in the attach.
  const double firstRest = belly->timer.GetTime();
  EXPECT_GE(firstRest, 2.0);
  EXPECT_LE(firstRest, 4.0);

  // A timer at 0 ends the first rest by hand, which is why the record below starts with Inflate
  // and not with Rest.
  belly->timer.SetTime(0.0f);
  belly->duration = 1.0f;
  belly->holdDuration = 0.0f;
  belly->maxScaleChange = 0.25f;
  std::vector<int> states;
  float largest = 1.0f;
  // The 96 frames are 1.5 s. The duration of 1 s covers breathing in and out together, so with the
  // rest of 0.25 s the second Inflate comes at about 1.25 s.
  for (int frame = 0; frame < 96; ++frame) {
    Advance(Frame);
    belly->Update();
    if (states.empty() || states.back() != belly->state) states.push_back(belly->state);
    largest = std::max(largest, belly->currentScale);
  }
  // With no hold the deflating starts on the frame after the inflating ends.
  const std::vector<int> expected = {BellyAnimation::Inflate, BellyAnimation::Hold, BellyAnimation::Deflate,
                                     BellyAnimation::Rest, BellyAnimation::Inflate};
  EXPECT_EQ(std::vector<int>(states.begin(), states.begin() + std::min(states.size(), expected.size())), expected);
  // The peak is 1 + 0.25 = 1.25. The lower bound leaves room for a last inflating frame that falls
  // a little short of it.
  EXPECT_GT(largest, 1.24f);
  EXPECT_LE(largest, 1.25f);

  belly->currentScale = 1.2f;
  skeleton.root->Update();
  D3DXMATRIX scale;
  D3DXMatrixScaling(&scale, 1.2f, 1.2f, 1.2f);
  ExpectMatrixNear(skeleton.Bone("Cat_armature_Belly")->m_WorldMatrix, scale);
  ExpectMatrixNear(skeleton.Bone("Cat_armature_UpperBelly_2")->m_WorldMatrix, scale);
  ExpectMatrixNear(skeleton.Bone("Cat_armature_Chest")->m_WorldMatrix, Identity());
}

TEST(OwlIdleAnimation, StrengthsSwitchAxesOnAndTheSpineSways) {
  Skeleton skeleton({"Owl_armature_Spine_1", "Owl_armature_Head"});
  auto idle = std::make_shared<OwlIdleAnimation>();
  idle->Attach(skeleton.root.get());
  EXPECT_EQ(skeleton.Bone("Owl_armature_Spine_1")->m_Modifiers.size(), 1u);
  EXPECT_TRUE(skeleton.Bone("Owl_armature_Head")->m_Modifiers.empty());
  TuningControl tuning;
  const std::string p = "Units.Owl.Animations.Idle.";
  idle->BindTuning(tuning, "Units.Owl.Animations");
  // No defaults: absent keys read 0, so no axis is on and the spine stays still.
  EXPECT_FALSE(idle->noise.m_XOn || idle->noise.m_YOn || idle->noise.m_ZOn);
  // The animation gets no Update call in this test: its sway is worked out when the root's update
  // applies it to the spine.
  Advance(0.5);
  skeleton.root->Update();
  ExpectMatrixNear(skeleton.Bone("Owl_armature_Spine_1")->m_WorldMatrix, Identity());

  SetTuning(tuning, p + "Freq.z", 0.5f);
  SetTuning(tuning, p + "Strength.z", 0.2f);
  EXPECT_EQ(idle->noise.m_TimerZ.GetSpeed(), 0.5f);
  EXPECT_TRUE(idle->noise.m_ZOn);
  EXPECT_FALSE(idle->noise.m_XOn);
  Advance(0.75);
  skeleton.root->Update();
  const D3DXMATRIX swayed = skeleton.Bone("Owl_armature_Spine_1")->m_WorldMatrix;
  // These two elements are the sine terms of a turn about z and have opposite signs, so their
  // plain sum would cancel to 0 even for a swaying bone.
  EXPECT_GT(std::fabs(swayed._12) + std::fabs(swayed._21), 1e-4f);
  EXPECT_FLOAT_EQ(swayed._33, 1.0f);  // about z only
  // A strength set back to 0 leaves its axis on, with no amplitude.
  SetTuning(tuning, p + "Strength.z", 0.0f);
  EXPECT_TRUE(idle->noise.m_ZOn);
  skeleton.root->Update();
  ExpectMatrixNear(skeleton.Bone("Owl_armature_Spine_1")->m_WorldMatrix, Identity());
}
