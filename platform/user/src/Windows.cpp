// Window classes and windows over SDL2: each top-level window is an SDL2 window (or the screensaver host's window it
// adopted), children draw into their top-level parent's. Messages are sent to the procedure in Windows' order.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SharedWindows.h"
#include "WindowTable.h"
#include "fernmoor_power.h"
#include "fernmoor_user.h"
#include "windows.h"

namespace fernmoor::platform::detail {

namespace {

// A registered class with its own copies of the name and menu strings. The matching pointers
// inside wc are nulled at registration, so the caller's buffers may go away afterwards.
struct ClassEntry {
  WNDCLASSA wc{};
  std::string name;
  std::string menu;
};

// Folds ASCII letters only, whatever the locale: "ProgMan" becomes "progman" and bytes outside A-Z
// stay as they are. Null becomes an empty string.
std::string Folded(const char *text) {
  std::string out = text ? text : "";
  for (char &c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Keyed by the folded name, which makes class names case-insensitive. Touch it only under
// WindowLock().
std::map<std::string, ClassEntry> &Classes() {
  static std::map<std::string, ClassEntry> classes;
  return classes;
}

// Handles step by 0x10: 0x00010010, then 0x00010020. They start above the fixed desktop handle
// 0x00010000, so the two cannot clash, and because the window table is ordered by handle, walking
// it gives creation order.
std::atomic<UINT_PTR> g_nextHandle{0x00010010};
// True while this code holds one reference on SDL's video subsystem, which ForgetAll gives back.
bool g_videoHeld = false;
bool g_hostTaken = false;  // the host's window was adopted, or refused, by the first window
// Whether WM_ACTIVATEAPP was last sent with TRUE. It keeps that message to real changes of the
// whole application, not to switches between its own windows.
bool g_appActive = false;

}  // namespace

// Recursive because code that holds it calls Find and TopLevelWindows, which lock again.
// DestroyWindow, for instance, looks up the parent while holding it.
std::recursive_mutex &WindowLock() {
  static std::recursive_mutex lock;
  return lock;
}

// The table shares ownership with whoever has looked a window up, so a Window outlives its erasure
// for as long as a caller still works on it. DestroyWindow relies on this when it reads the thread
// id and SDL window after erasing the entry.
std::map<HWND, std::shared_ptr<Window>> &Windows() {
  static std::map<HWND, std::shared_ptr<Window>> windows;
  return windows;
}

// The lock covers the lookup alone; fields of the returned window are then used without it. An
// unknown or null handle gives null.
std::shared_ptr<Window> Find(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lock(WindowLock());
  auto it = Windows().find(hwnd);
  return it == Windows().end() ? nullptr : it->second;
}

// Children carry their parent's SDL window, so several entries can match one id. The test for no
// parent picks the top-level window that the event is meant for.
std::shared_ptr<Window> FindBySdlId(UINT id) {
  std::lock_guard<std::recursive_mutex> lock(WindowLock());
  for (auto &[hwnd, w] : Windows())
    if (w->sdl && SDL_GetWindowID(w->sdl) == id && !w->parent) return w;
  return nullptr;
}

// Returns a snapshot, so callers may send messages or destroy windows while walking it; a handle
// in it can therefore be dead by the time it is reached. Message-only windows are included, since
// their parent field is null as well.
std::vector<HWND> TopLevelWindows() {
  std::lock_guard<std::recursive_mutex> lock(WindowLock());
  std::vector<HWND> out;
  for (auto &[hwnd, w] : Windows())
    if (!w->parent) out.push_back(hwnd);
  return out;
}

// Cheap to call repeatedly: after one success it returns at once. A failure leaves g_videoHeld
// false, so the next call tries again.
bool EnsureVideo() {
  if (g_videoHeld) return true;
  // With no display at all the offscreen driver still gives windows and GL contexts.
  if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // Keeps SDL from minimising a fullscreen window when it loses the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  g_videoHeld = true;
  OfferSessionPower();
  return true;
}

// Calls the procedure directly on the current thread, without the lock; crossing to another thread
// is SendMessageA's job. The handle is looked up afresh each time, so a sequence of sends goes on
// harmlessly with 0 once a procedure has destroyed the window, and the local reference keeps the
// Window alive during the call.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = Find(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, message, wParam, lParam);
}

// The client area always starts at 0,0. An outer size of 640x480 with a frame of 8, 31, 8, 8
// (left, top, right, bottom) gives 624x441. A window smaller than its frame gives negative values,
// which is why sizes handed to SDL are raised to at least 1.
RECT ClientRectOf(const Window &w) {
  return RECT{0, 0, (w.rect.right - w.rect.left) - (w.frame.left + w.frame.right),
              (w.rect.bottom - w.rect.top) - (w.frame.top + w.frame.bottom)};
}

// In screen coordinates: an outer corner at 100,50 with a frame of 8 on the left and 31 on top
// gives 108,81.
POINT ClientOriginOf(const Window &w) { return POINT{w.rect.left + w.frame.left, w.rect.top + w.frame.top}; }

// Message routing is told the outer rectangle and the client origin separately. Call this after
// changing w.rect, or the routing keeps working with the old position.
void SyncRoute(const Window &w) {
  SetWindowRouteRect(w.hwnd, w.rect);
  SetWindowRouteClientOrigin(w.hwnd, ClientOriginOf(w));
}

// Does not deactivate the previous window; callers do that first. The active state changes between
// WM_ACTIVATE and WM_SETFOCUS, so GetFocus called in the WM_SETFOCUS handler already names this
// window, while in the WM_ACTIVATE handler it does not yet. Children and WS_EX_NOACTIVATE windows
// are ignored.
void Activate(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w || w->parent || (w->exStyle & WS_EX_NOACTIVATE)) return;
  if (!g_appActive) {
    g_appActive = true;
    Send(hwnd, WM_ACTIVATEAPP, TRUE, 0);
  }
  Send(hwnd, WM_NCACTIVATE, TRUE, 0);
  Send(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
  SetActiveWindowState(hwnd);
  Send(hwnd, WM_SETFOCUS, 0, 0);
}

// Pass appToo as false when another window of this process takes over, true when the application
// itself loses the focus.
void Deactivate(HWND hwnd, bool appToo) {
  auto w = Find(hwnd);
  if (!w) return;
  Send(hwnd, WM_NCACTIVATE, FALSE, 0);
  Send(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  Send(hwnd, WM_KILLFOCUS, 0, 0);
  if (appToo && g_appActive) {
    g_appActive = false;
    Send(hwnd, WM_ACTIVATEAPP, FALSE, 0);
  }
  // Checked again after the messages, because a procedure may have activated another window
  // meanwhile and that choice must stand.
  if (ActiveWindowState() == hwnd) SetActiveWindowState(nullptr);
}

// Windows go first, through the normal destroy messages and without the lock held here, since
// procedures run. The table is then cleared of whatever those procedures created, and SDL video is
// released last because destroying the windows still needs it.
void ForgetAll() {
  std::vector<HWND> all = TopLevelWindows();
  for (HWND hwnd : all) DestroyWindow(hwnd);
  std::lock_guard<std::recursive_mutex> lock(WindowLock());
  Windows().clear();
  Classes().clear();
  g_appActive = false;
  SetActiveWindowState(nullptr);
  if (g_videoHeld) {
    g_videoHeld = false;
    g_hostTaken = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  PublishWindows();
}

}  // namespace fernmoor::platform::detail

using namespace fernmoor::platform;
using namespace fernmoor::platform::detail;

// The class is stored by value under its folded name, so registering "Show" after "SHOW" fails
// with ERROR_CLASS_ALREADY_EXISTS.
ATOM RegisterClassA(const WNDCLASSA *wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> lock(WindowLock());
  const std::string key = Folded(wc->lpszClassName);
  if (Classes().count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  ClassEntry entry;
  entry.wc = *wc;
  entry.name = wc->lpszClassName;
  entry.menu = (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) ? wc->lpszMenuName : "";
  // These still point into the caller's memory; entry.name and entry.menu hold the copies.
  entry.wc.lpszClassName = nullptr;
  entry.wc.lpszMenuName = nullptr;
  Classes()[key] = entry;
  // The counter is a plain static, guarded by the lock taken above.
  static ATOM next = 0xC100;
  return next++;
}

// Windows already made from the class keep working, because each holds its own copy of the
// WNDCLASSA and the procedure. The instance is not looked at.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  std::lock_guard<std::recursive_mutex> lock(WindowLock());
  if (!className || !Classes().erase(Folded(className))) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  return TRUE;
}

namespace {

// Either adopts the screensaver host's window, at most one at a time, or creates a hidden window
// of its own. When adopting, it overwrites w.rect and w.frame, hence the non-const reference. Null
// means no display window; CreateWindowExA goes on without one.
SDL_Window *MakeSdlWindow(Window &w) {
  if (!EnsureVideo()) return nullptr;
  const unsigned long host = g_hostTaken ? 0 : HostWindowFromEnvironment();
  // Set before the checks below, so a host window that is refused is not tried again by the next
  // top-level window.
  if (host) g_hostTaken = true;
  // Only an X11 window that exists is adopted: SDL takes any number for one and then fails beyond repair.
  const char *driver = SDL_GetCurrentVideoDriver();
  const bool x11 = driver && std::strcmp(driver, "x11") == 0;
  if (host && !(x11 && HostWindowIsShown(host, nullptr, nullptr))) {
    std::fprintf(stderr, "fernmoor_user: 0x%lx is not a window of this display; the show makes its own\n", host);
  } else if (host) {
    // The host's window is drawn with OpenGL by the device; SDL must give it a GL-capable surface.
    SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    if (SDL_Window *adopted = SDL_CreateWindowFrom(reinterpret_cast<const void *>(static_cast<uintptr_t>(host)))) {
      w.adopted = true;
      int x = 0, y = 0, cx = 0, cy = 0;
      SDL_GetWindowPosition(adopted, &x, &y);
      SDL_GetWindowSize(adopted, &cx, &cy);
      // The host decides place and size: whatever CreateWindowExA was asked for is replaced. With
      // a zero frame, the client and outer rectangles are the same.
      w.rect = RECT{x, y, x + cx, y + cy};
      w.frame = RECT{0, 0, 0, 0};
      return adopted;
    }
    std::fprintf(stderr, "fernmoor_user: the host window 0x%lx cannot be adopted: %s\n", host, SDL_GetError());
  }
  // Created hidden, so nothing appears before the procedure has handled the creation messages;
  // ShowSequence shows it.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if ((w.style & WS_POPUP) || !(w.style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
  if (w.exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
  if (w.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  const RECT client = ClientRectOf(w);
  const POINT origin = ClientOriginOf(w);
  // SDL positions and sizes the area inside the decorations, so it gets the client origin and
  // client size, not w.rect.
  SDL_Window *sdl = SDL_CreateWindow(w.title.c_str(), origin.x, origin.y, std::max<LONG>(client.right, 1),
                                     std::max<LONG>(client.bottom, 1), flags);
  if (sdl && (w.exStyle & WS_EX_LAYERED)) SDL_SetWindowOpacity(sdl, 1.0f);
  return sdl;
}

// Shared by creation, ShowWindow, SetWindowPos and DestroyWindow. It does nothing when the window
// is already in the wanted state, so repeated calls send no second round of messages. The order is
// WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, the state change, activation or deactivation, then
// WM_WINDOWPOSCHANGED.
void ShowSequence(Window &w, bool show, bool activate) {
  const HWND hwnd = w.hwnd;
  if (show == w.visible) return;
  Send(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  WINDOWPOS pos{hwnd, nullptr, w.rect.left, w.rect.top, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top,
                static_cast<UINT>(SWP_NOSIZE | SWP_NOMOVE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW))};
  Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // Changed before Activate or Deactivate runs, so handlers of those messages already see the new
  // state through IsWindowVisible and the style.
  w.visible = show;
  if (show) w.style |= WS_VISIBLE;
  else w.style &= ~static_cast<DWORD>(WS_VISIBLE);
  // A child drawing into its parent's SDL window does not own it; without this test, hiding the
  // child would hide the whole parent.
  if (w.sdl && w.ownsSdl) {
    if (show) SDL_ShowWindow(w.sdl);
    else SDL_HideWindow(w.sdl);
    if (show && w.onDesktop) LowerToDesktop(w.sdl);
  }
  if (show && activate && !w.parent) Activate(hwnd);
  if (!show && ActiveWindowState() == hwnd) Deactivate(hwnd, true);
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  // A newly shown window needs a full erase and paint. The flags only mark it as due, and the
  // wake-up lets the window's thread notice.
  if (show) {
    w.invalid = true;
    w.erase = true;
    WakeQueueOf(w.threadId);
  }
}

}  // namespace

// Builds the window, enters it in the table and in the routing, and only then sends the first
// message, since Send finds a window by its handle. The messages follow in the order WM_NCCREATE,
// WM_CREATE, WM_SIZE, WM_MOVE and, for WS_VISIBLE, the show sequence. Null is returned when the
// class or parent is unknown, the procedure refuses, or the window is destroyed during creation.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // A copy, so the class may be unregistered by a procedure while creation is still running.
  ClassEntry entry;
  {
    std::lock_guard<std::recursive_mutex> lock(WindowLock());
    auto it = Classes().find(Folded(className));
    if (!className || it == Classes().end()) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    entry = it->second;
  }
  std::shared_ptr<Window> parentWindow;
  if (parent && parent != HWND_MESSAGE) {
    parentWindow = Find(parent);
    if (!parentWindow) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  // HWND_MESSAGE leaves parentWindow null too, so a WS_CHILD window under it is refused here as
  // well.
  if ((style & WS_CHILD) && !parentWindow) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  auto w = std::make_shared<Window>();
  w->hwnd = reinterpret_cast<HWND>(g_nextHandle.fetch_add(0x10));
  w->className = entry.name;
  w->wc = entry.wc;
  w->proc = entry.wc.lpfnWndProc;
  // Left out until ShowSequence sets it, so that the style and the visible flag agree from the
  // start.
  w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
  w->exStyle = exStyle;
  w->title = windowName ? windowName : "";
  w->instance = instance;
  w->threadId = GetCurrentThreadId();
  // The one parent argument means parent for WS_CHILD and owner otherwise, and exactly one of the
  // two fields can be set. A message-only window thus has HWND_MESSAGE as its owner, which
  // EnumWindows tests for. In the same way, menu carries the control id for a child.
  w->parent = (style & WS_CHILD) ? parent : nullptr;
  w->owner = (style & WS_CHILD) ? nullptr : parent;
  w->id = (style & WS_CHILD) ? static_cast<LONG>(reinterpret_cast<LONG_PTR>(menu)) : 0;
  // A default x also discards y, and a default width also discards height.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = 640;
    height = 480;
  }
  // An empty rectangle is grown by the frame and its overshoot read back as thickness. WS_CAPTION
  // with WS_THICKFRAME gives -8, -31, 8, 8, stored as 8, 31, 8, 8.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  w->frame = RECT{-frame.left, -frame.top, frame.right, frame.bottom};
  POINT origin{0, 0};
  // A child's x and y count from the parent's client area but are stored as screen coordinates.
  // With the parent's client origin at 108,81, a child at 10,20 gets its corner at 118,101.
  if (w->parent) origin = ClientOriginOf(*parentWindow);
  w->rect = RECT{origin.x + x, origin.y + y, origin.x + x + width, origin.y + y + height};
  // Top-level windows get an SDL window of their own, message-only windows get none, and children
  // borrow their parent's unless they sit on the desktop layer.
  if (!w->parent && parent != HWND_MESSAGE) {
    w->sdl = MakeSdlWindow(*w);
    w->ownsSdl = w->sdl != nullptr && !w->adopted;
  } else if (parentWindow && parentWindow->desktopLayer && (style & WS_CHILD)) {
    // What the desktop shows behind its icons is a desktop window of the display's own, one per such child.
    w->onDesktop = true;
    const RECT client = ClientRectOf(*w);
    const POINT co = ClientOriginOf(*w);
    if (EnsureVideo())
      w->sdl = MakeDesktopSdlWindow(w->title.c_str(), co.x, co.y, std::max<LONG>(client.right, 1),
                                    std::max<LONG>(client.bottom, 1));
    w->ownsSdl = w->sdl != nullptr;
  } else if (parentWindow) {
    // ownsSdl stays false, which stops this child from moving, hiding or destroying the parent's
    // window.
    w->sdl = parentWindow->sdl;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(WindowLock());
    Windows()[w->hwnd] = w;
    if (parentWindow) parentWindow->children.push_back(w->hwnd);
  }
  RegisterWindowRoute(w->hwnd, w->threadId, w->proc);
  SyncRoute(*w);

  // CREATESTRUCTA lists height, width, y, x in that order. The position and size are those after
  // the defaults were filled in, and the style still includes WS_VISIBLE.
  CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                   className, exStyle};
  // A zero from WM_NCCREATE ends creation before WM_CREATE is sent. In both failing cases
  // DestroyWindow takes the entry out again, so the procedure also gets WM_DESTROY and
  // WM_NCDESTROY.
  if (!Send(w->hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
      Send(w->hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(w->hwnd);
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS == 0 ? 0 : ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (!Find(w->hwnd)) return nullptr;  // destroyed while being created
  const RECT client = ClientRectOf(*w);
  Send(w->hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(client.right, client.bottom));
  const POINT co = ClientOriginOf(*w);
  Send(w->hwnd, WM_MOVE, 0, MAKELONG(co.x, co.y));
  if (style & WS_VISIBLE) ShowSequence(*w, true, !(exStyle & WS_EX_NOACTIVATE));
  PublishWindows();
  SetLastError(ERROR_SUCCESS);
  return w->hwnd;
}

// The window is hidden, gets WM_DESTROY before its children are destroyed, and gets WM_NCDESTROY
// after them. It leaves the table only then, because Send could not reach it otherwise. Routing,
// queued messages and the input and active state are cleared next, and the SDL window goes last.
BOOL DestroyWindow(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A procedure that calls DestroyWindow again from WM_DESTROY or while being hidden ends here
  // instead of recursing.
  if (w->destroying) return TRUE;
  w->destroying = true;
  if (w->visible) ShowSequence(*w, false, false);
  Send(hwnd, WM_DESTROY, 0, 0);
  // Walks a copy, because each child removes itself from w->children as it is destroyed.
  for (HWND child : std::vector<HWND>(w->children)) DestroyWindow(child);
  Send(hwnd, WM_NCDESTROY, 0, 0);
  {
    std::lock_guard<std::recursive_mutex> lock(WindowLock());
    if (w->parent)
      if (auto p = Find(w->parent)) p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd), p->children.end());
    Windows().erase(hwnd);
  }
  ForgetPowerNotifications(hwnd);
  UnregisterWindowRoute(hwnd);
  DropQueuedMessages(w->threadId, hwnd);
  if (GetInputWindow() == hwnd) SetInputWindow(nullptr);
  if (ActiveWindowState() == hwnd) SetActiveWindowState(nullptr);
  if (w->sdl && w->ownsSdl) SDL_DestroyWindow(w->sdl);
  // Lets the next top-level window adopt the host's window again. An adopted window has ownsSdl
  // false, so just one of the two SDL_DestroyWindow calls can run.
  if (w->adopted) g_hostTaken = false;  // SDL leaves a foreign window to its owner
  if (w->adopted && w->sdl) SDL_DestroyWindow(w->sdl);
  PublishWindows();
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
  auto w = Find(hwnd);
  return w && w->visible ? TRUE : FALSE;
}

// Minimises and does not destroy. ShowWindow returns the earlier visibility, so IsWindow is needed
// to report success for a window that was hidden.
BOOL CloseWindow(HWND hwnd) { return ShowWindow(hwnd, SW_MINIMIZE) || IsWindow(hwnd); }

// The result is whether the window was visible before, not whether the command worked.
BOOL ShowWindow(HWND hwnd, int command) {
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const BOOL wasVisible = w->visible ? TRUE : FALSE;
  switch (command) {
    case SW_HIDE:
      ShowSequence(*w, false, false);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      ShowSequence(*w, true, false);
      if (!w->minimized) {
        // Set before SDL is called, so the SDL minimised event that follows finds the work done
        // and HandleWindowEvent sends no second WM_SIZE. The restore branch below clears the flag
        // early for the same reason.
        w->minimized = true;
        w->style |= WS_MINIMIZE;
        if (w->sdl && w->ownsSdl) SDL_MinimizeWindow(w->sdl);
        if (ActiveWindowState() == hwnd) Deactivate(hwnd, true);
        Send(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
      }
      break;
    case SW_SHOWMAXIMIZED: {
      ShowSequence(*w, true, true);
      // Maximised is the whole monitor the window is on.
      HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
      MONITORINFO mi{sizeof(MONITORINFO), {}, {}, 0};
      if (GetMonitorInfoA(monitor, &mi)) {
        // A change of size makes SetWindowPos send WM_SIZE with SIZE_RESTORED; the SIZE_MAXIMIZED
        // sent below comes after it, so the procedure ends with the right state.
        SetWindowPos(hwnd, nullptr, mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right - mi.rcMonitor.left,
                     mi.rcMonitor.bottom - mi.rcMonitor.top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      w->style |= WS_MAXIMIZE;
      const RECT client = ClientRectOf(*w);
      Send(hwnd, WM_SIZE, SIZE_MAXIMIZED, MAKELONG(client.right, client.bottom));
      break;
    }
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      ShowSequence(*w, true, false);
      break;
    default:  // SW_SHOW, SW_SHOWNORMAL, SW_RESTORE, SW_SHOWDEFAULT
      // Minimising leaves the visible flag set, so for such a window ShowSequence below returns at
      // once. That is why the size message and the activation are handled here.
      if (w->minimized) {
        w->minimized = false;
        w->style &= ~static_cast<DWORD>(WS_MINIMIZE);
        if (w->sdl && w->ownsSdl) SDL_RestoreWindow(w->sdl);
        const RECT client = ClientRectOf(*w);
        Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(client.right, client.bottom));
        Activate(hwnd);
      }
      ShowSequence(*w, true, true);
      break;
  }
  return wasVisible;
}

BOOL UpdateWindow(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->invalid && w->visible) PaintNow(*w);
  return TRUE;
}

// The erase flag is cleared first, so BeginPaint does not erase a second time during WM_PAINT. The
// invalid flag is not touched: BeginPaint or ValidateRect clears it.
void fernmoor::platform::detail::PaintNow(Window &w) {
  if (w.erase) {
    w.erase = false;
    Send(w.hwnd, WM_ERASEBKGND, 0, 0);
  }
  Send(w.hwnd, WM_PAINT, 0, 0);
}

// Applies position, size, stacking and visibility in one go. For a child, x and y are relative to
// the parent's client area; for a top-level window they are screen coordinates.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The procedure gets a pointer to this and may change it; position, size and flags are read back
  // from it below.
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  if (!(flags & SWP_NOSENDCHANGING)) Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  flags = pos.flags;  // the procedure may add to them
  POINT origin{0, 0};
  if (w->parent)
    if (auto p = Find(w->parent)) origin = ClientOriginOf(*p);
  RECT rect = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    // Right and bottom come first because they need the old left and top for the width and height.
    // Moving a window that spans 100 to 300 to x = 50 gives right = 50 + 200 = 250, and then left
    // = 50.
    rect.right = origin.x + pos.x + (rect.right - rect.left);
    rect.bottom = origin.y + pos.y + (rect.bottom - rect.top);
    rect.left = origin.x + pos.x;
    rect.top = origin.y + pos.y;
  }
  if (!(flags & SWP_NOSIZE)) {
    rect.right = rect.left + std::max(pos.cx, 0);
    rect.bottom = rect.top + std::max(pos.cy, 0);
  }
  // Compared before w->rect is overwritten; these two decide which SDL calls and messages follow.
  const bool moved = rect.left != w->rect.left || rect.top != w->rect.top;
  const bool sized = (rect.right - rect.left) != (w->rect.right - w->rect.left) ||
                     (rect.bottom - rect.top) != (w->rect.bottom - w->rect.top);
  w->rect = rect;
  SyncRoute(*w);
  // HWND_TOP is null, so a caller passing null without meaning to raise the window must add
  // SWP_NOZORDER, as MoveWindow does.
  if (!(flags & SWP_NOZORDER) && w->sdl && w->ownsSdl) {
    if (insertAfter == HWND_TOPMOST) {
      w->exStyle |= WS_EX_TOPMOST;
      SDL_SetWindowAlwaysOnTop(w->sdl, SDL_TRUE);
    } else if (insertAfter == HWND_NOTOPMOST) {
      w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
      SDL_SetWindowAlwaysOnTop(w->sdl, SDL_FALSE);
    } else if (insertAfter == HWND_TOP && w->visible && !(flags & SWP_NOACTIVATE) && !w->onDesktop) {
      SDL_RaiseWindow(w->sdl);
    }
  }
  // w->rect already holds the new size when SDL reports the change, so HandleWindowEvent finds no
  // difference and WM_SIZE is not repeated.
  if (w->sdl && w->ownsSdl) {
    const RECT client = ClientRectOf(*w);
    const POINT co = ClientOriginOf(*w);
    if (moved) SDL_SetWindowPosition(w->sdl, co.x, co.y);
    if (sized) SDL_SetWindowSize(w->sdl, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
  }
  if (flags & SWP_SHOWWINDOW) ShowSequence(*w, true, !(flags & SWP_NOACTIVATE));
  if (flags & SWP_HIDEWINDOW) ShowSequence(*w, false, false);
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (moved) {
    const POINT co = ClientOriginOf(*w);
    // Relative to the parent's client area for a child; the origin is 0,0 for a top-level window.
    Send(hwnd, WM_MOVE, 0, MAKELONG(co.x - origin.x, co.y - origin.y));
  }
  if (sized) {
    const RECT client = ClientRectOf(*w);
    Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(client.right, client.bottom));
    if (!(flags & SWP_NOREDRAW)) {
      w->invalid = true;
      w->erase = true;
    }
  }
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  auto w = Find(hwnd);
  if (!w || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = ClientRectOf(*w);
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  auto w = Find(hwnd);
  if (!w || !point) return FALSE;
  const POINT o = ClientOriginOf(*w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  auto w = Find(hwnd);
  if (!w || !point) return FALSE;
  const POINT o = ClientOriginOf(*w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

// Grows a client rectangle to the outer one. The thick frame's 8 takes precedence over the thin
// border's 1. A caption needs both bits of WS_CAPTION, so WS_BORDER alone adds none. For a thick
// frame with caption the top moves up by 8 + 23 = 31, and with a menu by 51.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD) {
  if (!rect) return FALSE;
  LONG border = 0;
  if (style & WS_THICKFRAME) border = 8;
  else if (style & (WS_BORDER | WS_DLGFRAME)) border = 1;
  LONG caption = ((style & WS_CAPTION) == WS_CAPTION) ? 23 : 0;
  if (menu) caption += 20;
  rect->left -= border;
  rect->right += border;
  rect->top -= border + caption;
  rect->bottom += border;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// Zero can be a real value, such as unset user data, so only the last error tells a failure apart.
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_USERDATA: return w->userData;
    case GWL_ID: return w->id;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
}

// Style changes store the bits and nothing more: the window is neither shown nor hidden, and its
// frame is not recomputed. GWL_HINSTANCE can be read but not set, and ends in ERROR_INVALID_INDEX.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const LONG_PTR previous = GetWindowLongPtrA(hwnd, index);
  switch (index) {
    case GWL_STYLE: w->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    case GWLP_WNDPROC:
      // Routing was given the procedure separately, so it must be registered again along with the
      // position.
      w->proc = reinterpret_cast<WNDPROC>(value);
      RegisterWindowRoute(hwnd, w->threadId, w->proc);
      SyncRoute(*w);
      break;
    case GWLP_USERDATA: w->userData = value; break;
    case GWL_ID: w->id = static_cast<LONG>(value); break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
  return previous;
}

LONG GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrA(hwnd, index)); }

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (index != GCLP_HCURSOR) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return reinterpret_cast<ULONG_PTR>(w->wc.hCursor);
}
LONG SetWindowLongA(HWND hwnd, int index, LONG value) { return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value)); }

// Works only on a window with WS_EX_LAYERED. An alpha of 128 becomes an SDL opacity of about 0.5.
// The colour key is only stored here.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  auto w = Find(hwnd);
  if (!w || !(w->exStyle & WS_EX_LAYERED)) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (flags & LWA_ALPHA) {
    w->alpha = alpha;
    if (w->sdl && w->ownsSdl) SDL_SetWindowOpacity(w->sdl, alpha / 255.0f);
  }
  if (flags & LWA_COLORKEY) w->colorKey = key;
  w->layeredFlags = flags;
  return TRUE;
}

// The whole window is marked whatever the rectangle says, and nothing is painted yet. A null
// handle marks the top-level windows.
BOOL InvalidateRect(HWND hwnd, const RECT *, BOOL erase) {
  if (!hwnd) {
    for (HWND top : TopLevelWindows()) InvalidateRect(top, nullptr, erase);
    return TRUE;
  }
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->invalid = true;
  // Erasing adds up: a later call with FALSE does not cancel an erase that is already due.
  w->erase = w->erase || erase;
  WakeQueueOf(w->threadId);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT *) {
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->invalid = false;
  w->erase = false;
  return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  auto w = Find(hwnd);
  if (!w || !paint) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  *paint = PAINTSTRUCT{};
  paint->hdc = GetDC(hwnd);
  // Cleared before the message, so an invalidation made by the handler is kept for a later paint.
  if (w->erase) {
    w->erase = false;
    // Still to erase when the window's procedure did not.
    paint->fErase = Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) == 0;
  }
  paint->rcPaint = ClientRectOf(*w);
  // Cleared before the caller draws, so an InvalidateRect during drawing leads to another
  // WM_PAINT.
  w->invalid = false;
  return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT *paint) {
  if (!paint) return FALSE;
  ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT *update, HRGN, UINT flags) {
  std::vector<HWND> targets;
  if (hwnd) {
    if (!Find(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    targets.push_back(hwnd);
  } else {
    targets = TopLevelWindows();  // the desktop: every window of ours on it
  }
  // The list grows while it is walked, which is why an index is used: children are appended and
  // visited later, so grandchildren are reached too. A null handle takes in the children without
  // RDW_ALLCHILDREN.
  for (size_t i = 0; i < targets.size(); ++i) {
    auto w = Find(targets[i]);
    if (!w) continue;
    if (flags & (RDW_INVALIDATE | RDW_INTERNALPAINT)) InvalidateRect(w->hwnd, update, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE) ValidateRect(w->hwnd, update);
    if ((flags & RDW_ALLCHILDREN) || !hwnd)
      for (HWND child : w->children) targets.push_back(child);
  }
  // Painting waits until the whole set is marked. Each handle is looked up again, because an
  // earlier paint may have destroyed a later target.
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
    for (HWND target : targets)
      if (auto w = Find(target); w && w->invalid && w->visible) PaintNow(*w);
  return TRUE;
}

// Gives the owner for a top-level window, which is HWND_MESSAGE for a message-only one.
HWND GetParent(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) {
    const auto foreign = FindForeign(hwnd);
    return foreign ? foreign->parent : nullptr;
  }
  return w->parent ? w->parent : w->owner;
}

// A fixed value that the handle counter starts above. It has no entry in the table, so functions
// that accept it compare against it by name.
HWND GetDesktopWindow() { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x00010000)); }

namespace {

// The desktop shell of our own is made when a program looks for it and no other program of the user shows one.
void OfferDesktopShell(HWND parent, LPCSTR className) {
  if (parent || !className || IS_INTRESOURCE(className) || Folded(className) != Folded("Progman")) return;
  for (const ForeignWindow &w : ForeignWindows())
    if (w.parent == nullptr && Folded(w.className.c_str()) == Folded("Progman")) return;
  EnsureDesktopShell();
}

}  // namespace

// Searches in handle order and resumes after childAfter: after 0x00010010 the next candidate is
// 0x00010020. A childAfter that is not among the parent's windows gives null. A null class or
// title matches everything; titles are compared with case, class names without.
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  OfferDesktopShell(parent, className);
  std::lock_guard<std::recursive_mutex> lock(WindowLock());
  const HWND wantedParent = parent == GetDesktopWindow() ? nullptr : parent;
  bool passed = childAfter == nullptr;
  for (auto &[hwnd, w] : Windows()) {
    if (w->parent != wantedParent) continue;
    if (!passed) {
      passed = hwnd == childAfter;
      continue;
    }
    if (className && !IS_INTRESOURCE(className) && Folded(className) != Folded(w->className.c_str())) continue;
    if (windowName && w->title != windowName) continue;
    return hwnd;
  }
  return nullptr;
}

// This process's windows win over those of other processes.
HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  if (HWND own = FindWindowExA(nullptr, nullptr, className, windowName)) return own;
  for (const ForeignWindow &w : ForeignWindows()) {
    if (w.parent != nullptr) continue;
    if (className && !IS_INTRESOURCE(className) && Folded(className) != Folded(w.className.c_str())) continue;
    if (windowName && w.title != windowName) continue;
    return w.hwnd;
  }
  return nullptr;
}

// One process-wide state answers all three questions; focus is not tracked separately from
// activation.
HWND GetForegroundWindow() { return ActiveWindowState(); }
HWND GetActiveWindow() { return ActiveWindowState(); }
HWND GetFocus() { return ActiveWindowState(); }

BOOL SetForegroundWindow(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) return FALSE;
  if (ActiveWindowState() != hwnd) {
    // The application stays active while two of its windows change places, so WM_ACTIVATEAPP is
    // not sent to the old one.
    if (HWND old = ActiveWindowState()) Deactivate(old, false);
    Activate(hwnd);
  }
  // Raised after the state has changed, so SDL's focus event finds this window active already and
  // the messages are not sent twice.
  if (w->sdl && w->ownsSdl) SDL_RaiseWindow(w->sdl);
  return TRUE;
}

HWND SetFocus(HWND hwnd) {
  const HWND previous = ActiveWindowState();
  if (hwnd && hwnd != previous) SetForegroundWindow(hwnd);
  return previous;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  auto w = Find(hwnd);
  if (!w) return FALSE;
  w->title = text ? text : "";
  if (w->sdl && w->ownsSdl) SDL_SetWindowTitle(w->sdl, w->title.c_str());
  PublishWindows();
  return TRUE;
}

int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
  auto w = Find(hwnd);
  std::string title;
  if (w) {
    title = w->title;
  } else if (const auto foreign = FindForeign(hwnd)) {
    title = foreign->title;
  } else {
    return 0;
  }
  if (!text || maxCount <= 0) return 0;
  // One place is kept for the terminator. With maxCount 5, "Settings" is cut to "Sett" and 4 is
  // returned.
  const int n = std::min<int>(static_cast<int>(title.size()), maxCount - 1);
  std::memcpy(text, title.data(), static_cast<size_t>(n));
  text[n] = 0;
  return n;
}

// The procedure runs on the thread that created the window; for another thread's window the caller
// blocks until the answer comes or that thread ends.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND top : TopLevelWindows()) SendMessageA(top, message, wParam, lParam);
    return 0;
  }
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (w->threadId != GetCurrentThreadId()) return SendToThread(w->threadId, hwnd, message, wParam, lParam, true);
  return Send(hwnd, message, wParam, lParam);
}

// The return value says whether the message was handled; the procedure's answer goes to result.
// The timeout applies only across threads. In a broadcast it counts for each window in turn, so
// three unresponsive windows at 1000 ms can take three seconds.
LRESULT SendMessageTimeoutA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeout,
                            PDWORD_PTR result) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND top : TopLevelWindows()) SendMessageTimeoutA(top, message, wParam, lParam, 0, timeout, nullptr);
    if (result) *result = 0;
    return 1;
  }
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LRESULT answer = 0;
  if (w->threadId == GetCurrentThreadId()) {
    answer = Send(hwnd, message, wParam, lParam);
  } else {
    bool timedOut = false;
    // Zero is also a valid answer, so the last error decides whether the send failed. Clearing it
    // first keeps an older ERROR_INVALID_WINDOW_HANDLE from being mistaken for this one.
    SetLastError(0);
    answer = SendToThread(w->threadId, hwnd, message, wParam, lParam, true, timeout, &timedOut);
    if (timedOut || (answer == 0 && GetLastError() == ERROR_INVALID_WINDOW_HANDLE)) return 0;
  }
  if (result) *result = static_cast<DWORD_PTR>(answer);
  return 1;
}

BOOL SendNotifyMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND top : TopLevelWindows()) SendNotifyMessageA(top, message, wParam, lParam);
    return TRUE;
  }
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Another thread's window hears it later, from its own thread; the caller does not wait.
  if (w->threadId != GetCurrentThreadId()) {
    SendToThread(w->threadId, hwnd, message, wParam, lParam, false);
    return TRUE;
  }
  Send(hwnd, message, wParam, lParam);
  return TRUE;
}

// Some of these answers are needed by the code above: CreateWindowExA takes a zero from
// WM_NCCREATE as a refusal, and BeginPaint reads a nonzero WM_ERASEBKGND as erased.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
    case WM_NCACTIVATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
      // Without this, a procedure that ignores WM_PAINT would leave the window due for painting
      // forever.
      ValidateRect(hwnd, nullptr);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_MOUSEACTIVATE:
      return MA_ACTIVATE;
    case WM_SETCURSOR:
      if (auto w = Find(hwnd)) SetCursor(w->wc.hCursor);
      return TRUE;
    case WM_POWERBROADCAST:
      return TRUE;
    case WM_SYSKEYDOWN:
      // Alt+F4 takes the same path as the close button: WM_SYSCOMMAND, then WM_CLOSE, then
      // DestroyWindow, and the procedure can step in at each message.
      if (wParam == VK_F4) PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYUP:
      if (wParam == VK_MENU) SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are not part of the command: 0xF063 is still SC_CLOSE, 0xF060.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_MONITORPOWER: {
          auto power = CurrentPowerControl();
          // Both 1 (low power) and 2 (off) turn the monitor off; other values change nothing.
          if (lParam == -1) power->TurnMonitorOn();
          else if (lParam == 1 || lParam == 2) power->TurnMonitorOff();
          NotifyMonitorPower();
          return 0;
        }
        default: return 0;
      }
    default:
      return 0;
  }
}

namespace fernmoor::platform {

// For a child this is usually the parent's SDL window, and it is null for a message-only window.
void *SdlWindowOf(HWND hwnd) {
  auto w = detail::Find(hwnd);
  return w ? w->sdl : nullptr;
}

UINT SdlWindowIdOf(HWND hwnd) {
  auto w = detail::Find(hwnd);
  return w && w->sdl ? SDL_GetWindowID(w->sdl) : 0;
}

// Base 0 accepts decimal, 0x hexadecimal and leading-zero octal. Zero means no host, and so does
// unusable text: "42x" fails on the trailing character, an overflow through errno, which must be
// cleared first, and a leading minus explicitly, because strtoul would wrap it to a large number.
unsigned long HostWindowFromEnvironment() {
  const char *text = std::getenv("XSCREENSAVER_WINDOW");
  if (!text || !*text) return 0;
  char *end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 0);
  if (errno != 0 || !end || *end != 0 || text[0] == '-') return 0;
  return value;
}

void ResetWindows() { detail::ForgetAll(); }

}  // namespace fernmoor::platform
