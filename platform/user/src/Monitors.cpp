// Monitors and display devices from SDL2's displays or a test table; display i is "\\.\DISPLAY<i+1>" with the
// monitor handle i + 1, as the Direct3D stand-in names its adapters.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "WindowTable.h"
#include "fernmoor_user.h"
#include "windows.h"

namespace {

// Answers the Win32 monitor and display-device calls from a list of monitor descriptions, taken
// from the test table if one is set and otherwise read from SDL. Nothing is cached: each query
// takes its own snapshot through Monitors and works on that copy. Handles and device names are
// both list positions plus one, so they keep their meaning between calls only while the order of
// the list stays the same. The lock covers the table alone.
std::mutex g_monitorLock;
// No value means that SDL is asked; a table that is set but empty still counts as set and is
// returned as it is.
std::optional<std::vector<fernmoor::platform::MonitorDesc>> g_monitorTable;

// SDL counts subsystem starts, so the paired init and quit leave video running if the program had
// already started it. Names are copied into strings before the quit, since SDL owns the originals.
std::vector<fernmoor::platform::MonitorDesc> SystemMonitors() {
  std::vector<fernmoor::platform::MonitorDesc> out;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    out.emplace_back();  // no display: one monitor of the default size, as the adapters have
    out.back().primary = true;
    return out;
  }
  const int displays = SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    fernmoor::platform::MonitorDesc m;
    const char *driver = SDL_GetCurrentVideoDriver();
    const char *name = SDL_GetDisplayName(i);
    m.adapterString = std::string("Fernmoor Display Adapter (") + (driver ? driver : "SDL") + ")";
    if (name && *name) m.adapterString += std::string(" on ") + name;
    if (name && *name) m.monitorString = name;
    SDL_Rect bounds;
    // Right and bottom are exclusive: a 1920 wide display at x 1920 spans 1920 to 3840.
    if (SDL_GetDisplayBounds(i, &bounds) == 0) m.rect = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(i, &desktop) == 0) {
      // SDL gives 0 for an unknown rate; the description's default then stays.
      if (desktop.refresh_rate > 0) m.refreshRate = static_cast<DWORD>(desktop.refresh_rate);
      // Formats of 24 bits or more are reported as 32, the rest as 16.
      m.bitsPerPixel = SDL_BITSPERPIXEL(desktop.format) >= 24 ? 32 : 16;
    }
    const int modeCount = SDL_GetNumDisplayModes(i);
    for (int k = 0; k < modeCount; ++k) {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(i, k, &mode) == 0)
        m.modes.push_back({static_cast<DWORD>(mode.w), static_cast<DWORD>(mode.h),
                           static_cast<DWORD>(mode.refresh_rate > 0 ? mode.refresh_rate : 60)});
    }
    m.primary = bounds.x == 0 && bounds.y == 0;
    out.push_back(m);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // Also covers a failed display count, which is negative and skips the loop, so callers get at
  // least one monitor.
  if (out.empty()) out.emplace_back();
  return out;
}

// Makes sure that a list with entries has a primary monitor by promoting the first when none is
// marked. Only the copy changes, not the test table.
std::vector<fernmoor::platform::MonitorDesc> Monitors() {
  auto monitors = fernmoor::platform::CurrentMonitors();
  bool anyPrimary = false;
  for (const auto &m : monitors) anyPrimary = anyPrimary || m.primary;
  if (!anyPrimary && !monitors.empty()) monitors[0].primary = true;
  return monitors;
}

// Gives the zero-based position, or -1 for a null, malformed or out-of-range name. sscanf alone
// would accept trailing text and leading zeros, so the name is printed again and compared:
// "\\.\DISPLAY2" gives 1, while "\\.\DISPLAY02" and "\\.\DISPLAY2\Monitor0" give -1.
int IndexOfDevice(LPCSTR device, const std::vector<fernmoor::platform::MonitorDesc> &monitors) {
  if (!device) return -1;
  int n = 0;
  if (std::sscanf(device, "\\\\.\\DISPLAY%d", &n) != 1 || n < 1 || n > static_cast<int>(monitors.size())) return -1;
  char canonical[32];
  std::snprintf(canonical, sizeof canonical, "\\\\.\\DISPLAY%d", n);
  return std::strcmp(canonical, device) == 0 ? n - 1 : -1;
}

// The added one keeps the first monitor's handle from being null, which means no monitor.
HMONITOR HandleOf(size_t index) { return reinterpret_cast<HMONITOR>(static_cast<UINT_PTR>(index + 1)); }

// Shared area in pixels; rectangles that merely touch share none.
LONG Overlap(const RECT &a, const RECT &b) {
  const LONG w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const LONG h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// Squared gap between the closest pixels, with 0 on an axis where the two overlap. The added one
// accounts for exclusive edges: from a monitor ending at 1920 (last pixel 1919) to a rectangle
// starting at 1930 is 11.
LONG DistanceSquared(const RECT &r, const RECT &to) {
  const LONG dx = r.right <= to.left ? to.left - r.right + 1 : r.left >= to.right ? r.left - to.right + 1 : 0;
  const LONG dy = r.bottom <= to.top ? to.top - r.bottom + 1 : r.top >= to.bottom ? r.top - to.bottom + 1 : 0;
  return dx * dx + dy * dy;
}

// Picks the monitor sharing the largest area with the rectangle; on a tie the earlier one stays.
// The flags matter only when nothing overlaps, and without a matching fallback the result is null.
// A bestIndex equal to the list size means none found yet.
HMONITOR FromRect(const RECT &rect, DWORD flags) {
  const auto monitors = Monitors();
  LONG best = 0;
  size_t bestIndex = monitors.size();
  RECT probe = rect;
  // An empty or inverted rectangle becomes one pixel wide or high, since it could otherwise
  // overlap nothing and would miss the monitor it lies on.
  if (probe.right <= probe.left) probe.right = probe.left + 1;
  if (probe.bottom <= probe.top) probe.bottom = probe.top + 1;
  for (size_t i = 0; i < monitors.size(); ++i) {
    if (!monitors[i].attached || monitors[i].mirroring) continue;
    const LONG area = Overlap(probe, monitors[i].rect);
    if (area > best) {
      best = area;
      bestIndex = i;
    }
  }
  if (bestIndex < monitors.size()) return HandleOf(bestIndex);
  if (flags == MONITOR_DEFAULTTOPRIMARY) {
    for (size_t i = 0; i < monitors.size(); ++i)
      if (monitors[i].primary) return HandleOf(i);
  }
  if (flags == MONITOR_DEFAULTTONEAREST) {
    // Minus one marks that no candidate has been measured yet.
    LONG nearest = -1;
    for (size_t i = 0; i < monitors.size(); ++i) {
      if (!monitors[i].attached || monitors[i].mirroring) continue;
      const LONG d = DistanceSquared(probe, monitors[i].rect);
      if (nearest < 0 || d < nearest) {
        nearest = d;
        bestIndex = i;
      }
    }
    if (bestIndex < monitors.size()) return HandleOf(bestIndex);
  }
  return nullptr;
}

}  // namespace

namespace fernmoor::platform {

void SetMonitorTable(std::vector<MonitorDesc> monitors) {
  std::lock_guard<std::mutex> lock(g_monitorLock);
  g_monitorTable = std::move(monitors);
}

void UseSystemMonitors() {
  std::lock_guard<std::mutex> lock(g_monitorLock);
  g_monitorTable.reset();
}

std::vector<MonitorDesc> CurrentMonitors() {
  {
    std::lock_guard<std::mutex> lock(g_monitorLock);
    if (g_monitorTable) return *g_monitorTable;
  }
  // SDL is queried after the lock is released, so setting the table never waits for it.
  return SystemMonitors();
}

}  // namespace fernmoor::platform

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
  if (!rect) return nullptr;
  return FromRect(*rect, flags);
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  return FromRect(RECT{point.x, point.y, point.x + 1, point.y + 1}, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT rect;
  // A window without a known rectangle gets the monitor that holds the desktop origin, or else the
  // primary one, unless the caller asked for null.
  if (!GetWindowRect(hwnd, &rect)) return flags == MONITOR_DEFAULTTONULL ? nullptr : FromRect(RECT{0, 0, 1, 1}, MONITOR_DEFAULTTOPRIMARY);
  return FromRect(rect, flags);
}

BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info) {
  // The caller must set cbSize first: it tells which structure was passed, and the device name is
  // written only for the larger one.
  if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXA))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto monitors = Monitors();
  const UINT_PTR index = reinterpret_cast<UINT_PTR>(monitor);
  if (index < 1 || index > monitors.size()) {
    SetLastError(ERROR_INVALID_MONITOR_HANDLE);
    return FALSE;
  }
  const auto &m = monitors[index - 1];
  info->rcMonitor = m.rect;
  info->rcWork = m.rect;  // no panels are known
  info->dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
  if (info->cbSize == sizeof(MONITORINFOEXA))
    std::snprintf(reinterpret_cast<LPMONITORINFOEXA>(info)->szDevice, CCHDEVICENAME, "\\\\.\\DISPLAY%u",
                  static_cast<unsigned>(index));
  return TRUE;
}

// Skipped monitors still use up their number: if the first is detached, the second is reported
// with handle 2. The callback gets a copy of the rectangle, and stopping early still returns TRUE.
BOOL EnumDisplayMonitors(HDC, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  const auto monitors = Monitors();
  for (size_t i = 0; i < monitors.size(); ++i) {
    if (!monitors[i].attached || monitors[i].mirroring) continue;
    RECT r = monitors[i].rect;
    if (clip && Overlap(*clip, r) == 0) continue;
    if (!proc(HandleOf(i), nullptr, &r, data)) break;
  }
  return TRUE;
}

// A null device lists adapters by number, detached and mirroring ones included, with their state
// in the flags; a named device has a single monitor, number 0. FALSE past the end stops a caller
// that counts upwards.
BOOL EnumDisplayDevicesA(LPCSTR device, DWORD devNum, PDISPLAY_DEVICEA out, DWORD) {
  if (!out || out->cb != sizeof(DISPLAY_DEVICEA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto monitors = Monitors();
  // The size is kept aside because the memset clears it too.
  const DWORD cb = out->cb;
  std::memset(out, 0, sizeof(DISPLAY_DEVICEA));
  out->cb = cb;
  if (!device) {
    if (devNum >= monitors.size()) return FALSE;
    const auto &m = monitors[devNum];
    std::snprintf(out->DeviceName, sizeof out->DeviceName, "\\\\.\\DISPLAY%u", devNum + 1);
    std::snprintf(out->DeviceString, sizeof out->DeviceString, "%s", m.adapterString.c_str());
    out->StateFlags = (m.attached ? DISPLAY_DEVICE_ATTACHED_TO_DESKTOP : 0) |
                      (m.primary ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0) |
                      (m.mirroring ? DISPLAY_DEVICE_MIRRORING_DRIVER : 0);
    std::snprintf(out->DeviceID, sizeof out->DeviceID, "PCI\\VEN_1AF4&DEV_%04X&SUBSYS_00000000&REV_01", devNum + 1);
    std::snprintf(out->DeviceKey, sizeof out->DeviceKey, "\\Registry\\Machine\\System\\Video\\DISPLAY%u", devNum + 1);
    return TRUE;
  }
  const int index = IndexOfDevice(device, monitors);
  if (index < 0 || devNum != 0 || !monitors[static_cast<size_t>(index)].attached) return FALSE;
  const auto &m = monitors[static_cast<size_t>(index)];
  std::snprintf(out->DeviceName, sizeof out->DeviceName, "\\\\.\\DISPLAY%d\\Monitor0", index + 1);
  std::snprintf(out->DeviceString, sizeof out->DeviceString, "%s", m.monitorString.c_str());
  out->StateFlags = DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED;
  std::snprintf(out->DeviceID, sizeof out->DeviceID, "MONITOR\\FMM%04d", index + 1);
  return TRUE;
}

BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNum, DEVMODEA *mode) {
  if (!mode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto monitors = Monitors();
  int index = 0;
  if (deviceName) index = IndexOfDevice(deviceName, monitors);
  else
    for (size_t i = 0; i < monitors.size(); ++i)
      if (monitors[i].primary) index = static_cast<int>(i);
  if (index < 0) return FALSE;
  const auto &m = monitors[static_cast<size_t>(index)];
  DWORD width = static_cast<DWORD>(m.rect.right - m.rect.left), height = static_cast<DWORD>(m.rect.bottom - m.rect.top);
  DWORD refresh = m.refreshRate;
  // Both special numbers report the desktop rectangle's size and the current rate. Other numbers
  // index the mode list; when that is empty, mode 0 stands for the current settings and 1 already
  // ends the listing.
  if (modeNum != ENUM_CURRENT_SETTINGS && modeNum != ENUM_REGISTRY_SETTINGS) {
    if (m.modes.empty()) {
      if (modeNum != 0) return FALSE;
    } else {
      if (modeNum >= m.modes.size()) return FALSE;
      width = m.modes[modeNum].width;
      height = m.modes[modeNum].height;
      refresh = m.modes[modeNum].refreshRate;
    }
  }
  const WORD driverExtra = mode->dmDriverExtra;
  // Fields not assigned below read as zero, among them the display flags that dmFields announces.
  std::memset(mode, 0, sizeof(DEVMODEA));
  std::snprintf(reinterpret_cast<char *>(mode->dmDeviceName), sizeof mode->dmDeviceName, "\\\\.\\DISPLAY%d", index + 1);
  mode->dmSpecVersion = 0x0401;
  mode->dmSize = sizeof(DEVMODEA);
  mode->dmDriverExtra = driverExtra ? 0 : 0;
  mode->dmFields = DM_POSITION | DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY | DM_DISPLAYFLAGS;
  mode->dmPosition = POINTL{m.rect.left, m.rect.top};
  // Listed modes differ only in size and rate; depth and position are the desktop's for each of
  // them.
  mode->dmBitsPerPel = m.bitsPerPixel;
  mode->dmPelsWidth = width;
  mode->dmPelsHeight = height;
  mode->dmDisplayFrequency = refresh;
  return TRUE;
}
