#pragma once
// Puts the timers into test mode before any test runs: the global timer moves only when a test moves it.

#include <gtest/gtest.h>

#include "Engine/Utils/GlobalTimer.h"

namespace SceneTest {

class TimerTestMode : public testing::Environment {
public:
  void SetUp() override { SetTimerMode(TIMER_MODE_TEST); }
};

// Moves every local timer on by `seconds` of global time.
inline void AdvanceGlobalTime(double seconds) {
  GetGlobalTimer()->SetTime(static_cast<float>(GetGlobalTimer()->GetTime() + seconds));
}

}  // namespace SceneTest
