#include "Engine/Utils/DirectInputDevices.h"

#include <windows.h>

#include "Engine/Utils/Log.h"

namespace {

HINSTANCE g_Module = nullptr;
IDirectInput8A *g_DirectInput = nullptr;
bool g_DirectInputTried = false;

}  // namespace

void SetDirectInputModule(HINSTANCE instance) { g_Module = instance; }

IDirectInput8A *GetDirectInput() {
  if (!g_DirectInput && !g_DirectInputTried) {
    g_DirectInputTried = true;
    void *out = nullptr;
    HINSTANCE module = g_Module ? g_Module : GetModuleHandleA(nullptr);
    if (FAILED(DirectInput8Create(module, 0x0800, IID_IDirectInput8A, &out, nullptr)) || !out) {
      CLog::Print("Failed to create DirectInput8\n");
      return nullptr;
    }
    g_DirectInput = static_cast<IDirectInput8A *>(out);
  }
  return g_DirectInput;
}

DirectInputMouse *DirectInputMouse::Instance() {
  static DirectInputMouse *mouse = [] {
    auto *holder = new DirectInputMouse();
    if (IDirectInput8A *input = GetDirectInput()) {
      if (SUCCEEDED(input->CreateDevice(GUID_SysMouse, &holder->m_Device, nullptr)) && holder->m_Device)
        holder->m_Device->SetDataFormat(&c_dfDIMouse);
      else
        holder->m_Device = nullptr;
    }
    return holder;
  }();
  return mouse;
}

void DirectInputMouse::Acquire() {
  if (!m_Device) return;
  m_Device->SetDataFormat(&c_dfDIMouse);
  m_Device->Acquire();
}

const LONG *DirectInputMouse::GetMouseMotion() {
  DIMOUSESTATE state{};
  if (m_Device && SUCCEEDED(m_Device->GetDeviceState(sizeof(state), &state))) {
    m_Totals[0] += state.lX;
    m_Totals[1] += state.lY;
    m_Totals[2] += state.lZ;
  }
  return m_Totals;
}

DirectInputKeyboard *GetDirectInputKeyboard() {
  static DirectInputKeyboard *keyboard = [] {
    auto *holder = new DirectInputKeyboard();
    if (IDirectInput8A *input = GetDirectInput())
      if (FAILED(input->CreateDevice(GUID_SysKeyboard, &holder->m_Device, nullptr))) holder->m_Device = nullptr;
    return holder;
  }();
  return keyboard;
}

void DirectInputKeyboard::Acquire() {
  if (!m_Device) return;
  m_Device->SetDataFormat(&c_dfDIKeyboard);
  m_Device->Acquire();
}

void DirectInputKeyboard::Release() {
  if (m_Device) m_Device->Unacquire();
  ReleaseInterface(m_Device);
}
