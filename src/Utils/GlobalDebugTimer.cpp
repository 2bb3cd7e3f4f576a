#include "Engine/Utils/GlobalDebugTimer.h"

void CGlobalDebugTimer::SetSpeed(float step) { m_Step = step; }
void CGlobalDebugTimer::Tick() { m_Time += m_Step; }
double CGlobalDebugTimer::GetTime() { return m_Time; }
void CGlobalDebugTimer::SetTime(float time) { m_Time = time; }
float CGlobalDebugTimer::GetFrameTime() { return static_cast<float>(m_Step); }
