// The desktop shell's windows as programs find them: "Progman" ("Program Manager"), which on message 0x052C makes
// the layer behind the icons: a "WorkerW" holding the icon view "SHELLDLL_DefView", and after it the "WorkerW"
// whose children the desktop shows as its background. Each such child is a desktop window of the display
// (Windows.cpp, DesktopLayerX11.cpp). The shell's windows have no window of the display; the layers are listed among
// the top-level windows (also to other processes) so that a program finds a wallpaper inside the desktop as on
// Windows. The shell is made only where no other program of the user shows a "Progman" of its own.
#include <mutex>

#include "SharedWindows.h"
#include "WindowTable.h"
#include "windows.h"

namespace fernmoor::platform::detail {

namespace {

constexpr UINT kSpawnWorkerW = 0x052C;

std::recursive_mutex g_shellLock;
HWND g_progman = nullptr;
HWND g_iconLayer = nullptr;
HWND g_wallpaperLayer = nullptr;

void RegisterShellClass(const char *name, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  RegisterClassA(&wc);  // already there after an earlier shell: kept
}

// `listed`: among the top-level windows, also other processes' (the layers, so that the wallpaper's window is
// found inside them); "Progman" stays this process's own.
HWND MakeShellWindow(const char *className, const char *title, int x, int y, int cx, int cy, bool listed = true) {
  const HWND hwnd = CreateWindowExA(0, className, title, WS_POPUP, x, y, cx, cy, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (auto w = Find(hwnd)) w->shellWindow = listed;
  return hwnd;
}

void MakeLayers() {
  if (g_iconLayer && IsWindow(g_iconLayer) && g_wallpaperLayer && IsWindow(g_wallpaperLayer)) return;
  g_iconLayer = MakeShellWindow("WorkerW", "", 0, 0, 0, 0);
  if (g_iconLayer)
    CreateWindowExA(0, "SHELLDLL_DefView", "", WS_CHILD, 0, 0, 0, 0, g_iconLayer, nullptr, nullptr, nullptr);
  // The background layer spans the virtual desktop, so a child at a monitor's place (less the desktop's origin)
  // covers that monitor.
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int cx = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int cy = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  g_wallpaperLayer = MakeShellWindow("WorkerW", "", x, y, cx, cy);
  if (auto layer = Find(g_wallpaperLayer)) layer->desktopLayer = true;
  PublishWindows();
}

LRESULT CALLBACK ProgmanProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSpawnWorkerW) {
    std::lock_guard<std::recursive_mutex> lock(g_shellLock);
    MakeLayers();
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

void EnsureDesktopShell() {
  std::lock_guard<std::recursive_mutex> lock(g_shellLock);
  if (g_progman && IsWindow(g_progman)) return;
  g_iconLayer = g_wallpaperLayer = nullptr;
  RegisterShellClass("Progman", ProgmanProc);
  RegisterShellClass("WorkerW", DefWindowProcA);
  RegisterShellClass("SHELLDLL_DefView", DefWindowProcA);
  g_progman = MakeShellWindow("Progman", "Program Manager", 0, 0, 0, 0, false);
  PublishWindows();
}

}  // namespace fernmoor::platform::detail
