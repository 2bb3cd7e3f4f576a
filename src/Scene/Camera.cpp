/*
 * Builds a scene camera's projection and view matrices and hands them to the render device. The
 * projection comes from a field of view, aspect and clip planes, or from a stored matrix that is
 * taken apart into those values; the view comes from the world matrix, or from a look-at target
 * when there is one. Apply runs the chain: UpdateView steps any field-of-view transition and
 * rebuilds the view, then the transforms are set, the frustum planes extracted and the finished
 * frame copied into the device.
 */
#include "Engine/Scene/Camera.h"

#include <cmath>

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/Log.h"

namespace {

constexpr float kPi = 3.14159265f;
float g_WideAspectLimit = 16.0f / 9.0f;
Camera *g_LastApplied = nullptr;
// Positions handed out with the axes swapped share one buffer, as callers copy them at once.
D3DXVECTOR3 g_SwappedPosition;

}  // namespace

float Camera::GetWideAspectLimit() { return g_WideAspectLimit; }
void Camera::SetWideAspectLimit(float limit) { g_WideAspectLimit = limit; }
Camera *Camera::GetLastAppliedCamera() { return g_LastApplied; }
const D3DXPLANE *Camera::GetFrustumPlanes() { return CRenderDevice::Instance()->m_Camera.frustum; }

void Camera::InitCommon() {
  D3DXMatrixScaling(&m_YFlip, 1.0f, -1.0f, 1.0f);
  const D3DXPLANE mirrorPlane(0.0f, 0.0f, 1.0f, 0.0f);
  D3DXMatrixReflect(&m_Mirror, &mirrorPlane);
  // The timer runs backward, so its time is the seconds left, and RunFovTransition ends at zero.
  m_TransitionTimer.SetSpeed(-1.0f);
  m_TransitionDuration = 0.0f;
  m_TransitionTarget = 0.0f;
  m_HeldHeight = 0.0f;
  m_HeightHeld = false;
  m_CursorHeld = false;
  m_HeldCursor = POINT{0, 0};
  D3DXMatrixIdentity(&m_View);
  for (auto &plane : m_Frustum) plane = D3DXPLANE(0, 0, 0, 0);
}

Camera::Camera(const std::string &name) : Object(name) {
  InitCommon();
  m_FieldOfView = 1.5707964f;
  m_Near = 10.0f;
  m_Far = 10000.0f;
  m_Aspect = 1.3333334f;
  m_OrthoWidth = m_OrthoHeight = 1.0f;
  // The same narrowing as in UpdateProjection, worked out for 4:3: a limit of 1.0 gives 2 *
  // atan(0.75), about 73.7 degrees instead of 90.
  const float fov = g_WideAspectLimit >= 4.0f / 3.0f ? 1.5707964f : 2.0f * std::atan(0.75f * g_WideAspectLimit);
  D3DXMatrixPerspectiveFovLH(&m_Projection, fov, 4.0f / 3.0f, 10.0f, 10000.0f);
}

Camera::Camera(const ScenePack::Camera &record) : Object(record.object()) {
  InitCommon();
  const auto &values = record.projectionmatrix().values();
  if (values.size() != 16) {
    // Not a projection: keep the defaults of a camera made by name.
    CLog::Print("Error: camera \"%s\" has a projection of %d values, not 16; using the default projection\n",
                m_Name.c_str(), values.size());
    m_FieldOfView = 1.5707964f;
    UpdateProjection();
    return;
  }
  const float *p = values.data();
  m_Aspect = p[5] / p[0];
  m_Orthographic = p[15] > 0.0f;
  if (m_Orthographic) {
    m_OrthoWidth = 2.0f / p[0];
    m_OrthoHeight = 2.0f / p[5];
    m_Near = -p[14] / p[10];
    m_Far = 1.0f / p[10] + m_Near;
  } else {
    // Solves the left-handed perspective terms for the planes: p[10] = 1.1 and p[14] = -11 give a
    // far plane of -11 / -0.1 = 110 and a near plane of 110 - 100 = 10.
    m_Far = p[14] / (1.0f - p[10]);
    m_Near = m_Far - m_Far / p[10];
  }
  m_FieldOfView = 2.0f * std::atan(1.0f / p[5]);
  UpdateProjection();
}

Camera::~Camera() {
  // Both global pointers are cleared so that neither outlives the camera it points to.
  if (g_LastApplied == this) {
    g_LastApplied = nullptr;
    CRenderDevice::Instance()->m_Camera.applied = false;
  }
  if (GetCurrentCameraView() == this) SetCurrentCameraView(nullptr);
}

int Camera::GetType() { return TypeCamera; }

const D3DXVECTOR3 *Camera::GetPosition() {
  const D3DXVECTOR3 *world = Object::GetPosition();
  if (!m_AxisSwap) return world;
  g_SwappedPosition = D3DXVECTOR3(world->x, world->z, world->y);
  return &g_SwappedPosition;
}

void Camera::SetPosition(const float position[3]) {
  if (m_AxisSwap) {
    m_LocalMatrix._41 = position[0];
    m_LocalMatrix._42 = position[2];
    m_LocalMatrix._43 = position[1];
  } else {
    m_LocalMatrix._41 = position[0];
    m_LocalMatrix._42 = position[1];
    m_LocalMatrix._43 = position[2];
  }
  D3DXMATRIX parent;
  if (m_Parent) parent = m_Parent->m_WorldMatrix;
  else D3DXMatrixIdentity(&parent);
  UpdateTransform(parent);
  Update();
}

void Camera::UpdateProjection() {
  float fov = m_FieldOfView;
  // With a kept 4:3 width, 90 degrees at 16:9 become 2 * atan(0.75), about 73.7. Otherwise only an
  // aspect above the limit narrows the vertical angle, which holds the horizontal one at its value
  // for the limit. m_FieldOfView itself stays as it was.
  if (m_Keep43Width) fov = 2.0f * std::atan2(std::tan(m_FieldOfView / 2.0f) * (4.0f / 3.0f), m_Aspect);
  else if (m_Aspect > g_WideAspectLimit) fov = 2.0f * std::atan(std::tan(fov / 2.0f) * g_WideAspectLimit / m_Aspect);
  if (m_Orthographic) D3DXMatrixOrthoLH(&m_Projection, m_OrthoWidth, m_OrthoHeight, m_Near, m_Far);
  else D3DXMatrixPerspectiveFovLH(&m_Projection, fov, m_Aspect, m_Near, m_Far);
}

void Camera::StartFovTransition(float target, float seconds) {
  m_TransitionStart = m_FieldOfView;
  m_TransitionTarget = target;
  m_TransitionDuration = seconds;
  m_TransitionTimer.SetTime(seconds);
}

void Camera::RunFovTransition() {
  if (m_TransitionDuration <= 1.1920929e-7f) return;
  const float t = static_cast<float>(m_TransitionTimer.GetTime());
  if (t > 0.0f) {
    // e falls from 1 to 0 along a cosine: going from 1.0 to 2.0 over 4 seconds with 1 left, e is
    // about 0.146 and the field of view about 1.854.
    const float e = 0.5f - 0.5f * std::cos(kPi * t / m_TransitionDuration);
    m_FieldOfView = (1.0f - e) * m_TransitionTarget + e * m_TransitionStart;
  } else {
    m_FieldOfView = m_TransitionTarget;
    m_TransitionDuration = 0.0f;
  }
  UpdateProjection();
}

void Camera::ApplyMirror() {
  if (!m_Mirrored) return;
  D3DXMATRIX mirrored;
  D3DXMatrixMultiply(&mirrored, &m_Mirror, &m_View);
  // The reflection reverses the handedness and the y flip turns it back, so triangles keep their
  // winding; the picture comes out flipped vertically.
  D3DXMatrixMultiply(&m_View, &mirrored, &m_YFlip);
}

void Camera::UpdateView() {
  RunFovTransition();
  // The first update under the lock records the height; later ones write it back over whatever the
  // world matrix holds.
  if (m_HeightLock) {
    if (m_HeightHeld) {
      m_WorldMatrix._43 = m_HeldHeight;
    } else {
      m_HeldHeight = m_WorldMatrix._43;
      m_HeightHeld = true;
    }
  }
  // The camera looks along its negative local z.
  D3DXMATRIX world = m_WorldMatrix;
  world._31 = -world._31;
  world._32 = -world._32;
  world._33 = -world._33;
  world._34 = -world._34;
  D3DXMatrixInverse(&m_View, nullptr, &world);

  const D3DXVECTOR3 *target = m_Target ? m_Target->GetPosition() : (m_UseTargetPoint ? &m_TargetPoint : nullptr);
  if (target) {
    const D3DXVECTOR3 eye(m_WorldMatrix._42, m_WorldMatrix._41, m_WorldMatrix._43);
    const D3DXVECTOR3 at(target->y, target->x, target->z);
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    D3DXMatrixLookAtLH(&m_View, &eye, &at, &up);
    // Eye and target went in with x and y exchanged, so exchanging the first two rows lets the
    // view take world points in their usual order. It also makes the view mirrored, as the negated
    // z axis does above.
    std::swap(m_View._11, m_View._21);
    std::swap(m_View._12, m_View._22);
    std::swap(m_View._13, m_View._23);
  }
  ApplyMirror();
  D3DXVECTOR3 up(m_View._12, m_View._22, m_View._32);
  D3DXVECTOR3 right(m_View._11, m_View._21, m_View._31);
  D3DXVec3Normalize(&m_Up, &up);
  D3DXVec3Normalize(&m_Right, &right);
}

void Camera::Apply(void *) {
  g_LastApplied = this;
  UpdateView();
  CRenderDevice *device = CRenderDevice::Instance();
  device->SetTransform(D3DTS_VIEW, &m_View);
  device->SetTransform(D3DTS_PROJECTION, &m_Projection);
  D3DXMATRIX viewProjection;
  D3DXMatrixMultiply(&viewProjection, &m_View, &m_Projection);
  DXUtil::ExtractFrustumPlanes(m_Frustum, viewProjection);
  // GetFrame copies m_Frustum, so the planes must be extracted by now.
  device->m_Camera = GetFrame();
}

CameraFrame Camera::GetFrame() {
  CameraFrame frame;
  frame.applied = true;
  frame.eye = *GetPosition();
  frame.view = m_View;
  frame.projection = m_Projection;
  for (int i = 0; i < 6; ++i) frame.frustum[i] = m_Frustum[i];
  return frame;
}

const D3DXVECTOR3 &Camera::GetViewPosition() { return *Object::GetPosition(); }
const D3DXVECTOR3 &Camera::GetViewUp() { return m_Up; }
const D3DXMATRIX &Camera::GetViewWorldMatrix() { return m_WorldMatrix; }
bool Camera::IsViewAxisSwapped() { return m_AxisSwap; }
void Camera::RefreshView() { UpdateView(); }
