// The eyelids over the test clock: which kind of closing comes when, the lid angles on the way, and how the
// bones take them.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CreatureTestSupport.h"
#include "Engine/Tuning/TuningControl.h"
#include "Show/Creatures/EyelidAnimation.h"

using GlenUnits::EyelidAnimation;
using namespace CreatureTest;

namespace {

// An eyelid animation on a head with both lids, quick enough that a cycle takes about a second.
struct Eyes {
  Eyes() : skeleton({"Cat_armature_Eyelid_top", "Cat_armature_Eyelid_bottom"}) {
    for (EyelidAnimation::Params &p : lids->params) {
      p.openFrom = 0.5f;
      p.openTo = 1.0f;
      p.closedFrom = 0.1f;
      p.closedTo = 0.2f;
      p.moveTime = 0.125f;
    }
    lids->Attach(skeleton.root.get());
  }

  // The kinds of the next `cycles` closings, "B" for a blink and "S" for a squint.
  std::string Kinds(int cycles) {
    std::string kinds;
    int previous = lids->state;
    for (int frame = 0; frame < 100000 && static_cast<int>(kinds.size()) < cycles; ++frame) {
      const EyelidAnimation::Kind kind = lids->CurrentKind();
      Advance(Frame);
      lids->Update();
      if (previous == EyelidAnimation::Open && lids->state == EyelidAnimation::Closing)
        kinds += kind == EyelidAnimation::Blink ? 'B' : 'S';
      previous = lids->state;
    }
    return kinds;
  }

  Skeleton skeleton;
  std::shared_ptr<EyelidAnimation> lids = std::make_shared<EyelidAnimation>();
};

// The lengths of the runs of equal letters.
std::vector<std::pair<char, int>> Runs(const std::string &kinds) {
  std::vector<std::pair<char, int>> runs;
  for (char c : kinds) {
    if (runs.empty() || runs.back().first != c)
      runs.push_back({c, 1});
    else
      ++runs.back().second;
  }
  return runs;
}

}  // namespace

TEST(EyelidAnimation, KindsFollowTheCountSettings) {
  struct Case {
    const char *what;
    int blinkMin, blinkMax, squintMin, squintMax;
    std::string kinds;
  };
  const Case cases[] = {
      {"constructor counts alternate", 1, 1, 1, 1, "BSBSBSBSBS"},
      {"both pairs off: only blinks", 0, 0, 0, 0, "BBBBBBBBBB"},
      {"squints off: only blinks", 1, 1, 0, 0, "BBBBBBBBBB"},
      {"blinks off: only squints", 0, 0, 1, 1, "SSSSSSSSSS"},
      {"fixed runs", 3, 3, 2, 2, "BSSBBBSSBB"},
      // A maximum below its minimum leaves the range empty: runs take the minimum, with no division by zero.
      {"maximum below minimum", 3, 1, 2, 0, "BSSBBBSSBB"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::srand(5);
    Eyes eyes;
    eyes.lids->blinkCountMin = c.blinkMin;
    eyes.lids->blinkCountMax = c.blinkMax;
    eyes.lids->squintCountMin = c.squintMin;
    eyes.lids->squintCountMax = c.squintMax;
    EXPECT_EQ(eyes.Kinds(static_cast<int>(c.kinds.size())), c.kinds);
  }
}

TEST(EyelidAnimation, ShippedCatCountsAlternateRunsAfterOneBlink) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::srand(seed);
    Eyes eyes;
    eyes.lids->blinkCountMin = 2;
    eyes.lids->blinkCountMax = 4;
    eyes.lids->squintCountMin = 1;
    eyes.lids->squintCountMax = 2;
    const std::string kinds = eyes.Kinds(60);
    ASSERT_EQ(kinds.size(), 60u);
    const auto runs = Runs(kinds);
    ASSERT_GE(runs.size(), 4u);
    EXPECT_EQ(runs[0], std::make_pair('B', 1));
    bool longSquints = false, shortBlinks = false;
    // The last run may be cut short by the end of the record.
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
      if (runs[i].first == 'S') {
        EXPECT_GE(runs[i].second, 1);
        EXPECT_LE(runs[i].second, 2);
        longSquints = longSquints || runs[i].second == 2;
      } else {
        EXPECT_GE(runs[i].second, 2);
        EXPECT_LE(runs[i].second, 4);
        shortBlinks = shortBlinks || runs[i].second == 2;
      }
    }
    EXPECT_TRUE(longSquints);
    EXPECT_TRUE(shortBlinks);
  }
}

TEST(EyelidAnimation, LidsCloseAndOpenLinearlyWithTheKindsAngles) {
  std::srand(9);
  Eyes eyes;
  EyelidAnimation &lids = *eyes.lids;
  lids.params[EyelidAnimation::Blink].topAngle = -80.0f;
  lids.params[EyelidAnimation::Blink].bottomAngle = 40.0f;
  // The first frame after the attach starts the closing, which takes 8 frames.
  Advance(Frame);
  lids.Update();
  ASSERT_EQ(lids.state, EyelidAnimation::Closing);
  for (int i = 0; i < 4; ++i) {
    Advance(Frame);
    lids.Update();
  }
  EXPECT_FLOAT_EQ(lids.currentTopAngle, -40.0f);
  EXPECT_FLOAT_EQ(lids.currentBottomAngle, 20.0f);
  for (int i = 0; i < 4; ++i) {
    Advance(Frame);
    lids.Update();
  }
  EXPECT_EQ(lids.state, EyelidAnimation::Closed);
  EXPECT_FLOAT_EQ(lids.currentTopAngle, -80.0f);
  // Shut for 0.1 to 0.2 s, then opening back to 0.
  int frames = 0;
  while (lids.state != EyelidAnimation::Open && frames < 64) {
    Advance(Frame);
    lids.Update();
    ++frames;
  }
  EXPECT_EQ(lids.state, EyelidAnimation::Open);
  EXPECT_GE(frames, 8 + 6);
  EXPECT_LE(frames, 8 + 14);
  EXPECT_FLOAT_EQ(lids.currentTopAngle, 0.0f);
  EXPECT_FLOAT_EQ(lids.currentBottomAngle, 0.0f);
  EXPECT_EQ(lids.blinksLeft, 0);
  EXPECT_EQ(lids.squintsLeft, 1);
}

TEST(EyelidAnimation, AMoveTimeOfZeroClosesAtOnceWithoutLosingTheAngles) {
  std::srand(3);
  Eyes eyes;
  EyelidAnimation &lids = *eyes.lids;
  lids.params[EyelidAnimation::Blink].moveTime = 0.0f;
  Advance(Frame);
  lids.Update();
  ASSERT_EQ(lids.state, EyelidAnimation::Closing);
  // No time passes before the next step: the phase of no length is over, not 0 / 0.
  lids.Update();
  EXPECT_EQ(lids.state, EyelidAnimation::Closed);
  EXPECT_FLOAT_EQ(lids.currentTopAngle, -60.0f);
  EXPECT_FLOAT_EQ(lids.currentBottomAngle, 75.0f);
}

TEST(EyelidAnimation, BonesTakeTheTopOrBottomAngleAboutTheirXAxis) {
  Skeleton skeleton({"Owl_Eyelid_top_L", "Owl_Eyelid_bottom_L", "Owl_Eyelid_top_and_Eyelid_bottom", "Owl_Beak"});
  auto lids = std::make_shared<EyelidAnimation>();
  lids->Attach(skeleton.root.get());
  EXPECT_EQ(skeleton.Bone("Owl_Eyelid_top_L")->m_Modifiers.size(), 1u);
  EXPECT_EQ(skeleton.Bone("Owl_Eyelid_bottom_L")->m_Modifiers.size(), 1u);
  // A name with both parts gets the animation twice, and turns twice by the top angle.
  EXPECT_EQ(skeleton.Bone("Owl_Eyelid_top_and_Eyelid_bottom")->m_Modifiers.size(), 2u);
  EXPECT_TRUE(skeleton.Bone("Owl_Beak")->m_Modifiers.empty());
  EXPECT_EQ(skeleton.root->m_Modifiers.size(), 0u);
  EXPECT_EQ(lids->GetName(), "Undefined");

  lids->currentTopAngle = -30.0f;
  lids->currentBottomAngle = 45.0f;
  skeleton.root->Update();
  D3DXMATRIX top, bottom, twice;
  D3DXMatrixRotationX(&top, -30.0f * GlenUnits::DegreesToRadians);
  D3DXMatrixRotationX(&bottom, 45.0f * GlenUnits::DegreesToRadians);
  twice = top * top;
  ExpectMatrixNear(skeleton.Bone("Owl_Eyelid_top_L")->m_WorldMatrix, top);
  ExpectMatrixNear(skeleton.Bone("Owl_Eyelid_bottom_L")->m_WorldMatrix, bottom);
  ExpectMatrixNear(skeleton.Bone("Owl_Eyelid_top_and_Eyelid_bottom")->m_WorldMatrix, twice);
}

TEST(EyelidAnimation, WithoutARootTheEyesNeverClose) {
  auto lids = std::make_shared<EyelidAnimation>();
  lids->Attach(nullptr);
  for (int i = 0; i < 200; ++i) {
    Advance(Frame);
    lids->Update();
  }
  EXPECT_EQ(lids->state, EyelidAnimation::Open);
}

TEST(EyelidAnimation, TuningBindsBothKindsAndTruncatesTheCounts) {
  TuningControl tuning;
  const std::string prefix = "Units.Owl.Animations";
  tuning.GetValuePtr(prefix + ".Eyelids.Squint.Closed.To", 2.0f);
  tuning.GetValuePtr(prefix + ".Eyelids.Blink.CountMax", 4.9f);
  auto lids = std::make_shared<EyelidAnimation>();
  lids->BindTuning(tuning, prefix);
  // The file's values win; the others default to the constructor's.
  EXPECT_EQ(lids->params[EyelidAnimation::Squint].closedTo, 2.0f);
  EXPECT_EQ(lids->blinkCountMax, 4);
  EXPECT_EQ(*tuning.GetValuePtr(prefix + ".Eyelids.Blink.TopEyelidAngle", 0.0f), -60.0f);
  EXPECT_EQ(*tuning.GetValuePtr(prefix + ".Eyelids.Squint.CountMin", 0.0f), 1.0f);

  SetTuning(tuning, prefix + ".Eyelids.Blink.EyelidsMoveTime", 0.15f);
  SetTuning(tuning, prefix + ".Eyelids.Squint.CountMin", 2.7f);
  EXPECT_EQ(lids->params[EyelidAnimation::Blink].moveTime, 0.15f);
  EXPECT_EQ(lids->params[EyelidAnimation::Squint].moveTime, 0.5f);
  EXPECT_EQ(lids->squintCountMin, 2);

  // A change after the animation is gone reaches nothing.
  lids.reset();
  SetTuning(tuning, prefix + ".Eyelids.Blink.Open.From", 3.0f);
  SetTuning(tuning, prefix + ".Eyelids.Blink.CountMin", 3.0f);
}
