#pragma once
// A user-steered camera on a sphere around a centre: its up always points away from the centre, the mouse
// turns the view, the movement keys carry the eye round the centre, further keys change the distance and roll
// the view, and the digit keys keep ten states in the controlled camera's state file.

#include <d3dx9math.h>

#include "Engine/Scene/ControlledCamera.h"

class CRoundControlledCamera : public CControlledCamera {
public:
  explicit CRoundControlledCamera(bool saveStates);
  ~CRoundControlledCamera() override;

  // The process-wide controlled camera; a new round camera with its 20 ms input timer when there is none.
  static CControlledCamera* Instance(bool saveStates);

  const D3DXVECTOR3* GetPosition() override;
  void UpdateView() override;
  void ProcessInput() override;
  bool IsControlKey(int virtualKey) override;

  void SetAngleLimits(float minimum, float maximum);
  void SetDistance(float distance);
  D3DXVECTOR3 GetDirection() const { return m_Direction; }
  void SetPositionAndDirection(const D3DXVECTOR3& eye, const D3DXVECTOR3& direction);
  void SetOptions(bool mouseNeedsButton, bool rollKeys, bool zoomKeys, bool limitAngle);

  D3DXVECTOR3 m_Centre{0, 0, 0};
  D3DXVECTOR3 m_Direction{0, 1, 0};
  float m_Roll = 0.0f;
  float m_MinAngle = 0.5235988f;
  float m_MaxAngle = 2.0943952f;
  bool m_MouseNeedsButton = true;
  bool m_RollKeys = true;
  bool m_LimitAngle = false;
  bool m_ZoomKeys = true;

private:
  void StoreRoundState(int k);
  void RestoreRoundState(int k);
};
