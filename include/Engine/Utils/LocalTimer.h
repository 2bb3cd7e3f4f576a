// A timer that follows the global timer at a speed of its own; its time is brought up to date when read.
#pragma once

#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/Timer.h"

class CLocalTimer : public CTimer {
public:
  // Speed 1, time 0, starting from the global timer's current time.
  explicit CLocalTimer(CTimer *global = GetGlobalTimer());

  // The interval up to now still runs at the old speed.
  void SetSpeed(float speed) override;
  float GetSpeed() override;
  double GetTime() override;
  void SetTime(float time) override;
  float GetFrameTime() override;
  float GetAverageFrameTime() override;

protected:
  float m_Speed = 1.0f;
  double m_Time = 0.0;
  double m_LastGlobalTime = 0.0;
  CTimer *m_Global;
};
