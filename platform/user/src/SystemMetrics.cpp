// System metrics and parameters, the last input time and registered messages.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "WindowTable.h"
#include "fernmoor_power.h"
#include "fernmoor_user.h"
#include "windows.h"

namespace fernmoor::platform::detail {
// Answers queries about the screen, user settings, last input and message numbers.
// GetSystemMetrics works from the current monitor list at each call, and SystemParametersInfoA
// draws on the power timeouts, the registry and a named event. The screensaver hold is shared
// state under g_parameterLock, while RegisterWindowMessageA keeps its own tables and lock.
DWORD LastInputTick();
}

namespace {
std::mutex g_parameterLock;
// The screensaver-running flag is the user's: a named event that exists while a process that set the flag holds
// it, so another player sees it and a crashed one never leaves it set.
const char kScreensaverRunning[] = "Fernmoor screensaver running";
// Non-null exactly while this process has the flag set; read and changed under g_parameterLock.
HANDLE g_screensaverRunningHold = nullptr;

// Call with g_parameterLock held. The event's existence is the answer, not its signalled state. A
// handle opened here is closed at once, since keeping it would itself keep the flag set.
bool ScreensaverRunning() {
  if (g_screensaverRunningHold) return true;
  HANDLE other = OpenEventA(SYNCHRONIZE, FALSE, kScreensaverRunning);
  if (!other) return false;
  CloseHandle(other);
  return true;
}

const char kDesktopKey[] = "Control Panel\\Desktop";

// The desktop's wallpaper is the stand-in's own, kept where Windows keeps it: the Linux desktop is never changed.
bool ReadWallpaper(std::string &path) {
  path.clear();
  HKEY key = nullptr;
  // A missing key is not an error: the path stays empty, meaning no wallpaper.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return true;
  DWORD type = 0, size = 0;
  // The first query only asks for the size, and the second fills a buffer of that size.
  LONG rc = RegQueryValueExA(key, "Wallpaper", nullptr, &type, nullptr, &size);
  if (rc == ERROR_SUCCESS && type == REG_SZ && size > 0) {
    std::string value(size, '\0');
    rc = RegQueryValueExA(key, "Wallpaper", nullptr, &type, reinterpret_cast<BYTE *>(value.data()), &size);
    // The stored size counts the terminator, so copying from c_str() drops it: "a.bmp" is read as
    // 6 bytes and gives 5 characters.
    if (rc == ERROR_SUCCESS) path.assign(value.c_str());
  }
  RegCloseKey(key);
  return true;
}

bool WriteWallpaper(const std::string &path) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  // The terminator is stored too, so even an empty path writes one byte, which ReadWallpaper turns
  // back into an empty path.
  const LONG rc = RegSetValueExA(key, "Wallpaper", 0, REG_SZ, reinterpret_cast<const BYTE *>(path.c_str()),
                                 static_cast<DWORD>(path.size() + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

// WM_SETTINGCHANGE reaches this process's top-level windows; other processes watch the registry value.
void AnnounceSetting(UINT action) {
  for (HWND hwnd : fernmoor::platform::detail::TopLevelWindows())
    PostMessageA(hwnd, WM_SETTINGCHANGE, action, 0);
}
}  // namespace

int GetSystemMetrics(int index) {
  const auto monitors = fernmoor::platform::CurrentMonitors();
  // Used when there are no monitors at all, so that the screen size is never zero for want of one.
  RECT primary{0, 0, 1024, 768};
  RECT virtualScreen{0, 0, 0, 0};
  bool first = true;
  bool primaryFound = false;
  for (const auto &m : monitors) {
    if (!m.attached || m.mirroring) continue;
    if (m.primary && !primaryFound) {
      primary = m.rect;
      primaryFound = true;
    }
    // The first usable monitor seeds the union; starting from the zero rectangle would always pull
    // in the origin. Monitors at (0, 0, 1920, 1080) and (-1280, 0, 0, 1024) give left -1280, width
    // 3200 and height 1080.
    if (first) virtualScreen = m.rect;
    virtualScreen.left = std::min(virtualScreen.left, m.rect.left);
    virtualScreen.top = std::min(virtualScreen.top, m.rect.top);
    virtualScreen.right = std::max(virtualScreen.right, m.rect.right);
    virtualScreen.bottom = std::max(virtualScreen.bottom, m.rect.bottom);
    first = false;
  }
  // With no usable primary, the first listed monitor stands in, even if the loop skipped it.
  if (!primaryFound && !monitors.empty()) primary = monitors[0].rect;
  switch (index) {
    case SM_CXSCREEN: return primary.right - primary.left;
    case SM_CYSCREEN: return primary.bottom - primary.top;
    case SM_CXFULLSCREEN: return primary.right - primary.left;
    // Takes off the 23 pixels reported for SM_CYCAPTION: a height of 1080 gives 1057.
    case SM_CYFULLSCREEN: return primary.bottom - primary.top - 23;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 8;
    case SM_CXVSCROLL: case SM_CYHSCROLL: return 17;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_MOUSEPRESENT: return 1;
    case SM_XVIRTUALSCREEN: return virtualScreen.left;
    case SM_YVIRTUALSCREEN: return virtualScreen.top;
    case SM_CXVIRTUALSCREEN: return virtualScreen.right - virtualScreen.left;
    case SM_CYVIRTUALSCREEN: return virtualScreen.bottom - virtualScreen.top;
    case SM_CMONITORS: {
      int n = 0;
      for (const auto &m : monitors) n += (m.attached && !m.mirroring) ? 1 : 0;
      return n;
    }
    case SM_SAMEDISPLAYFORMAT: return 1;
    default: return 0;
  }
}

// A case that breaks out, such as one given a null pvParam, ends at the bottom with
// ERROR_INVALID_PARAMETER, as does an unknown action.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT winIni) {
  const auto timeouts = fernmoor::platform::CurrentPowerControl()->Timeouts();
  switch (action) {
    // There is no separate screensaver setting: it counts as active when the monitor-off timeout
    // is not zero.
    case SPI_GETSCREENSAVEACTIVE:
      if (!pvParam) break;
      *static_cast<BOOL *>(pvParam) = timeouts.monitorOff != 0 ? TRUE : FALSE;
      return TRUE;
    case SPI_GETSCREENSAVETIMEOUT:
    case SPI_GETPOWEROFFTIMEOUT:
    case SPI_GETLOWPOWERTIMEOUT:
      if (!pvParam) break;
      *static_cast<int *>(pvParam) = static_cast<int>(timeouts.monitorOff);
      return TRUE;
    case SPI_SETSCREENSAVERRUNNING: {
      std::lock_guard<std::mutex> lock(g_parameterLock);
      // Written before the flag changes, so the caller gets the previous state.
      if (pvParam) *static_cast<BOOL *>(pvParam) = ScreensaverRunning() ? TRUE : FALSE;
      // Setting the flag twice keeps the one handle, so a single clear releases it.
      if (uiParam != 0 && !g_screensaverRunningHold) {
        g_screensaverRunningHold = CreateEventA(nullptr, TRUE, TRUE, kScreensaverRunning);
        if (!g_screensaverRunningHold) return FALSE;
      } else if (uiParam == 0 && g_screensaverRunningHold) {
        // Drops only this process's hold; the flag still reads as set while another process keeps
        // the event open.
        CloseHandle(g_screensaverRunningHold);
        g_screensaverRunningHold = nullptr;
      }
      return TRUE;
    }
    case SPI_GETSCREENSAVERRUNNING: {
      if (!pvParam) break;
      std::lock_guard<std::mutex> lock(g_parameterLock);
      *static_cast<BOOL *>(pvParam) = ScreensaverRunning() ? TRUE : FALSE;
      return TRUE;
    }
    case SPI_GETDESKWALLPAPER: {
      if (!pvParam || uiParam == 0) break;
      std::string path;
      ReadWallpaper(path);
      // The buffer must also hold the terminator: a path of 10 characters needs uiParam of at
      // least 11.
      if (path.size() + 1 > uiParam) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
      }
      std::memcpy(pvParam, path.c_str(), path.size() + 1);
      return TRUE;
    }
    case SPI_SETDESKWALLPAPER: {
      // A null pointer stores an empty path, which clears the wallpaper.
      const std::string path = pvParam ? static_cast<const char *>(pvParam) : "";
      if (!WriteWallpaper(path)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
      // Announced only after the registry holds the new path, so a window that reacts by reading
      // it finds the new value.
      if (winIni & SPIF_SENDCHANGE) AnnounceSetting(SPI_SETDESKWALLPAPER);
      return TRUE;
    }
    case SPI_GETWORKAREA: {
      if (!pvParam) break;
      *static_cast<RECT *>(pvParam) = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      return TRUE;
    }
    default:
      break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL GetLastInputInfo(PLASTINPUTINFO info) {
  if (!info || info->cbSize != sizeof(LASTINPUTINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->dwTime = fernmoor::platform::detail::LastInputTick();
  return TRUE;
}

UINT RegisterWindowMessageA(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The number is a hash of the case-folded name, so every process of the user finds the same one; a second
  // name on the same number in this process moves on to the next free one.
  static std::mutex lock;
  static std::map<std::string, UINT> byName;
  static std::map<UINT, std::string> byNumber;
  std::string folded = name;
  // Folding makes "TaskbarCreated" and "TASKBARCREATED" one name with one number.
  for (char &c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::lock_guard<std::mutex> guard(lock);
  if (auto it = byName.find(folded); it != byName.end()) return it->second;
  DWORD hash = 2166136261u;  // FNV-1a
  for (unsigned char c : folded) hash = (hash ^ c) * 16777619u;
  // Keeps the number within 0xC000 to 0xFFFF, the range for registered messages. The search for a
  // free number wraps inside it, so 0xFFFF is followed by 0xC000.
  UINT number = 0xC000 + hash % 0x4000;
  while (byNumber.count(number)) number = 0xC000 + (number - 0xC000 + 1) % 0x4000;
  // Both maps change together under the lock: byName makes repeated calls return the same number,
  // and byNumber shows which numbers are taken.
  byName[folded] = number;
  byNumber[number] = folded;
  return number;
}
