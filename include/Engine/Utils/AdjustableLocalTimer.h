// A local timer whose speed change also applies to the interval since the last reading.
#pragma once

#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/Timer.h"

class CAdjustableLocalTimer : public CTimer {
public:
  explicit CAdjustableLocalTimer(CTimer *global = GetGlobalTimer());

  void SetSpeed(float speed) override;
  float GetSpeed() override;
  double GetTime() override;
  void SetTime(float time) override;
  float GetFrameTime() override;

private:
  float m_Speed = 1.0f;
  double m_Time = 0.0;
  double m_LastGlobalTime = 0.0;
  CTimer *m_Global;
};
