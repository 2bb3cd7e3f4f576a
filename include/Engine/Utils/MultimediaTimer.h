// A clock over the multimedia timer's milliseconds, with a speed of its own.
#pragma once

#include <cstdint>

#include "Engine/Utils/Timer.h"

class CMultimediaTimer : public CTimer {
public:
  CMultimediaTimer();

  void SetSpeed(float speed) override;
  double GetTime() override;
  void SetTime(float time) override;

private:
  std::uint32_t ReadMilliseconds() const;

  std::uint32_t m_Start = 0;
  std::uint32_t m_Period = 1;
  float m_Offset = 0.0f;
  float m_Speed = 1.0f;
};
