// The shell's special folders over the XDG base and user folders.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "internal.h"
#include "shlobj.h"
#include "winbase.h"

using namespace fernmoor_platform;

namespace {

std::string Home() {
  const char *home = std::getenv("HOME");
  return home && *home ? home : "/";
}

std::string FromEnvironment(const char *name, const std::string &fallback) {
  const char *value = std::getenv(name);
  return value && *value == '/' ? std::string(value) : fallback;
}

std::string ConfigHome() { return FromEnvironment("XDG_CONFIG_HOME", Home() + "/.config"); }
std::string DataHome() { return FromEnvironment("XDG_DATA_HOME", Home() + "/.local/share"); }

// A user folder of xdg-user-dirs: `XDG_<name>_DIR="$HOME/..."` or an absolute path.
std::string UserFolder(const std::string &name, const std::string &fallback) {
  const std::string variable = "XDG_" + name + "_DIR";
  if (const char *value = std::getenv(variable.c_str()); value && *value == '/') return value;
  std::ifstream in(ConfigHome() + "/user-dirs.dirs");
  std::string found;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(variable + "=", 0) != 0) continue;
    std::string value = line.substr(variable.size() + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = Home() + value.substr(5);
    if (!value.empty() && value[0] == '/') found = value;
  }
  return found.empty() ? Home() + "/" + fallback : found;
}

std::string Answer(UINT (*call)(LPSTR, UINT)) {
  char buffer[MAX_PATH] = {};
  const UINT n = call(buffer, sizeof(buffer));
  return n > 0 && n < sizeof(buffer) ? std::string(buffer, n) : std::string();
}

// The folder of a CSIDL, or an empty text for one that is not known.
std::string FolderOf(int csidl) {
  switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return UserFolder("DESKTOP", "Desktop");
    case CSIDL_PERSONAL: return UserFolder("DOCUMENTS", "Documents");
    case CSIDL_MYMUSIC: return UserFolder("MUSIC", "Music");
    case CSIDL_MYVIDEO: return UserFolder("VIDEOS", "Videos");
    case CSIDL_MYPICTURES: return UserFolder("PICTURES", "Pictures");
    case CSIDL_APPDATA: return ConfigHome();
    case CSIDL_LOCAL_APPDATA: return DataHome();
    case CSIDL_COMMON_APPDATA: return "/var/lib";
    case CSIDL_PROFILE: return Home();
    case CSIDL_PROGRAM_FILES:
    case CSIDL_PROGRAM_FILESX86: return FromEnvironment("FERNMOOR_PROGRAM_FILES", DataHome() + "/fernmoor/programs");
    case CSIDL_WINDOWS: return Answer(&GetWindowsDirectoryA);
    case CSIDL_SYSTEM:
    case CSIDL_SYSTEMX86: return Answer(&GetSystemDirectoryA);
    default: return "";
  }
}

bool IsFolder(const std::string &path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeFolders(const std::string &path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return IsFolder(path);
}

}  // namespace

BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int csidl, BOOL create) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  path[0] = '\0';
  const bool make = create || (csidl & CSIDL_FLAG_CREATE);
  std::string folder = FolderOf(csidl & ~CSIDL_FLAG_CREATE);
  if (folder.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return FALSE;
  }
  if (!IsFolder(folder) && !(make && MakeFolders(folder))) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::memcpy(path, folder.c_str(), folder.size() + 1);
  return TRUE;
}
