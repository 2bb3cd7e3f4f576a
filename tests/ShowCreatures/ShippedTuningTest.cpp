// The player's own tuning file reaches the creatures: every value it gives the units arrives in the field that
// the bound key drives, so a misnamed key would leave the constructor value in place.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "CreatureTestSupport.h"
#include "Engine/Tuning/TuningControl.h"
#include "Show/Creatures/BellyAnimation.h"
#include "Show/Creatures/EarAnimation.h"
#include "Show/Creatures/EyelidAnimation.h"
#include "Show/Creatures/HeadRotationModifier.h"
#include "Show/Creatures/TailAnimation.h"

namespace {

// Each test gets its own TuningControl, because gtest builds a fresh fixture object per test. The
// file is loaded before anything is bound, so a test passes only if BindTuning hands over values
// that were loaded before the key was bound.
class ShippedTuning : public ::testing::Test {
protected:
  // A fatal failure here makes gtest skip the test body, so an unreadable file shows up as one
  // failure rather than a long list of wrong values.
  void SetUp() override { ASSERT_TRUE(tuning.LoadFileReportingLines(FERNMOOR_PLAYER_TUNING, 0)); }
  TuningControl tuning;
};

TEST_F(ShippedTuning, EyelidValuesOfBothUnitsArrive) {
  struct Case {
    const char *unit;
    float blinkClosedTo, blinkTop, blinkBottom, blinkMove, squintClosedFrom, squintTop, squintBottom;
  };
  const Case cases[] = {
      {"Owl", 0.1f, -90.0f, 15.0f, 0.15f, 1.0f, -40.0f, 15.0f},
      {"Cat", 0.2f, -60.0f, 75.0f, 0.2f, 1.0f, -35.0f, 45.0f},
  };
  for (const Case &c : cases) {
    // Both units run through the same assertions, so the trace is what tells an owl failure from a
    // cat failure.
    SCOPED_TRACE(c.unit);
    auto lids = std::make_shared<GlenUnits::EyelidAnimation>();
    // The unit's name is part of the key path: "Units.Cat.Animations" leads to keys such as
    // "Units.Cat.Animations.Eyelids.Blink.TopEyelidAngle".
    lids->BindTuning(tuning, std::string("Units.") + c.unit + ".Animations");
    const auto &blink = lids->params[GlenUnits::EyelidAnimation::Blink];
    const auto &squint = lids->params[GlenUnits::EyelidAnimation::Squint];
    EXPECT_FLOAT_EQ(blink.openFrom, 5.0f);
    EXPECT_FLOAT_EQ(blink.openTo, 9.0f);
    EXPECT_FLOAT_EQ(blink.closedTo, c.blinkClosedTo);
    EXPECT_FLOAT_EQ(blink.topAngle, c.blinkTop);
    EXPECT_FLOAT_EQ(blink.bottomAngle, c.blinkBottom);
    EXPECT_FLOAT_EQ(blink.moveTime, c.blinkMove);
    EXPECT_FLOAT_EQ(squint.closedFrom, c.squintClosedFrom);
    EXPECT_FLOAT_EQ(squint.closedTo, 2.0f);
    EXPECT_FLOAT_EQ(squint.topAngle, c.squintTop);
    EXPECT_FLOAT_EQ(squint.bottomAngle, c.squintBottom);
    EXPECT_FLOAT_EQ(squint.moveTime, 0.5f);
    EXPECT_EQ(lids->blinkCountMin, 2);
    EXPECT_EQ(lids->blinkCountMax, 4);
    EXPECT_EQ(lids->squintCountMin, 1);
    EXPECT_EQ(lids->squintCountMax, 2);
  }
}

TEST_F(ShippedTuning, TheCatsBodyValuesArrive) {
  const std::string prefix = "Units.Cat.Animations";
  auto ear = std::make_shared<GlenUnits::EarAnimation>(true);
  auto belly = std::make_shared<GlenUnits::BellyAnimation>();
  auto tail = std::make_shared<GlenUnits::TailAnimation>();
  // All three bind under one prefix, so the part of the key after it has to keep their values
  // apart.
  ear->BindTuning(tuning, prefix);
  belly->BindTuning(tuning, prefix);
  tail->BindTuning(tuning, prefix);
  EXPECT_FLOAT_EQ(ear->angleMin, -45.0f);
  EXPECT_FLOAT_EQ(ear->angleMax, 45.0f);
  EXPECT_FLOAT_EQ(ear->intervalMin, 1.0f);
  EXPECT_FLOAT_EQ(ear->speedMin, 90.0f);
  EXPECT_FLOAT_EQ(belly->duration, 2.4f);
  EXPECT_FLOAT_EQ(belly->holdDuration, 0.0f);
  EXPECT_FLOAT_EQ(belly->maxScaleChange, 0.2f);
  EXPECT_FLOAT_EQ(tail->intervalMax, 4.0f);
  EXPECT_FLOAT_EQ(tail->angleMin, 13.0f);
  EXPECT_FLOAT_EQ(tail->moveSpeed, 30.0f);
  // This tail has been given no bones, so the number is expected as the file states it, not cut
  // down to the bones at hand.
  EXPECT_EQ(tail->numBones, 6);
}

TEST_F(ShippedTuning, HeadRotationValuesArrive) {
  auto head = std::make_shared<CameraAwareTargetedHeadRotationModifier>(nullptr);
  // Head values live outside the prefixes of the single units: one set serves every head.
  head->BindTuning(tuning, "Units.HeadRotation");
  EXPECT_FLOAT_EQ(head->minLookTime, 2.0f);
  EXPECT_FLOAT_EQ(head->maxLookTime, 6.0f);
  EXPECT_FLOAT_EQ(head->nextTargetIntervalMax, 0.0f);
  EXPECT_FLOAT_EQ(head->rotationSpeedFactor, 0.07f);
  EXPECT_FLOAT_EQ(head->horizAngleLimit, 60.0f);
  EXPECT_FLOAT_EQ(head->vertAngleLimit, 140.0f);
  EXPECT_FLOAT_EQ(head->cameraTrackingProbability, 0.3f);
}

}  // namespace
