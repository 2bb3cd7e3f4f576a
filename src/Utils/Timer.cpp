/*
 * Gives CTimer bodies that do nothing: its setters, Tick, Pause and Resume change no state and its
 * getters return 0.
 */
#include "Engine/Utils/Timer.h"

void CTimer::SetSpeed(float) {}
float CTimer::GetSpeed() { return 0.0f; }
void CTimer::Tick() {}
void CTimer::SetTime(float) {}
float CTimer::GetFrameTime() { return 0.0f; }
float CTimer::GetAverageFrameTime() { return 0.0f; }
void CTimer::SetFrameTime(float) {}
void CTimer::Pause() {}
void CTimer::Resume() {}
CTimer::~CTimer() = default;
