// The process-wide DirectInput interface with the system mouse and keyboard.
#pragma once

#include <dinput.h>

// Releases the interface a holder points to, if any, and clears the pointer.
template <class T>
void ReleaseInterface(T *&pointer) {
  if (pointer) {
    pointer->Release();
    pointer = nullptr;
  }
}

// The one DirectInput interface, made on first use for the module instance; null when DirectInput
// could not be created (logged once).
IDirectInput8A *GetDirectInput();
// The module instance DirectInput is made for; the application frame records its own.
void SetDirectInputModule(HINSTANCE instance);

class DirectInputMouse {
public:
  static DirectInputMouse *Instance();

  // After the Direct3D device exists: the mouse data format again, then acquire (no cooperative level).
  void Acquire();
  // Adds the deltas of one reading to the running totals and returns them (x, y, wheel, fourth).
  const LONG *GetMouseMotion();

  IDirectInputDevice8A *m_Device = nullptr;
  LONG m_Totals[4] = {0, 0, 0, 0};

private:
  DirectInputMouse() = default;
};

class DirectInputKeyboard {
public:
  // After the Direct3D device exists: the standard keyboard data format, then acquire.
  void Acquire();
  // Unacquires and releases the device.
  void Release();

  IDirectInputDevice8A *m_Device = nullptr;
};

DirectInputKeyboard *GetDirectInputKeyboard();
