/*
 * Finds the installed player, starts it and blocks until it ends. PlayerCandidates builds full
 * paths from the module's folder, the registry and Program Files, GetPlayerPath picks the first
 * that exists, and RunPlayer launches it. Failures are shown to the user in a message box, not
 * returned.
 */
#include "PlayerStart.h"

#include <windows.h>
#include <shlobj.h>

#include "Engine/Utils/RegistryHelpers.h"
#include "Engine/Utils/StringFormat.h"
#include "ModuleLanguages.h"
#include "ModuleNames.h"

namespace {

// The read's status is dropped; a folder that stays empty is skipped by PlayerCandidates.
std::string ReadFolder(HKEY root, const char *key, const char *value, bool use64BitView) {
  std::string folder;
  ReadRegistryString(root, key, value, folder, use64BitView);
  return folder;
}

std::string ModuleFolder() {
  char path[MAX_PATH * 4] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  // A length equal to the buffer size means the path was cut, so it counts as a failure, just like
  // 0.
  return n > 0 && n < sizeof path ? DirectoryOf(std::string(path, n)) : std::string();
}

}  // namespace

// Keeps the separator, so "C:\Apps\x.exe" gives "C:\Apps\" and a file name can be appended
// directly.
std::string DirectoryOf(const std::string &path) {
  const size_t last = path.find_last_of("\\/");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::vector<std::string> PlayerCandidates(const std::string &fileName) {
  std::vector<std::string> candidates;
  // Adds its own backslash, since registry folders may come without one; a doubled separator does
  // no harm in a Windows path. The module's folder already ends in one and therefore bypasses this
  // helper.
  const auto add = [&](const std::string &folder) {
    if (!folder.empty()) candidates.push_back(folder + "\\" + fileName);
  };
  const std::string own = ModuleFolder();
  if (!own.empty()) candidates.push_back(own + fileName);
  add(ReadFolder(HKEY_LOCAL_MACHINE, SETTINGS_KEY, "AppPath", true));
  add(ReadFolder(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, "InstallLocation", false));
  add(ReadFolder(HKEY_LOCAL_MACHINE, PACKAGE_UNINSTALL_KEY, "InstallLocation", false));
  char programFiles[MAX_PATH * 4] = {};
  if (SHGetSpecialFolderPathA(nullptr, programFiles, CSIDL_PROGRAM_FILES, FALSE) && programFiles[0])
    add(std::string(programFiles) + "\\" + PRODUCT_NAME);
  return candidates;
}

std::string GetPlayerPath(const std::string &fileName) {
  for (const std::string &candidate : PlayerCandidates(fileName))
    if (GetFileAttributesA(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
  return std::string();
}

void RunPlayer() {
  const std::string path = GetPlayerPath(PLAYER_FILE_NAME);
  if (path.empty() || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    ShowError(nullptr, Tr("Can't find the main file! Please reinstall screensaver."));
    return;
  }
  // The player runs in its own folder, where its files are, whatever the registry says.
  const std::string folder = DirectoryOf(path);
  // The quotes keep a path with blanks together: with no application name given, CreateProcessA
  // would otherwise try to split it at the first blank. The string is not const because the
  // function takes a writable buffer.
  std::string commandLine = "\"" + path + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    // Saved first, because the translation and message box calls below may overwrite the thread's
    // last error.
    const DWORD error = GetLastError();
    ShowError(nullptr, StringFormat(Tr("Can't start the screensaver! Error code: %u. Please try to restart your computer.").c_str(),
                                    static_cast<unsigned>(error)));
    return;
  }
  // Keeps the module's process alive as long as the player runs, so whoever started the module can
  // wait on it.
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}
