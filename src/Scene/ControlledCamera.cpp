/*
 * Flies a free camera by keyboard and mouse and keeps numbered viewpoints in a file.
 * GetControlledCamera makes the one instance from the viewpoint in slot 1, else from a source
 * camera, else from defaults, and starts a 20 ms timer whose callback reaches the camera through
 * g_Instance. ProcessInput moves position and orientation, and UpdateView later turns them into a
 * view. Both are held with y up, while the world matrix has z up, so y and z are exchanged where
 * the two meet.
 */
#include "Engine/Scene/ControlledCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Engine/Scene/SelectedObject.h"
#include "Engine/Utils/DirectInputDevices.h"

namespace {

constexpr float kPi = 3.14159265f;
CControlledCamera *g_Instance = nullptr;
D3DXVECTOR3 g_SwappedControlled;

bool Down(int vk) { return (static_cast<unsigned short>(GetAsyncKeyState(vk)) & 0x8000u) != 0; }
// The low bit reports a press since the last query, so a tap between two timer ticks still counts.
bool Pressed(int vk) { return (GetAsyncKeyState(vk) & 1) != 0; }

void CALLBACK InputTimer(HWND, UINT, UINT_PTR, DWORD) {
  // A timer message already queued can still arrive after KillTimer, when the instance may be
  // gone.
  if (g_Instance) g_Instance->ProcessInput();
}

D3DXVECTOR3 Forward(const D3DXMATRIX &orientation) {
  const D3DXVECTOR3 z(0.0f, 0.0f, 1.0f);
  D3DXVECTOR3 f;
  D3DXVec3TransformNormal(&f, &z, &orientation);
  D3DXVec3Normalize(&f, &f);
  return f;
}

// The horizontal direction to the right: f = (0, 0, 1) gives (1, 0, 0). It has no length for a
// vertical f, which the pitch limit in ProcessInput keeps away from.
D3DXVECTOR3 Side(const D3DXVECTOR3 &f) {
  D3DXVECTOR3 side(f.z, 0.0f, -f.x);
  D3DXVec3Normalize(&side, &side);
  return side;
}

}  // namespace

CControlledCamera::CControlledCamera() : Camera(std::string("ControlledCamera")) {
  D3DXMatrixIdentity(&m_Orientation);
  m_FieldOfView = 1.0471976f;
  m_Near = 2.0f;
  m_Far = 70000.0f;
  std::memset(m_States, 0, sizeof m_States);
  UpdateProjection();
}

CControlledCamera::~CControlledCamera() {
  if (m_InputTimer) KillTimer(nullptr, m_InputTimer);
  if (m_SaveStates) SaveStates();
  if (g_Instance == this) g_Instance = nullptr;
}

void CControlledCamera::LoadStates() {
  FILE *file = std::fopen(STATE_FILE, "rb");
  if (!file) return;
  State read[STATE_COUNT];
  // The records are raw State structs, so changing State's layout changes the file format.
  const size_t records = std::fread(read, sizeof(State), STATE_COUNT, file);
  std::fclose(file);
  // A short file fills only the whole records it holds; a flag other than 1 is not a stored viewpoint.
  for (size_t i = 0; i < records; ++i) {
    m_States[i] = read[i];
    if (m_States[i].valid != 1) m_States[i].valid = 0;
  }
}

bool CControlledCamera::SaveStates() {
  const std::string temporary = std::string(STATE_FILE) + ".tmp";
  FILE *file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(m_States, sizeof(State), STATE_COUNT, file) == STATE_COUNT;
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  if (!written || !flushed || !closed || std::rename(temporary.c_str(), STATE_FILE) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

const D3DXVECTOR3 *CControlledCamera::GetPosition() {
  if (!m_AxisSwap) return &m_ControlledPosition;
  g_SwappedControlled = D3DXVECTOR3(m_ControlledPosition.x, m_ControlledPosition.z, m_ControlledPosition.y);
  return &g_SwappedControlled;
}

void CControlledCamera::SetPosition(const float position[3]) {
  m_ControlledPosition = D3DXVECTOR3(position[0], position[1], position[2]);
}

void CControlledCamera::UpdateView() {
  RunFovTransition();
  D3DXMATRIX r;
  D3DXMatrixRotationX(&r, -kPi / 2.0f);
  // With its third column negated, r does nothing but exchange y and z: (1, 2, 3) becomes (1, 3,
  // 2). The view is the inverse of orientation, translation and r, applied in that order.
  r._13 = -r._13;
  r._23 = -r._23;
  r._33 = -r._33;
  r._43 = -r._43;
  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, m_ControlledPosition.x, m_ControlledPosition.y, m_ControlledPosition.z);
  D3DXMATRIX ot, otr;
  D3DXMatrixMultiply(&ot, &m_Orientation, &t);
  D3DXMatrixMultiply(&otr, &ot, &r);
  D3DXMatrixInverse(&m_View, nullptr, &otr);
  ApplyMirror();
  m_Up = D3DXVECTOR3(m_View._12, m_View._22, m_View._32);
  m_Right = D3DXVECTOR3(m_View._11, m_View._21, m_View._31);
  D3DXMatrixTranslation(&m_WorldMatrix, m_ControlledPosition.x, m_ControlledPosition.z, m_ControlledPosition.y);
}

bool CControlledCamera::IsControlKey(int vk) {
  if (vk == 1 || vk == 2 || vk == 4 || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_CAPITAL) return true;
  if (vk >= '0' && vk <= '9') return true;
  if (vk == 255 || vk == VK_END || (vk >= VK_LEFT && vk <= VK_DOWN) || vk == VK_INSERT) return true;
  if (m_LetterKeys && (vk == 'A' || vk == 'D' || vk == 'F' || vk == 'R' || vk == 'S' || vk == 'W')) return true;
  return false;
}

void CControlledCamera::GetAngles(float *heading, float *pitch) {
  if (heading) *heading = m_Heading;
  if (pitch) *pitch = m_Pitch;
}

void CControlledCamera::StoreState(int k) {
  State &s = m_States[k];
  std::memset(&s, 0, sizeof s);
  s.position[0] = m_ControlledPosition.x;
  s.position[1] = m_ControlledPosition.y;
  s.position[2] = m_ControlledPosition.z;
  std::memcpy(s.orientation, &m_Orientation, sizeof s.orientation);
  s.farPlane = m_Far;
  s.nearPlane = m_Near;
  s.fieldOfView = m_FieldOfView;
  s.valid = 1;
}

// An empty slot changes nothing, and a stored field of view of zero or less leaves the current
// one. The view follows at the next UpdateView.
void CControlledCamera::RestoreState(int k) {
  const State &s = m_States[k];
  if (s.valid != 1) return;
  m_ControlledPosition = D3DXVECTOR3(s.position[0], s.position[1], s.position[2]);
  std::memcpy(&m_Orientation, s.orientation, sizeof s.orientation);
  if (s.fieldOfView > 0.0f) {
    m_FieldOfView = s.fieldOfView;
    UpdateProjection();
  }
  m_StateRestored = true;
}

void CControlledCamera::ProcessInput() {
  const LONG *totals = DirectInputMouse::Instance()->GetMouseMotion();
  if (m_Window) {
    POINT cursor{};
    RECT rect{};
    GetCursorPos(&cursor);
    if (GetWindowRect(m_Window, &rect) &&
        (cursor.x < rect.left || cursor.x >= rect.right || cursor.y < rect.top || cursor.y >= rect.bottom)) {
      m_CursorOutside = true;
      // The totals are still taken over outside the window, so motion made there does not arrive
      // as one jump on return.
      for (int i = 0; i < 4; ++i) m_MouseTotals[i] = totals[i];
      return;
    }
  }
  m_CursorOutside = false;
  float s = m_MoveSpeed;
  if (GetKeyState(VK_CAPITAL) & 1) s *= 0.2f;

  const bool left = Down(m_LetterKeys ? 'A' : VK_LEFT);
  const bool right = Down(m_LetterKeys ? 'D' : VK_RIGHT);
  const bool forward = Down(m_LetterKeys ? 'W' : VK_UP);
  const bool back = Down(m_LetterKeys ? 'S' : VK_DOWN);
  const bool up = Down(m_LetterKeys ? 'R' : VK_END);
  const bool down = Down(m_LetterKeys ? 'F' : VK_INSERT);
  const float dx = static_cast<float>(totals[0] - m_MouseTotals[0]);
  const float dy = static_cast<float>(totals[1] - m_MouseTotals[1]);
  const float dw = static_cast<float>(totals[2] - m_MouseTotals[2]);
  // Taken over before the m_InputOff test for the same reason: motion made while input is off is
  // dropped.
  for (int i = 0; i < 4; ++i) m_MouseTotals[i] = totals[i];
  if (m_InputOff) return;

  const bool leftButton = Down(VK_LBUTTON);
  const bool middleButton = Down(VK_MBUTTON);
  if (leftButton || middleButton) {
    float pitchStep = dy * 0.002f;
    const float yawStep = dx * 0.002f;
    const D3DXVECTOR3 f = Forward(m_Orientation);
    // The angle is measured from straight up. f.y is clamped because rounding could push it past
    // 1, where acos gives no number. A step that would come within 0.01 of either pole is dropped
    // whole, since Side needs a horizontal part.
    const float angle = std::acos(std::max(-1.0f, std::min(1.0f, f.y))) + pitchStep;
    if (angle < 0.01f || angle > 3.1315928f) pitchStep = 0.0f;
    const D3DXVECTOR3 axis = Side(f);
    D3DXMATRIX pitch, yaw, rotation;
    D3DXMatrixRotationAxis(&pitch, &axis, pitchStep);
    D3DXMatrixRotationY(&yaw, yawStep);
    // Pitch turns about the horizontal side axis and yaw about the world's y axis, so no roll
    // builds up.
    D3DXMatrixMultiply(&rotation, &pitch, &yaw);
    D3DXMatrixMultiply(&m_Orientation, &m_Orientation, &rotation);
    if (middleButton) {
      D3DXVECTOR3 pivot(0.0f, 0.0f, 0.0f);
      if (Object *selected = GetSelectedObject()) {
        const D3DXVECTOR3 *p = selected->GetPosition();
        pivot = D3DXVECTOR3(p->x, p->z, p->y);
      }
      // The offset gets the same rotation as the orientation, so the pivot keeps its place in the
      // picture while the camera circles it.
      const D3DXVECTOR3 offset = m_ControlledPosition - pivot;
      D3DXVECTOR3 turned;
      D3DXVec3TransformCoord(&turned, &offset, &rotation);
      m_ControlledPosition = pivot + turned;
    }
    // The cursor stays where the drag began.
    if (!m_CursorHeld) {
      GetCursorPos(&m_HeldCursor);
      m_CursorHeld = true;
    }
    SetCursorPos(m_HeldCursor.x, m_HeldCursor.y);
  } else if (m_CursorHeld) {
    SetCursorPos(m_HeldCursor.x, m_HeldCursor.y);
    m_CursorHeld = false;
  }

  const D3DXVECTOR3 f = Forward(m_Orientation);
  const D3DXVECTOR3 side = Side(f);
  if (Down(VK_RBUTTON)) {
    D3DXVECTOR3 u;
    // u points down, since (1, 0, 0) crossed with (0, 0, 1) is (0, -1, 0); a positive dy therefore
    // lowers the camera.
    D3DXVec3Cross(&u, &side, &f);
    D3DXVec3Normalize(&u, &u);
    m_ControlledPosition += s * dx * 0.3f * side + s * dy * 0.3f * u;
  }
  if (left) m_ControlledPosition -= s * side;
  if (right) m_ControlledPosition += s * side;
  if (forward) m_ControlledPosition += s * f;
  if (dw != 0.0f) m_ControlledPosition += s * dw * 0.05f * f;
  else if (back) m_ControlledPosition -= s * f;
  if (up) m_ControlledPosition.y += s;
  if (down) m_ControlledPosition.y -= s;

  const bool ctrl = Down(VK_CONTROL);
  const bool shift = Down(VK_SHIFT);
  for (int k = 0; k < STATE_COUNT; ++k) {
    // Control stores the slot, Shift clears it, and the bare digit restores it. Slot k answers to
    // the digit k, so STATE_COUNT must not exceed ten.
    if (!Pressed('0' + k)) continue;
    if (ctrl) {
      StoreState(k);
      SaveStates();
    } else if (shift) {
      m_States[k].valid = 0;
      SaveStates();
    } else {
      RestoreState(k);
    }
  }
}

CControlledCamera *GetControlledCamera(Camera *source) {
  if (g_Instance) return g_Instance;
  auto *camera = new CControlledCamera();
  g_Instance = camera;
  camera->LoadStates();
  const CControlledCamera::State &first = camera->m_States[1];
  if (first.valid == 1) {
    std::memcpy(&camera->m_Orientation, first.orientation, sizeof first.orientation);
    camera->UpdateView();
    camera->SetPosition(first.position);
    if (first.fieldOfView > 0.0f) {
      camera->m_FieldOfView = first.fieldOfView;
      camera->UpdateProjection();
    }
    camera->m_MoveSpeed = camera->m_Far * 0.0025f;
    camera->m_StateRestored = true;
  } else if (source) {
    source->UpdateView();
    camera->m_Projection = source->m_Projection;
    const D3DXMATRIX &m = source->m_WorldMatrix;
    const float position[3] = {m._41, m._43, m._42};
    camera->SetPosition(position);
    // When _13 is 1 or -1, the other rotation terms of that row and column are zero and atan2 has
    // no angle to read from them, so the whole turn goes into the heading.
    if (m._13 >= 1.0f) {
      camera->m_Heading = std::atan2(m._21, m._22);
      camera->m_Pitch = 0.0f;
    } else if (m._13 > -1.0f) {
      camera->m_Heading = std::atan2(-m._23, m._33);
      camera->m_Pitch = std::atan2(-m._12, m._11);
    } else {
      camera->m_Heading = -std::atan2(m._21, m._22);
      camera->m_Pitch = 0.0f;
    }
    camera->m_Heading += kPi / 2.0f;
    const D3DXMATRIX &p = camera->m_Projection;
    // For a perspective matrix with _33 = 1.1 and _43 = -11 this gives near = 10 and far = 1.1 *
    // 10 / 0.1 = 110.
    camera->m_Near = -p._43 / p._33;
    camera->m_Far = p._33 * camera->m_Near / (p._33 - 1.0f);
    camera->m_MoveSpeed = camera->m_Far * 0.005f;
  } else {
    camera->m_Near = 100.0f;
    camera->UpdateProjection();
    camera->m_Far = 260000.0f;
    camera->UpdateProjection();
  }
  // A timer without a window runs through this thread's message loop, so ticks arrive only while
  // messages are dispatched.
  camera->m_InputTimer = SetTimer(nullptr, 0, 20, InputTimer);
  return camera;
}

// The destructor stops the timer and clears g_Instance, so a later GetControlledCamera starts
// afresh. Without an instance this does nothing.
void DestroyControlledCamera() { delete g_Instance; }

CControlledCamera *GetControlledCameraInstance() { return g_Instance; }

// The camera published before is not deleted here. DestroyControlledCamera deletes the one
// published last, so that one must come from new.
void PublishControlledCamera(CControlledCamera *camera) {
  g_Instance = camera;
  if (camera && !camera->m_InputTimer) camera->m_InputTimer = SetTimer(nullptr, 0, 20, InputTimer);
}
