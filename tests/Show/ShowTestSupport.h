// Cameras with key frames for the show's tests, on the test clock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Scene.pb.h"
#include "Engine/Utils/GlobalTimer.h"

namespace showtest {

// A camera named `name` whose keys move along x by `step` every `msPerKey` milliseconds.
inline std::unique_ptr<Camera> MovingCamera(const std::string &name, int keys, float step, int msPerKey = 1000) {
  ScenePack::Camera record;
  auto *object = record.mutable_object();
  object->set_name(name);
  object->set_animtimestart(0);
  object->set_animtimeend((keys - 1) * msPerKey);
  for (int k = 0; k < keys; ++k) {
    auto *frame = object->add_matrixframe();
    frame->set_time(k * msPerKey);
    for (int i = 0; i < 16; ++i) {
      float v = i % 5 == 0 ? 1.0f : 0.0f;
      if (i == 12) v = step * static_cast<float>(k);
      frame->mutable_matrix()->add_values(v);
    }
  }
  const float projection[16] = {1, 0, 0, 0, 0, 1.3333334f, 0, 0, 0, 0, 1.0001f, 1, 0, 0, -0.10001f, 0};
  for (float v : projection) record.mutable_projectionmatrix()->add_values(v);
  return std::make_unique<Camera>(record);
}

// The test clock, advanced in steps of 0.01 s.
inline void UseTestClock() { SetTimerMode(TIMER_MODE_TEST); }
inline void Advance(float seconds) {
  const int ticks = static_cast<int>(seconds * 100.0f + 0.5f);
  for (int i = 0; i < ticks; ++i) GetGlobalTimer()->Tick();
}

}  // namespace showtest
