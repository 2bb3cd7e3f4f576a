// Shared by the creature tests: the test clock, frames on it and small bone trees.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <d3dx9math.h>
#include <gtest/gtest.h>

#include "Engine/Scene/Object.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/GlobalTimer.h"

namespace CreatureTest {

// Puts the timers into test mode before any test runs: the global clock moves only when a test moves it.
class TimerTestMode : public ::testing::Environment {
public:
  void SetUp() override { SetTimerMode(TIMER_MODE_TEST); }
};

inline const ::testing::Environment *const g_TestMode = ::testing::AddGlobalTestEnvironment(new TimerTestMode);

// A frame of 1/64 s: every step is exact in binary, so the sequences are the same on every run.
constexpr double Frame = 1.0 / 64.0;

inline void Advance(double seconds) {
  GetGlobalTimer()->SetTime(static_cast<float>(GetGlobalTimer()->GetTime() + seconds));
}

// A root with bones below it, in the order given; each bone hangs below the root.
struct Skeleton {
  explicit Skeleton(const std::vector<std::string> &names) : root(std::make_unique<Object>("Root")) {
    for (const std::string &name : names) {
      bones.push_back(std::make_unique<Object>(name));
      Object::AttachTo(root.get(), bones.back().get());
    }
  }
  Object *Bone(const std::string &name) const {
    for (const auto &bone : bones)
      if (bone->m_Name == name) return bone.get();
    return nullptr;
  }
  std::unique_ptr<Object> root;
  std::vector<std::unique_ptr<Object>> bones;
};

// A change made on the panel: the parameter takes the value, then its bindings hear of it.
inline void SetTuning(TuningControl &tuning, const std::string &name, float value) {
  *tuning.GetValuePtr(name, value) = value;
  tuning.NotifyChanged(name, value);
}

inline D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

inline void ExpectMatrixNear(const D3DXMATRIX &a, const D3DXMATRIX &b, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(static_cast<const float *>(a)[i], static_cast<const float *>(b)[i], tolerance) << "element " << i;
}

}  // namespace CreatureTest
