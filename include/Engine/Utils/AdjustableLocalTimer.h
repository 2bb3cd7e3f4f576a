// A local timer whose speed change also applies to the interval since the last reading.
#pragma once

#include "Engine/Utils/LocalTimer.h"

class CAdjustableLocalTimer : public CLocalTimer {
public:
  explicit CAdjustableLocalTimer(CTimer *global = GetGlobalTimer()) : CLocalTimer(global) {}

  // Only stores the speed: the time since the last reading is then counted at the new speed.
  void SetSpeed(float speed) override;
  // Reads the global time rounded to single precision.
  double GetTime() override;
  float GetAverageFrameTime() override;
};
