#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "winbase.h"

namespace {
// The pseudo handle of the current process, as on Windows.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}  // namespace

HANDLE GetCurrentProcess() { return kCurrentProcess; }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

BOOL IsWow64Process(HANDLE process, PBOOL wow64) {
  if (!process || !wow64) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A 64-bit build on a 64-bit system: never WOW64.
  *wow64 = FALSE;
  return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO info) {
  if (!info) return;
  std::memset(info, 0, sizeof(*info));
#if defined(__x86_64__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  info->dwProcessorType = 8664;
#elif defined(__aarch64__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#elif defined(__i386__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  info->dwProcessorType = 586;
#else
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
  const long page = sysconf(_SC_PAGESIZE);
  info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(0x10000));
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(0x7FFFFFFEFFFFull));
  long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  if (cpus < 1) cpus = 1;
  info->dwNumberOfProcessors = static_cast<DWORD>(cpus);
  info->dwActiveProcessorMask = cpus >= 64 ? ~static_cast<DWORD_PTR>(0) : ((static_cast<DWORD_PTR>(1) << cpus) - 1);
  info->dwAllocationGranularity = 65536;
  info->wProcessorLevel = 6;
}

void GetNativeSystemInfo(LPSYSTEM_INFO info) { GetSystemInfo(info); }

void OutputDebugStringA(LPCSTR text) {
  static const bool enabled = [] {
    const char *value = std::getenv("FERNMOOR_DEBUG_OUTPUT");
    return value && *value && std::strcmp(value, "0") != 0;
  }();
  if (enabled && text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
  }
}
