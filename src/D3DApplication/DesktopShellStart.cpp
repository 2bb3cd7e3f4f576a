/*
 * Copies the system's process list into a vector, then looks up a process and the shell in that
 * one copy, so that both IDs come from the same moment.
 */
#include "D3DApplication/DesktopShellStart.h"

std::vector<PROCESSENTRY32> TakeProcessSnapshot() {
  std::vector<PROCESSENTRY32> processes;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return processes;
  PROCESSENTRY32 entry{};
  // Process32First fails unless the size is filled in beforehand.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    processes.push_back(entry);
  CloseHandle(snapshot);
  return processes;
}

bool IsStartedByDesktopShell(const std::vector<PROCESSENTRY32> &snapshot, DWORD processId) {
  const PROCESSENTRY32 *own = nullptr;
  const PROCESSENTRY32 *shell = nullptr;
  for (const PROCESSENTRY32 &entry : snapshot) {
    if (entry.th32ProcessID == processId && own == nullptr) own = &entry;
    if (shell == nullptr && lstrcmpiA(entry.szExeFile, "explorer.exe") == 0) shell = &entry;
  }
  // Also false when either process is not in the snapshot, as with an empty one.
  return own != nullptr && shell != nullptr && own->th32ParentProcessID == shell->th32ProcessID;
}
