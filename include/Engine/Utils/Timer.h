// Base of every time source of the animation: seconds as double, frame times as float.
#pragma once

class CTimer {
public:
  virtual void SetSpeed(float speed);
  virtual float GetSpeed();
  virtual void Tick();
  virtual double GetTime() = 0;
  virtual void SetTime(float time);
  virtual float GetFrameTime();
  virtual float GetAverageFrameTime();
  virtual void SetFrameTime(float value);
  virtual void Pause();
  virtual void Resume();
  virtual ~CTimer();
};
