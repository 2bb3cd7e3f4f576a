// Child processes over posix_spawn (an argument vector, never a shell), handles to other processes over pidfds,
// their ends, exit codes and forced ends.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "internal.h"
#include "kernel_object.h"
#include "synchapi.h"
#include "winbase.h"

extern char **environ;

using namespace fernmoor_platform;

namespace fernmoor::base {
namespace {

HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

// What every handle to one process shares. Its fields change with WaitLock held.
struct ProcessState {
  pid_t pid = 0;
  bool child = false;  // started here: reaped here, so its exit code is known
  int pidfd = -1;      // another process: follows that very process even when its id is reused
  bool ended = false;
  DWORD exitCode = STILL_ACTIVE;
  bool terminated = false;
  DWORD terminateCode = 0;

  ~ProcessState() {
    if (pidfd >= 0) close(pidfd);
  }

  // Looks whether the process has ended (and reaps a child that has).
  bool Poll() {
    if (ended) return true;
    if (child) {
      int status = 0;
      const pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        ended = true;
        if (terminated) exitCode = terminateCode;
        else if (WIFEXITED(status)) exitCode = static_cast<DWORD>(WEXITSTATUS(status));
        else if (WIFSIGNALED(status)) exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
        else exitCode = 0;
      } else if (r < 0 && errno == ECHILD) {  // reaped by someone else
        ended = true;
        exitCode = terminated ? terminateCode : 0;
      }
      return ended;
    }
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      if (poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
        ended = true;
        exitCode = terminated ? terminateCode : 0;
      }
    }
    return ended;
  }
};

// Children started here, kept until they are reaped so that none stays a zombie after its handles are closed.
std::map<pid_t, std::shared_ptr<ProcessState>> &Children() {
  static std::map<pid_t, std::shared_ptr<ProcessState>> children;
  return children;
}

// With WaitLock held: reaps the children that ended and that no handle holds any more.
void SweepChildren() {
  auto &children = Children();
  for (auto it = children.begin(); it != children.end();) {
    if (it->second.use_count() == 1 && it->second->Poll()) it = children.erase(it);
    else ++it;
  }
}

class Process final : public KernelObject {
 public:
  explicit Process(std::shared_ptr<ProcessState> state) : state(std::move(state)) {}
  bool Signalled() const override { return state->Poll(); }
  // The process ends without our condition being told: waits look again now and then.
  bool SignalledElsewhere() const override { return true; }
  const std::shared_ptr<ProcessState> state;
};

// The shared state of a process handle, or null (ERROR_INVALID_HANDLE).
std::shared_ptr<ProcessState> StateOf(HANDLE handle) {
  KernelObject *object = RefHandle(handle);
  if (!object) return nullptr;
  auto *process = dynamic_cast<Process *>(object);
  std::shared_ptr<ProcessState> state = process ? process->state : nullptr;
  object->Unref();
  if (!state) SetLastError(ERROR_INVALID_HANDLE);
  return state;
}

std::string ExecutableFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return "";
  const std::string self(path, static_cast<size_t>(n));
  const size_t slash = self.find_last_of('/');
  return slash == std::string::npos ? "" : self.substr(0, slash);
}

bool IsFile(const std::string &path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The program to start: a path as written, or a bare name looked for beside this program and then along PATH.
std::string ResolveProgram(const std::string &name) {
  if (name.find('/') != std::string::npos) return name;
  const std::string beside = ExecutableFolder() + "/" + name;
  if (IsFile(beside)) return beside;
  const char *path = std::getenv("PATH");
  std::string folders = path ? path : "";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && folder[0] == '/' && IsFile(folder + "/" + name)) return folder + "/" + name;
    start = end + 1;
  }
  return beside;  // so that the error names what was looked for first
}

// Why `program` cannot be started, or ERROR_SUCCESS.
DWORD ProgramError(const std::string &program) {
  struct stat info {};
  if (stat(program.c_str(), &info) != 0) return errno == ENOENT ? MissingError(program) : ErrorFromErrno(errno);
  if (!S_ISREG(info.st_mode) || access(program.c_str(), X_OK) != 0) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

std::vector<std::string> EnvironmentBlock(const char *block) {
  std::vector<std::string> entries;
  for (const char *p = block; *p; p += std::strlen(p) + 1) entries.emplace_back(p);
  return entries;
}

uid_t OwnerOf(pid_t pid) {
  struct stat info {};
  if (stat(("/proc/" + std::to_string(pid)).c_str(), &info) != 0) return static_cast<uid_t>(-1);
  return info.st_uid;
}

}  // namespace
}  // namespace fernmoor::base

using namespace fernmoor::base;

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION processInformation) {
  const bool hasName = applicationName && *applicationName;
  const bool hasLine = commandLine && *commandLine;
  if (!processInformation || (!hasName && !hasLine)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (creationFlags & (CREATE_SUSPENDED | DEBUG_PROCESS | CREATE_UNICODE_ENVIRONMENT)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  std::vector<std::string> arguments = hasLine ? SplitCommandLine(commandLine) : std::vector<std::string>{};
  if (arguments.empty()) arguments.push_back(applicationName);
  const std::string program = hasName ? NativePath(applicationName) : ResolveProgram(NativePath(arguments[0].c_str()));
  if (program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (const DWORD error = ProgramError(program); error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  std::string folder;
  if (currentDirectory && *currentDirectory) {
    folder = NativePath(currentDirectory);
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
  }

  std::vector<char *> argv;
  for (std::string &argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> envEntries;
  std::vector<char *> envp;
  if (environment) {
    envEntries = EnvironmentBlock(static_cast<const char *>(environment));
    for (std::string &entry : envEntries) envp.push_back(entry.data());
    envp.push_back(nullptr);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // The child starts with no signal blocked or ignored, whatever this process does with them.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(),
                             environment ? envp.data() : environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    SetLastError(rc == ENOEXEC ? static_cast<DWORD>(ERROR_BAD_EXE_FORMAT) : ErrorFromErrno(rc));
    return FALSE;
  }

  auto state = std::make_shared<ProcessState>();
  state->pid = pid;
  state->child = true;
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    SweepChildren();
    Children()[pid] = state;
  }
  processInformation->hProcess = MakeHandle(new Process(state));
  processInformation->hThread = MakeHandle(new Process(state));
  processInformation->dwProcessId = static_cast<DWORD>(pid);
  processInformation->dwThreadId = static_cast<DWORD>(pid);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  const pid_t pid = static_cast<pid_t>(processId);
  if (pid <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<ProcessState> state;
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    SweepChildren();
    auto it = Children().find(pid);
    if (it != Children().end() && !it->second->ended) state = it->second;
  }
  if (!state) {
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
      SetLastError(errno == ESRCH ? ERROR_INVALID_PARAMETER : ErrorFromErrno(errno));
      return nullptr;
    }
    // Only the user's own processes: another user's are never opened, whatever this process may do.
    if (OwnerOf(pid) != geteuid()) {
      close(fd);
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    state = std::make_shared<ProcessState>();
    state->pid = pid;
    state->pidfd = fd;
  }
  SetLastError(ERROR_SUCCESS);
  return MakeHandle(new Process(state));
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  if (process == kCurrentProcess) std::_Exit(static_cast<int>(exitCode));
  std::shared_ptr<ProcessState> state = StateOf(process);
  if (!state) return FALSE;
  if (state->pid == getpid()) std::_Exit(static_cast<int>(exitCode));
  std::lock_guard<std::mutex> lock(WaitLock());
  if (state->Poll()) {
    SetLastError(ERROR_ACCESS_DENIED);  // as Windows answers for a process that has ended
    return FALSE;
  }
  // A child not yet reaped keeps its id, and a pidfd names its process: neither can hit a stranger.
  const int rc = state->child ? kill(state->pid, SIGKILL)
                              : static_cast<int>(syscall(SYS_pidfd_send_signal, state->pidfd, SIGKILL, nullptr, 0));
  if (rc != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  state->terminated = true;
  state->terminateCode = exitCode;
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (process == kCurrentProcess) {
    *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  std::shared_ptr<ProcessState> state = StateOf(process);
  if (!state) return FALSE;
  std::lock_guard<std::mutex> lock(WaitLock());
  state->Poll();
  *exitCode = state->exitCode;
  return TRUE;
}

DWORD GetProcessId(HANDLE process) {
  if (process == kCurrentProcess) return GetCurrentProcessId();
  std::shared_ptr<ProcessState> state = StateOf(process);
  return state ? static_cast<DWORD>(state->pid) : 0;
}

BOOL QueryFullProcessImageNameA(HANDLE process, DWORD, LPSTR name, PDWORD size) {
  if (!name || !size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD pid = GetProcessId(process);
  if (pid == 0) return FALSE;
  char path[4096];
  const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), path, sizeof(path) - 1);
  if (n <= 0) {
    SetLastError(errno == ENOENT ? ERROR_INVALID_PARAMETER : ErrorFromErrno(errno));
    return FALSE;
  }
  const std::string image(path, static_cast<size_t>(n));
  if (image.size() + 1 > *size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(name, image.c_str(), image.size() + 1);
  *size = static_cast<DWORD>(image.size());
  return TRUE;
}
