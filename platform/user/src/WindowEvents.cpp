// SDL window events as the window messages Windows sends for them: focus, close, exposure, minimising.
#include <SDL.h>

#include "WindowTable.h"
#include "fernmoor_user.h"
#include "windows.h"

namespace fernmoor::platform::detail {

namespace {
HWND g_active = nullptr;
}

HWND ActiveWindowState() { return g_active; }

void SetActiveWindowState(HWND hwnd) {
  g_active = hwnd;
  if (hwnd) SetInputWindow(hwnd);
}

void HandleWindowEvent(const SDL_Event &event) {
  auto w = FindBySdlId(event.window.windowID);
  if (!w) return;
  const HWND hwnd = w->hwnd;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (g_active != hwnd) {
        if (g_active) Deactivate(g_active, false);
        Activate(hwnd);
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (g_active == hwnd) Deactivate(hwnd, true);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      // The window manager's close button is the system menu's close.
      PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (!w->minimized) {
        w->minimized = true;
        w->style |= WS_MINIMIZE;
        Send(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (w->minimized) {
        w->minimized = false;
        w->style &= ~static_cast<DWORD>(WS_MINIMIZE);
        const RECT client = ClientRectOf(*w);
        Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(client.right, client.bottom));
      }
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      const RECT client = ClientRectOf(*w);
      if (event.window.data1 != client.right || event.window.data2 != client.bottom) {
        w->rect.right = w->rect.left + event.window.data1 + w->frame.left + w->frame.right;
        w->rect.bottom = w->rect.top + event.window.data2 + w->frame.top + w->frame.bottom;
        SetWindowRouteRect(hwnd, w->rect);
        Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(event.window.data1, event.window.data2));
      }
      break;
    }
    default:
      break;
  }
}

// SDL's quit request (the last window closed, or a signal): every top-level window is asked to close.
void HandleQuitEvent() {
  for (HWND hwnd : TopLevelWindows()) PostMessageA(hwnd, WM_CLOSE, 0, 0);
}

}  // namespace fernmoor::platform::detail
