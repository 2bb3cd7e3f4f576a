// The application clock: seconds since it started, not counting the time it was stopped (the
// monitor being off). Based on the performance counter, or the multimedia timer without one.
#pragma once

#include <cstdint>

class CAppClock {
public:
  CAppClock();
  void Start();
  void Stop();
  bool IsStopped() const { return m_Stopped; }
  // Seconds since the base, up to the stop while stopped.
  double GetAppTime();

private:
  double ReadSeconds();
  std::int64_t m_Frequency = 0;
  double m_Base = 0.0;
  double m_StopTime = 0.0;
  bool m_Stopped = true;
  bool m_Started = false;
};

// The process's one application clock.
CAppClock &GetAppClock();
