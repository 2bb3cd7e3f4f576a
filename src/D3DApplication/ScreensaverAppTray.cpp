// The wallpaper's tray icon: adding it (again after the taskbar came back), its balloons, its menu on a thread
// of its own, and the settings window it opens.
#include "D3DApplication/ScreensaverApp.h"

#include <cstdio>
#include <memory>

#include "Engine/Utils/Log.h"

namespace {

// A text into a fixed record field, cut to fit with its terminator.
template <size_t N>
void CopyField(CHAR (&field)[N], const std::string &text) {
  // snprintf writes at most N bytes with the terminator included, so a text of 70 characters in a
  // field of 64 keeps its first 63. Passing the text through "%s" keeps a percent sign in it from
  // being read as a format.
  std::snprintf(field, N, "%s", text.c_str());
}

const char *const MENU_WINDOW_CLASS = "Static";
const char *const OWN_MENU_WINDOW_CLASS = "Fernmoor tray menu";

// A window class cannot work without a procedure, and this one needs no behaviour beyond the
// system's default.
LRESULT CALLBACK MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// The menu's hidden window: of the system's "Static" class where there is one, else of a class of its own. It
// needs no place on the screen, so it is made message-only.
HWND MakeMenuWindow() {
  HWND window = CreateWindowExA(0, MENU_WINDOW_CLASS, "", WS_POPUP, 0, 0, 5, 5, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (window != nullptr) return window;
  // The class stays registered after the first menu, so a later registration fails. Its result is
  // not looked at, because the window can be created from the class already there.
  WNDCLASSA wc{};
  wc.lpfnWndProc = MenuWindowProc;
  wc.lpszClassName = OWN_MENU_WINDOW_CLASS;
  RegisterClassA(&wc);
  return CreateWindowExA(0, OWN_MENU_WINDOW_CLASS, "", WS_POPUP, 0, 0, 5, 5, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

}  // namespace

// Returns 0 once the program is started, otherwise a Windows error code that is never 0, so 0 can
// be read as success.
DWORD CScreensaverApp::StartProgramInWindow(const std::string &path, const std::string &commandLine) {
  // CreateProcess takes its command line as a writable buffer, so the constant text is copied
  // first.
  std::string line = commandLine;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return GetLastError() != 0 ? GetLastError() : static_cast<DWORD>(ERROR_FILE_NOT_FOUND);
  // Closing the two handles does not end the new program; it only gives up this process's hold on
  // it, as nothing here waits for it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

// The record is kept in m_TrayIcon because ShowTrayBalloon starts from a copy of it and
// HandleWallpaperMessage adds the icon again from it. Its flags and fields must therefore stay
// complete.
void CScreensaverApp::AddTrayIcon() {
  m_TrayIcon = NOTIFYICONDATAA{};
  m_TrayIcon.cbSize = sizeof(NOTIFYICONDATAA);
  m_TrayIcon.hWnd = m_hWnd;
  m_TrayIcon.uID = TRAY_ICON_ID;
  m_TrayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_TrayIcon.uCallbackMessage = TRAY_CALLBACK_MESSAGE;
  m_TrayIcon.hIcon = static_cast<HICON>(LoadImageA(GetModuleInstance(), MAKEINTRESOURCEA(100), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  CopyField(m_TrayIcon.szTip, m_strWindowTitle);
  m_TrayIcon.uVersion = NOTIFYICON_VERSION;
  Shell_NotifyIconA(NIM_ADD, &m_TrayIcon);
  // The taskbar broadcasts this message when it is created anew, for example after Explorer
  // restarted. Registering the same text gives the same number in every program of the session; 0
  // means failure, which HandleWallpaperMessage checks before comparing.
  m_TaskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated");
}

void CScreensaverApp::ShowTrayBalloon(const std::string &text) {
  // The balloon is built on a copy: with NIF_INFO left in m_TrayIcon, the icon could no longer be
  // added again complete with its picture, tip and callback.
  NOTIFYICONDATAA balloon = m_TrayIcon;
  balloon.uFlags = NIF_INFO;
  balloon.dwInfoFlags = NIIF_INFO;
  balloon.uTimeout = 3000;
  CopyField(balloon.szInfoTitle, m_strWindowTitle);
  CopyField(balloon.szInfo, Translate(text));
  Shell_NotifyIconA(NIM_MODIFY, &balloon);
}

// Takes a snapshot of all the menu needs, texts included, so that TrayMenuThread works from its
// own copy and does not reach into the application object.
CScreensaverApp::TrayMenuState CScreensaverApp::MakeTrayMenuState() {
  TrayMenuState state;
  state.window = m_hWnd;
  state.running = m_bActive != 0;
  state.soundsItem = m_bTraySoundItemEnabled;
  state.soundsChecked = GetSoundsInWallpaper();
  state.musicItem = m_bTrayMusicItemEnabled;
  state.musicChecked = GetMusicInWallpaper();
  state.autorun = m_bAutorun;
  state.start = Translate("Start");
  state.stop = Translate("Stop");
  state.restart = Translate("Restart");
  state.sounds = Translate("Enable sounds");
  state.music = Translate("Enable music");
  state.settings = Translate("Settings...");
  state.startup = Translate("Run at Windows startup");
  state.exit = Translate("Exit");
  return state;
}

// The thread owns the state it is given and frees it on return. The caller may delete it only when
// the thread could not be created.
DWORD WINAPI CScreensaverApp::TrayMenuThread(LPVOID parameter) {
  std::unique_ptr<TrayMenuState> state(static_cast<TrayMenuState *>(parameter));
  // TrackPopupMenu needs an owner window that belongs to the calling thread, so the application's
  // own window cannot serve here.
  HWND window = MakeMenuWindow();
  HMENU menu = CreatePopupMenu();
  const UINT greyed = MF_DISABLED | MF_GRAYED;
  // Start and Stop exclude each other: while the wallpaper runs, 1002 is greyed and 1003 can be
  // picked; while it is stopped, the other way round.
  AppendMenuA(menu, MF_STRING | (state->running ? greyed : 0u), 1002, state->start.c_str());
  AppendMenuA(menu, MF_STRING | (state->running ? 0u : greyed), 1003, state->stop.c_str());
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, 1007, state->restart.c_str());
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  if (state->soundsItem)
    AppendMenuA(menu, MF_STRING | (state->soundsChecked ? MF_CHECKED : 0u), 1008, state->sounds.c_str());
  if (state->musicItem)
    AppendMenuA(menu, MF_STRING | (state->musicChecked ? MF_CHECKED : 0u), 1009, state->music.c_str());
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, 1004, state->settings.c_str());
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING | (state->autorun ? MF_CHECKED : 0u), 1006, state->startup.c_str());
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, 1001, state->exit.c_str());
  POINT cursor{};
  // Without the foreground, a popup menu of a tray icon would stay open when the user clicks
  // elsewhere. If either call fails, no menu is shown and no command is posted.
  if (GetCursorPos(&cursor) && SetForegroundWindow(window)) {
    // TPM_RETURNCMD makes the call block until the menu closes and return the picked id, such as
    // 1004 for the settings. TPM_NONOTIFY spares the hidden window the menu's messages.
    const UINT command = static_cast<UINT>(TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_NONOTIFY | TPM_RETURNCMD,
                                                          cursor.x, cursor.y, 0, window, nullptr));
    // An empty message after the menu is the customary step for tray menus: it forces a task
    // switch, so that the next menu does not vanish as soon as it opens.
    PostMessageA(window, WM_NULL, 0, 0);
    // The pick travels as WM_COMMAND to the application's window and is handled on that window's
    // thread. A menu closed without a pick posts command 0.
    PostMessageA(state->window, WM_COMMAND, command, 0);
  }
  DestroyMenu(menu);
  if (window != nullptr) DestroyWindow(window);
  return 0;
}

bool CScreensaverApp::OpenSettingsFromTray() {
  const std::string path = GetSettingsModulePath();
  // The quotes keep a path with blanks together as one argument: C:\My Shows\a.scr becomes "C:\My
  // Shows\a.scr" /c.
  const std::string commandLine = "\"" + path + "\" /c";
  // This line is logged without a line break, and the outcome below completes it.
  CLog::Print("Opening settings window: %s ... ", commandLine.c_str());
  const DWORD error = m_StartProgram(path, commandLine);
  if (error != 0) {
    CLog::Print("failed (%u)\n", static_cast<unsigned>(error));
    return false;
  }
  CLog::Print("succeeded\n");
  return true;
}
