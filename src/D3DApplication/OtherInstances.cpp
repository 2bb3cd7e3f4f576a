// The forced end of the single-instance guard: only other instances of this player, of this user, that started
// before this one. A player that starts later takes over from them; processes of any other program are never
// touched, whatever their names.
#include "D3DApplication/SingleInstance.h"

#include <tlhelp32.h>

#include <string>
#include <utility>

#include "Engine/Utils/Log.h"

namespace {

const UINT FORCED_EXIT_CODE = 9;

std::string ImageOf(HANDLE process) {
  char path[4096] = {};
  DWORD size = sizeof(path);
  if (!QueryFullProcessImageNameA(process, 0, path, &size)) return "";
  return std::string(path, size);
}

// The process's start as one number, and its id: a later start, or the same start with a higher id, is younger.
std::pair<ULONGLONG, DWORD> AgeOf(HANDLE process) {
  FILETIME creation{}, exit{}, kernel{}, user{};
  if (!GetProcessTimes(process, &creation, &exit, &kernel, &user)) return {~0ull, GetProcessId(process)};
  return {(static_cast<ULONGLONG>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime, GetProcessId(process)};
}

}  // namespace

int EndOlderInstances() {
  const std::string ownImage = ImageOf(GetCurrentProcess());
  const DWORD ownId = GetCurrentProcessId();
  if (ownImage.empty()) return 0;
  const std::pair<ULONGLONG, DWORD> ownAge = AgeOf(GetCurrentProcess());
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  int ended = 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == ownId) continue;
    // Another user's processes do not open.
    HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (process == nullptr) continue;
    if (ImageOf(process) == ownImage && AgeOf(process) < ownAge && TerminateProcess(process, FORCED_EXIT_CODE)) {
      CLog::Print("Ended the older player %u\n", static_cast<unsigned>(entry.th32ProcessID));
      ++ended;
    }
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return ended;
}
