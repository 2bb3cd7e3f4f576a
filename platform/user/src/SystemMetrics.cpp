// System metrics and parameters, the last input time and registered messages.
#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include "WindowTable.h"
#include "fernmoor_power.h"
#include "fernmoor_user.h"
#include "windows.h"

namespace fernmoor::platform::detail {
DWORD LastInputTick();
}

namespace {
std::mutex g_parameterLock;
bool g_screensaverRunning = false;
}  // namespace

int GetSystemMetrics(int index) {
  const auto monitors = fernmoor::platform::CurrentMonitors();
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
    if (first) virtualScreen = m.rect;
    virtualScreen.left = std::min(virtualScreen.left, m.rect.left);
    virtualScreen.top = std::min(virtualScreen.top, m.rect.top);
    virtualScreen.right = std::max(virtualScreen.right, m.rect.right);
    virtualScreen.bottom = std::max(virtualScreen.bottom, m.rect.bottom);
    first = false;
  }
  if (!primaryFound && !monitors.empty()) primary = monitors[0].rect;
  switch (index) {
    case SM_CXSCREEN: return primary.right - primary.left;
    case SM_CYSCREEN: return primary.bottom - primary.top;
    case SM_CXFULLSCREEN: return primary.right - primary.left;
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

BOOL SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT) {
  const auto timeouts = fernmoor::platform::CurrentPowerControl()->Timeouts();
  switch (action) {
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
      if (pvParam) *static_cast<BOOL *>(pvParam) = g_screensaverRunning ? TRUE : FALSE;
      g_screensaverRunning = uiParam != 0;
      return TRUE;
    }
    case SPI_GETSCREENSAVERRUNNING: {
      if (!pvParam) break;
      std::lock_guard<std::mutex> lock(g_parameterLock);
      *static_cast<BOOL *>(pvParam) = g_screensaverRunning ? TRUE : FALSE;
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
  for (char &c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::lock_guard<std::mutex> guard(lock);
  if (auto it = byName.find(folded); it != byName.end()) return it->second;
  DWORD hash = 2166136261u;  // FNV-1a
  for (unsigned char c : folded) hash = (hash ^ c) * 16777619u;
  UINT number = 0xC000 + hash % 0x4000;
  while (byNumber.count(number)) number = 0xC000 + (number - 0xC000 + 1) % 0x4000;
  byName[folded] = number;
  byNumber[number] = folded;
  return number;
}
