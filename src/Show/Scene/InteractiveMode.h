// The mouse parallax: moving the cursor turns a copy of the shown camera a little (pitch about its own right
// axis, yaw about the world's vertical), smoothed, held within limits with a soft overshoot, easing back once
// the mouse rests. The frame is drawn through the copy.
#pragma once

#include <memory>
#include <string>

#include <windows.h>

#include "Engine/Utils/LocalTimer.h"

class Camera;
class TuningControl;

// One turning axis: its angle, its limit and the eased return to the limit.
class CInteractiveAxis {
public:
  // Adds a movement; true when a return was (re)started.
  bool Push(float movement);
  // The current angle, advancing a running return.
  float GetValue();
  void StartReturn(float seconds);
  // Angle 0, no return running.
  void Reset();

  float value = 0.0f;
  float limit = -1.0f;  // below 0: no limit
  float overshoot = 0.0f;
  float returnStart = 0.0f;
  float returnSpeed = 1.0f;
  float moveThreshold = 0.0001f;
  CLocalTimer returnTimer;
};

class CInteractiveMode {
public:
  // The name of the modifier's own camera: a distinct object no scene object shares.
  static constexpr const char *CameraName = "347c70a7-f3f8-4619-b4a1-0a73d1be4521";
  // The user-controlled camera, which the parallax never turns.
  static constexpr const char *ControlledCameraName = "ControlledCamera";

  CInteractiveMode();
  ~CInteractiveMode();
  CInteractiveMode(const CInteractiveMode &) = delete;
  CInteractiveMode &operator=(const CInteractiveMode &) = delete;

  // The setting groups and filters under the prefix ("InteractiveMode").
  void BindTuning(TuningControl &tuning, const std::string &prefix);
  // The current mode's setting groups into the axes.
  void ApplyModeSettings();
  // Reads the cursor and feeds the axes; in screensaver mode puts the cursor back to the window's centre.
  void UpdateMouse();
  // The per-frame step: the copy of the source camera, turned, becomes the view's camera (but for the
  // controlled camera). Nothing happens without a source camera or a view.
  void ApplyToCamera(Camera **view);
  // Both axes and both filtered velocities back to rest (a new camera, or the modifier switched off).
  void ResetAxes();
  // At set-up: the reference cursor, and in screensaver mode the cursor at the window's centre.
  void PrimeCursor();

  struct SettingGroup {
    float limit = 0.0f;
    float overshoot = 0.0f;
    float returnSpeed = 0.0f;
  };

  std::unique_ptr<Camera> camera;
  Camera *sourceCamera = nullptr;
  bool enabled = false;
  bool wallpaperMode = false;
  HWND window = nullptr;
  POINT lastCursor{0, 0};
  float velocityX = 0.0f;
  float velocityY = 0.0f;
  float filterKMoveScreensaver = 0.1f;
  float filterKMoveWallpaper = 0.01f;
  float filterKReturnScreensaver = 1.0f;
  float filterKReturnWallpaper = 0.3f;
  SettingGroup wallpaperHorizontal;
  SettingGroup screensaverHorizontal;
  SettingGroup wallpaperVertical;
  SettingGroup screensaverVertical;
  CInteractiveAxis horizontal;
  CInteractiveAxis vertical;
  float mouseSpeedScreensaver = 0.0034906587f;
  float mouseSpeedWallpaper = 0.00069813168f;
};
