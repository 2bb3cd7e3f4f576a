// The global timer of real time: advanced once per frame from a clock, with speed, pause and average.
#pragma once

#include <cstdint>

#include "Engine/Utils/Timer.h"

// Builds a scaled running time from a Clock: each unpaused Tick adds the clock time since the last
// reading, multiplied by the speed. Between ticks the time stands still, so code that reads it
// within one frame agrees.
template <class Clock>
class CGlobalRealTimer : public CTimer {
public:
  CGlobalRealTimer() { m_LastReading = m_Clock.GetTime(); }

  // Applies from the next Tick, to the whole interval since the last reading, including what has
  // already elapsed.
  void SetSpeed(float speed) override { m_Speed = speed; }
  float GetSpeed() override { return static_cast<float>(m_Speed); }

  void Tick() override {
    if (m_Paused) return;
    const double reading = static_cast<float>(m_Clock.GetTime());
    m_FrameTime = (reading - m_LastReading) * m_Speed;
    m_LastReading = reading;
    m_Time += m_FrameTime;
    ++m_FrameCount;
  }

  double GetTime() override { return m_Time; }

  void SetTime(float time) override {
    m_FrameTime = 0.0;
    m_Time = time;
    m_AveragingBase = time;
    m_LastReading = m_Clock.GetTime();
    m_FrameCount = 0;
    m_PausedAt = 0.0;
  }

  float GetFrameTime() override { return static_cast<float>(m_FrameTime); }

  // Scaled time per Tick since the last SetTime: going from 10 to 10.5 in 25 ticks gives 0.02.
  float GetAverageFrameTime() override {
    if (m_FrameCount == 0) return 0.0f;
    return static_cast<float>((m_Time - m_AveragingBase) / m_FrameCount);
  }

  // Replaces only the reported frame time, until the next unpaused Tick; m_Time does not move.
  void SetFrameTime(float value) override { m_FrameTime = value; }

  void Pause() override {
    if (m_Paused) return;
    m_Paused = true;
    m_FrameTime = 0.0;
    m_PausedAt = m_Clock.GetTime();
  }

  // The paused interval counts neither in the time nor in the average frame time.
  void Resume() override {
    if (!m_Paused) return;
    m_Paused = false;
    m_LastReading = m_Clock.GetTime();
  }

private:
  double m_Speed = 1.0;
  double m_Time = 0.0;
  double m_LastReading = 0.0;
  double m_FrameTime = 0.0;
  Clock m_Clock;
  double m_PausedAt = 0.0;
  bool m_Paused = false;
  std::uint32_t m_FrameCount = 0;
  double m_AveragingBase = 0.0;
};
