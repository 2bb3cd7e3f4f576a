// Windows of a plain class (the default procedure) for tests that only need a window tree: a dialog and its
// controls. The platform's ResetWindows removes the windows and the class.
#pragma once

#include "windows.h"

inline HWND MakePlainWindow(const char *title, DWORD style, HWND parent) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.lpszClassName = "PlainTestWindow";
  RegisterClassA(&wc);  // refused, and harmless, once the class exists
  return CreateWindowExA(0, "PlainTestWindow", title, style, 0, 0, 50, 50, parent, nullptr, nullptr, nullptr);
}
