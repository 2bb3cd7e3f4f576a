// The show's camera control: the camera after the current one is chosen one switch ahead, so that the fade
// before a cut can ask whether the coming camera's group fades at all.
#pragma once

#include <set>

#include "Engine/Scene/CameraControl.h"

class SnowmereCameraControl : public CameraControl {
public:
  SnowmereCameraControl() = default;
  ~SnowmereCameraControl() override = default;

  // The camera chosen at the last switch, and a fresh choice kept for the next one.
  CameraPtr ChooseCamera() override;
  // The cameras in the order they were added, each at its own rate, the next one known ahead.
  Object *UpdateInOrder() override;
  // The base fade, only where the group faded into (current) or out to (next) is a fade group.
  float GetFadeFactor() override;

  CameraPtr m_Next;
  CameraPtr m_Previous;
  // Group numbers, counted from 1, switched to through black.
  std::set<int> m_FadeGroups;
};
