/*
 * Answers Win32 questions about the process, the machine and the system version from Linux
 * sources: environment variables, sysconf, uname, /proc and os-release. The directory calls all
 * start from one path, which is worked out anew and created on each call. The version reported is
 * a fixed Windows one, with the real kernel and distribution carried only in its text field.
 * VerifyVersionInfoW takes its running version from GetVersionExA, so the two agree, and reads
 * conditions in the three-bit layout that VerSetConditionMask writes.
 */
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "winbase.h"
#include "internal.h"

using namespace fernmoor_platform;

namespace {
// The pseudo handle of the current process, as on Windows.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
std::atomic<UINT> g_errorMode{0};

// FERNMOOR_SYSTEM_DIR is taken as the whole path, while XDG_DATA_HOME and HOME are only bases:
// HOME=/home/u gives /home/u/.local/share/fernmoor/system. Variables that are set but empty count
// as unset, and without a HOME the path is relative to the current directory.
std::string SystemDirectory() {
  const char *dir = std::getenv("FERNMOOR_SYSTEM_DIR");
  std::string path;
  if (dir && *dir) {
    path = NativePath(dir);
  } else {
    const char *data = std::getenv("XDG_DATA_HOME");
    if (data && *data) {
      path = NativePath(data) + "/fernmoor/system";
    } else {
      const char *home = std::getenv("HOME");
      path = std::string(home && *home ? home : ".") + "/.local/share/fernmoor/system";
    }
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Made on first use, so that what the system keeps there can be written.
  std::string partial;
  // Creates each level in turn, as mkdir makes only one: "/a/b" yields "" (skipped), "/a", then
  // "/a/b". Failures are ignored, since levels that exist already fail too, so the returned path
  // is not proof that the directory exists.
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    partial = path.substr(0, end);
    if (!partial.empty()) mkdir(partial.c_str(), 0755);
    start = end + 1;
  }
  return path;
}

// The Windows rule of these calls: the length without the terminator, or the size needed with it.
UINT DirectoryAnswer(const std::string &path, LPSTR buffer, UINT size) {
  return static_cast<UINT>(CopyOut(path, size, buffer));
}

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
  // Fields not assigned below, such as the processor type on ARM64, therefore read as 0.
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
  // sysconf answers -1 on failure; at least one processor keeps the count and the mask below
  // non-zero.
  if (cpus < 1) cpus = 1;
  info->dwNumberOfProcessors = static_cast<DWORD>(cpus);
  // One bit per processor: 8 give 0xFF. From 64 on the mask is simply full, because shifting a
  // 64-bit value by 64 is undefined.
  info->dwActiveProcessorMask = cpus >= 64 ? ~static_cast<DWORD_PTR>(0) : ((static_cast<DWORD_PTR>(1) << cpus) - 1);
  info->dwAllocationGranularity = 65536;
  info->wProcessorLevel = 6;
}

void GetNativeSystemInfo(LPSYSTEM_INFO info) { GetSystemInfo(info); }

void OutputDebugStringA(LPCSTR text) {
  // Read once, at the first call; later changes to the variable have no effect. Unset, empty and
  // "0" all mean off.
  static const bool enabled = [] {
    const char *value = std::getenv("FERNMOOR_DEBUG_OUTPUT");
    return value && *value && std::strcmp(value, "0") != 0;
  }();
  if (enabled && text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
  }
}

LPSTR GetCommandLineA() {
  // Built once and kept for the life of the process, so the returned pointer stays valid. It is
  // writable, and what a caller changes is seen by later callers.
  static std::string line = [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string joined;
    size_t start = 0;
    // The kernel ends each argument with a NUL: "app\0-x\0" is cut into "app" and "-x", which are
    // quoted separately and joined by a space. A last piece without its NUL runs to the end of the
    // data.
    while (start < raw.size()) {
      size_t end = raw.find('\0', start);
      if (end == std::string::npos) end = raw.size();
      if (!joined.empty()) joined += ' ';
      joined += QuoteArgument(raw.substr(start, end - start));
      start = end + 1;
    }
    return joined;
  }();
  return line.data();
}

// The exchange returns the old mode and stores the new one in a single step, so two threads
// setting it cannot both get the same predecessor.
UINT SetErrorMode(UINT mode) { return g_errorMode.exchange(mode); }

UINT GetErrorMode() { return g_errorMode.load(); }

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) { return DirectoryAnswer(SystemDirectory(), buffer, size); }

UINT GetSystemWow64DirectoryA(LPSTR buffer, UINT size) { return DirectoryAnswer(SystemDirectory(), buffer, size); }

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  const std::string system = SystemDirectory();
  const size_t slash = system.find_last_of('/');
  // The parent of the system directory: /home/u/.local/share/fernmoor/system gives
  // /home/u/.local/share/fernmoor. A path with no slash, or with only the leading one, gives "/".
  return DirectoryAnswer(slash == std::string::npos || slash == 0 ? std::string("/") : system.substr(0, slash),
                         buffer, size);
}

namespace {
// PRETTY_NAME of the first os-release file that has one, without its quotes; empty when none says.
std::string OsReleasePrettyName() {
  for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      // rfind with position 0 tests only for a prefix; the 12 below is the length of
      // "PRETTY_NAME=".
      if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
      std::string value = line.substr(12);
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      std::string plain;
      for (size_t i = 0; i < value.size(); ++i) {
        // Drops the backslash of an escape and keeps the character after it, so \" becomes a plain
        // quote. A lone backslash at the very end is kept.
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        plain += value[i];
      }
      if (!plain.empty()) return plain;
    }
  }
  return "";
}
}  // namespace

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Saved first, because the memset clears the caller's size field. Only that many bytes are
  // cleared, as the caller may have passed the shorter structure.
  const DWORD structSize = info->dwOSVersionInfoSize;
  std::memset(info, 0, structSize);
  info->dwOSVersionInfoSize = structSize;
  info->dwMajorVersion = 10;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = 19045;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  // The log names the system it really ran on: the kernel, and the distribution where os-release tells it.
  utsname names{};
  // If uname fails, the text stays empty from the memset. A long name is cut to fit, and snprintf
  // still terminates it.
  if (uname(&names) == 0) {
    const std::string pretty = OsReleasePrettyName();
    if (pretty.empty())
      std::snprintf(info->szCSDVersion, sizeof(info->szCSDVersion), "Linux %s", names.release);
    else
      std::snprintf(info->szCSDVersion, sizeof(info->szCSDVersion), "Linux %s (%s)", names.release, pretty.c_str());
  }
  // wProductType exists only in the longer structure; writing it to the shorter one would run past
  // the caller's memory.
  if (structSize == sizeof(OSVERSIONINFOEXA))
    reinterpret_cast<LPOSVERSIONINFOEXA>(info)->wProductType = VER_NT_WORKSTATION;
  return TRUE;
}

namespace {

// The three bits of a type's condition: type bit n keeps its condition at bits 3n..3n+2.
BYTE ConditionOf(ULONGLONG mask, DWORD typeBit) {
  // Finds the index of the lowest set bit: type bit 4 is n = 2, so its condition is at bits 6 to
  // 8. The type bit must not be 0, or the shift would exceed the mask's width.
  int n = 0;
  while (n < 32 && !(typeBit & (1u << n))) ++n;
  return static_cast<BYTE>((mask >> (3 * n)) & 7);
}

bool Meets(int order, BYTE condition) {
  switch (condition) {
    case VER_EQUAL: return order == 0;
    case VER_GREATER: return order > 0;
    case VER_GREATER_EQUAL: return order >= 0;
    case VER_LESS: return order < 0;
    case VER_LESS_EQUAL: return order <= 0;
    // Covers 0 as well, so a build, platform or product type that is asked for without a condition
    // fails the check.
    default: return false;
  }
}

int Compare(DWORD running, DWORD asked) { return running < asked ? -1 : (running > asked ? 1 : 0); }

}  // namespace

ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition) {
  for (int n = 0; n < 8; ++n)
    if (typeMask & (1u << n)) {
      // Clearing the old three bits first lets a later call replace a condition instead of mixing
      // with it. Type mask 2 with condition 3 gives n = 1 and sets 3 << 3, which is 0x18.
      conditionMask &= ~(7ull << (3 * n));
      conditionMask |= static_cast<ULONGLONG>(condition & 7) << (3 * n);
    }
  return conditionMask;
}

BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW info, DWORD typeMask, DWORDLONG conditionMask) {
  if (!info || typeMask == 0 || conditionMask == 0) {
    SetLastError(ERROR_BAD_ARGUMENTS);
    return FALSE;
  }
  OSVERSIONINFOEXA running{};
  running.dwOSVersionInfoSize = sizeof running;
  GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&running));
  // Major, minor and the service pack as one number, highest part first.
  const struct {
    DWORD bit, running, asked;
  } parts[] = {{VER_MAJORVERSION, running.dwMajorVersion, info->dwMajorVersion},
               {VER_MINORVERSION, running.dwMinorVersion, info->dwMinorVersion},
               {VER_SERVICEPACKMAJOR, running.wServicePackMajor, info->wServicePackMajor},
               {VER_SERVICEPACKMINOR, running.wServicePackMinor, info->wServicePackMinor}};
  bool met = true;
  BYTE condition = 0;
  int order = 0;
  for (const auto &part : parts) {
    if (!(typeMask & part.bit)) continue;
    // The first part asked for that has a condition supplies it for the whole chain; conditions of
    // later parts are not used.
    if (!condition) condition = ConditionOf(conditionMask, part.bit);
    // The first part that differs decides. Running 10.0 against asked 6.1, the major gives 1 and
    // the minor, 0 against 1, is no longer compared, so "greater or equal" holds.
    if (order == 0) order = Compare(part.running, part.asked);
  }
  if (condition) met = Meets(order, condition);
  // The build number is judged apart from the chain, with its own condition: asking for at least
  // build 20000 fails against 19045 even when the major version is higher than asked.
  if (met && (typeMask & VER_BUILDNUMBER))
    met = Meets(Compare(running.dwBuildNumber, info->dwBuildNumber), ConditionOf(conditionMask, VER_BUILDNUMBER));
  if (met && (typeMask & VER_PLATFORMID))
    met = Meets(Compare(running.dwPlatformId, info->dwPlatformId), ConditionOf(conditionMask, VER_PLATFORMID));
  if (met && (typeMask & VER_PRODUCT_TYPE))
    met = Meets(Compare(running.wProductType, info->wProductType), ConditionOf(conditionMask, VER_PRODUCT_TYPE));
  if (!met) {
    SetLastError(ERROR_OLD_WIN_VERSION);
    return FALSE;
  }
  return TRUE;
}
