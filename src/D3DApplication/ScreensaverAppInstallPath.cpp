// The files of the install folder: where a file of the player is, and the product's scene file.
#include "D3DApplication/ScreensaverApp.h"

#include "Engine/Utils/Log.h"
#include "Engine/Utils/LogFile.h"
#include "Engine/Utils/RegistryHelpers.h"

namespace {

// Finds the player's files by trying a short list of folders, and starts the missing-resource
// message when the scene file is in none of them. GetInstallPath does the search;
// FindExternalScene uses it and returns only the folder part. When nothing is found, a second
// process shows the message while this one exits.
const char *const UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::string ReadMachineString(const std::string &key, const char *name) {
  std::string value;
  if (FAILED(ReadRegistryString(HKEY_LOCAL_MACHINE, key.c_str(), name, value, false))) return "";
  return value;
}

}  // namespace

// The registered AppPath comes first; the uninstall entries are read only when it is empty. The
// current directory is tried last, and the first folder that holds the name wins. An empty result
// means not found.
std::string CScreensaverApp::GetInstallPath(const std::string &fileName) {
  std::vector<std::string> folders;
  const std::string appPath = ReadMachineString(GetSettingsKey(), "AppPath");
  if (!appPath.empty()) {
    folders.push_back(appPath);
  } else {
    for (const std::string &suffix : {std::string("_is1"), std::string(" and Animated Wallpaper_is1")}) {
      const std::string location = ReadMachineString(UNINSTALL_KEY + m_strScreensaverTitle + suffix, "InstallLocation");
      if (!location.empty()) folders.push_back(location);
    }
  }
  char current[2048] = {};
  const DWORD length = GetCurrentDirectoryA(sizeof(current), current);
  // 0 means failure and a larger value means the buffer was too small; either way the folder is
  // left out.
  if (length > 0 && length < sizeof(current)) folders.push_back(current);
  for (const std::string &folder : folders) {
    const std::string candidate = folder + "\\" + fileName;
    if (GetFileAttributesA(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
  }
  return "";
}

std::string CScreensaverApp::FindExternalScene() {
  const std::string path = GetInstallPath(m_strProductId + ".sss");
  // Keeps the final separator, so a file name can be appended directly: "C:\Show\demo.sss" becomes
  // "C:\Show\".
  if (!path.empty()) return path.substr(0, path.find_last_of("\\/") + 1);
  CLog::Print("ERROR: Can't find external SSS file\n");
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, sizeof(program));
  // The quotes keep a program path with spaces together as one argument.
  std::string commandLine = std::string("\"") + program + "\" /SHOWNORES";
  GetMainLog().Close();
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  // CreateProcessA gets a writable buffer for the command line. If the start fails, the empty
  // string goes back to the caller and this process keeps running.
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return "";
  // Closing the handles does not end the new process; it only gives up this process's hold on it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ExitProcessWith(1);
}
