#include "Engine/Utils/AdjustableLocalTimer.h"

void CAdjustableLocalTimer::SetSpeed(float speed) { m_Speed = speed; }

double CAdjustableLocalTimer::GetTime() {
  const double now = static_cast<float>(m_Global->GetTime());
  m_Time += (now - m_LastGlobalTime) * m_Speed;
  m_LastGlobalTime = now;
  return m_Time;
}

float CAdjustableLocalTimer::GetAverageFrameTime() { return 0.0f; }
