// Power policies, sleep and processor clocks over the session's power interface and the kernel's cpufreq data.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "fernmoor_power.h"
#include "powrprof.h"

BOOLEAN GetCurrentPowerPolicies(PGLOBAL_POWER_POLICY globalPolicy, PPOWER_POLICY powerPolicy) {
  if (!powerPolicy) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto timeouts = fernmoor::platform::CurrentPowerControl()->Timeouts();
  // Cleared first, so that fields not set below read as 0; in the global policy that makes the
  // button and lid actions PowerActionNone.
  std::memset(powerPolicy, 0, sizeof(POWER_POLICY));
  USER_POWER_POLICY &user = powerPolicy->user;
  user.Revision = 1;
  // The time-out also decides the action: 0 gives PowerActionNone, 1800 gives PowerActionSleep
  // after 1800 seconds.
  user.IdleAc.Action = user.IdleDc.Action = timeouts.suspend ? PowerActionSleep : PowerActionNone;
  user.IdleTimeoutAc = user.IdleTimeoutDc = timeouts.suspend;
  user.VideoTimeoutAc = user.VideoTimeoutDc = timeouts.monitorOff;
  user.MaxSleepAc = user.MaxSleepDc = PowerSystemSleeping3;
  powerPolicy->mach.Revision = 1;
  powerPolicy->mach.MinSleepAc = powerPolicy->mach.MinSleepDc = PowerSystemSleeping1;
  if (globalPolicy) {
    std::memset(globalPolicy, 0, sizeof(GLOBAL_POWER_POLICY));
    globalPolicy->user.Revision = globalPolicy->mach.Revision = 1;
  }
  return TRUE;
}

// The last two arguments are ignored, and whatever made the request fail, the caller sees
// ERROR_ACCESS_DENIED.
BOOLEAN SetSuspendState(BOOLEAN hibernate, BOOLEAN, BOOLEAN) {
  if (fernmoor::platform::CurrentPowerControl()->Suspend(hibernate != FALSE)) return TRUE;
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

namespace {
// False when the file cannot be opened or does not start with a number; a value passed in as 0 is
// then still 0.
bool ReadNumber(const std::string &path, unsigned long &value) {
  std::ifstream in(path);
  return static_cast<bool>(in >> value);
}
}  // namespace

NTSTATUS CallNtPowerInformation(POWER_INFORMATION_LEVEL level, PVOID, ULONG, PVOID output, ULONG outputLength) {
  if (level != ProcessorInformation) return STATUS_NOT_IMPLEMENTED;
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  const ULONG needed = info.dwNumberOfProcessors * sizeof(PROCESSOR_POWER_INFORMATION);
  // Checked before the first write, so a short buffer is left untouched.
  if (!output || outputLength < needed) return STATUS_BUFFER_TOO_SMALL;
  auto *records = static_cast<PPROCESSOR_POWER_INFORMATION>(output);
  bool any = false;
  for (DWORD i = 0; i < info.dwNumberOfProcessors; ++i) {
    const std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(i) + "/cpufreq/";
    unsigned long current = 0, maximum = 0;
    const bool haveCurrent = ReadNumber(base + "scaling_cur_freq", current);
    const bool haveMax = ReadNumber(base + "cpuinfo_max_freq", maximum);
    // One readable file on any processor is enough for success. The records are filled in even
    // when the result is STATUS_NOT_IMPLEMENTED.
    any = any || haveCurrent || haveMax;
    // cpufreq gives kHz and the record holds MHz: 3600000 becomes 3600. The limit repeats the
    // maximum.
    records[i] = PROCESSOR_POWER_INFORMATION{i, static_cast<ULONG>(maximum / 1000), static_cast<ULONG>(current / 1000),
                                             static_cast<ULONG>(maximum / 1000), 0, 0};
  }
  return any ? STATUS_SUCCESS : STATUS_NOT_IMPLEMENTED;
}
