#include "Engine/Utils/MultimediaTimer.h"

#include <cmath>

#include <windows.h>

#include "Engine/Utils/GlobalTimer.h"

CMultimediaTimer::CMultimediaTimer() {
  TIMECAPS caps;
  if (timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR && caps.wPeriodMin > 0) m_Period = caps.wPeriodMin;
  m_Start = ReadMilliseconds();
}

std::uint32_t CMultimediaTimer::ReadMilliseconds() const {
  // In test mode the milliseconds are those of the global timer's time.
  if (GetTimerMode() == TIMER_MODE_TEST)
    return static_cast<std::uint32_t>(std::llround(GetGlobalTimer()->GetTime() * 1000.0));
  timeBeginPeriod(m_Period);
  const DWORD now = timeGetTime();
  timeEndPeriod(m_Period);
  return now;
}

double CMultimediaTimer::GetTime() {
  // Unsigned difference: the 32-bit millisecond count may wrap between readings.
  const std::uint32_t elapsed = ReadMilliseconds() - m_Start;
  return static_cast<double>(elapsed) * 0.001 * m_Speed + m_Offset;
}

void CMultimediaTimer::SetTime(float time) {
  m_Start = ReadMilliseconds();
  m_Offset = time;
}

void CMultimediaTimer::SetSpeed(float speed) {
  SetTime(static_cast<float>(GetTime()));
  m_Speed = speed;
}
