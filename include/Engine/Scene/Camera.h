// A scene object that turns its world matrix into a view, keeps the projection, the frustum planes
// and its up and right vectors for the billboards.
#pragma once

#include <string>

#include <d3dx9math.h>

#include "Engine/Graphics/CameraFrame.h"
#include "Engine/Scene/CameraView.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.pb.h"
#include "Engine/Utils/LocalTimer.h"

class Camera : public Object, public ICameraView {
public:
  explicit Camera(const ScenePack::Camera &record);
  explicit Camera(const std::string &name);
  ~Camera() override;

  int GetType() override;
  const D3DXVECTOR3 *GetPosition() override;
  // Sends view and projection to the render device, refreshes the frustum planes and publishes the camera's
  // frame there.
  virtual void Apply(void *renderContext);
  // Eye, view, projection and frustum planes as they are now.
  CameraFrame GetFrame();
  virtual void SetPosition(const float position[3]);
  virtual void UpdateView();
  void UpdateProjection();

  // Starts a field-of-view transition to `target` over `seconds`.
  void StartFovTransition(float target, float seconds);

  // ICameraView
  const D3DXVECTOR3 &GetViewPosition() override;
  const D3DXVECTOR3 &GetViewUp() override;
  const D3DXMATRIX &GetViewWorldMatrix() override;
  bool IsViewAxisSwapped() override;
  void RefreshView() override;

  // Width / height above which the vertical field of view shrinks to keep the limit's horizontal one.
  static float GetWideAspectLimit();
  static void SetWideAspectLimit(float limit);
  // The camera that Apply ran on last, and the planes of its view x projection (the render device's frame).
  static Camera *GetLastAppliedCamera();
  static const D3DXPLANE *GetFrustumPlanes();

  Object *m_Target = nullptr;
  D3DXVECTOR3 m_TargetPoint{0, 0, 0};
  bool m_UseTargetPoint = false;
  float m_HeldHeight = 0.0f;
  bool m_HeightLock = false;
  bool m_HeightHeld = false;
  D3DXPLANE m_Frustum[6];
  bool m_Mirrored = false;
  bool m_Orthographic = false;
  D3DXMATRIX m_YFlip;
  D3DXMATRIX m_Mirror;
  D3DXMATRIX m_Projection;
  D3DXMATRIX m_View;
  D3DXVECTOR3 m_Up{0, 0, 1};
  D3DXVECTOR3 m_Right{1, 0, 0};
  float m_FieldOfView = 1.5707964f;
  float m_TransitionDuration = 0.0f;
  CLocalTimer m_TransitionTimer;
  float m_TransitionTarget = 0.0f;
  float m_TransitionStart = 0.0f;
  float m_Near = 10.0f;
  float m_Far = 10000.0f;
  float m_Aspect = 1.3333334f;
  bool m_AxisSwap = false;
  bool m_CursorHeld = false;
  POINT m_HeldCursor{0, 0};
  bool m_Keep43Width = false;
  float m_OrthoWidth = 1.0f;
  float m_OrthoHeight = 1.0f;

protected:
  Camera(const Camera &other) = default;
  void RunFovTransition();
  void ApplyMirror();

private:
  void InitCommon();
};
