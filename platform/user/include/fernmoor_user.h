// The platform's own hooks behind the user interface family: where input comes from, and
// how windows (added with the application shell) join the message queue. Not a Windows interface.
#pragma once

#include <functional>

#include "winuser.h"

namespace fernmoor::platform {

// Input that reaches key, cursor and DirectInput state. The SDL2 pump feeds it from a window's
// events; tests feed it directly.
void InjectKey(int virtKey, bool down);
void InjectCursorPos(int x, int y);
void InjectMouseMotion(int dx, int dy, int wheel);
void InjectMouseButton(int button /* 0 left, 1 right, 2 middle */, bool down);
void ResetInput();

// Reads pending SDL2 events (when SDL video is up) into the input state and the message queue.
// PeekMessage and GetMessage call it; it does nothing on a thread without SDL video.
void PumpSystemEvents();

// Relative mouse motion since a reader's last read: each reader (a DirectInput mouse device)
// keeps its own totals.
struct MouseDelta {
  LONG dx = 0;
  LONG dy = 0;
  LONG wheel = 0;
  BYTE buttons[4] = {0, 0, 0, 0};
};
int OpenMouseReader();
void CloseMouseReader(int reader);
MouseDelta ReadMouseReader(int reader);

// Current key state by virtual key (true while down).
bool IsKeyDown(int virtKey);
int CursorShowCount();

// Timers follow a clock that only AdvanceTimerClock moves (manual) or real time (the default), so that a test
// decides when each WM_TIMER is due. The manual clock starts at the moment it is chosen.
void UseManualTimerClock(bool manual);
void AdvanceTimerClock(DWORD milliseconds);

// Windows register their thread and procedure here so that posted messages reach them.
void RegisterWindowRoute(HWND hwnd, DWORD threadId, WNDPROC proc);
void UnregisterWindowRoute(HWND hwnd);
// The screen rectangle GetWindowRect reports for a registered window.
void SetWindowRouteRect(HWND hwnd, const RECT &rect);

}  // namespace fernmoor::platform

namespace fernmoor::platform {
// Key and mouse input is also posted as window messages to this window (none by default).
void SetInputWindow(HWND hwnd);
}  // namespace fernmoor::platform
