// The player's start-up: run mode, single instance, log, tuning, settings, then the frame's window and device;
// and the two file look-ups of the install folder.
#include "D3DApplication/ScreensaverApp.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "D3DApplication/DesktopShellStart.h"
#include "D3DApplication/ShellServices.h"
#include "D3DApplication/SingleInstance.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/LogFile.h"
#include "Engine/Utils/RegistryHelpers.h"
#include "Engine/Report/CrashReporter.h"

namespace {

// Takes the player from process start to the base class's Create in a fixed order: crash handling,
// two command-line modes, the single-instance mutex, the log, the tuning, then the settings that
// choose adapter and antialiasing. GetLogPath serves both a normal start and the error report
// mode, so both look at the same file. The exits made here pass through ExitProcessWith, where an
// installed hook sees the exit code before std::exit runs.
const char *const VELTMARK_KEY = "Software\\Veltmark";
const char *const SETTINGS_RELOAD_MESSAGE = "VeltmarkReloadRegInfoMessage";

CScreensaverApp::ProcessExit g_ProcessExit = nullptr;

// A failing read and a missing value both come back as an empty string, so callers test for empty
// or compare with the one text they expect.
std::string ReadMachineString(const std::string &key, const char *name) {
  std::string value;
  if (FAILED(ReadRegistryString(HKEY_LOCAL_MACHINE, key.c_str(), name, value, false))) return "";
  return value;
}

bool EndsWithSeparator(const std::string &path) { return !path.empty() && (path.back() == '\\' || path.back() == '/'); }

// The call returns 0 on failure and the needed size when the buffer is too small; both cases give
// an empty string.
std::string SystemFolder() {
  char buffer[MAX_PATH] = {};
  const UINT length = GetSystemWow64DirectoryA(buffer, sizeof(buffer));
  return length > 0 && length < sizeof(buffer) ? std::string(buffer, length) : std::string();
}

}  // namespace

// Null means a plain std::exit. A hook also makes ReportError exit at once and keeps Create from
// installing the crash filter.
void CScreensaverApp::SetProcessExit(ProcessExit exit) { g_ProcessExit = exit; }

namespace {

// A free function, because the crash handling is given a plain function address. The cast gives
// null when the instance is of another type or not there; the process then still ends with code 1.
void ReportErrorOfTheApplication() {
  if (auto *app = dynamic_cast<CScreensaverApp *>(CD3DApplication::Instance())) app->ReportError();
  CScreensaverApp::ExitProcessWith(1);
}

}  // namespace

void CScreensaverApp::ReportError() {
  // A test's exit hook stands for the whole relaunch: a test program is never started again in report mode.
  if (g_ProcessExit != nullptr) ExitProcessWith(1);
  CrashReporter::ReportError([] { GetMainLog().Close(); }, GetLogPath());
}

void CScreensaverApp::MarkReportSent() { CrashReporter::MarkReportSent(); }

// A hook that returns does not stop the exit: std::exit follows, so callers may treat this call as
// the end of their path. Destructors of local objects on the stack do not run.
void CScreensaverApp::ExitProcessWith(int code) {
  if (g_ProcessExit != nullptr) g_ProcessExit(code);
  std::exit(code);
}

// With LogsRootDir "D:\Logs" and product name "Demo" the result is "D:\Logs\Demo.log"; a folder
// already ending in a separator gets no second one.
std::string CScreensaverApp::GetLogPath() {
  std::string folder = ReadMachineString(VELTMARK_KEY, "LogsRootDir");
  if (folder.empty()) folder = DefaultLogFolder();
  if (!EndsWithSeparator(folder)) folder += "\\";
  return folder + m_strProductName + ".log";
}

std::string CScreensaverApp::DefaultLogFolder() { return SystemFolder(); }

// The other half of FindExternalScene, which starts the program again with /SHOWNORES when the
// scene file is not found.
void CScreensaverApp::RunResourceMissingMode() {
  MessageBoxA(nullptr, Translate("Can't find the resource file! Please reinstall screensaver.").c_str(),
              Translate("Error!").c_str(), MB_ICONERROR);
  ExitProcessWith(0);
}

void CScreensaverApp::RunErrorReportMode() {
  // The log where the crashed player wrote it (LogsRootDir honoured), so the report carries the right one.
  const std::string logPath = GetLogPath();
  char temp[MAX_PATH] = {};
  const DWORD length = GetTempPathA(sizeof(temp), temp);
  // GetTempPathA ends its path with a backslash, so none is added. When the path does not fit,
  // length is the needed size and the dump name stays without a folder.
  const std::string dumpPath = std::string(temp, length < sizeof(temp) ? length : 0) + "minidump.dmp";
  ReadSettings();
  ShellServices::RunErrorReport(logPath, dumpPath);
}

// The events are made only after the mutex is held, so an instance that is turned away creates
// none and signals nobody.
bool CScreensaverApp::AcquireInstance() {
  const InstanceNames &names = m_bWallpaperMode ? WallpaperInstanceNames() : ScreensaverInstanceNames();
  m_hInstanceMutex = CSingleInstanceGuard(m_InstanceHooks).Acquire(names);
  if (m_hInstanceMutex == nullptr) return false;

  // Auto-reset and not signalled at first: one SetEvent releases one wait, and then the event
  // clears itself.
  m_hQuitEvent = CreateEventA(nullptr, FALSE, FALSE, names.quitEvent);
  if (m_bWallpaperMode) {
    m_hPauseEvent = CreateEventA(nullptr, FALSE, FALSE, names.pauseEvent);
  } else {
    // A running wallpaper pauses while the screensaver shows.
    HANDLE pause = OpenEventA(EVENT_MODIFY_STATE, FALSE, WallpaperInstanceNames().pauseEvent);
    // Null when no wallpaper has created the event. Closing this handle leaves the event alive
    // through the wallpaper's own handle.
    if (pause != nullptr) {
      SetEvent(pause);
      CloseHandle(pause);
    }
  }
  return true;
}

HRESULT CScreensaverApp::Create(HINSTANCE instance) {
  ShellServices::InstallCrashHandling(m_strScreensaverTitle, &ReportErrorOfTheApplication, &MarkReportSent);
  const LPSTR commandLineText = GetCommandLineA();
  const std::string commandLine = commandLineText != nullptr ? commandLineText : "";
  // Both modes are checked before the mutex is taken, so they work while another instance holds
  // it. The search is case-sensitive and matches anywhere in the command line.
  if (commandLine.find("/SHOWNORES") != std::string::npos) RunResourceMissingMode();
  if (commandLine.find("/SHOWEXCEPTION") != std::string::npos) RunErrorReportMode();

  if (!AcquireInstance()) return E_FAIL;
  // In testing mode rand keeps its default seed, so its sequence is the same on each run.
  if (!m_TestingMode.enabled) std::srand(static_cast<unsigned>(std::time(nullptr)));

  SYSTEMTIME now{};
  GetLocalTime(&now);
  char notice[32];
  std::snprintf(notice, sizeof(notice), " (c) %04u Veltmark", static_cast<unsigned>(now.wYear));
  m_strWindowTitle = (m_bWallpaperMode ? m_strWallpaperTitle : m_strScreensaverTitle) + notice;

  // Only the exact text "1" turns the log file off; a missing value leaves it on.
  if (ReadMachineString(VELTMARK_KEY, "DisableLogging") != "1") {
    const std::string logPath = GetLogPath();
    // A log that cannot be opened leaves the log in memory only; the show still runs.
    if (!GetMainLog().Open(logPath.c_str())) CLog::Print("Can't open the log file %s\n", logPath.c_str());
  }
  CLog::Print("%s %s (%s %s)\n", (m_bWallpaperMode ? m_strWallpaperTitle : m_strScreensaverTitle).c_str(),
              m_strVersion.c_str(), __DATE__, __TIME__);
  CLog::Print("Architecture: x64\n");
  CLog::Print("Build Hash: %s\n", GetBuildHash().c_str());

  SetErrorMode(SEM_NOGPFAULTERRORBOX);
  // Under a test's exit hook the process is a test program: its faults stay its own (and its sanitizer's).
  if (g_ProcessExit == nullptr) ShellServices::InstallCrashFilter(GetBuildHash());
  m_Tuning.LoadFromResource();
  CLog::Print("Installation directory: %s\n", ReadMachineString(GetSettingsKey(), "AppPath").c_str());
  // Attached after LoadFromResource, so the handler is not yet set while the initial values load.
  m_Tuning.SetChangeHandler(this);
  ReadSettings();
  // Windows gives the same message number to each program that registers this text, so the text
  // must match the sender's exactly.
  m_SettingsReloadMessage = RegisterWindowMessageA(SETTINGS_RELOAD_MESSAGE);

  m_SelectedAdapter = static_cast<UINT>(m_Settings.GetNode("CurMonitor").GetInt());
  m_bMultiHead = m_Settings.GetNode("EnableMultiMonitorMode").GetInt();
  m_bAllMonitors = m_Settings.GetNode("ShowBlackScreens").GetInt();
  // An integer "AntialisingLevel" node wins and selects mode 2; otherwise the on/off node and the
  // quality level decide. The spellings are lookup keys and must match the stored names.
  if (m_Settings.FindNode("AntialisingLevel", SettingsNode::KIND_INT)) {
    m_AntialiasingMode = 2;
    m_AntialiasingLevel = m_Settings.GetNode("AntialisingLevel").GetInt();
  } else {
    if (m_Settings.GetNode("EnableAntialiasing").GetInt() != 0) m_AntialiasingMode = 1;
    m_AntialiasingLevel = m_Settings.GetNode("AntialiasingQualityLevel").GetInt();
  }
  if (m_Settings.GetNode("DisableMonitorSleep").GetInt() != 0) m_bDisableMonitorSleep = 1;

  if (m_bWallpaperMode && StartedByDesktopShell()) {
    CLog::Print("Autorun\n");
    SleepPrecise(5000);
  }
  // Comes last, since the run mode, the adapter and the settings must be in place before the
  // window and device are made. Other success codes are folded into S_OK.
  const HRESULT hr = CD3DApplication::Create(instance);
  return FAILED(hr) ? hr : S_OK;
}

bool CScreensaverApp::StartedByDesktopShell() {
  return IsStartedByDesktopShell(TakeProcessSnapshot(), GetCurrentProcessId());
}

