// Process snapshots read from /proc.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel_object.h"
#include "tlhelp32.h"
#include "winbase.h"

namespace fernmoor::base {
namespace {

class Snapshot final : public KernelObject {
 public:
  bool Signalled() const override { return false; }
  std::vector<PROCESSENTRY32> entries;
  size_t next = 0;
};

// The whole file, or as much as could be read: a process that ends while its files are read makes the read fail
// (ESRCH), which gives an empty or short text, never an exception.
std::string ReadWhole(const std::string &path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  close(fd);
  return text;
}

std::string FileName(std::string path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The program's name as Windows lists it: the executable's file name; another user's process or one whose
// link cannot be read gives its first argument's file name, a kernel thread its short name.
std::string ProgramName(const std::string &folder) {
  char link[4096];
  const ssize_t n = readlink((folder + "/exe").c_str(), link, sizeof(link) - 1);
  if (n > 0) {
    std::string path(link, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
      path.resize(path.size() - deleted.size());
    return FileName(path);
  }
  const std::string commandLine = ReadWhole(folder + "/cmdline");
  if (!commandLine.empty() && commandLine[0] != '\0') return FileName(commandLine.substr(0, commandLine.find('\0')));
  std::string comm = ReadWhole(folder + "/comm");
  while (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm;
}

// One process's record, or false when it ended while it was read.
bool ReadEntry(DWORD pid, PROCESSENTRY32 &entry) {
  const std::string folder = "/proc/" + std::to_string(pid);
  const std::string stat = ReadWhole(folder + "/stat");
  // "pid (comm) state ppid ...": the short name may hold blanks and parentheses, so read after the last ')'.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::vector<std::string> fields;
  size_t start = close + 2;
  while (start < stat.size()) {
    size_t end = stat.find(' ', start);
    if (end == std::string::npos) end = stat.size();
    fields.push_back(stat.substr(start, end - start));
    start = end + 1;
  }
  // After the name: state(0) ppid(1) ... priority(15) nice(16) num_threads(17).
  if (fields.size() < 18) return false;
  std::memset(&entry, 0, sizeof(entry));
  entry.dwSize = sizeof(entry);
  entry.th32ProcessID = pid;
  entry.th32ParentProcessID = static_cast<DWORD>(std::strtoul(fields[1].c_str(), nullptr, 10));
  entry.cntThreads = static_cast<DWORD>(std::strtoul(fields[17].c_str(), nullptr, 10));
  entry.pcPriClassBase = 8;  // normal priority class
  const std::string name = ProgramName(folder);
  std::strncpy(entry.szExeFile, name.c_str(), sizeof(entry.szExeFile) - 1);
  return true;
}

Snapshot *SnapshotOf(HANDLE handle) {
  KernelObject *object = RefHandle(handle);
  if (!object) return nullptr;
  auto *snapshot = dynamic_cast<Snapshot *>(object);
  if (!snapshot) {
    object->Unref();
    SetLastError(ERROR_INVALID_HANDLE);
  }
  return snapshot;
}

BOOL Step(HANDLE handle, LPPROCESSENTRY32 entry, bool first) {
  if (!entry || entry->dwSize < sizeof(PROCESSENTRY32)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  Snapshot *snapshot = SnapshotOf(handle);
  if (!snapshot) return FALSE;
  if (first) snapshot->next = 0;
  BOOL found = FALSE;
  if (snapshot->next < snapshot->entries.size()) {
    *entry = snapshot->entries[snapshot->next++];
    found = TRUE;
  } else {
    SetLastError(ERROR_NO_MORE_FILES);
  }
  snapshot->Unref();
  return found;
}

}  // namespace
}  // namespace fernmoor::base

using namespace fernmoor::base;

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
  auto *snapshot = new Snapshot();
  if (flags & TH32CS_SNAPPROCESS) {
    DIR *proc = opendir("/proc");
    if (!proc) {
      delete snapshot;
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    std::vector<DWORD> pids;
    while (dirent *item = readdir(proc)) {
      char *end = nullptr;
      const unsigned long pid = std::strtoul(item->d_name, &end, 10);
      if (end != item->d_name && *end == '\0' && pid > 0) pids.push_back(static_cast<DWORD>(pid));
    }
    closedir(proc);
    std::sort(pids.begin(), pids.end());
    for (DWORD pid : pids) {
      PROCESSENTRY32 entry;
      if (ReadEntry(pid, entry)) snapshot->entries.push_back(entry);
    }
  }
  SetLastError(ERROR_SUCCESS);
  return MakeHandle(snapshot);
}

BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry) { return Step(snapshot, entry, true); }

BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry) { return Step(snapshot, entry, false); }
