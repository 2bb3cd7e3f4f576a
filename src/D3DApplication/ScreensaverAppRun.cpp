// The main loop's frame: what happens after the loop (the settings window), the window procedure's stop
// conditions and commands, and the once-per-pass checks of the events between players.
#include "D3DApplication/ScreensaverApp.h"

#include <dwmapi.h>

#include "D3DApplication/SingleInstance.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/LocalTimer.h"

namespace {

// How often a wallpaper looks whether a screensaver started or ended.
const double WALLPAPER_CHECK_SECONDS = 1.001;
// How long the player waits for the settings window to come up.
const DWORD SETTINGS_WAIT_MS = 60000;

// These numbers arrive in the low word of WM_COMMAND and are matched in OnWallpaperMessage, so the
// menu that sends them must use the same values.
enum TrayCommand : WORD {
  TRAY_EXIT = 1001,
  TRAY_START = 1002,
  TRAY_STOP = 1003,
  TRAY_SETTINGS = 1004,
  TRAY_STARTUP = 1006,
  TRAY_RESTART = 1007,
  TRAY_SOUNDS = 1008,
  TRAY_MUSIC = 1009,
};

}  // namespace

// The clean-up waits until the base class's loop has returned. The settings window comes last, so
// the tray icon is already gone during its wait, and the loop's result is returned whether or not
// the window opened.
INT CScreensaverApp::Run() {
  const INT result = CD3DApplication::Run();
  if (m_bWallpaperMode && m_bWallpaperRenderingActive) StopWallpaperServices();
  if (m_bOpenSettingsAfterExit) OpenSettingsWindow();
  return result;
}

void CScreensaverApp::StopWallpaperServices() {
  UpdateAutorun();
  if (m_hTrayMenuThread != nullptr) {
    // The menu's thread posts to the main window; it ends before that window goes.
    WaitForSingleObject(m_hTrayMenuThread, INFINITE);
    // Clearing the handle after closing it keeps a later call from waiting on a closed handle.
    CloseHandle(m_hTrayMenuThread);
    m_hTrayMenuThread = nullptr;
  }
  Shell_NotifyIconA(NIM_DELETE, &m_TrayIcon);
  if (IsOverlayWallpaper()) {
    m_Wallpaper.holder->Restore();
    m_Wallpaper.ReleaseDeviceObjects();
    m_Wallpaper.holder->ReleaseRenderer();
    // The holder is dropped last because the restore and the renderer's release above still go
    // through it.
    m_Wallpaper.holder.reset();
    // Composition is switched on only when the query succeeds and reports it off; a failed query
    // changes nothing.
    BOOL composition = TRUE;
    if (SUCCEEDED(DwmIsCompositionEnabled(&composition)) && !composition) DwmEnableComposition(DWM_EC_ENABLECOMPOSITION);
  }
}

std::string CScreensaverApp::GetSettingsModulePath() {
  char folder[MAX_PATH] = {};
  const UINT length = GetSystemWow64DirectoryA(folder, sizeof(folder));
  // The call returns 0 on failure and the needed size when the buffer is too small, so only a
  // length below the buffer size is taken as a path.
  const std::string system = length > 0 && length < sizeof(folder) ? std::string(folder, length) : std::string();
  const std::string name = GetProductFileName() + ".scr";
  std::string underscored = name;
  for (char &c : underscored)
    if (c == ' ') c = '_';
  // The name with underscores is tried first: for "My Show" that is My_Show.scr. If it does not
  // exist, the name with spaces is returned without a check, so the caller must cope with a
  // missing file.
  const std::string first = system + "\\" + underscored;
  if (GetFileAttributesA(first.c_str()) != INVALID_FILE_ATTRIBUTES) return first;
  return system + "\\" + name;
}

// True means only that the process was started; the outcome of the wait is not looked at.
bool CScreensaverApp::OpenSettingsWindow() {
  const std::string path = GetSettingsModulePath();
  CLog::Print("Opening settings window: %s ... ", path.c_str());
  // The program is named on its own and quoted as the only argument: no shell ever reads the path.
  std::string commandLine = "\"" + path + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    CLog::Print("failed (%u)\n", static_cast<unsigned>(GetLastError()));
    return false;
  }
  CLog::Print("succeeded\n");
  WaitForSingleObject(process.hThread, SETTINGS_WAIT_MS);
  // Both handles belong to this process and must be closed here; closing them does not end the
  // started program.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Returns true when the message is finished with, and result then holds the window procedure's
// answer. On false the message goes on through MsgProc. A composition change is acted on here and
// still offered to HandleWallpaperMessage.
bool CScreensaverApp::OnWallpaperMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  if (message == WM_DWMCOMPOSITIONCHANGED) {
    CLog::Print("WM_DWMCOMPOSITIONCHANGED\n");
    ShowTrayBalloon("Wallpaper has been stopped.");
    m_bActive = 0;
    ShowWindow(m_hWnd, SW_HIDE);
    DesktopWallpaper::SpawnWorkerW();
  } else if (message == WM_COMMAND && HIWORD(wParam) == 0) {
    // A high word of 0 marks a menu choice. Unknown numbers do nothing but still count as handled.
    switch (LOWORD(wParam)) {
      case TRAY_EXIT: EndShow(); break;
      case TRAY_START: StartWallpaper(); break;
      case TRAY_STOP: StopWallpaper(); break;
      case TRAY_SETTINGS: OpenSettingsFromTray(); break;
      case TRAY_STARTUP:
        m_bAutorunChanged = true;
        m_bAutorun = !m_bAutorun;
        UpdateAutorun();
        break;
      case TRAY_RESTART: RestartProgram(); break;
      case TRAY_SOUNDS: ToggleSoundsInWallpaper(); break;
      case TRAY_MUSIC: ToggleMusicInWallpaper(); break;
      default: break;
    }
    result = 0;
    return true;
  }
  if (HandleWallpaperMessage(window, message, wParam, lParam) == 0) {
    result = 0;
    return true;
  }
  return false;
}

void CScreensaverApp::OnSettingsReload() {
  ReadSettings();
  UpdateAutorun();
}

LRESULT CScreensaverApp::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Until the device exists, messages get the system's default handling and none of the show's
  // state is touched.
  if (m_pd3dDevice == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  // Posted messages reach only this process's windows, so the notice comes from this user's settings program.
  if (m_SettingsReloadMessage != 0 && message == m_SettingsReloadMessage) {
    // The test for zero above matters because WM_NULL is message 0 and would otherwise cause a
    // reload while no message number is set.
    OnSettingsReload();
    return 0;
  }
  if (m_bWallpaperMode && m_bWallpaperRenderingActive) {
    LRESULT result = 0;
    if (OnWallpaperMessage(window, message, wParam, lParam, result)) return result;
  }
  if (message == WM_DESTROY) {
    EndShow();
  } else if (!m_bDesktopChild) {
    switch (message) {
      case WM_ACTIVATEAPP:
        // A zero wParam means the application is losing activation, which ends the show unless it
        // is being drawn as the wallpaper.
        if (wParam == 0 && !(m_bWallpaperMode && m_bWallpaperRenderingActive)) {
          HWND foreground = GetForegroundWindow();
          char title[2048] = {};
          if (foreground != nullptr && GetWindowTextA(foreground, title, sizeof(title)) > 0)
            CLog::Print("WM_ACTIVATE received. New foreground window: %s\n", title);
          EndShow();
        }
        break;
      case WM_SETCURSOR:
        if (!(m_bWallpaperMode || m_bShowCursorWhenFullscreen || m_bWindowed)) SetCursor(nullptr);
        // A nonzero answer stops further handling, so the default procedure does not put the
        // window class's cursor back.
        return 1;
      case WM_KEYDOWN:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        if (!m_bWallpaperMode) OnKeyOrButton(window, message, wParam, lParam);
        break;
      case WM_SYSCOMMAND:
        // Answering here keeps the request from the default procedure, which would close the
        // window or start a screensaver over the show.
        if (wParam == SC_CLOSE || wParam == SC_SCREENSAVE) return 0;
        break;
      case WM_MOUSEMOVE:
        if (!m_bWallpaperMode) OnMouseMove(window, message, wParam, lParam);
        break;
      case WM_USER: OnUserMessage(window, message, wParam, lParam); break;
      default: break;
    }
  }
  return CD3DApplication::MsgProc(window, message, wParam, lParam);
}

// The quit event is polled on every call without blocking. The checks after it are for the
// wallpaper only and run about once a second.
void CScreensaverApp::CheckEvents() {
  if (m_hQuitEvent != nullptr && WaitForSingleObject(m_hQuitEvent, 0) == WAIT_OBJECT_0) EndShow();
  if (!m_bWallpaperMode) return;
  const double now = LoadingClockSeconds();
  // The first pass only notes the time, so the first real check comes at least 1.001 seconds
  // later.
  if (!m_bWallpaperCheckStarted) {
    m_bWallpaperCheckStarted = true;
    m_LastWallpaperCheck = now;
    return;
  }
  if (now - m_LastWallpaperCheck < WALLPAPER_CHECK_SECONDS) return;
  if (m_bPausedForScreensaver && !m_bActive) {
    HANDLE screensaver = OpenMutexA(SYNCHRONIZE, FALSE, ScreensaverInstanceNames().mutex);
    if (screensaver != nullptr) {
      // The mutex is opened only to see whether it exists. An open handle would keep it alive
      // after the screensaver ended, and the wallpaper would never resume.
      CloseHandle(screensaver);
    } else {
      // The screensaver has ended: the wallpaper goes on where it stopped.
      m_pSessionTimer->SetTime(static_cast<float>(m_pSessionTimer->GetTime()));
      m_bActive = 1;
      ResumeWallpaperSounds();
      m_bPausedForScreensaver = false;
    }
  }
  // m_bActive is tested before the wait, so the event is not polled while the wallpaper is already
  // stopped.
  if (m_hPauseEvent != nullptr && m_bActive && WaitForSingleObject(m_hPauseEvent, 0) == WAIT_OBJECT_0) {
    m_bActive = 0;
    PauseWallpaperSounds();
    m_bPausedForScreensaver = true;
  }
  m_LastWallpaperCheck = now;
}
