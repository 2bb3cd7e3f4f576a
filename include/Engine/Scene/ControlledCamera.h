// The free-flying camera driven by mouse and keyboard, with ten stored viewpoints on the digit keys
// kept in "ControlledCameraStates.bin". At most one exists.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "Engine/Scene/Camera.h"

class CControlledCamera : public Camera {
public:
  // One stored viewpoint, exactly as the state file holds it (128 bytes, little-endian).
  struct State {
    float position[3];
    uint8_t reserved0[24];
    float orientation[16];
    uint8_t reserved1[8];
    uint8_t valid;
    uint8_t padding[3];
    float farPlane;
    float nearPlane;
    float fieldOfView;
    uint8_t reserved2[4];
  };
  static_assert(sizeof(State) == 128, "state record layout");
  static constexpr int STATE_COUNT = 10;
  static constexpr const char *STATE_FILE = "ControlledCameraStates.bin";

  CControlledCamera();
  ~CControlledCamera() override;

  const D3DXVECTOR3 *GetPosition() override;
  void SetPosition(const float position[3]) override;
  void UpdateView() override;
  // One input step (the 20 ms timer runs it).
  virtual void ProcessInput();
  virtual bool IsControlKey(int virtualKey);
  virtual void GetAngles(float *heading, float *pitch);

  // Reads the state file (outside input: only whole records count, and only a valid flag of 1).
  void LoadStates();
  // Writes the state file through a temporary file, so a crash never leaves a torn file.
  bool SaveStates();

  bool m_SaveStates = true;
  D3DXVECTOR3 m_ControlledPosition{0, 0, 0};  // x, height, depth
  D3DXMATRIX m_Orientation;
  float m_Heading = 0.0f;
  float m_Pitch = 0.0f;
  float m_MoveSpeed = 40.0f;
  State m_States[STATE_COUNT];
  bool m_LetterKeys = false;
  LONG m_MouseTotals[4] = {0, 0, 0, 0};
  bool m_InputOff = false;
  HWND m_Window = nullptr;
  bool m_CursorOutside = false;
  bool m_StateRestored = false;
  // The 20 ms input timer of the process-wide camera; killed with it.
  UINT_PTR m_InputTimer = 0;

private:
  void StoreState(int k);
  void RestoreState(int k);
};

// The process-wide controlled camera, made on first use from the state file or the source camera.
CControlledCamera *GetControlledCamera(Camera *source);
// Saves the states and destroys the instance: the application's orderly exit.
void DestroyControlledCamera();
// The process-wide controlled camera, null when there is none; publishing one starts its input timer.
CControlledCamera *GetControlledCameraInstance();
void PublishControlledCamera(CControlledCamera *camera);
