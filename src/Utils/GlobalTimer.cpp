#include "Engine/Utils/GlobalTimer.h"

#include <atomic>
#include <cmath>

#include "Engine/Utils/GlobalDebugTimer.h"
#include "Engine/Utils/GlobalRealTimer.h"
#include "Engine/Utils/MultimediaTimer.h"
#include "Engine/Utils/QueryPerformanceTimer.h"

namespace {
std::atomic<int> g_TimerMode{TIMER_MODE_REAL};

bool HasPerformanceCounter() {
  LARGE_INTEGER frequency;
  return QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0;
}

CTimer *GetRealTimer() {
  // Never destroyed: local timers everywhere hold it until the process ends.
  static CTimer *const timer = HasPerformanceCounter()
                                   ? static_cast<CTimer *>(new CGlobalRealTimer<CQueryPerformanceTimer>)
                                   : static_cast<CTimer *>(new CGlobalRealTimer<CMultimediaTimer>);
  return timer;
}

CTimer *GetDebugTimer() {
  static CTimer *const timer = new CGlobalDebugTimer;
  return timer;
}
}  // namespace

void SetTimerMode(int mode) { g_TimerMode.store(mode); }

int GetTimerMode() { return g_TimerMode.load(); }

CTimer *GetGlobalTimer() { return GetTimerMode() == TIMER_MODE_TEST ? GetDebugTimer() : GetRealTimer(); }

void GetCurrentLocalTime(SYSTEMTIME *time) {
  if (time == nullptr) return;
  if (GetTimerMode() != TIMER_MODE_TEST) {
    GetLocalTime(time);
    return;
  }
  SYSTEMTIME start = {};
  start.wYear = 2022;
  start.wMonth = 8;
  start.wDay = 1;
  start.wDayOfWeek = 1;
  start.wHour = 1;
  start.wMinute = 35;
  start.wSecond = 25;
  FILETIME fileTime;
  SystemTimeToFileTime(&start, &fileTime);
  ULARGE_INTEGER ticks;
  ticks.u.LowPart = fileTime.dwLowDateTime;
  ticks.u.HighPart = fileTime.dwHighDateTime;
  const double seconds = GetGlobalTimer()->GetTime();
  if (seconds > 0.0) ticks.QuadPart += static_cast<ULONGLONG>(std::llround(seconds * 1e7));
  fileTime.dwLowDateTime = ticks.u.LowPart;
  fileTime.dwHighDateTime = ticks.u.HighPart;
  FileTimeToSystemTime(&fileTime, time);
}
