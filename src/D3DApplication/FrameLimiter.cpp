/*
 * Decides whether a frame is due by measuring the time since the last due frame and carrying the
 * remainder over.
 */
#include "D3DApplication/FrameLimiter.h"

#include <cmath>

#include <mmsystem.h>

#include "Engine/Utils/GlobalTimer.h"

DWORD CFrameLimiter::ReadMilliseconds(UINT timerResolution) {
  if (GetTimerMode() == TIMER_MODE_TEST)
    return static_cast<DWORD>(std::llround(GetGlobalTimer()->GetTime() * 1000.0));
  // A raised timer resolution must be given back with the same value, so both calls share one
  // condition.
  if (timerResolution != 0) timeBeginPeriod(timerResolution);
  const DWORD now = timeGetTime();
  if (timerResolution != 0) timeEndPeriod(timerResolution);
  return now;
}

bool CFrameLimiter::IsFrameDue(float maxFramesPerSecond) {
  const DWORD now = ReadMilliseconds(m_TimerResolution);
  if (!m_Started) {
    m_Started = true;
    m_Base = now;
  }
  // Unsigned difference: the millisecond count may wrap between passes.
  const float elapsed = static_cast<float>(now - m_Base) * 0.001f * m_Speed + m_Remainder;
  const float period = 1.0f / maxFramesPerSecond;
  if (elapsed < period) return false;
  // At 25 frames a second, 0.1 s elapsed gives one frame, and 0.02 s carries over.
  m_Remainder = std::fmod(elapsed, period);
  m_Base = now;
  return true;
}

float MaxFramesPerSecondForRefreshRate(unsigned int refreshRate) {
  return refreshRate != 0 && refreshRate % 25 == 0 ? 25.0f : 30.0f;
}
