/*
 * Turns the scene's cameras into timed shots and keeps them in step with the tuning. Init reads a
 * camera's group from its name, measures its key path, computes the shot's duration and play rate
 * and hands a record to the control. The bindings made there capture this object and the records,
 * so later tuning changes rewrite the records, and RetimeIfShown carries them into the running
 * shot. ApplyFov is a separate step that moves the field of view along the range stored for that
 * camera.
 */
#include "Show/Scene/SceneCameras.h"

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>

#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Log.h"
#include "Show/Scene/TuningValues.h"

namespace {
constexpr float kEpsilon = 1.1920929e-7f;
}

CameraShotTiming ComputeShotTiming(float pathLength, float clipLength, float speed) {
  CameraShotTiming timing;
  // A path of 30 at speed 2 lasts 15 seconds; a 12 second clip then plays at rate 0.8. The finite
  // test turns away a quotient that overflows, which then falls to the cases below.
  if (pathLength > kEpsilon && speed > kEpsilon && std::isfinite(pathLength / speed)) {
    timing.duration = pathLength / speed;
    timing.playRate = clipLength / timing.duration;
  } else if (clipLength > 0.0f) {
    timing.duration = clipLength;
    timing.playRate = 1.0f;
  } else {
    timing.duration = SceneCameras::StillShotSeconds;
    timing.playRate = 1.0f;
  }
  return timing;
}

float CameraPathLength(Object &camera) {
  D3DXMATRIX parentWorld;
  D3DXMatrixIdentity(&parentWorld);
  // Uses the parent's world matrix as it stands at the call, so it must be up to date beforehand;
  // a scaled parent scales the length.
  if (camera.m_Parent) parentWorld = camera.m_Parent->m_WorldMatrix;
  float length = 0.0f;
  D3DXVECTOR3 previous(0, 0, 0);
  for (int i = 0; i < camera.GetKeyCount(); ++i) {
    D3DXMATRIX m;
    const D3DXMATRIX key = camera.GetKeyFrame(i).matrix;
    D3DXMatrixMultiply(&m, &key, &parentWorld);
    const D3DXVECTOR3 position(m._41, m._42, m._43);
    // The first key only sets the starting point, so fewer than two keys give 0.
    if (i > 0) {
      const D3DXVECTOR3 d = position - previous;
      length += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    previous = position;
  }
  return length;
}

float InterpolateFov(float start, float end, float progress) { return (1.0f - progress) * start + progress * end; }

float SceneCameras::UserSpeedFactor(int choice) {
  switch (choice) {
    case 0: return 0.5f;
    case 1: return 0.75f;
    case 3: return 1.5f;
    case 4: return 2.0f;
    default: return 1.0f;
  }
}

void SceneCameras::RetimeIfShown(const CameraControl::CameraPtr &record) {
  if (control.m_Current != record || !record->camera) return;
  // A record of 15 seconds at rate 0.8 under factor 2 gives 7.5 seconds at rate 1.6. The shot
  // timer is not reset, so a shortened shot may already be over.
  control.m_ShotDuration = record->duration / std::fabs(control.m_SpeedFactor);
  // The sign of the current speed is the playing direction; it is read before the rate is
  // replaced, so a clip running backwards does not turn round.
  const bool forward = record->camera->m_AnimationTimer.GetSpeed() > 0.0f;
  const float rate = record->playSpeed * control.m_SpeedFactor;
  record->camera->SetAnimationSpeed(forward ? rate : -rate);
}

void SceneCameras::Init(Scene &scene, TuningControl &tuning, const CameraGroupsFile &groups, float aspect,
                        int userSpeed) {
  static const std::regex cameraName("Camera_(\\d+)_(\\d+)", std::regex::ECMAScript);
  for (auto &[name, object] : scene.m_Objects) {
    if (!object || object->GetType() != Object::TypeCamera) continue;
    auto *camera = static_cast<Camera *>(object);
    // Done before the name test, so cameras with unmatched names get the aspect too.
    camera->m_Aspect = aspect;
    camera->UpdateProjection();
    std::smatch match;
    if (!std::regex_match(name, match, cameraName)) {
      CLog::Print("FAILED to match camera name: %s\n", name.c_str());
      continue;
    }
    // Camera_3_12 belongs to group 3; the second number is only matched.
    const int group = static_cast<int>(std::atol(match[1].str().c_str()));
    CameraKind kind = CameraKind::Normal;
    // A group listed in several sets takes the first kind tested here.
    if (groups.staticGroups.count(group)) kind = CameraKind::Static;
    else if (groups.reversiveGroups.count(group)) kind = CameraKind::Reversive;
    else if (groups.cycledGroups.count(group)) kind = CameraKind::Cycled;

    const std::string prefix = "CameraSettings." + name;
    // Without this default ReadTuning would create the parameter as 0, and the camera would be
    // timed as a still one.
    SetTuningDefault(tuning, prefix + ".Speed", 1.0f);
    const float speed = ReadTuning(tuning, prefix + ".Speed");
    const float pathLength = CameraPathLength(*camera);
    const float clipLength = static_cast<float>(camera->m_KeyEndTime - camera->m_KeyStartTime) * 0.001f;
    const CameraShotTiming timing = ComputeShotTiming(pathLength, clipLength, speed);

    CameraInfo info;
    info.camera = camera;
    info.duration = timing.duration;
    info.playSpeed = timing.playRate;
    info.group = group;
    info.uses = 0;
    info.kind = kind;
    info.flag = (std::rand() & 1) != 0;
    const size_t before = control.m_AllCameras.size();
    control.AddCamera(info);
    // The last record is this camera's only if the list grew.
    if (control.m_AllCameras.size() != before) {
      CameraControl::CameraPtr record = control.m_AllCameras.back();
      tuning.Bind(prefix + ".Speed", [this, record, pathLength, clipLength](float v) {
        const CameraShotTiming t = ComputeShotTiming(pathLength, clipLength, v);
        record->duration = t.duration;
        record->playSpeed = t.playRate;
        RetimeIfShown(record);
      });
      if (kind == CameraKind::Cycled) {
        // Changes the duration but not the play rate; whichever of Speed and CycleTime arrives
        // last sets the duration.
        tuning.Bind(prefix + ".CycleTime", [this, record](float seconds) {
          // No cycle time (or none that can be timed): the shot keeps the length its speed gives.
          if (!(seconds > 0.0f)) return;
          record->duration = seconds;
          RetimeIfShown(record);
        });
      }
    }
    // Equal ends keep the field of view constant until the tuning sets a range.
    SetTuningDefault(tuning, prefix + ".FOV.Start", camera->m_FieldOfView);
    SetTuningDefault(tuning, prefix + ".FOV.End", camera->m_FieldOfView);
    tuning.Bind(prefix + ".FOV.Start", prefix + ".FOV.End",
                [this, camera](float start, float end) { fovRanges[camera] = {start, end}; });
  }

  BindPlanes(tuning);

  const int movingGroups = static_cast<int>(control.m_Lists[1]->m_Items.size());
  // Numbers count from 1 and become indices from 0: with 4 moving groups, 2 gives index 1, while 0
  // and 9 are skipped. Items and use counts grow together to stay parallel.
  for (int g : groups.startGroups)
    if (g > 0 && g <= movingGroups) {
      control.m_InitialGroup.m_Items.push_back(g - 1);
      control.m_InitialGroup.m_UseCounts.push_back(0);
      control.m_InitialGroup.m_Last = -1;
    }
  for (const std::vector<int> &line : groups.locks) control.AddMutualLocks(line);
  control.m_FadeGroups = groups.fadeGroups;

  userSpeedFactor = UserSpeedFactor(userSpeed);
  control.SetSpeedFactor(userSpeedFactor);
  SetTuningDefault(tuning, "Camera.SpeedFactor", 1.0f);
  SetTuningDefault(tuning, "Camera.SpeedFactorForVideo", 1.0f);
  // The user's choice scales the tuning's factor, so that neither replaces the other.
  tuning.Bind("Camera.SpeedFactor", "Camera.SpeedFactorForVideo",
              [this](float factor, float) { control.SetSpeedFactor(userSpeedFactor * factor); });
}

void SceneCameras::BindPlanes(TuningControl &tuning) {
  tuning.Bind("ControlledCamera.NearPlane", "ControlledCamera.FarPlane", [this](float nearPlane, float farPlane) {
    // Planes that make no projection (undefined parameters read as 0) leave the cameras' own planes.
    if (!(nearPlane > 0.0f) || !(farPlane > nearPlane)) return;
    // The records are walked when the planes change, so cameras added after the binding are
    // included.
    for (const CameraControl::CameraPtr &record : control.m_AllCameras) {
      if (!record->camera || record->camera->GetType() != Object::TypeCamera) continue;
      auto *camera = static_cast<Camera *>(record->camera);
      camera->m_Near = nearPlane;
      camera->UpdateProjection();
      camera->m_Far = farPlane;
      camera->UpdateProjection();
    }
  });
  control.RegisterTuning(tuning);
}

void SceneCameras::ApplyFov(Camera &camera) {
  if (!camera.IsAnimating(true)) return;
  auto it = fovRanges.find(&camera);
  if (it == fovRanges.end()) return;
  camera.m_FieldOfView = InterpolateFov(it->second.first, it->second.second, camera.GetAnimationProgress());
  camera.UpdateProjection();
}
