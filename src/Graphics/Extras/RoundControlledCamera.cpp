/*
 * Moves a camera around a centre point, with up on the screen pointing away from that centre. The
 * state is an eye position, a view direction and a roll; ProcessInput and the setters change
 * these, and UpdateView turns them into the matrices. None of them calls UpdateView, so it has to
 * run afterwards for a change to be seen. Digit keys store, clear and recall the state in numbered
 * slots. The cursor record is shared by all cameras of this kind.
 */
#include "Engine/Graphics/RoundControlledCamera.h"

#include <cmath>
#include <cstring>

namespace {

// Where this camera keeps its centre, direction and roll inside a state record.
constexpr std::size_t CentreOffset = 12;
// These are byte offsets from the start of State, so a change to its layout must be matched here.
constexpr std::size_t DirectionOffset = 24;
constexpr std::size_t RollOffset = 124;

// The cursor as every round camera sees it.
struct CursorState {
  // False until the first ProcessInput, which then takes the current position as the previous one
  // and so starts without a jump.
  bool havePrevious = false;
  POINT previous{0, 0};
  // ShowCursor counts its calls, so this flag pairs each hide with one show.
  bool shown = true;
  POINT restore{0, 0};
};
CursorState g_Cursor;
D3DXVECTOR3 g_Swapped;

// The high bit of GetKeyState means pressed. The low bit is the toggle state, which the mask
// leaves out so that a lock key does not read as held.
bool Down(int vk) { return (static_cast<unsigned short>(GetKeyState(vk)) & 0xF000u) != 0; }

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, &v);
  return n;
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  D3DXVECTOR3 c;
  D3DXVec3Cross(&c, &a, &b);
  return c;
}

D3DXVECTOR3 Rotated(const D3DXVECTOR3& v, const D3DXVECTOR3& axis, float angle) {
  D3DXMATRIX m;
  D3DXMatrixRotationAxis(&m, &axis, angle);
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

void ReadVector(const CControlledCamera::State& s, std::size_t offset, D3DXVECTOR3& v) {
  std::memcpy(&v.x, reinterpret_cast<const unsigned char*>(&s) + offset, 12);
}

void WriteVector(CControlledCamera::State& s, std::size_t offset, const D3DXVECTOR3& v) {
  std::memcpy(reinterpret_cast<unsigned char*>(&s) + offset, &v.x, 12);
}

}  // namespace

CRoundControlledCamera::CRoundControlledCamera(bool saveStates) {
  m_ControlledPosition = D3DXVECTOR3(0.0f, 0.0f, 20000.0f);
  m_SaveStates = saveStates;
  if (saveStates) {
    LoadStates();
    // Slot 1, the one on digit key 1, doubles as the start position when it holds a stored state.
    if (m_States[1].valid) {
      RestoreRoundState(1);
      m_StateRestored = true;
    }
  }
  UpdateView();
}

CRoundControlledCamera::~CRoundControlledCamera() = default;

// The argument matters just for the first call; once a controlled camera is published, that one is
// returned whatever its settings.
CControlledCamera* CRoundControlledCamera::Instance(bool saveStates) {
  if (CControlledCamera* existing = GetControlledCameraInstance()) return existing;
  auto* camera = new CRoundControlledCamera(saveStates);
  PublishControlledCamera(camera);
  return camera;
}

const D3DXVECTOR3* CRoundControlledCamera::GetPosition() {
  if (!m_AxisSwap) return &m_ControlledPosition;
  // The swapped copy lives in one file-level variable, so the next swapped call, from any camera,
  // overwrites what the returned pointer shows.
  g_Swapped = D3DXVECTOR3(m_ControlledPosition.x, m_ControlledPosition.z, m_ControlledPosition.y);
  return &g_Swapped;
}

// Right is perpendicular to the view direction and to the rolled line from centre to eye; up is
// the part of that line perpendicular to the view. The view direction must therefore not lie along
// this line, where the cross product is zero and gives no right axis.
void CRoundControlledCamera::UpdateView() {
  const D3DXVECTOR3& E = m_ControlledPosition;
  const D3DXVECTOR3& U = m_Direction;
  const D3DXVECTOR3 d = Rotated(Normalised(E - m_Centre), U, m_Roll);
  D3DXVECTOR3 r = Cross(U, d);
  D3DXVECTOR3 y = Normalised(Cross(r, U));
  r = Normalised(r);
  m_Up = y;
  m_Right = r;
  D3DXMATRIX& v = m_View;
  v._11 = r.x, v._12 = y.x, v._13 = U.x, v._14 = 0.0f;
  v._21 = r.y, v._22 = y.y, v._23 = U.y, v._24 = 0.0f;
  v._31 = r.z, v._32 = y.z, v._33 = U.z, v._34 = 0.0f;
  // The last row moves the eye to the origin of view space.
  v._41 = -D3DXVec3Dot(&r, &E), v._42 = -D3DXVec3Dot(&y, &E), v._43 = -D3DXVec3Dot(&U, &E), v._44 = 1.0f;
  D3DXMatrixTranslation(&m_WorldMatrix, E.x, E.y, E.z);
}

bool CRoundControlledCamera::IsControlKey(int vk) {
  if (vk == VK_LBUTTON || vk == VK_CONTROL || vk == VK_CAPITAL || vk == 0xFF) return true;
  if (vk >= '0' && vk <= '9') return true;
  // The movement keys follow m_LetterKeys as they do in ProcessInput, so a key changed in one
  // place has to change in the other.
  if (m_LetterKeys) return vk == 'A' || vk == 'D' || vk == 'F' || vk == 'R' || vk == 'S' || vk == 'W';
  return vk == VK_NEXT || vk == VK_END || vk == VK_LEFT || vk == VK_UP || vk == VK_RIGHT || vk == VK_DOWN ||
         vk == VK_INSERT || vk == VK_DELETE;
}

// Applies one fixed step for each key held, without regard to elapsed time, so the speed of
// movement follows how often this is called.
void CRoundControlledCamera::ProcessInput() {
  POINT p{0, 0};
  GetCursorPos(&p);
  if (!g_Cursor.havePrevious) {
    g_Cursor.previous = p;
    g_Cursor.havePrevious = true;
  }
  const bool letters = m_LetterKeys;
  const bool left = Down(letters ? 'A' : VK_LEFT), right = Down(letters ? 'D' : VK_RIGHT);
  const bool forward = Down(letters ? 'W' : VK_UP), back = Down(letters ? 'S' : VK_DOWN);
  const bool away = Down(letters ? 'R' : VK_END), closer = Down(letters ? 'F' : VK_INSERT);
  D3DXVECTOR3& E = m_ControlledPosition;
  D3DXVECTOR3& U = m_Direction;

  if (!m_MouseNeedsButton || Down(VK_LBUTTON)) {
    if (g_Cursor.shown) {
      ShowCursor(FALSE);
      g_Cursor.shown = false;
      g_Cursor.restore = p;
    }
    // The cursor is kept near the middle of a band so that it never stops at a screen edge; the jump back
    // moves the previous position with it, so it does not turn the view.
    if (p.x < 10 || p.x > 400) {
      // With the previous x at 401 and the cursor at 405, they become 196 and 200, and the
      // movement is still 4.
      g_Cursor.previous.x += 200 - p.x;
      p.x = 200;
    }
    if (p.y < 10 || p.y > 400) {
      g_Cursor.previous.y += 200 - p.y;
      p.y = 200;
    }
    SetCursorPos(p.x, p.y);
    const LONG dx = p.x - g_Cursor.previous.x, dy = p.y - g_Cursor.previous.y;
    if (dx != 0 || dy != 0) {
      const D3DXVECTOR3 d0 = Normalised(E - m_Centre);
      const D3DXVECTOR3 d = Rotated(d0, U, m_Roll);
      // Sideways movement turns the view about the rolled line from the centre, 0.2 radians for
      // 100 pixels; vertical movement tilts it by 0.03 for the same distance.
      U = Rotated(U, d, -0.002f * static_cast<float>(dx));
      // Kept so that a tilt beyond the limits can be dropped without losing the sideways turn.
      const D3DXVECTOR3 horizontal = U;
      U = Rotated(U, Cross(U, d), -0.0003f * static_cast<float>(dy));
      if (m_LimitAngle) {
        U = Normalised(U);
        // The angle between the view and the line to the centre: 0 looks straight at it.
        // Normalising first keeps the cosine in the range acos accepts, up to rounding.
        const float a = std::acos(-D3DXVec3Dot(&d0, &U));
        if (a < m_MinAngle || a > m_MaxAngle) U = horizontal;
      }
    }
  } else if (!g_Cursor.shown) {
    SetCursorPos(g_Cursor.restore.x, g_Cursor.restore.y);
    ShowCursor(TRUE);
    g_Cursor.shown = true;
  }
  // Updated while the cursor is free as well, so moving it with the button up does not turn the
  // view at the next press.
  g_Cursor.previous = p;

  if (left || right || forward || back) {
    const D3DXVECTOR3 d = Normalised(E - m_Centre);
    const D3DXVECTOR3 s = Cross(U, d);
    const auto move = [&](const D3DXVECTOR3& axis, float angle) {
      // The eye and a point ahead of it are rotated together, and the new direction is read off
      // between them. E must be assigned before U, which is measured from the new eye.
      const D3DXVECTOR3 target = E + 1000.0f * U;
      D3DXMATRIX m;
      D3DXMatrixRotationAxis(&m, &axis, angle);
      D3DXVECTOR3 e, t;
      D3DXVec3TransformCoord(&e, &E, &m);
      D3DXVec3TransformCoord(&t, &target, &m);
      E = e;
      U = Normalised(t - E);
    };
    // The axis is the part of the view direction perpendicular to the line from the centre, so the
    // eye slides sideways. With the centre at the origin and the eye 20000 away, 0.01 radians is
    // about 200 units. Left wins if both keys are held.
    if (left || right) move(Normalised(Cross(d, s)), left ? -0.01f : 0.01f);
    if (forward || back) move(Normalised(s), forward ? -0.01f : 0.01f);
  }

  if (m_ZoomKeys && (away || closer)) E = E + Normalised(E - m_Centre) * (away ? 100.0f : -100.0f);

  if (m_RollKeys) {
    if (Down(VK_DELETE))
      m_Roll -= 0.01f;
    else if (Down(VK_NEXT))
      m_Roll += 0.01f;
  }

  for (int k = 0; k < STATE_COUNT; ++k) {
    if (!Down('0' + k)) continue;
    // Control is tested first, so holding it with Shift stores the slot instead of clearing it.
    if (Down(VK_CONTROL))
      StoreRoundState(k);
    else if (Down(VK_SHIFT))
      m_States[k].valid = 0;
    else if (m_States[k].valid)
      RestoreRoundState(k);
  }
}

void CRoundControlledCamera::StoreRoundState(int k) {
  State& s = m_States[k];
  std::memcpy(s.position, &m_ControlledPosition.x, sizeof s.position);
  WriteVector(s, CentreOffset, m_Centre);
  WriteVector(s, DirectionOffset, m_Direction);
  std::memcpy(reinterpret_cast<unsigned char*>(&s) + RollOffset, &m_Roll, sizeof m_Roll);
  s.fieldOfView = m_FieldOfView;
  s.nearPlane = m_Near;
  s.farPlane = m_Far;
  s.valid = 1;
}

// Does not look at the valid flag; both callers test it first, since an unused slot would
// overwrite the camera with whatever it holds.
void CRoundControlledCamera::RestoreRoundState(int k) {
  const State& s = m_States[k];
  std::memcpy(&m_ControlledPosition.x, s.position, sizeof s.position);
  ReadVector(s, CentreOffset, m_Centre);
  ReadVector(s, DirectionOffset, m_Direction);
  std::memcpy(&m_Roll, reinterpret_cast<const unsigned char*>(&s) + RollOffset, sizeof m_Roll);
  m_FieldOfView = s.fieldOfView;
  m_Near = s.nearPlane;
  m_Far = s.farPlane;
}

void CRoundControlledCamera::SetAngleLimits(float minimum, float maximum) {
  m_MinAngle = minimum;
  m_MaxAngle = maximum;
  const D3DXVECTOR3 d = Normalised(m_ControlledPosition - m_Centre);
  // The view is placed midway between the limits, measured from the line to the centre: 0.2 and
  // 0.6 give 0.4 radians.
  m_Direction = Rotated(-d, Cross(d, m_Direction), (m_MinAngle + m_MaxAngle) * 0.5f);
}

void CRoundControlledCamera::SetDistance(float distance) {
  m_ControlledPosition = distance * Normalised(m_ControlledPosition - m_Centre);
}

void CRoundControlledCamera::SetPositionAndDirection(const D3DXVECTOR3& eye, const D3DXVECTOR3& direction) {
  m_ControlledPosition = eye;
  m_Direction = direction;
  const D3DXVECTOR3 d = Normalised(m_ControlledPosition - m_Centre);
  // The direction passed in just chooses which way to lean; its own angle to the centre is
  // replaced by the middle of the limits.
  m_Direction = Rotated(-d, Cross(m_Direction, d), (m_MinAngle + m_MaxAngle) * 0.5f);
}

void CRoundControlledCamera::SetOptions(bool mouseNeedsButton, bool rollKeys, bool zoomKeys, bool limitAngle) {
  m_MouseNeedsButton = mouseNeedsButton;
  m_RollKeys = rollKeys;
  m_ZoomKeys = zoomKeys;
  m_LimitAngle = limitAngle;
}
