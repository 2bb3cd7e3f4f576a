// GetProcessTimes over /proc: the start time and processor times of a process.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "internal.h"
#include "winbase.h"

namespace {

FILETIME FileTimeOf(ULONGLONG hundredNanoseconds) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(hundredNanoseconds & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(hundredNanoseconds >> 32);
  return time;
}

// Seconds since 1970 when the machine started ("btime" of /proc/stat); 0 when unknown.
ULONGLONG BootTime() {
  std::ifstream stat("/proc/stat");
  std::string key;
  while (stat >> key) {
    if (key == "btime") {
      ULONGLONG seconds = 0;
      stat >> seconds;
      return seconds;
    }
    stat.ignore(1 << 20, '\n');
  }
  return 0;
}

}  // namespace

BOOL GetProcessTimes(HANDLE process, LPFILETIME creationTime, LPFILETIME exitTime, LPFILETIME kernelTime,
                     LPFILETIME userTime) {
  const DWORD pid = GetProcessId(process);
  if (pid == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The program's name is in parentheses and may hold blanks: the fields count from its closing one.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  ULONGLONG utime = 0, stime = 0, start = 0;
  // Fields 3 onwards: state is field 3, utime 14, stime 15, starttime 22.
  for (int index = 3; index <= 22 && fields >> field; ++index) {
    if (index == 14) utime = std::stoull(field);
    if (index == 15) stime = std::stoull(field);
    if (index == 22) start = std::stoull(field);
  }
  const long ticks = sysconf(_SC_CLK_TCK);
  const ULONGLONG perTick = ticks > 0 ? 10000000ull / static_cast<ULONGLONG>(ticks) : 100000ull;
  const ULONGLONG epoch = (BootTime() + 11644473600ull) * 10000000ull;
  if (creationTime != nullptr) *creationTime = FileTimeOf(epoch + start * perTick);
  if (exitTime != nullptr) *exitTime = FileTimeOf(0);
  if (kernelTime != nullptr) *kernelTime = FileTimeOf(stime * perTick);
  if (userTime != nullptr) *userTime = FileTimeOf(utime * perTick);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
