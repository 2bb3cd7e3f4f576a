#include "Engine/Utils/Assert.h"

#include <gtest/gtest.h>

#include "AssertOff.h"

#if FERNMOOR_ASSERTS

TEST(InternalInvariants, AFailedAssertionNamesItsConditionAndStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int rows = 3;
  EXPECT_DEATH(FM_ASSERT(rows == 4), "AssertTest.cpp:[0-9]+: internal invariant failed: rows == 4");
}

TEST(InternalInvariants, AHoldingAssertionEvaluatesItsConditionOnce) {
  int evaluations = 0;
  FM_ASSERT(++evaluations == 1);
  EXPECT_EQ(evaluations, 1);
}

#endif

// What a release build makes of FM_ASSERT, in a source compiled as release compiles it.
TEST(InternalInvariants, WithoutAssertsTheConditionIsNeverEvaluated) {
  EXPECT_EQ(AssertOff::EvaluationsOfAFailingAssertion(), 0);
}
