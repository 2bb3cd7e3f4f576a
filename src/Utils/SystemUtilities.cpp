#include "Engine/Utils/SystemUtilities.h"

#include <intrin.h>

#include "Engine/Utils/RegistryHelpers.h"

HRESULT DeleteRegValue(HKEY root, const char *subKey, const char *valueName, bool allow64BitView) {
  HKEY key = nullptr;
  const REGSAM access = KEY_SET_VALUE | (allow64BitView && IsWow64() ? KEY_WOW64_64KEY : 0);
  if (RegOpenKeyExA(root, subKey, 0, access, &key) != ERROR_SUCCESS) return E_FAIL;
  if (RegDeleteValueA(key, valueName) != ERROR_SUCCESS) {
    RegCloseKey(key);
    return E_FAIL;
  }
  return RegCloseKey(key) == ERROR_SUCCESS ? 0 : E_FAIL;
}

namespace {

// The counter's first reading and how far it moves in the milliseconds; false without a performance counter.
bool StartWait(unsigned int milliseconds, LARGE_INTEGER &start, LONGLONG &target) {
  LARGE_INTEGER frequency;
  if (!QueryPerformanceFrequency(&frequency)) return false;
  target = (frequency.QuadPart / 1000) * milliseconds;
  QueryPerformanceCounter(&start);
  return true;
}

// Busy waits until the performance counter has moved on by the milliseconds.
void WaitMilliseconds(unsigned int milliseconds) {
  LARGE_INTEGER start, now;
  LONGLONG target = 0;
  if (!StartWait(milliseconds, start, target)) return;
  do {
    QueryPerformanceCounter(&now);
  } while (now.QuadPart - start.QuadPart < target);
}

// The same set-up and counter readings as the wait, without the waiting: what the measurement itself costs.
void WaitOverhead(unsigned int milliseconds) {
  LARGE_INTEGER start, now;
  LONGLONG target = 0;
  if (!StartWait(milliseconds, start, target)) return;
  do {
    QueryPerformanceCounter(&now);
  } while (now.QuadPart - start.QuadPart == target);
}

std::uint64_t CyclesAround(void (*routine)(unsigned int)) {
  const std::uint64_t before = __rdtsc();
  routine(50);
  return __rdtsc() - before;
}

}  // namespace

std::int64_t EstimateCpuMHz() {
  const std::int64_t waiting = static_cast<std::int64_t>(CyclesAround(WaitMilliseconds));
  const std::int64_t overhead = static_cast<std::int64_t>(CyclesAround(WaitOverhead));
  return (waiting - overhead) / 50000;
}

CpuClockEstimate::CpuClockEstimate() {
  megahertz = -1;
  megahertz = static_cast<std::int32_t>(EstimateCpuMHz());
}

std::int64_t GetFileLength(const char *path, bool *opened) {
  if (opened != nullptr) *opened = false;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  const bool known = GetFileAttributesExA(path, GetFileExInfoStandard, &data) != FALSE;
  CloseHandle(file);
  if (!known) return 0;
  if (opened != nullptr) *opened = true;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

bool LaunchProcess(const std::string &program, const std::string &parameters, bool /*useShell*/) {
  // The secure screen saver's launcher library does not exist here, and starting a program through the shell would
  // only start it the same way: both paths are the direct start. The program's name leads the command line, so the
  // new process sees it as its first argument, as a program started by name expects.
  if (program.find('"') != std::string::npos) return false;
  std::string line;
  if (!program.empty()) line = "\"" + program + "\"";
  if (!parameters.empty()) line += (line.empty() ? "" : " ") + parameters;
  if (line.empty()) return false;
  STARTUPINFOA startup{};
  startup.cb = 68;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program.empty() ? nullptr : program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool Uses24HourClock() {
  char answer[2] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ITIME, answer, sizeof answer) == 0) return false;
  return answer[0] == '1';
}

bool UsesCelsius() {
  DWORD nation = 0;
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IGEOID | LOCALE_RETURN_NUMBER, reinterpret_cast<LPSTR>(&nation),
                     sizeof nation) == 0)
    return true;
  return nation != 24 && nation != 244;
}

bool IsUserAdmin() {
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &administrators))
    return false;
  BOOL member = FALSE;
  if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
  FreeSid(administrators);
  return member != FALSE;
}
