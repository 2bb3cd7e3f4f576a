// Every test here runs the timers in test mode, where the global timer advances a fixed step per Tick.
#include <cmath>

#include <gtest/gtest.h>

#include "Engine/Utils/AdjustableLocalTimer.h"
#include "Engine/Utils/GlobalDebugTimer.h"
#include "Engine/Utils/GlobalRealTimer.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/LocalTimer.h"
#include "Engine/Utils/MultimediaTimer.h"
#include "Engine/Utils/QueryPerformanceTimer.h"

namespace {

class TestModeTimers : public ::testing::Test {
protected:
  void SetUp() override {
    SetTimerMode(TIMER_MODE_TEST);
    GetGlobalTimer()->SetSpeed(0.01f);
    GetGlobalTimer()->SetTime(0.0f);
  }

  // Whole seconds of global time, with a step of one second.
  static void AdvanceSeconds(int seconds) {
    CTimer *global = GetGlobalTimer();
    global->SetSpeed(1.0f);
    for (int i = 0; i < seconds; ++i) global->Tick();
  }
};

}  // namespace

TEST_F(TestModeTimers, GlobalTimerIsTheFixedStepTimer) {
  CTimer *global = GetGlobalTimer();
  EXPECT_NE(dynamic_cast<CGlobalDebugTimer *>(global), nullptr);
  EXPECT_EQ(global, GetGlobalTimer());

  global->SetSpeed(0.01f);
  double expected = 0.0;
  for (int i = 0; i < 100; ++i) {
    global->Tick();
    expected += 0.009999999776482582;
  }
  EXPECT_EQ(global->GetTime(), expected);
  EXPECT_EQ(global->GetFrameTime(), 0.01f);
  EXPECT_EQ(global->GetSpeed(), 0.0f);
  EXPECT_EQ(global->GetAverageFrameTime(), 0.0f);

  // Pause and frame-time overrides do not apply to the fixed step.
  global->Pause();
  global->Tick();
  global->SetFrameTime(5.0f);
  EXPECT_EQ(global->GetTime(), expected + 0.009999999776482582);
  EXPECT_EQ(global->GetFrameTime(), 0.01f);
}

TEST_F(TestModeTimers, DebugTimerDefaultStepIsTheWidenedSinglePrecisionHundredth) {
  CGlobalDebugTimer timer;
  timer.Tick();
  EXPECT_EQ(timer.GetTime(), 0.009999999776482582);
  timer.SetTime(2.5f);
  EXPECT_EQ(timer.GetTime(), 2.5);
}

TEST_F(TestModeTimers, LocalTimerSpeeds) {
  struct Case {
    float speed;
    float start;
    int seconds;
    double expected;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 3, 3.0}, {-1.0f, 5.0f, 1, 4.0}, {0.5f, 1.0f, 2, 2.0}, {0.0f, 7.0f, 4, 7.0}, {-2.0f, 1.0f, 2, -3.0},
  };
  for (const Case &c : cases) {
    CLocalTimer timer;
    timer.SetSpeed(c.speed);
    timer.SetTime(c.start);
    AdvanceSeconds(c.seconds);
    EXPECT_EQ(timer.GetTime(), c.expected) << "speed " << c.speed;
    EXPECT_EQ(timer.GetSpeed(), c.speed);
    EXPECT_EQ(timer.GetFrameTime(), 1.0f * c.speed);
  }
}

TEST_F(TestModeTimers, LocalTimerStartsAtZeroFromTheCurrentGlobalTime) {
  AdvanceSeconds(10);
  CLocalTimer timer;
  EXPECT_EQ(timer.GetTime(), 0.0);
  AdvanceSeconds(2);
  EXPECT_EQ(timer.GetTime(), 2.0);
}

TEST_F(TestModeTimers, SetSpeedKeepsTheTimeAlreadyRun) {
  CLocalTimer local;
  CAdjustableLocalTimer adjustable;
  AdvanceSeconds(1);
  local.SetSpeed(2.0f);
  adjustable.SetSpeed(2.0f);
  AdvanceSeconds(1);
  // The local timer counted its first second at speed 1; the adjustable one counts it at the new speed.
  EXPECT_EQ(local.GetTime(), 3.0);
  EXPECT_EQ(adjustable.GetTime(), 4.0);

  // A read in between fixes the interval so far for both.
  CAdjustableLocalTimer read;
  AdvanceSeconds(1);
  EXPECT_EQ(read.GetTime(), 1.0);
  read.SetSpeed(2.0f);
  AdvanceSeconds(1);
  EXPECT_EQ(read.GetTime(), 3.0);
  EXPECT_EQ(read.GetAverageFrameTime(), 0.0f);
}

TEST_F(TestModeTimers, LocalTimerReadsOnlyWhenAsked) {
  // Time is computed from the global timer at the read, however many frames went by.
  CLocalTimer timer;
  timer.SetSpeed(-1.0f);
  timer.SetTime(3.0f);
  AdvanceSeconds(1);
  AdvanceSeconds(1);
  EXPECT_EQ(timer.GetTime(), 1.0);
  EXPECT_EQ(timer.GetTime(), 1.0);
}

TEST_F(TestModeTimers, ClocksFollowTheGlobalTimeInMilliseconds) {
  AdvanceSeconds(5);
  CQueryPerformanceTimer performance;
  CMultimediaTimer multimedia;
  EXPECT_EQ(performance.GetTime(), 0.0);
  EXPECT_EQ(multimedia.GetTime(), 0.0);

  GetGlobalTimer()->SetSpeed(0.25f);
  GetGlobalTimer()->Tick();
  EXPECT_DOUBLE_EQ(performance.GetTime(), 0.25);
  EXPECT_DOUBLE_EQ(multimedia.GetTime(), 0.25);

  performance.SetTime(10.0f);
  multimedia.SetTime(10.0f);
  GetGlobalTimer()->Tick();
  EXPECT_DOUBLE_EQ(performance.GetTime(), 10.25);
  EXPECT_DOUBLE_EQ(multimedia.GetTime(), 10.25);
}

TEST_F(TestModeTimers, MultimediaTimerSpeedChangeDoesNotJump) {
  CMultimediaTimer timer;
  AdvanceSeconds(2);
  timer.SetSpeed(3.0f);
  EXPECT_DOUBLE_EQ(timer.GetTime(), 2.0);
  AdvanceSeconds(1);
  EXPECT_DOUBLE_EQ(timer.GetTime(), 5.0);
}

TEST_F(TestModeTimers, RealTimerPauseShowsNoJump) {
  CGlobalRealTimer<CQueryPerformanceTimer> real;
  AdvanceSeconds(1);
  real.Tick();
  EXPECT_DOUBLE_EQ(real.GetTime(), 1.0);
  EXPECT_FLOAT_EQ(real.GetFrameTime(), 1.0f);

  real.Pause();
  EXPECT_EQ(real.GetFrameTime(), 0.0f);
  for (int i = 0; i < 10; ++i) {
    AdvanceSeconds(1);
    real.Tick();
    EXPECT_EQ(real.GetFrameTime(), 0.0f);
  }
  EXPECT_DOUBLE_EQ(real.GetTime(), 1.0);

  real.Resume();
  EXPECT_DOUBLE_EQ(real.GetTime(), 1.0);
  AdvanceSeconds(1);
  real.Tick();
  EXPECT_DOUBLE_EQ(real.GetTime(), 2.0);
  EXPECT_FLOAT_EQ(real.GetFrameTime(), 1.0f);
  // Two frames of one second each: the pause leaves the average alone.
  EXPECT_FLOAT_EQ(real.GetAverageFrameTime(), 1.0f);
}

TEST_F(TestModeTimers, RealTimerSpeedAndSetTime) {
  CGlobalRealTimer<CMultimediaTimer> real;
  EXPECT_EQ(real.GetSpeed(), 1.0f);
  real.SetSpeed(2.0f);
  AdvanceSeconds(1);
  real.Tick();
  EXPECT_DOUBLE_EQ(real.GetTime(), 2.0);
  EXPECT_FLOAT_EQ(real.GetFrameTime(), 2.0f);

  real.SetTime(100.0f);
  EXPECT_EQ(real.GetTime(), 100.0);
  EXPECT_EQ(real.GetFrameTime(), 0.0f);
  EXPECT_EQ(real.GetAverageFrameTime(), 0.0f);
  AdvanceSeconds(3);
  real.Tick();
  EXPECT_DOUBLE_EQ(real.GetTime(), 106.0);
  EXPECT_FLOAT_EQ(real.GetAverageFrameTime(), 6.0f);

  real.SetFrameTime(0.5f);
  EXPECT_EQ(real.GetFrameTime(), 0.5f);
}

TEST_F(TestModeTimers, CurrentLocalTimeIsTheFixedMomentPlusGlobalTime) {
  struct Case {
    float globalTime;
    WORD day, dayOfWeek, hour, minute, second, milliseconds;
  };
  const Case cases[] = {
      {0.0f, 1, 1, 1, 35, 25, 0},
      {3661.5f, 1, 1, 2, 36, 26, 500},
      {86400.0f * 2 + 0.25f, 3, 3, 1, 35, 25, 250},
  };
  for (const Case &c : cases) {
    GetGlobalTimer()->SetTime(c.globalTime);
    SYSTEMTIME now = {};
    GetCurrentLocalTime(&now);
    EXPECT_EQ(now.wYear, 2022);
    EXPECT_EQ(now.wMonth, 8);
    EXPECT_EQ(now.wDay, c.day);
    EXPECT_EQ(now.wDayOfWeek, c.dayOfWeek);
    EXPECT_EQ(now.wHour, c.hour);
    EXPECT_EQ(now.wMinute, c.minute);
    EXPECT_EQ(now.wSecond, c.second);
    EXPECT_EQ(now.wMilliseconds, c.milliseconds) << "global time " << c.globalTime;
  }
}
