#pragma once
// Shared by the object and modifier tests.

#include <d3dx9math.h>
#include <gtest/gtest.h>

#include "Engine/Utils/GlobalTimer.h"

namespace SceneTest {

// Puts the timers into test mode before any test runs: the global timer moves only when a test moves it.
class TimerTestMode : public testing::Environment {
public:
  void SetUp() override { SetTimerMode(TIMER_MODE_TEST); }
};

// Moves every local timer on by `seconds` of global time.
inline void AdvanceGlobalTime(double seconds) {
  GetGlobalTimer()->SetTime(static_cast<float>(GetGlobalTimer()->GetTime() + seconds));
}

inline D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, x, y, z);
  return m;
}

}  // namespace SceneTest
