#include "Engine/Utils/QueryPerformanceTimer.h"

#include <cmath>

#include <windows.h>

#include "Engine/Utils/GlobalTimer.h"

namespace {
// In test mode one count is one millisecond of the global timer's time.
constexpr std::int64_t TEST_COUNTS_PER_SECOND = 1000;
}

CQueryPerformanceTimer::CQueryPerformanceTimer() {
  if (GetTimerMode() == TIMER_MODE_TEST) {
    m_CountsPerSecond = TEST_COUNTS_PER_SECOND;
  } else {
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) m_CountsPerSecond = frequency.QuadPart;
  }
  m_SecondsPerCount = 1.0 / static_cast<double>(m_CountsPerSecond);
  m_Start = ReadCount();
}

std::int64_t CQueryPerformanceTimer::ReadCount() const {
  if (GetTimerMode() == TIMER_MODE_TEST) return std::llround(GetGlobalTimer()->GetTime() * 1000.0);
  LARGE_INTEGER count;
  if (!QueryPerformanceCounter(&count)) return m_Start;
  return count.QuadPart;
}

double CQueryPerformanceTimer::GetTime() {
  return static_cast<double>(ReadCount() - m_Start) * m_SecondsPerCount + m_Offset;
}

void CQueryPerformanceTimer::SetTime(float time) {
  m_Offset = time;
  m_Start = ReadCount();
}
