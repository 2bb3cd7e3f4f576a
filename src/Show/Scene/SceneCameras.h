// The show's cameras: camera records made from the scene's cameras and the camera-groups table, their tuning
// (speed, cycle time, field of view, clip planes, speed factor) and the field of view that widens over a clip.
#pragma once

#include <map>
#include <utility>

#include "Show/Scene/CameraGroupsFile.h"
#include "Show/Scene/SnowmereCameraControl.h"

class Camera;
class Object;
class Scene;
class TuningControl;

struct CameraShotTiming {
  float duration = 0.0f;  // seconds of one shot at speed factor 1
  float playRate = 1.0f;  // clip length / duration
};

// Seconds of one shot and the clip's rate for a path at a speed. A camera that does not move (no path, or a
// speed of 0 or less) plays its clip once at rate 1, or holds for StillShotSeconds when it has no clip.
CameraShotTiming ComputeShotTiming(float pathLength, float clipLength, float speed);
// The sum of the distances between the positions of consecutive keys, each key taken in the parent's frame.
float CameraPathLength(Object &camera);
// Field of view (1 - x) * start + x * end at the animation's progress x.
float InterpolateFov(float start, float end, float progress);

class SceneCameras {
public:
  static constexpr float StillShotSeconds = 10.0f;

  // The scene's cameras (name order) with their tuning, the start groups, locks, fades and the speed factor.
  // userSpeed is the setting "CameraSpeed" 0..4; it scales the tuning's "Camera.SpeedFactor".
  void Init(Scene &scene, TuningControl &tuning, const CameraGroupsFile &groups, float aspect, int userSpeed);
  // Binds the clip planes of every camera record, then the control's own tuning.
  void BindPlanes(TuningControl &tuning);
  // While the camera (or a child) animates and has a range, its field of view follows the clip's progress.
  void ApplyFov(Camera &camera);

  // The factor of the user's "CameraSpeed" choice.
  static float UserSpeedFactor(int choice);

  SnowmereCameraControl control;
  std::map<Object *, std::pair<float, float>> fovRanges;
  float userSpeedFactor = 1.0f;

private:
  // After a record's timing changed: when its camera is the one shown, the running shot and rate follow.
  void RetimeIfShown(const CameraControl::CameraPtr &record);
};
