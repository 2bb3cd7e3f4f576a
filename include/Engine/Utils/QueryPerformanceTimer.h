// A clock over the performance counter.
#pragma once

#include <cstdint>

#include "Engine/Utils/Timer.h"

// Turns 64-bit performance counts into seconds, keeping a start count, the seconds per count and
// an offset as state.
class CQueryPerformanceTimer : public CTimer {
public:
  CQueryPerformanceTimer();

  double GetTime() override;
  void SetTime(float time) override;

private:
  std::int64_t ReadCount() const;

  std::int64_t m_Start = 0;
  std::int64_t m_CountsPerSecond = 1;
  double m_SecondsPerCount = 1.0;
  double m_Offset = 0.0;
};
