// The platform's own hooks behind the user interface family: where input comes from, and
// how windows (added with the application shell) join the message queue. Not a Windows interface.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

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

namespace fernmoor::platform {

// One monitor as EnumDisplayDevicesA, EnumDisplaySettingsA and the monitor calls report it.
struct MonitorDesc {
  std::string adapterString = "Fernmoor Display Adapter";  // DeviceString of the display device
  std::string monitorString = "Generic Monitor";           // DeviceString of its monitor
  RECT rect = {0, 0, 1024, 768};                           // desktop coordinates
  DWORD refreshRate = 60;
  DWORD bitsPerPixel = 32;
  bool primary = false;  // the first monitor is primary when none says so
  bool attached = true;
  bool mirroring = false;
  // Display modes (width, height, refresh), largest first; empty: the current mode only.
  struct Mode {
    DWORD width, height, refreshRate;
  };
  std::vector<Mode> modes;
};

// Monitors come from SDL2's displays unless a table is set (tests). The Direct3D stand-in's system adapters
// are made from the same list.
void SetMonitorTable(std::vector<MonitorDesc> monitors);
void UseSystemMonitors();
std::vector<MonitorDesc> CurrentMonitors();

// The SDL_Window (as void*) a window draws into: its own, its top-level parent's, or the adopted host window;
// null for a window without one (a message-only or hidden child window, or no video).
void *SdlWindowOf(HWND hwnd);
// The SDL window id of a window's SDL window (0 when none), to make SDL events for it in tests.
UINT SdlWindowIdOf(HWND hwnd);
// The X11 window a screensaver host handed over (XSCREENSAVER_WINDOW, decimal or 0x hexadecimal); 0 when none
// or malformed.
unsigned long HostWindowFromEnvironment();

// What MessageBoxA shows without a display: the hook (tests) receives each box's text, caption and type and
// its return is the answer; without a hook the default button is.
using MessageBoxHook = std::function<int(const std::string &text, const std::string &caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHook hook);
// Forces the box to standard error even with a display (set by FERNMOOR_HEADLESS_MESSAGEBOX too).
void SetMessageBoxHeadless(bool headless);

// The process's windows are destroyed and classes forgotten (tests).
void ResetWindows();

// How many messages sent from other threads wait for the thread's windows (tests).
size_t SentMessagesWaitingFor(DWORD threadId);

}  // namespace fernmoor::platform

namespace fernmoor::platform {

// The notification area's icons as Shell_NotifyIconA keeps them, and the balloons they showed.
struct NotifyBalloon {
  std::string title;
  std::string text;
  DWORD flags = 0;
  UINT timeout = 0;
};
struct NotifyIcon {
  HWND hwnd = nullptr;
  UINT id = 0;
  UINT callbackMessage = 0;
  HICON icon = nullptr;
  std::string tip;
  UINT version = 0;
  std::vector<NotifyBalloon> balloons;
};
std::vector<NotifyIcon> NotifyIcons();
// What the tray does when the user acts on an icon: posts its callback message (wParam the icon's id, lParam the
// mouse message such as WM_RBUTTONUP). False when there is no such icon or it has no callback.
bool ClickNotifyIcon(HWND hwnd, UINT id, UINT mouseMessage);
// The tray went away and came back (the desktop shell restarted): the icons are forgotten and every top-level
// window is sent the registered message "TaskbarCreated".
void RestartTaskbar();
void ResetNotifyIcons();

// One item of a pop-up menu as TrackPopupMenu was given it.
struct PopupMenuItem {
  UINT id = 0;
  std::string text;
  UINT flags = 0;  // MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED
};
// Chooses for TrackPopupMenu: gets the items and the point, returns the identifier chosen (0 dismisses). Set by
// tests; it is called on the thread that tracks the menu.
using PopupMenuChooser = std::function<UINT(const std::vector<PopupMenuItem> &items, POINT at)>;
void SetPopupMenuChooser(PopupMenuChooser chooser);
// The items of the last menu tracked (empty before the first).
std::vector<PopupMenuItem> LastPopupMenu();

}  // namespace fernmoor::platform
