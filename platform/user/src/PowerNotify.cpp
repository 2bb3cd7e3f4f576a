// Power-setting notifications: windows registered for the monitor's power hear PBT_POWERSETTINGCHANGE when it
// changes, and every top-level window hears the machine's sleep and wake, as the message pump sees them.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "WindowTable.h"
#include "fernmoor_power.h"
#include "fernmoor_user.h"
#include "windows.h"

const GUID GUID_MONITOR_POWER_ON = {0x02731015, 0x4510, 0x4526, {0x99, 0xE6, 0xE5, 0xA1, 0x7E, 0xBD, 0x1A, 0xEA}};
const GUID GUID_CONSOLE_DISPLAY_STATE = {0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};

namespace fernmoor::platform {
std::shared_ptr<PowerControl> MakeSessionPowerControl();
}

namespace fernmoor::platform::detail {

namespace {

struct Registration {
  HWND hwnd;
  GUID setting;
  int *token;
};

std::mutex g_notifyLock;
std::vector<Registration> g_registrations;
int g_lastState = -1;  // the monitor state last told (-1 unknown)

// One setting record per message, alive until the message is dispatched: kept in a small ring.
POWERBROADCAST_SETTING *SettingRecord(const GUID &setting, DWORD value) {
  struct Record {
    POWERBROADCAST_SETTING header;
    DWORD extra;
  };
  static Record ring[64];
  static unsigned next = 0;
  Record &r = ring[next++ % 64];
  r.header.PowerSetting = setting;
  r.header.DataLength = sizeof(DWORD);
  std::memcpy(r.header.Data, &value, sizeof value);
  return &r.header;
}

void Tell(HWND hwnd, const GUID &setting, bool on) {
  PostMessageA(hwnd, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
               reinterpret_cast<LPARAM>(SettingRecord(setting, on ? 1u : 0u)));
}

}  // namespace

void NotifyMonitorPower() {
  const bool on = CurrentPowerControl()->MonitorIsOn();
  std::vector<Registration> targets;
  {
    std::lock_guard<std::mutex> lock(g_notifyLock);
    if (g_lastState == (on ? 1 : 0)) return;
    g_lastState = on ? 1 : 0;
    targets = g_registrations;
  }
  for (const auto &r : targets) Tell(r.hwnd, r.setting, on);
}

void NotifySleepChanges() {
  for (SleepChange change : CurrentPowerControl()->TakeSleepChanges()) {
    // Every top-level window hears it; another thread's window later, from its own queue, so a thread that is
    // not reading its messages never holds up the one that pumps.
    SendNotifyMessageA(HWND_BROADCAST, WM_POWERBROADCAST,
                       change == SleepChange::Suspending ? PBT_APMSUSPEND : PBT_APMRESUMESUSPEND, 0);
  }
}

void ForgetPowerNotifications(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_notifyLock);
  for (auto &r : g_registrations)
    if (r.hwnd == hwnd) delete r.token;
  g_registrations.erase(std::remove_if(g_registrations.begin(), g_registrations.end(),
                                       [&](const Registration &r) { return r.hwnd == hwnd; }),
                        g_registrations.end());
}

// Only a real display's session can turn a monitor off or put the machine to sleep; under SDL's offscreen or
// dummy driver (tests, runs without a display) every request is refused.
void OfferSessionPower() {
  const char *driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0))
    OfferPowerControl(MakeSessionPowerControl());
}

}  // namespace fernmoor::platform::detail

using namespace fernmoor::platform;
using namespace fernmoor::platform::detail;

HPOWERNOTIFY RegisterPowerSettingNotification(HANDLE recipient, LPCGUID setting, DWORD flags) {
  const HWND hwnd = static_cast<HWND>(recipient);
  if (flags != DEVICE_NOTIFY_WINDOW_HANDLE || !setting || !IsWindow(hwnd) ||
      (*setting != GUID_MONITOR_POWER_ON && *setting != GUID_CONSOLE_DISPLAY_STATE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto *token = new int(0);
  {
    std::lock_guard<std::mutex> lock(g_notifyLock);
    g_registrations.push_back({hwnd, *setting, token});
  }
  // As on Windows, the current state comes at once.
  const bool on = CurrentPowerControl()->MonitorIsOn();
  {
    std::lock_guard<std::mutex> lock(g_notifyLock);
    g_lastState = on ? 1 : 0;
  }
  Tell(hwnd, *setting, on);
  return token;
}

BOOL UnregisterPowerSettingNotification(HPOWERNOTIFY handle) {
  std::lock_guard<std::mutex> lock(g_notifyLock);
  auto it = std::find_if(g_registrations.begin(), g_registrations.end(),
                         [&](const Registration &r) { return r.token == handle; });
  if (it == g_registrations.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete it->token;
  g_registrations.erase(it);
  return TRUE;
}
