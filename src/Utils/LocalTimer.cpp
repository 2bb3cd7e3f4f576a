#include "Engine/Utils/LocalTimer.h"

CLocalTimer::CLocalTimer(CTimer *global) : m_Global(global) { m_LastGlobalTime = m_Global->GetTime(); }

void CLocalTimer::SetSpeed(float speed) {
  GetTime();
  m_Speed = speed;
}

float CLocalTimer::GetSpeed() { return m_Speed; }

double CLocalTimer::GetTime() {
  const double now = m_Global->GetTime();
  m_Time += (now - m_LastGlobalTime) * m_Speed;
  m_LastGlobalTime = now;
  return m_Time;
}

void CLocalTimer::SetTime(float time) {
  m_Time = time;
  m_LastGlobalTime = m_Global->GetTime();
}

float CLocalTimer::GetFrameTime() { return m_Global->GetFrameTime() * m_Speed; }

float CLocalTimer::GetAverageFrameTime() { return m_Global->GetAverageFrameTime() * m_Speed; }
