// The orbit camera: its start, its stored states, the mouse turn and the keys.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include <fernmoor_user.h>

#include "../Support/TempDir.h"

#include "Engine/Graphics/RoundControlledCamera.h"

namespace {

constexpr float Pi = 3.1415927f;

// Each test runs inside its own temporary directory, so the state file that a camera reads or
// writes there never comes from another test. Injected input belongs to the process and not to the
// test, so it is reset at both ends.
class RoundCamera : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(getcwd(m_Old, sizeof m_Old), m_Old);
    ASSERT_EQ(chdir(m_Dir.Path().c_str()), 0);
    fernmoor::platform::ResetInput();
    fernmoor::platform::InjectCursorPos(200, 200);
  }
  void TearDown() override {
    // The cursor state is the process's: leave it shown and settled for the next test.
    if (m_Camera) {
      fernmoor::platform::ResetInput();
      fernmoor::platform::InjectCursorPos(200, 200);
      // With all keys up and the button now required, this step takes the release path, which
      // shows the cursor again. It has to run before the delete, while there is still a camera to
      // do it.
      m_Camera->m_MouseNeedsButton = true;
      m_Camera->ProcessInput();
    }
    delete m_Camera;
    m_Camera = nullptr;
    DestroyControlledCamera();
    // Leave the temporary directory before m_Dir is destroyed with the fixture.
    ASSERT_EQ(chdir(m_Old), 0);
  }
  // Builds the camera under test with the cursor settled at (200, 200), so later moves are
  // measured from there. The fixture owns the result: a test that deletes it must also null
  // m_Camera, or TearDown deletes it twice.
  CRoundControlledCamera* Make(bool save) {
    m_Camera = new CRoundControlledCamera(save);
    fernmoor::platform::InjectCursorPos(200, 200);
    m_Camera->ProcessInput();  // the first step takes the cursor as it is
    return m_Camera;
  }
  // A key stays down until it is injected as up, so every ProcessInput in between counts as
  // another step with it held.
  void Hold(int vk, bool down) { fernmoor::platform::InjectKey(vk, down); }

  TempDir m_Dir;
  char m_Old[4096];
  CRoundControlledCamera* m_Camera = nullptr;
};

// A tolerance of 0 demands exact equality.
void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// A state file with one valid record k.
void WriteStates(int k) {
  CControlledCamera::State states[10];
  // Zeroing leaves the other nine records with valid = 0, so only record k can be restored.
  std::memset(states, 0, sizeof states);
  CControlledCamera::State& s = states[k];
  const float eye[3] = {100, 200, 300}, centre[3] = {1, 2, 3}, direction[3] = {0, 0, -1}, roll = 0.25f;
  std::memcpy(s.position, eye, 12);
  // The centre, direction and roll go in by byte offset, which pins the file layout: 12 bytes each
  // at 0, 12 and 24, and the roll at 124. Moving a member of State breaks the tests that read this
  // file.
  std::memcpy(reinterpret_cast<char*>(&s) + 12, centre, 12);
  std::memcpy(reinterpret_cast<char*>(&s) + 24, direction, 12);
  std::memcpy(reinterpret_cast<char*>(&s) + 124, &roll, 4);
  s.valid = 1;
  s.fieldOfView = 0.5f;
  s.nearPlane = 3;
  s.farPlane = 4000;
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // camera is made.
  std::ofstream(CControlledCamera::STATE_FILE, std::ios::binary).write(reinterpret_cast<const char*>(states),
                                                                       sizeof states);
}

}  // namespace

TEST_F(RoundCamera, StartsAboveTheCentreWithoutAStateFile) {
  CRoundControlledCamera* camera = Make(true);
  ExpectNear(*camera->GetPosition(), D3DXVECTOR3(0, 0, 20000), 0);
  ExpectNear(camera->GetDirection(), D3DXVECTOR3(0, 1, 0), 0);
  EXPECT_FALSE(camera->m_StateRestored);
  // It looks along its direction with its up away from the centre.
  ExpectNear(D3DXVECTOR3(camera->m_View._13, camera->m_View._23, camera->m_View._33), D3DXVECTOR3(0, 1, 0), 1e-6f);
  ExpectNear(camera->m_Up, D3DXVECTOR3(0, 0, 1), 1e-6f);
  // The translation terms are minus the eye projected on each view axis. With the eye at (0, 0,
  // 20000) that is 0 along the direction (0, 1, 0) and -20000 along the up (0, 0, 1).
  EXPECT_FLOAT_EQ(camera->m_View._43, 0.0f);
  EXPECT_FLOAT_EQ(camera->m_View._42, -20000.0f);
}

TEST_F(RoundCamera, RecordOneOfTheStateFileIsItsStart) {
  WriteStates(1);
  CRoundControlledCamera* camera = Make(true);
  EXPECT_TRUE(camera->m_StateRestored);
  ExpectNear(*camera->GetPosition(), D3DXVECTOR3(100, 200, 300), 0);
  ExpectNear(camera->m_Centre, D3DXVECTOR3(1, 2, 3), 0);
  EXPECT_EQ(camera->m_Roll, 0.25f);
  EXPECT_EQ(camera->m_FieldOfView, 0.5f);
  EXPECT_EQ(camera->m_Far, 4000.0f);
}

TEST_F(RoundCamera, RecordZeroAloneIsNotAStart) {
  WriteStates(0);
  CRoundControlledCamera* camera = Make(true);
  EXPECT_FALSE(camera->m_StateRestored);
  ExpectNear(*camera->GetPosition(), D3DXVECTOR3(0, 0, 20000), 0);
}

// Control with a digit stores the current view, the digit alone restores it, and Shift with the
// digit forgets it. Distance and roll are changed between the steps, so a restore that did nothing
// would show.
TEST_F(RoundCamera, DigitsStoreForgetAndRestoreStates) {
  CRoundControlledCamera* camera = Make(true);
  camera->SetPositionAndDirection(D3DXVECTOR3(0, 0, 500), D3DXVECTOR3(0, 1, 0));
  camera->m_Roll = 0.5f;
  Hold(VK_CONTROL, true);
  Hold('3', true);
  camera->ProcessInput();
  Hold('3', false);
  Hold(VK_CONTROL, false);
  EXPECT_TRUE(camera->m_States[3].valid);

  camera->SetDistance(900);
  camera->m_Roll = 0;
  Hold('3', true);
  camera->ProcessInput();
  Hold('3', false);
  ExpectNear(*camera->GetPosition(), D3DXVECTOR3(0, 0, 500), 1e-3f);
  EXPECT_EQ(camera->m_Roll, 0.5f);

  Hold(VK_SHIFT, true);
  Hold('3', true);
  camera->ProcessInput();
  Hold('3', false);
  Hold(VK_SHIFT, false);
  EXPECT_FALSE(camera->m_States[3].valid);
  // With record 3 forgotten, the plain digit must leave the eye at 900 and not bring back 500.
  camera->SetDistance(900);
  Hold('3', true);
  camera->ProcessInput();
  Hold('3', false);
  EXPECT_NEAR(camera->GetPosition()->z, 900.0f, 1e-2f);

  // Kept in the state file when the camera goes.
  camera->m_States[7] = camera->m_States[0];
  Hold(VK_CONTROL, true);
  Hold('7', true);
  camera->ProcessInput();
  Hold('7', false);
  Hold(VK_CONTROL, false);
  delete m_Camera;
  // The file is read only after the delete, since the destructor writes it. The null keeps
  // TearDown from deleting the camera again.
  m_Camera = nullptr;
  std::ifstream file(CControlledCamera::STATE_FILE, std::ios::binary);
  CControlledCamera::State states[10];
  ASSERT_TRUE(file.read(reinterpret_cast<char*>(states), sizeof states));
  EXPECT_EQ(states[7].valid, 1);
  float z;
  std::memcpy(&z, &states[7].position[2], 4);
  EXPECT_NEAR(z, 900.0f, 1e-2f);
}

TEST_F(RoundCamera, TheMouseTurnsTheViewAndTheCursorJumpsBackWithoutTurningIt) {
  CRoundControlledCamera* camera = Make(false);
  // The first option is whether the mouse needs its button, the third lets the distance keys work,
  // and the fourth turns the angle limits on.
  camera->SetOptions(false, true, true, false);
  const D3DXVECTOR3 start = camera->GetDirection();
  const auto turnedFrom = [&](const D3DXVECTOR3& from) {
    const D3DXVECTOR3 now = camera->GetDirection();
    // Rounding can push the dot product of two unit vectors just above 1, where acos gives NaN.
    return std::acos(std::min(1.0f, D3DXVec3Dot(&now, &from)));
  };
  // 250 pixels to x = 450: the move turns the view by 0.5, and the cursor is put back at 200.
  fernmoor::platform::InjectCursorPos(450, 200);
  camera->ProcessInput();
  EXPECT_NEAR(turnedFrom(start), 0.5f, 1e-4f);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 200);
  // A negative show count means the cursor is hidden while it steers the view.
  EXPECT_LT(fernmoor::platform::CursorShowCount(), 0);
  // The jump back itself turns nothing.
  const D3DXVECTOR3 once = camera->GetDirection();
  camera->ProcessInput();
  EXPECT_NEAR(turnedFrom(once), 0.0f, 1e-4f);
  // 50 pixels more: 0.1 more about the same axis.
  fernmoor::platform::InjectCursorPos(250, 200);
  camera->ProcessInput();
  EXPECT_NEAR(turnedFrom(once), 0.1f, 1e-4f);

  // With the button needed and not held, the cursor comes back where it was hidden.
  camera->SetOptions(true, true, true, false);
  camera->ProcessInput();
  GetCursorPos(&p);
  // It was hidden at x = 450, so it returns there and not to 250, where the last move left it.
  EXPECT_EQ(p.x, 450);
  EXPECT_GE(fernmoor::platform::CursorShowCount(), 0);
}

TEST_F(RoundCamera, TheAngleLimitDropsOnlyTheVerticalPartOfATurn) {
  CRoundControlledCamera* camera = Make(false);
  camera->SetOptions(false, true, true, true);
  // Angles are measured from straight down. Setting the limits puts the view midway between them,
  // at 75 degrees for limits of 30 and 120.
  camera->SetAngleLimits(Pi / 6, 2 * Pi / 3);
  const D3DXVECTOR3 down(0, 0, -1);
  const auto angle = [&] {
    const D3DXVECTOR3 u = camera->GetDirection();
    return std::acos(D3DXVec3Dot(&down, &u));
  };
  const auto heading = [&] { return std::atan2(camera->GetDirection().x, camera->GetDirection().y); };
  EXPECT_NEAR(angle(), (Pi / 6 + 2 * Pi / 3) / 2, 1e-4f);

  // Each step 10 pixels sideways and 205 down (through the jump at the bottom edge): the vertical turns
  // would carry the view past a limit long before the last step.
  const float startHeading = heading();
  for (int i = 0; i < 15; ++i) {
    // At 0.002 radians a pixel, 205 pixels down is 0.41. The start is Pi / 4, about 0.785, from
    // either limit, so two unchecked steps (0.82) would already cross one. The y position jumps
    // back to 200 after each step, while x keeps growing by 10.
    fernmoor::platform::InjectCursorPos(210 + 10 * i, 405);
    camera->ProcessInput();
    EXPECT_GE(angle(), Pi / 6 - 1e-3f);
    EXPECT_LE(angle(), 2 * Pi / 3 + 1e-3f);
  }
  const float turned = heading() - startHeading;
  // Taking atan2 of the sine and cosine wraps the difference into -Pi to Pi, in case the heading
  // crossed that seam. The sideways part of all 15 steps must survive: 150 pixels x 0.002 = 0.3.
  EXPECT_NEAR(std::fabs(std::atan2(std::sin(turned), std::cos(turned))), 15 * 10 * 0.002f, 0.02f);
}

TEST_F(RoundCamera, KeysCarryTheEyeZoomAndRoll) {
  CRoundControlledCamera* camera = Make(false);
  Hold(VK_END, true);
  camera->ProcessInput();
  Hold(VK_END, false);
  EXPECT_NEAR(camera->GetPosition()->z, 20100.0f, 1e-2f);
  Hold(VK_INSERT, true);
  // Each held step moves the eye by 100, so three steps take it from 20100 to 19800.
  for (int i = 0; i < 3; ++i) camera->ProcessInput();
  Hold(VK_INSERT, false);
  EXPECT_NEAR(camera->GetPosition()->z, 19800.0f, 1e-2f);

  // With the third option off, the same key must leave the distance alone.
  camera->SetOptions(true, true, false, false);
  Hold(VK_END, true);
  camera->ProcessInput();
  Hold(VK_END, false);
  EXPECT_NEAR(camera->GetPosition()->z, 19800.0f, 1e-2f);

  Hold(VK_DELETE, true);
  camera->ProcessInput();
  Hold(VK_DELETE, false);
  EXPECT_NEAR(camera->m_Roll, -0.01f, 1e-6f);
  Hold(VK_NEXT, true);
  camera->ProcessInput();
  camera->ProcessInput();
  Hold(VK_NEXT, false);
  // One step back and two forward at 0.01 each: -0.01 + 0.02 = 0.01.
  EXPECT_NEAR(camera->m_Roll, 0.01f, 1e-6f);

  // Forward carries the eye round the centre at the same distance.
  const float distance = D3DXVec3Length(camera->GetPosition());
  Hold(VK_UP, true);
  camera->ProcessInput();
  Hold(VK_UP, false);
  EXPECT_NEAR(D3DXVec3Length(camera->GetPosition()), distance, 0.5f);
  // The distance alone would also hold if the eye had not moved, so its y must have changed as
  // well.
  EXPECT_GT(std::fabs(camera->GetPosition()->y), 100.0f);
  EXPECT_NEAR(D3DXVec3Length(&camera->m_Direction), 1.0f, 1e-5f);

  EXPECT_TRUE(camera->IsControlKey(VK_LEFT));
  EXPECT_FALSE(camera->IsControlKey('W'));
  EXPECT_FALSE(camera->IsControlKey(VK_SHIFT));
  // Letter keys replace the arrows and do not add to them, while the digits still count as control
  // keys.
  camera->m_LetterKeys = true;
  EXPECT_TRUE(camera->IsControlKey('W'));
  EXPECT_FALSE(camera->IsControlKey(VK_LEFT));
  EXPECT_TRUE(camera->IsControlKey('5'));
}

TEST_F(RoundCamera, TheInstanceIsPublishedAndItsTimerEndsWithIt) {
  // The manual clock is set before the camera starts its timer, so the test decides when time
  // passes. m_Camera stays null here, so TearDown leaves this camera to the test.
  fernmoor::platform::UseManualTimerClock(true);
  CControlledCamera* camera = CRoundControlledCamera::Instance(false);
  EXPECT_NE(dynamic_cast<CRoundControlledCamera*>(camera), nullptr);
  EXPECT_EQ(CRoundControlledCamera::Instance(false), camera);
  EXPECT_EQ(GetControlledCameraInstance(), camera);
  EXPECT_NE(camera->m_InputTimer, 0u);
  delete camera;
  EXPECT_EQ(GetControlledCameraInstance(), nullptr);
  // A tick after the camera has gone reaches no camera.
  fernmoor::platform::AdvanceTimerClock(100);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  // The clock is shared by the process, so later tests need it switched back.
  fernmoor::platform::UseManualTimerClock(false);
}
