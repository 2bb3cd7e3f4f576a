// The session's start-up entries: a value of the current user's Run key also stands as an XDG autostart entry,
// which Linux desktops honour at login. The command is split by Windows' rules into its arguments and each is
// quoted for the entry's Exec line, so no shell ever reads it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "internal.h"
#include "winreg.h"

namespace fernmoor_platform {

namespace {

// A private registry keeps its own start-up entries beside it: a test's run never reaches the user's session.
std::string AutostartDirectory() {
  if (const char *dir = std::getenv("FERNMOOR_AUTOSTART_DIR"); dir && *dir) return NativePath(dir);
  if (const char *registry = std::getenv("FERNMOOR_REGISTRY_DIR"); registry && *registry)
    return NativePath(registry) + "/autostart";
  if (const char *config = std::getenv("XDG_CONFIG_HOME"); config && *config) return NativePath(config) + "/autostart";
  const char *home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/autostart";
}

// The value's name as a file name: only letters, digits, '.', '-' and '_' stay, so no name leaves the folder.
std::string EntryPath(const std::string &valueName) {
  std::string name;
  for (char c : valueName) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || (c == '.' && !name.empty());
    name += plain ? c : '_';
  }
  if (name.empty()) name = "_";
  return AutostartDirectory() + "/" + name + ".desktop";
}

// One argument of an Exec line: in double quotes, with the characters the entry's format reserves escaped, and
// '%' doubled so that no field code is read into it.
std::string ExecArgument(const std::string &argument) {
  std::string out = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      out += "\\\\";
      out += c == '\\' ? std::string("\\\\") : std::string(1, c);
      continue;
    }
    if (c == '%') {
      out += "%%";
      continue;
    }
    if (c == '\n' || c == '\r') {
      out += ' ';
      continue;
    }
    out += c;
  }
  out += '"';
  return out;
}

bool MakeFolders(const std::string &path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0700);
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

std::string AutostartExecLine(const std::string &commandLine) {
  std::string exec;
  for (const std::string &argument : SplitCommandLine(commandLine)) {
    if (!exec.empty()) exec += ' ';
    exec += ExecArgument(exec.empty() ? NativePath(argument.c_str()) : argument);
  }
  return exec;
}

void MirrorRunValue(const std::string &valueName, DWORD type, const std::string &data) {
  const std::string path = EntryPath(valueName);
  std::string command = data;
  while (!command.empty() && command.back() == '\0') command.pop_back();
  const bool text = type == REG_SZ || type == REG_EXPAND_SZ;
  if (!text || command.find_first_not_of(" \t") == std::string::npos) {
    unlink(path.c_str());
    return;
  }
  const std::string folder = path.substr(0, path.rfind('/'));
  if (!MakeFolders(folder)) return;
  std::string name;
  for (char c : valueName) name += (c == '\n' || c == '\r') ? ' ' : c;
  const std::string entry = "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + AutostartExecLine(command) +
                            "\nTerminal=false\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n";
  // Written beside its place and renamed over it: a session that starts meanwhile reads the old or the new entry.
  const std::string temporary = path + ".tmp";
  FILE *file = std::fopen(temporary.c_str(), "w");
  if (!file) return;
  const bool written = std::fwrite(entry.data(), 1, entry.size(), file) == entry.size();
  if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) unlink(temporary.c_str());
}

void RemoveRunValue(const std::string &valueName) { unlink(EntryPath(valueName).c_str()); }

}  // namespace fernmoor_platform
