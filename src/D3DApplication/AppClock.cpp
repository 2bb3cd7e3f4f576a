#include "D3DApplication/AppClock.h"

#include <windows.h>

#include <mmsystem.h>

#include "Engine/Utils/GlobalTimer.h"

CAppClock::CAppClock() {
  LARGE_INTEGER frequency;
  if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) m_Frequency = frequency.QuadPart;
}

double CAppClock::ReadSeconds() {
  // The test clock drives every clock in test mode, this one too.
  if (GetTimerMode() == TIMER_MODE_TEST) return GetGlobalTimer()->GetTime();
  if (m_Frequency > 0) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(m_Frequency);
  }
  return static_cast<double>(timeGetTime()) * 0.001;
}

void CAppClock::Start() {
  const double now = ReadSeconds();
  if (!m_Started) {
    // The first start sets the base; until then the clock reads 0.
    m_Started = true;
    m_Base = now;
  } else if (m_Stopped) {
    m_Base += now - m_StopTime;
  }
  m_Stopped = false;
}

void CAppClock::Stop() {
  if (m_Stopped) return;
  m_StopTime = ReadSeconds();
  m_Stopped = true;
}

double CAppClock::GetAppTime() {
  if (!m_Started) return 0.0;
  return (m_Stopped ? m_StopTime : ReadSeconds()) - m_Base;
}

CAppClock &GetAppClock() {
  static CAppClock clock;
  return clock;
}
