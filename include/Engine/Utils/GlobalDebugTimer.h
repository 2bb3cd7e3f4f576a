// The global timer of test mode: a fixed step per Tick, whatever the real clock does.
#pragma once

#include "Engine/Utils/Timer.h"

class CGlobalDebugTimer : public CTimer {
public:
  // The single-precision 0.01 widened to double.
  static constexpr double DEFAULT_STEP = static_cast<double>(0.01f);

  void SetSpeed(float step) override;
  void Tick() override;
  double GetTime() override;
  void SetTime(float time) override;
  float GetFrameTime() override;

private:
  double m_Step = DEFAULT_STEP;
  double m_Time = 0.0;
};
