// The frame limiter: a frame is due once a period of the maximum frame rate has passed; what is
// left over of a period carries into the next one, so late passes do not lower the average rate.
#pragma once

#include <windows.h>

class CFrameLimiter {
public:
  // True when a frame is due at the given maximum rate; a due frame consumes whole periods.
  bool IsFrameDue(float maxFramesPerSecond);
  // Milliseconds of the limiter's clock: the multimedia timer, or in test mode the global timer.
  static DWORD ReadMilliseconds(UINT timerResolution);

  void SetTimerResolution(UINT resolution) { m_TimerResolution = resolution; }
  float GetRemainder() const { return m_Remainder; }

private:
  bool m_Started = false;
  DWORD m_Base = 0;
  float m_Speed = 1.0f;
  float m_Remainder = 0.0f;
  UINT m_TimerResolution = 0;
};

// The cap for a monitor: 25 frames a second where the refresh rate is a multiple of 25, else 30.
// A rate of 0 (not reported) counts as unknown and gets 30.
float MaxFramesPerSecondForRefreshRate(unsigned int refreshRate);
