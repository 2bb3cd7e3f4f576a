// The timers in real time: the global timer follows the performance counter, and the real timer's rules
// checked over a clock that the test moves itself.
#include <gtest/gtest.h>

#include "Engine/Utils/GlobalDebugTimer.h"
#include "Engine/Utils/GlobalRealTimer.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/LocalTimer.h"
#include "Engine/Utils/QueryPerformanceTimer.h"

namespace {

double g_ClockSeconds = 0.0;

class CTestClock : public CTimer {
public:
  double GetTime() override { return g_ClockSeconds; }
};

}  // namespace

TEST(RealModeTimers, GlobalTimerRunsOnTheRealClock) {
  ASSERT_EQ(GetTimerMode(), TIMER_MODE_REAL);
  CTimer *global = GetGlobalTimer();
  EXPECT_EQ(dynamic_cast<CGlobalDebugTimer *>(global), nullptr);
  EXPECT_NE(dynamic_cast<CGlobalRealTimer<CQueryPerformanceTimer> *>(global), nullptr);
  double last = global->GetTime();
  for (int i = 0; i < 5; ++i) {
    global->Tick();
    EXPECT_GE(global->GetTime(), last);
    EXPECT_GE(global->GetFrameTime(), 0.0f);
    last = global->GetTime();
  }
  CLocalTimer local;
  global->Tick();
  EXPECT_GE(local.GetTime(), 0.0);
}

TEST(RealModeTimers, TickRoundsTheClockToSinglePrecision) {
  g_ClockSeconds = 0.0;
  CGlobalRealTimer<CTestClock> timer;
  g_ClockSeconds = 1.0 / 3.0;
  timer.Tick();
  EXPECT_EQ(timer.GetTime(), static_cast<double>(static_cast<float>(1.0 / 3.0)));
}

TEST(RealModeTimers, PauseStopsTimeAndFrames) {
  g_ClockSeconds = 100.0;
  CGlobalRealTimer<CTestClock> timer;
  g_ClockSeconds = 100.5;
  timer.Tick();
  EXPECT_DOUBLE_EQ(timer.GetTime(), 0.5);

  timer.Pause();
  timer.Pause();
  g_ClockSeconds = 110.5;
  timer.Tick();
  EXPECT_EQ(timer.GetFrameTime(), 0.0f);
  timer.Resume();
  timer.Resume();
  g_ClockSeconds = 111.0;
  timer.Tick();
  EXPECT_DOUBLE_EQ(timer.GetTime(), 1.0);
  EXPECT_FLOAT_EQ(timer.GetFrameTime(), 0.5f);
  EXPECT_FLOAT_EQ(timer.GetAverageFrameTime(), 0.5f);
}

TEST(RealModeTimers, NegativeSpeedRunsBackwards) {
  g_ClockSeconds = 0.0;
  CGlobalRealTimer<CTestClock> global;
  CLocalTimer local(&global);
  local.SetSpeed(-1.0f);
  local.SetTime(5.0f);
  g_ClockSeconds = 1.0;
  global.Tick();
  EXPECT_DOUBLE_EQ(local.GetTime(), 4.0);
  EXPECT_FLOAT_EQ(local.GetFrameTime(), -1.0f);
  EXPECT_FLOAT_EQ(local.GetAverageFrameTime(), -1.0f);
}
