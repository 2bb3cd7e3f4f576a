// ShellExecuteA over posix_spawn: a program with its parameters, or xdg-open for addresses and documents.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "internal.h"
#include "shellapi.h"

extern char **environ;

namespace {

HINSTANCE Answer(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

// "scheme:..." with a scheme of two letters or more (a drive letter is no scheme).
bool IsAddress(const std::string &file) {
  const size_t colon = file.find(':');
  if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(file[0]))) return false;
  for (size_t i = 1; i < colon; ++i) {
    const char c = file[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// Starts argv[0] (a path, or a name looked up on PATH) in `directory`; the child is reaped by a thread of its own.
INT_PTR Start(const std::vector<std::string> &args, const std::string &directory, bool lookUp) {
  std::vector<char *> argv;
  std::vector<std::string> copy = args;
  for (std::string &a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = -1;
  const int failed = lookUp ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                            : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    if (failed == ENOENT) return lookUp ? SE_ERR_NOASSOC : SE_ERR_FNF;
    if (failed == EACCES || failed == EPERM) return SE_ERR_ACCESSDENIED;
    return SE_ERR_OOM;
  }
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 42;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
  if (verb && *verb && !fernmoor_platform::EqualsNoCase(verb, "open")) return Answer(SE_ERR_NOASSOC);
  if (!file || !*file) return Answer(SE_ERR_FNF);
  std::string dir;
  if (directory && *directory) {
    dir = fernmoor_platform::NativePath(directory);
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Answer(SE_ERR_PNF);
  }
  const std::string target = file;
  if (IsAddress(target)) return Answer(Start({"xdg-open", target}, dir, true));

  std::string path = fernmoor_platform::NativePath(file);
  if (path.find('/') == std::string::npos && !dir.empty()) path = dir + "/" + path;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return Answer(SE_ERR_FNF);
  if (S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0) {
    // A program: its parameters as Windows would split them for it.
    std::vector<std::string> args = fernmoor_platform::SplitCommandLine(
        "x " + std::string(parameters ? parameters : ""));
    args[0] = path;
    return Answer(Start(args, dir, false));
  }
  // A document: never taken for one of the opener's options.
  if (path[0] == '-') path = "./" + path;
  return Answer(Start({"xdg-open", path}, dir, true));
}
