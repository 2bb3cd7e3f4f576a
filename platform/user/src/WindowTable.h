// The window family's own table of windows and what its sources share (internal).
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "winuser.h"

namespace fernmoor::platform::detail {

struct Window {
  HWND hwnd = nullptr;
  std::string className;
  WNDCLASSA wc{};
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string title;
  HINSTANCE instance = nullptr;
  DWORD threadId = 0;
  HWND parent = nullptr;  // WS_CHILD windows
  HWND owner = nullptr;   // a top-level window's owner
  std::vector<HWND> children;
  LONG id = 0;
  LONG_PTR userData = 0;
  RECT rect{};   // screen coordinates, frame included
  RECT frame{};  // the frame's thickness on each side
  bool visible = false;
  bool minimized = false;
  bool invalid = false;  // a WM_PAINT is due
  bool erase = false;    // WM_ERASEBKGND comes first
  bool destroying = false;
  SDL_Window *sdl = nullptr;
  bool ownsSdl = false;
  bool adopted = false;  // the screensaver host's window
  bool desktopLayer = false;  // the desktop's layer behind its icons (DesktopShell.cpp)
  bool onDesktop = false;     // a child of that layer: drawn in a desktop window of its own
  bool shellWindow = false;   // the desktop shell's: without a window of the display, yet seen as top-level
  BYTE alpha = 255;
  COLORREF colorKey = 0;
  DWORD layeredFlags = 0;
};

std::recursive_mutex &WindowLock();
std::map<HWND, std::shared_ptr<Window>> &Windows();
std::shared_ptr<Window> Find(HWND hwnd);
std::shared_ptr<Window> FindBySdlId(UINT id);
std::vector<HWND> TopLevelWindows();
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PaintNow(Window &w);
void Activate(HWND hwnd);
void Deactivate(HWND hwnd, bool appToo);
RECT ClientRectOf(const Window &w);
POINT ClientOriginOf(const Window &w);
// Whether the X11 window a screensaver host named exists on the display, with its size.
bool HostWindowIsShown(unsigned long id, int *width, int *height);
// The desktop shell's windows ("Progman" and what its message 0x052C makes), made once per window table.
void EnsureDesktopShell();
// An SDL window of the display's desktop type at the bottom of the stacking order (DesktopLayerX11.cpp), and
// putting it back there once it is shown.
SDL_Window *MakeDesktopSdlWindow(const char *title, int x, int y, int width, int height);
void LowerToDesktop(SDL_Window *window);
// Brings SDL video up for windows (the offscreen driver when there is no display at all).
bool EnsureVideo();
void ForgetAll();

// The active (and focus) window of the process.
HWND ActiveWindowState();
void SetActiveWindowState(HWND hwnd);

// Message queue services for windows.
void SetWindowRouteClientOrigin(HWND hwnd, POINT origin);
void WakeQueueOf(DWORD threadId);
// A message for a window of another thread, handled there; with `wait` the caller waits for the answer (0 when
// that thread ends first), at most `timeoutMs` (then 0, `timedOut` set), without it the call returns at once.
LRESULT SendToThread(DWORD threadId, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool wait,
                     DWORD timeoutMs = INFINITE, bool *timedOut = nullptr);
void DropQueuedMessages(DWORD threadId, HWND hwnd);
HWND GetInputWindow();
// The window whose WM_PAINT is due on this thread (invalid, visible), or null.
HWND NextPaintWindow(DWORD threadId, HWND filter);
// Window events read by the SDL pump.
void HandleWindowEvent(const SDL_Event &event);
void HandleQuitEvent();

// Power: the session's form is offered when video comes up; registered windows hear the monitor's changes.
void OfferSessionPower();
void NotifyMonitorPower();
// PBT_APMSUSPEND / PBT_APMRESUMESUSPEND to every top-level window for what the session told since the last look.
void NotifySleepChanges();
void ForgetPowerNotifications(HWND hwnd);

}  // namespace fernmoor::platform::detail
