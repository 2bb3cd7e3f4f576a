// Cameras: projection recovery, aspect limits, transitions, the controlled camera's input and state file.
// Each case runs in a process of its own (ctest): the controlled camera and test mode are process-wide.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include <fernmoor_user.h>

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/ControlledCamera.h"
#include "Engine/Scene/SimpleCamera.h"
#include "Engine/Utils/DirectInputDevices.h"
#include "Engine/Utils/GlobalTimer.h"
#include "../Support/TempDir.h"

namespace {

constexpr float kPi = 3.14159265f;

// Builds a camera record with one identity key at time 0 (i % 5 == 0 picks elements 0, 5, 10 and
// 15, the diagonal) and the projection written row by row as 16 values.
ScenePack::Camera CameraRecord(const D3DXMATRIX &projection) {
  ScenePack::Camera record;
  auto *object = record.mutable_object();
  object->set_name("Cam01");
  auto *frame = object->add_matrixframe();
  frame->set_time(0);
  for (int i = 0; i < 16; ++i) frame->mutable_matrix()->add_values(i % 5 == 0 ? 1.0f : 0.0f);
  for (int i = 0; i < 16; ++i) record.mutable_projectionmatrix()->add_values(projection.m[i / 4][i % 4]);
  return record;
}

// A working directory of its own for the state file.
class InTempDir : public ::testing::Test {
protected:
  // The state file is opened by a relative name, so each test moves into its own directory to
  // start without stored viewpoints. Input is reset so that no key or button carries over.
  void SetUp() override {
    ASSERT_EQ(getcwd(m_Old, sizeof m_Old), m_Old);
    ASSERT_EQ(chdir(m_Dir.Path().c_str()), 0);
    fernmoor::platform::ResetInput();
  }
  // Destroys the process-wide camera first, then leaves the directory before m_Dir is destroyed
  // along with the fixture.
  void TearDown() override {
    DestroyControlledCamera();
    ASSERT_EQ(chdir(m_Old), 0);
  }
  TempDir m_Dir;
  char m_Old[4096];
};

// The key is up again before the next ProcessInput, so callers rely on the poll noticing a press
// that has already ended. Keys that must be held, such as Ctrl, are injected directly instead.
void Press(int vk) {
  fernmoor::platform::InjectKey(vk, true);
  fernmoor::platform::InjectKey(vk, false);
}

}  // namespace

// The matrix holds all four values. Here _22 is 1/tan(0.5), about 1.830, and _11 is that divided
// by 1.5, about 1.220, which give the field of view and the aspect. Near and far follow from _33
// and _43. Far has the widest tolerance because _33 is about 1.0101 and the small difference from
// 1 magnifies rounding.
TEST(Camera, PerspectiveIsRecoveredFromTheRecord) {
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.5f, 5.0f, 500.0f);
  Camera camera(CameraRecord(projection));
  EXPECT_EQ(camera.GetType(), Object::TypeCamera);
  EXPECT_NEAR(camera.m_FieldOfView, 1.0f, 1e-5);
  EXPECT_NEAR(camera.m_Aspect, 1.5f, 1e-5);
  EXPECT_NEAR(camera.m_Near, 5.0f, 1e-2);
  EXPECT_NEAR(camera.m_Far, 500.0f, 1e-1);
  EXPECT_FALSE(camera.m_Orthographic);
  EXPECT_NEAR(camera.m_Projection._22, projection._22, 1e-5);
}

// In an orthographic matrix _11 is 2/40 = 0.05 and _22 is 2/20 = 0.1, so the sizes come back as 2
// divided by each. _33 is 1/(101 - 1) = 0.01 and _43 is -0.01, which give near 1 and far 101.
TEST(Camera, OrthographicIsRecoveredFromTheRecord) {
  D3DXMATRIX projection;
  D3DXMatrixOrthoLH(&projection, 40.0f, 20.0f, 1.0f, 101.0f);
  Camera camera(CameraRecord(projection));
  EXPECT_TRUE(camera.m_Orthographic);
  EXPECT_NEAR(camera.m_OrthoWidth, 40.0f, 1e-3);
  EXPECT_NEAR(camera.m_OrthoHeight, 20.0f, 1e-3);
  EXPECT_NEAR(camera.m_Near, 1.0f, 1e-3);
  EXPECT_NEAR(camera.m_Far, 101.0f, 1e-2);
}

TEST(Camera, AProjectionOfOtherThanSixteenValuesKeepsTheDefaults) {
  D3DXMATRIX projection;
  D3DXMatrixIdentity(&projection);
  ScenePack::Camera record = CameraRecord(projection);
  // A seventeenth value makes the matrix unusable as a whole. The camera then keeps its 90 degree
  // field of view and near distance of 10 and does not read the first sixteen.
  record.mutable_projectionmatrix()->add_values(0.0f);
  Camera camera(record);
  EXPECT_NEAR(camera.m_FieldOfView, 1.5707964f, 1e-6);
  EXPECT_NEAR(camera.m_Near, 10.0f, 1e-6);
}

// At 21:9 the 60 degree vertical angle is narrowed so that the picture is no wider than at 16:9.
// tan(30°) × (16/9) / (21/9) is about 0.440, the tangent of 23.75°, which gives 47.5 degrees in
// all.
TEST(Camera, WideAspectKeepsTheLimitsHorizontalFieldOfView) {
  Camera camera(std::string("Wide"));
  camera.m_FieldOfView = 60.0f * kPi / 180.0f;
  camera.m_Aspect = 21.0f / 9.0f;
  camera.UpdateProjection();
  const float fov = 2.0f * std::atan(1.0f / camera.m_Projection._22);
  EXPECT_NEAR(fov * 180.0f / kPi, 47.5f, 0.1f);
  camera.m_Aspect = 4.0f / 3.0f;  // below the limit: unchanged
  camera.UpdateProjection();
  EXPECT_NEAR(2.0f * std::atan(1.0f / camera.m_Projection._22), camera.m_FieldOfView, 1e-5);
}

// Test mode makes each Tick a fixed step, so the result does not depend on real time. One of two
// seconds is the midpoint, where the eased value is halfway from 1.0 to 0.5. The next 150 ticks
// overshoot the end, and the value must stop exactly at 0.5 with the duration cleared to mark the
// transition as finished.
TEST(Camera, FieldOfViewTransitionEasesAcrossItsDuration) {
  SetTimerMode(TIMER_MODE_TEST);
  Camera camera(std::string("Zoom"));
  camera.m_FieldOfView = 1.0f;
  camera.StartFovTransition(0.5f, 2.0f);
  for (int i = 0; i < 100; ++i) GetGlobalTimer()->Tick();  // one second in steps of 0.01
  camera.UpdateView();
  EXPECT_NEAR(camera.m_FieldOfView, 0.75f, 1e-3);
  for (int i = 0; i < 150; ++i) GetGlobalTimer()->Tick();
  camera.UpdateView();
  EXPECT_FLOAT_EQ(camera.m_FieldOfView, 0.5f);
  EXPECT_EQ(camera.m_TransitionDuration, 0.0f);
}

TEST(Camera, ApplySendsViewAndProjectionAndPublishesTheFrustum) {
  Camera camera(std::string("Main"));
  D3DXMatrixTranslation(&camera.m_WorldMatrix, 0.0f, 0.0f, 5.0f);
  camera.Apply(nullptr);
  EXPECT_EQ(Camera::GetLastAppliedCamera(), &camera);
  CRenderDevice *device = CRenderDevice::Instance();
  EXPECT_EQ(device->m_Projection, camera.m_Projection);
  EXPECT_EQ(device->m_View, camera.m_View);
  // Looking along -z from z = 5: the near plane faces down the axis.
  EXPECT_LT(Camera::GetFrustumPlanes()[4].c, 0.0f);
  // The view is the inverse of the world with its z row negated.
  D3DXVECTOR3 origin(0, 0, 0), inView;
  // With the camera at z = 5 and its z row negated, view z is 5 minus world z, so the world origin
  // lies 5 units in front.
  D3DXVec3TransformCoord(&inView, &origin, &camera.m_View);
  EXPECT_NEAR(inView.z, 5.0f, 1e-5);
}

TEST(Camera, AxisSwapExchangesYAndZ) {
  Camera camera(std::string("Swapped"));
  camera.m_AxisSwap = true;
  const float position[3] = {1.0f, 2.0f, 3.0f};
  camera.SetPosition(position);
  // The swap happens on storing, so the matrix holds (1, 3, 2). GetPosition swaps back, and
  // callers see the order they passed in.
  EXPECT_EQ(camera.m_LocalMatrix._42, 3.0f);
  const D3DXVECTOR3 *back = camera.GetPosition();
  EXPECT_EQ(back->y, 2.0f);
  EXPECT_EQ(back->z, 3.0f);
}

TEST(Camera, SimpleCameraUsesTheStoredViewAndPosition) {
  Camera source(std::string("Source"));
  CSimpleCamera simple(source);
  D3DXMATRIX view;
  D3DXMatrixTranslation(&view, 1, 2, 3);
  simple.SetViewMatrix(view);
  // The stored position is deliberately unrelated to the view, whose inverse would give (-1, -2,
  // -3). GetPosition must return what was stored and not derive it from the matrix.
  simple.SetStoredPosition(D3DXVECTOR3(7, 8, 9));
  simple.UpdateView();
  EXPECT_EQ(simple.m_View, view);
  EXPECT_EQ(simple.GetPosition()->x, 7.0f);
  simple.m_Mirrored = true;
  simple.UpdateView();
  D3DXMATRIX expected, mv;
  // D3DX multiplies row vectors from the left, so a point is mirrored first, then taken into view
  // space, then flipped in y.
  D3DXMatrixMultiply(&mv, &simple.m_Mirror, &view);
  D3DXMatrixMultiply(&expected, &mv, &simple.m_YFlip);
  EXPECT_EQ(simple.m_View, expected);
}

using ControlledCamera = InTempDir;

TEST_F(ControlledCamera, FirstRunWithoutStatesOrSource) {
  CControlledCamera *camera = GetControlledCamera(nullptr);
  EXPECT_EQ(GetControlledCamera(nullptr), camera);
  EXPECT_EQ(camera->m_Name, "ControlledCamera");
  EXPECT_FLOAT_EQ(camera->m_Near, 100.0f);
  EXPECT_FLOAT_EQ(camera->m_Far, 260000.0f);
  EXPECT_FLOAT_EQ(camera->m_MoveSpeed, 40.0f);
  EXPECT_FALSE(camera->m_StateRestored);
}

// Ctrl with a digit stores the viewpoint, the digit alone recalls it and Shift with the digit
// forgets it. The modifier must still be down when ProcessInput runs, so it is released only
// afterwards.
TEST_F(ControlledCamera, StoreRecallAndForgetAViewpoint) {
  CControlledCamera *camera = GetControlledCamera(nullptr);
  const float start[3] = {10.0f, 20.0f, 30.0f};
  camera->SetPosition(start);
  fernmoor::platform::InjectKey(VK_CONTROL, true);
  Press('3');
  camera->ProcessInput();
  fernmoor::platform::InjectKey(VK_CONTROL, false);
  EXPECT_EQ(camera->m_States[3].valid, 1);

  // The file is written at once, whole.
  std::ifstream file(CControlledCamera::STATE_FILE, std::ios::binary | std::ios::ate);
  // The stream opens at its end, so tellg gives the size. The whole table is written even though
  // just one slot is filled.
  EXPECT_EQ(static_cast<long>(file.tellg()), 1280);

  const float elsewhere[3] = {-5.0f, 0.0f, 0.0f};
  camera->SetPosition(elsewhere);
  Press('3');
  camera->ProcessInput();
  EXPECT_EQ(camera->GetPosition()->x, 10.0f);
  EXPECT_EQ(camera->GetPosition()->z, 30.0f);
  EXPECT_TRUE(camera->m_StateRestored);

  fernmoor::platform::InjectKey(VK_SHIFT, true);
  Press('3');
  camera->ProcessInput();
  fernmoor::platform::InjectKey(VK_SHIFT, false);
  EXPECT_EQ(camera->m_States[3].valid, 0);
  // Slot 3 is now empty, so pressing its digit must leave the camera where it was just put.
  camera->SetPosition(elsewhere);
  Press('3');
  camera->ProcessInput();
  EXPECT_EQ(camera->GetPosition()->x, -5.0f);
}

TEST_F(ControlledCamera, ARestartBeginsAtViewpointOne) {
  CControlledCamera *camera = GetControlledCamera(nullptr);
  const float at[3] = {1.0f, 2.0f, 3.0f};
  camera->SetPosition(at);
  camera->m_FieldOfView = 0.9f;
  fernmoor::platform::InjectKey(VK_CONTROL, true);
  Press('1');
  camera->ProcessInput();
  fernmoor::platform::InjectKey(VK_CONTROL, false);
  // Destroying the camera makes the next GetControlledCamera build a new one, which can know
  // viewpoint 1 only from the file.
  DestroyControlledCamera();

  CControlledCamera *again = GetControlledCamera(nullptr);
  EXPECT_TRUE(again->m_StateRestored);
  EXPECT_EQ(again->GetPosition()->y, 2.0f);
  EXPECT_FLOAT_EQ(again->m_FieldOfView, 0.9f);
  // A restored start uses a speed of 175 in place of the 40 of a first run without states.
  EXPECT_FLOAT_EQ(again->m_MoveSpeed, 70000.0f * 0.0025f);
}

TEST_F(ControlledCamera, AShortOrDamagedStateFileLoadsOnlyWholeValidRecords) {
  CControlledCamera::State states[2] = {};
  states[1].valid = 1;
  states[1].position[0] = 42.0f;
  states[0].valid = 7;  // not a stored viewpoint
  std::string bytes(reinterpret_cast<const char *>(states), sizeof states);
  bytes += std::string(50, '\x01');  // a torn third record
  // The file must be in place before the camera is created, since that is when it is read. Slot 0
  // is cleared because its valid mark is not 1, slot 1 becomes the starting viewpoint, and the 50
  // trailing bytes leave slot 2 empty.
  m_Dir.Write(CControlledCamera::STATE_FILE, bytes);
  CControlledCamera *camera = GetControlledCamera(nullptr);
  EXPECT_EQ(camera->m_States[0].valid, 0);
  EXPECT_EQ(camera->m_States[2].valid, 0);
  EXPECT_EQ(camera->GetPosition()->x, 42.0f);
}

TEST_F(ControlledCamera, ArrowKeysMoveAndCapsLockSlowsDown) {
  CControlledCamera *camera = GetControlledCamera(nullptr);
  fernmoor::platform::InjectKey(VK_UP, true);
  camera->ProcessInput();
  // One poll moves the camera by one full m_MoveSpeed.
  EXPECT_NEAR(camera->GetPosition()->z, 40.0f, 1e-4);  // forward is +z in the camera's frame
  fernmoor::platform::InjectKey(VK_UP, false);
  // Caps Lock is already up when the camera polls, so its effect outlasts the press. The step
  // drops to a fifth, from 40 to 8.
  Press(VK_CAPITAL);
  fernmoor::platform::InjectKey(VK_END, true);
  camera->ProcessInput();
  EXPECT_NEAR(camera->GetPosition()->y, 8.0f, 1e-4);
  EXPECT_TRUE(camera->IsControlKey(VK_END));
  EXPECT_FALSE(camera->IsControlKey('W'));
  camera->m_LetterKeys = true;
  EXPECT_TRUE(camera->IsControlKey('W'));
}

TEST_F(ControlledCamera, DraggingTurnsAndHoldsTheCursor) {
  CControlledCamera *camera = GetControlledCamera(nullptr);
  DirectInputMouse::Instance()->Acquire();
  fernmoor::platform::InjectCursorPos(300, 200);
  fernmoor::platform::InjectMouseButton(0, true);
  // This motion reaches the cursor before the poll that starts the drag, so 300 + 100 = 400
  // becomes the held position. The second motion takes the cursor to 500, and the poll puts it
  // back at 400.
  fernmoor::platform::InjectMouseMotion(100, 0, 0);
  camera->ProcessInput();
  POINT cursor{};
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 400);  // held where the drag began (after this poll's motion)
  EXPECT_TRUE(camera->m_CursorHeld);
  fernmoor::platform::InjectMouseMotion(100, 0, 0);
  camera->ProcessInput();
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 400);
  // Two polls of 100 counts: 0.4 rad about y.
  EXPECT_NEAR(std::atan2(camera->m_Orientation._31, camera->m_Orientation._33), 0.4f, 1e-4);
  fernmoor::platform::InjectMouseButton(0, false);
  camera->ProcessInput();
  EXPECT_FALSE(camera->m_CursorHeld);
}
