// The process-wide global timer, the timer mode and the local time that follows it.
#pragma once

#include <windows.h>

#include "Engine/Utils/Timer.h"

// Real time: the global timer follows the performance counter (or the multimedia timer).
constexpr int TIMER_MODE_REAL = 0;
// Test mode: the global timer advances a fixed step per Tick and every clock follows it.
constexpr int TIMER_MODE_TEST = 1;

// Set once by the application, before the first GetGlobalTimer.
void SetTimerMode(int mode);
int GetTimerMode();

// The global timer, made on first use and never destroyed.
CTimer *GetGlobalTimer();

// The system's local time; in test mode 2022-08-01 01:35:25.000 plus the global timer's time.
void GetCurrentLocalTime(SYSTEMTIME *time);
