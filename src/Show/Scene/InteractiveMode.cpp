/*
 * Turns cursor movement into a small rotation of a camera copy. ApplyToCamera is the step for each
 * frame: it calls UpdateMouse, which smooths the movement into velocities and pushes them into the
 * two axes, then reads both angles and builds the copy's matrix. BindTuning fills the setting
 * groups in radians from tuning in degrees. ApplyModeSettings copies the current mode's groups
 * into the axes, so call it again after wallpaperMode changes.
 */
#include "Show/Scene/InteractiveMode.h"

#include <algorithm>
#include <cmath>

#include <d3dx9math.h>

#include "Engine/Scene/Camera.h"
#include "Engine/Tuning/TuningControl.h"
#include "Show/Scene/TuningValues.h"

namespace {
constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kDegrees = 0.017453292f;
constexpr float kPi = 3.14159265f;
}  // namespace

// Past the limit, outward movement is damped by how far it reaches into the overshoot. With limit
// 1, overshoot 0.5, value 1 and a push of 0.25, f is 0.5 and the value becomes 1.125.
bool CInteractiveAxis::Push(float x) {
  const float v = value + x;
  if (limit >= 0.0f && std::fabs(v) > limit) {
    const float f = std::clamp((std::fabs(v) - limit) / std::max(overshoot, kEpsilon), 0.0f, 1.0f);
    // A product of 0 or more means the push leads away from the centre; a push back towards it
    // counts in full.
    if (value * x >= 0.0f) value = value + (1.0f - f) * x;
    else value = value + x;
    // Tiny movements do not restart the return, so it can run on once the mouse rests.
    if (std::fabs(x) > moveThreshold) {
      // The excess over the limit divided by the speed gives the duration: 0.125 over at speed 0.5
      // takes 0.25 seconds.
      StartReturn((std::fabs(value) - limit) / std::max(returnSpeed, kEpsilon));
      return true;
    }
    return false;
  }
  value = v;
  return false;
}

// The eased angle is stored back in value, so a push during a return starts from what is shown.
float CInteractiveAxis::GetValue() {
  if (limit < 0.0f || std::fabs(value) <= limit) return value;
  const float t = static_cast<float>(returnTimer.GetTime());
  const float l = value < 0.0f ? -limit : limit;
  value = l;
  if (t >= 1.0f) return l;
  // Half a cosine wave, slow at both ends: t = 0.5 gives w = 0.5, halfway between the return's
  // start and the limit.
  const float w = 0.5f - 0.5f * std::cos(kPi * t);
  value = (1.0f - w) * returnStart + w * l;
  return value;
}

void CInteractiveAxis::StartReturn(float d) {
  returnStart = value;
  returnTimer.SetTime(0.0f);
  // The timer thus goes from 0 to 1 over d seconds, whatever the length of the return.
  returnTimer.SetSpeed(1.0f / std::max(d, kEpsilon));
}

void CInteractiveAxis::Reset() {
  value = 0.0f;
  // Any time from 1 up counts as a finished return in GetValue.
  returnTimer.SetTime(2.0f);
}

CInteractiveMode::CInteractiveMode() = default;
CInteractiveMode::~CInteractiveMode() = default;

void CInteractiveMode::BindTuning(TuningControl &tuning, const std::string &prefix) {
  struct Group {
    const char *name;
    SettingGroup *group;
    float limit;
  };
  // A horizontal limit of -1 stays negative when converted to radians, and so still means no
  // limit.
  const Group groups[] = {
      {".Screensaver.Horizontal", &screensaverHorizontal, -1.0f},
      {".Wallpaper.Horizontal", &wallpaperHorizontal, -1.0f},
      {".Screensaver.Vertical", &screensaverVertical, 75.0f},
      {".Wallpaper.Vertical", &wallpaperVertical, 75.0f},
  };
  for (const Group &g : groups) {
    const std::string base = prefix + g.name;
    SetTuningDefault(tuning, base + "Limit", g.limit);
    SetTuningDefault(tuning, base + "Overshoot", 0.0f);
    SetTuningDefault(tuning, base + "ReturnSpeed", 30.0f);
  }
  for (const Group &g : groups) {
    const std::string base = prefix + g.name;
    // Points to a member of this object, not to the local table, which is gone by the time later
    // callbacks run.
    SettingGroup *group = g.group;
    tuning.Bind(base + "Limit", base + "Overshoot", base + "ReturnSpeed",
                [this, group](float limit, float overshoot, float speed) {
                  group->limit = limit * kDegrees;
                  group->overshoot = overshoot * kDegrees;
                  group->returnSpeed = speed * kDegrees;
                  // Brings a changed setting into the axes at once if it belongs to the current
                  // mode.
                  ApplyModeSettings();
                });
  }
  struct Filter {
    const char *name;
    float *field;
  };
  const Filter filters[] = {
      {".Screensaver.FilterKMove", &filterKMoveScreensaver},
      {".Screensaver.FilterKReturn", &filterKReturnScreensaver},
      {".Wallpaper.FilterKMove", &filterKMoveWallpaper},
      {".Wallpaper.FilterKReturn", &filterKReturnWallpaper},
  };
  for (const Filter &f : filters) {
    SetTuningDefault(tuning, prefix + f.name, *f.field);
    float *field = f.field;
    // These are blend weights; outside 0 to 1 the smoothing would overshoot or grow.
    tuning.Bind(prefix + f.name, [field](float v) { *field = std::clamp(v, 0.0f, 1.0f); });
  }
  SetTuningDefault(tuning, prefix + ".Screensaver.MouseMoveSpeed", 0.1f);
  SetTuningDefault(tuning, prefix + ".Wallpaper.MouseMoveSpeed", 0.05f);
  tuning.Bind(prefix + ".Screensaver.MouseMoveSpeed", prefix + ".Wallpaper.MouseMoveSpeed",
              [this](float screensaver, float wallpaper) {
                mouseSpeedScreensaver = screensaver * kDegrees;
                mouseSpeedWallpaper = wallpaper * kDegrees;
              });
  SetTuningDefault(tuning, prefix + ".MoveThreshold", 0.00001f);
  tuning.Bind(prefix + ".MoveThreshold", [this](float v) {
    horizontal.moveThreshold = std::max(v, kEpsilon);
    vertical.moveThreshold = std::max(v, kEpsilon);
  });
}

void CInteractiveMode::ApplyModeSettings() {
  const SettingGroup &h = wallpaperMode ? wallpaperHorizontal : screensaverHorizontal;
  const SettingGroup &v = wallpaperMode ? wallpaperVertical : screensaverVertical;
  horizontal.limit = h.limit;
  horizontal.overshoot = h.overshoot;
  horizontal.returnSpeed = h.returnSpeed;
  vertical.limit = v.limit;
  vertical.overshoot = v.overshoot;
  vertical.returnSpeed = v.returnSpeed;
}

// Sets the reference point for the first UpdateMouse, which would otherwise read the cursor's
// whole position as a movement. The window must be set first in screensaver mode.
void CInteractiveMode::PrimeCursor() {
  if (wallpaperMode) {
    GetCursorPos(&lastCursor);
    return;
  }
  RECT rect{};
  GetWindowRect(window, &rect);
  lastCursor = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  SetCursorPos(lastCursor.x, lastCursor.y);
}

void CInteractiveMode::ResetAxes() {
  horizontal.Reset();
  vertical.Reset();
  velocityX = 0.0f;
  velocityY = 0.0f;
}

void CInteractiveMode::UpdateMouse() {
  if (!enabled) return;
  RECT rect{};
  GetWindowRect(window, &rect);
  const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  POINT cursor{};
  GetCursorPos(&cursor);
  // Outside the window nothing is pushed, but the reference cursor is still updated below, so
  // coming back causes no jump.
  if (cursor.x >= rect.left && cursor.x <= rect.right && cursor.y >= rect.top && cursor.y <= rect.bottom) {
    const float dx = static_cast<float>(cursor.x - lastCursor.x);
    const float dy = static_cast<float>(cursor.y - lastCursor.y);
    const float speed = wallpaperMode ? mouseSpeedWallpaper : mouseSpeedScreensaver;
    const float kMove = wallpaperMode ? filterKMoveWallpaper : filterKMoveScreensaver;
    const float kReturn = wallpaperMode ? filterKReturnWallpaper : filterKReturnScreensaver;
    // A resting axis uses the return weight: 1 stops it at once, while 0.3 keeps 70 percent of the
    // velocity each frame.
    const float kx = std::fabs(dx) > kEpsilon ? kMove : kReturn;
    const float ky = std::fabs(dy) > kEpsilon ? kMove : kReturn;
    velocityX = (1.0f - kx) * velocityX - speed * dx * kx;
    velocityY = (1.0f - ky) * velocityY - speed * dy * ky;
    const bool hr = horizontal.Push(velocityX);
    const bool vr = vertical.Push(velocityY);
    if (hr || vr) {
      // StartReturn sets the speed to 1 / d, so the reciprocal gives the duration back. Both axes
      // take the longer one and arrive together; an axis within its limit ignores the return.
      const float hd = hr ? 1.0f / horizontal.returnTimer.GetSpeed() : 0.0f;
      const float vd = vr ? 1.0f / vertical.returnTimer.GetSpeed() : 0.0f;
      const float d = std::max(hd, vd);
      horizontal.StartReturn(d);
      vertical.StartReturn(d);
    }
  }
  if (wallpaperMode) {
    lastCursor = cursor;
  } else {
    // Must match where the cursor is put, so the next difference is measured from the centre and
    // the screen's edge never stops the movement.
    lastCursor = centre;
    SetCursorPos(centre.x, centre.y);
  }
}

void CInteractiveMode::ApplyToCamera(Camera **view) {
  if (!sourceCamera || !view) return;
  UpdateMouse();
  if (!camera) camera = std::make_unique<Camera>(CameraName);
  camera->m_FieldOfView = sourceCamera->m_FieldOfView;
  camera->UpdateProjection();
  camera->m_Aspect = sourceCamera->m_Aspect;
  camera->UpdateProjection();
  camera->m_Near = sourceCamera->m_Near;
  camera->UpdateProjection();
  camera->m_Far = sourceCamera->m_Far;
  camera->UpdateProjection();

  const D3DXMATRIX w = sourceCamera->m_WorldMatrix;
  const float pitch = vertical.GetValue();
  const float yaw = horizontal.GetValue();
  const D3DXVECTOR3 axis(1, 0, 0);
  D3DXVECTOR3 right;
  D3DXVec3TransformNormal(&right, &axis, &w);
  D3DXMATRIX rp, ry, t, ti;
  D3DXMatrixRotationAxis(&rp, &right, pitch);
  D3DXMatrixRotationZ(&ry, yaw);
  // Moving to the origin, turning, and moving back rotates the camera in place; without this it
  // would swing around the world's origin.
  D3DXMatrixTranslation(&t, w._41, w._42, w._43);
  D3DXMatrixInverse(&ti, nullptr, &t);
  D3DXMATRIX m = w;
  D3DXMatrixMultiply(&m, &m, &ti);
  D3DXMatrixMultiply(&m, &m, &rp);
  D3DXMatrixMultiply(&m, &m, &ry);
  D3DXMatrixMultiply(&m, &m, &t);
  camera->m_WorldMatrix = m;
  camera->UpdateView();
  // For the controlled camera the copy is still updated, but the view keeps its own camera.
  if (sourceCamera->m_Name != ControlledCameraName) *view = camera.get();
}
