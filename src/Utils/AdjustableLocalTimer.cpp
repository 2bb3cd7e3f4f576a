#include "Engine/Utils/AdjustableLocalTimer.h"

CAdjustableLocalTimer::CAdjustableLocalTimer(CTimer *global) : m_Global(global) {
  m_LastGlobalTime = m_Global->GetTime();
}

void CAdjustableLocalTimer::SetSpeed(float speed) { m_Speed = speed; }

float CAdjustableLocalTimer::GetSpeed() { return m_Speed; }

double CAdjustableLocalTimer::GetTime() {
  const double now = static_cast<float>(m_Global->GetTime());
  m_Time += (now - m_LastGlobalTime) * m_Speed;
  m_LastGlobalTime = now;
  return m_Time;
}

void CAdjustableLocalTimer::SetTime(float time) {
  m_Time = time;
  m_LastGlobalTime = m_Global->GetTime();
}

float CAdjustableLocalTimer::GetFrameTime() { return m_Global->GetFrameTime() * m_Speed; }
