/*
 * Keeps the coming camera in m_Next one switch ahead and lets it decide the fade. Both ways of
 * switching, by choice and in order, refresh m_Next, and GetFadeFactor reads its group once the
 * shot is past the black time.
 */
#include "Show/Scene/SnowmereCameraControl.h"

#include "Engine/Scene/Object.h"

CameraControl::CameraPtr SnowmereCameraControl::ChooseCamera() {
  // The first call finds no m_Next and asks the base twice.
  CameraPtr result = m_Next ? m_Next : CameraControl::ChooseCamera();
  m_Next = CameraControl::ChooseCamera();
  return result;
}

Object *SnowmereCameraControl::UpdateInOrder() {
  if (static_cast<float>(m_ShotTimer.GetTime()) < m_ShotDuration) return m_Current ? m_Current->camera : nullptr;
  // No camera to go to: nothing to stop or start.
  if (m_AllCameras.empty()) return nullptr;
  FreezeCurrentCamera();
  const size_t n = m_AllCameras.size();
  // With 3 cameras, switch count 4 shows index 1 and readies index 2.
  const size_t i = static_cast<size_t>(m_SwitchCount) % n;
  m_Previous = m_Current;
  m_Current = m_AllCameras[i];
  m_Next = m_AllCameras[(i + 1) % n];
  ++m_Current->uses;
  ++m_SwitchCount;
  m_ShotTimer.SetTime(0.0f);
  m_ShotDuration = m_Current->duration;
  Object *camera = m_Current->camera;
  if (!camera) return nullptr;
  camera->PlayAnimation(camera->m_KeyStartTime, camera->m_KeyEndTime, 0, m_Current->playSpeed, -1, true, false);
  return camera;
}

float SnowmereCameraControl::GetFadeFactor() {
  int group;
  if (static_cast<float>(m_ShotTimer.GetTime()) > m_BlackTime) {
    if (!m_Next) return 1.0f;
    group = m_Next->group;
  } else {
    if (!m_Current) return 1.0f;
    group = m_Current->group;
  }
  return m_FadeGroups.count(group) ? CameraControl::GetFadeFactor() : 1.0f;
}
