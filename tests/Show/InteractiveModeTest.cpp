// The mouse parallax: the filtered cursor movement, the limits with their overshoot and eased return, the two
// modes' cursor handling and the camera it draws through. Input is injected; the clock is the test clock.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <fernmoor_user.h>

#include "Engine/Scene/Camera.h"
#include "Engine/Tuning/TuningControl.h"
#include "ShowTestSupport.h"
#include "Show/Scene/InteractiveMode.h"

namespace {

// Puts the mouse parallax through single frames with an injected cursor. The pixels moved become a
// filtered yaw and pitch velocity, each axis adds its part to its angle, and a turned copy of the
// source camera comes back as the view. The window exists only as a route in the platform layer,
// which fixes its rectangle. The usual order is to bind the tuning, enable the mode, prime the
// cursor and apply it to the view. The axis tests at the end push a bare axis against its limits.
constexpr float kDegrees = 0.017453292f;

LRESULT CALLBACK NoProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

class Parallax : public ::testing::Test {
protected:
  // Routes and injected input belong to the platform layer, not to the fixture. Input is reset
  // here and the route taken down in TearDown, or one test's cursor would be the next one's start.
  void SetUp() override {
    showtest::UseTestClock();
    fernmoor::platform::ResetInput();
    fernmoor::platform::RegisterWindowRoute(window, 0, NoProc);
    // The centre is (100 + 901) / 2 = 500 and (50 + 651) / 2 = 350 in whole pixels; the odd sums
    // make the rounding down part of what the tests expect.
    fernmoor::platform::SetWindowRouteRect(window, RECT{100, 50, 901, 651});
    mode = std::make_unique<CInteractiveMode>();
    mode->window = window;
    source = std::make_unique<Camera>("Camera_01_01");
    D3DXMatrixTranslation(&source->m_WorldMatrix, 1.0f, 2.0f, 3.0f);
  }
  void TearDown() override { fernmoor::platform::UnregisterWindowRoute(window); }
  POINT Cursor() {
    POINT p{};
    GetCursorPos(&p);
    return p;
  }
  // Screensaver values: limits in degrees, overshoot, return speed.
  void Limits(float horizontal, float vertical, float overshoot, float returnSpeed) {
    for (const char *axis : {"Horizontal", "Vertical"}) {
      const std::string base = std::string("InteractiveMode.Screensaver.") + axis;
      tuning.FindOrCreate(base + "Limit").Value(0).Set(axis[0] == 'H' ? horizontal : vertical);
      tuning.FindOrCreate(base + "Overshoot").Value(0).Set(overshoot);
      tuning.FindOrCreate(base + "ReturnSpeed").Value(0).Set(returnSpeed);
    }
  }

  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150));
  // Declared before the mode that binds to it, so it is destroyed after the mode.
  TuningControl tuning;
  std::unique_ptr<CInteractiveMode> mode;
  std::unique_ptr<Camera> source;
};

}  // namespace

TEST_F(Parallax, BindingWritesTheDefaultsInDegrees) {
  mode->BindTuning(tuning, "InteractiveMode");
  EXPECT_FLOAT_EQ(tuning.Use("InteractiveMode.Screensaver.VerticalLimit").value, 75.0f);
  EXPECT_FLOAT_EQ(tuning.Use("InteractiveMode.Wallpaper.HorizontalReturnSpeed").value, 30.0f);
  EXPECT_FLOAT_EQ(mode->horizontal.limit, -kDegrees);
  EXPECT_FLOAT_EQ(mode->vertical.limit, 75.0f * kDegrees);
  EXPECT_FLOAT_EQ(mode->mouseSpeedScreensaver, 0.1f * kDegrees);
  EXPECT_FLOAT_EQ(mode->horizontal.moveThreshold, 0.00001f);
  tuning.NotifyChanged("InteractiveMode.Screensaver.FilterKMove", 4.0f);
  // The filter factor is cut off at 1, so the 4 does not get through.
  EXPECT_FLOAT_EQ(mode->filterKMoveScreensaver, 1.0f);
}

TEST_F(Parallax, InScreensaverModeTheCursorGoesBackToTheCentreAndItsMoveTurnsTheView) {
  mode->BindTuning(tuning, "InteractiveMode");
  mode->enabled = true;
  mode->PrimeCursor();
  EXPECT_EQ(Cursor().x, 500);
  EXPECT_EQ(Cursor().y, 350);
  mode->sourceCamera = source.get();
  Camera *view = source.get();

  // 10 pixels right of the centre and 5 above it: the yaw is -0.1 x 0.1 x 10 = -0.1 degrees and
  // the pitch 0.1 x 0.1 x 5 = 0.05 degrees, both kept in radians.
  fernmoor::platform::InjectCursorPos(510, 345);
  mode->ApplyToCamera(&view);
  ASSERT_EQ(view, mode->camera.get());
  // Right turns the yaw negative, up the pitch positive; kMove 0.1 of speed x pixels.
  EXPECT_NEAR(mode->velocityX, -0.1f * 0.1f * kDegrees * 10.0f, 1e-7);
  EXPECT_NEAR(mode->velocityY, 0.1f * 0.1f * kDegrees * 5.0f, 1e-7);
  EXPECT_NEAR(mode->horizontal.value, mode->velocityX, 1e-7);
  EXPECT_EQ(Cursor().x, 500);
  EXPECT_EQ(Cursor().y, 350);
  // lastCursor follows the cursor back to the centre. If it kept 510, the jump back would count as
  // a move of -10 pixels in the next frame.
  EXPECT_EQ(mode->lastCursor.x, 500);

  // At rest the return factor 1 stops the motion at once; the copy keeps the camera's position.
  mode->ApplyToCamera(&view);
  EXPECT_FLOAT_EQ(mode->velocityX, 0.0f);
  EXPECT_NEAR(mode->camera->m_WorldMatrix._41, 1.0f, 1e-5);
  EXPECT_NEAR(mode->camera->m_WorldMatrix._43, 3.0f, 1e-5);
}

TEST_F(Parallax, InWallpaperModeTheCursorStaysWhereTheUserPutsIt) {
  mode->wallpaperMode = true;
  mode->BindTuning(tuning, "InteractiveMode");
  mode->enabled = true;
  fernmoor::platform::InjectCursorPos(200, 100);
  // Priming only notes where the cursor is, so the later step from 200 to 220 counts as 20 pixels.
  mode->PrimeCursor();
  EXPECT_EQ(mode->lastCursor.x, 200);
  mode->sourceCamera = source.get();
  Camera *view = source.get();
  fernmoor::platform::InjectCursorPos(220, 100);
  mode->ApplyToCamera(&view);
  EXPECT_EQ(Cursor().x, 220);
  EXPECT_EQ(mode->lastCursor.x, 220);
  EXPECT_NEAR(mode->velocityX, -0.01f * 0.05f * kDegrees * 20.0f, 1e-8);
}

TEST_F(Parallax, OutsideTheWindowNothingIsTakenInButTheScreensaverStillCentresTheCursor) {
  mode->BindTuning(tuning, "InteractiveMode");
  mode->enabled = true;
  mode->velocityX = 0.25f;
  // Left of 100 and above 50, so off the window. The velocity is neither filtered nor added to the
  // angle, which is why 0.25 and 0 both stay.
  fernmoor::platform::InjectCursorPos(5, 5);
  mode->UpdateMouse();
  EXPECT_FLOAT_EQ(mode->velocityX, 0.25f);
  EXPECT_FLOAT_EQ(mode->horizontal.value, 0.0f);
  EXPECT_EQ(Cursor().x, 500);
}

TEST_F(Parallax, DisabledItNeverMovesTheCursorAndDrawsThroughAnUnturnedCopy) {
  mode->BindTuning(tuning, "InteractiveMode");
  mode->horizontal.value = 0.0f;
  fernmoor::platform::InjectCursorPos(700, 400);
  mode->sourceCamera = source.get();
  // Null on entry: the result has to come from sourceCamera, not from the view passed in.
  Camera *view = nullptr;
  mode->ApplyToCamera(&view);
  EXPECT_EQ(Cursor().x, 700);
  ASSERT_EQ(view, mode->camera.get());
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(view->m_WorldMatrix.m[i / 4][i % 4], source->m_WorldMatrix.m[i / 4][i % 4], 1e-6);
}

TEST_F(Parallax, TheControlledCameraIsNeverTurnedAndNoSourceLeavesTheView) {
  Camera controlled(CInteractiveMode::ControlledCameraName);
  Camera *view = &controlled;
  mode->ApplyToCamera(&view);
  EXPECT_EQ(view, &controlled);
  EXPECT_EQ(mode->camera, nullptr);
  // Now a source is set, but its name marks it as the controlled camera, so the view is still not
  // swapped for a copy.
  mode->sourceCamera = &controlled;
  mode->ApplyToCamera(&view);
  EXPECT_EQ(view, &controlled);
  mode->ApplyToCamera(nullptr);
}

TEST_F(Parallax, ANewCameraRestsBothAxes) {
  mode->horizontal.value = 0.3f;
  mode->vertical.value = -0.2f;
  mode->velocityX = 1.0f;
  mode->velocityY = 1.0f;
  mode->ResetAxes();
  EXPECT_FLOAT_EQ(mode->horizontal.value, 0.0f);
  EXPECT_FLOAT_EQ(mode->vertical.value, 0.0f);
  EXPECT_FLOAT_EQ(mode->velocityX, 0.0f);
  EXPECT_DOUBLE_EQ(mode->horizontal.returnTimer.GetTime(), 2.0);
}

TEST(InteractiveAxis, WithoutALimitTheAngleIsUnbounded) {
  showtest::UseTestClock();
  CInteractiveAxis axis;
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(axis.Push(0.1f));
  EXPECT_NEAR(axis.GetValue(), 10.0f, 1e-4);
}

TEST(InteractiveAxis, OvershootZeroStopsOutwardAtTheLimitAndLetsBackInFully) {
  showtest::UseTestClock();
  CInteractiveAxis axis;
  axis.limit = 0.5f;
  axis.overshoot = 0.0f;
  axis.returnSpeed = 1.0f;
  axis.Push(0.4f);
  // 0.4 + 0.3 would be 0.7, past 0.5. Without overshoot nothing of the push gets through, and the
  // angle stays at 0.4 instead of being moved up to 0.5.
  EXPECT_TRUE(axis.Push(0.3f));  // beyond: damped fully
  EXPECT_FLOAT_EQ(axis.value, 0.4f);
  EXPECT_FALSE(axis.Push(-0.3f));
  EXPECT_NEAR(axis.value, 0.1f, 1e-6);
}

TEST(InteractiveAxis, BeyondALimitOfZeroItEasesBackAlongAHalfCosine) {
  showtest::UseTestClock();
  CInteractiveAxis axis;
  axis.limit = 0.0f;
  axis.overshoot = 1.0f;
  axis.returnSpeed = 0.5f;  // radians per second
  EXPECT_TRUE(axis.Push(0.4f));
  // f = 0.4 / 1: 60 % of the push goes through; the return lasts 0.24 / 0.5 s.
  EXPECT_NEAR(axis.value, 0.24f, 1e-6);
  // Half of the 0.48 s return: 0.24 x (1 + cos 90 degrees) / 2 = 0.12. The next 0.3 s run past its
  // end, where the angle must rest at exactly 0.
  showtest::Advance(0.24f);
  EXPECT_NEAR(axis.GetValue(), 0.12f, 2e-3);
  showtest::Advance(0.3f);
  EXPECT_FLOAT_EQ(axis.GetValue(), 0.0f);
}
