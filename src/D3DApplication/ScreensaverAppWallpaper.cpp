// The wallpaper's control: stopping and starting it from the tray, the stop when the user picks another desktop
// wallpaper, the restart of the program, and the start-up entry in the current user's Run key.
#include "D3DApplication/ScreensaverApp.h"

#include <dwmapi.h>

#include <algorithm>
#include <cctype>

#include "Engine/Utils/Log.h"
#include "Engine/Utils/LocalTimer.h"
#include "Engine/Utils/LogFile.h"
#include "Engine/Utils/RegistryHelpers.h"
#include "Engine/Utils/StringFormat.h"

namespace {

const char *const RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char *const RUN_VALUE = "VeltmarkAnimatedWallpaper";
const char *const DESKTOP_KEY = "Control Panel\\Desktop";
const char *const WALLPAPER_VALUE = "WallPaper";

// The lambda takes an unsigned char because tolower is undefined for negative values, which a
// plain char gives for bytes from 0x80 on.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A REG_SZ value of an open key, or of a key below the root; false when missing, of another type or unreadable.
bool ReadText(HKEY key, const char *valueName, std::string &text) {
  DWORD type = 0;
  DWORD size = 0;
  // The first query has no buffer and only asks for type and size; the second one reads the data.
  if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return false;
  std::string buffer(size, '\0');
  // An empty value has size 0 and skips the second read: the result is true with an empty text,
  // which ReadAutorun takes as "off".
  if (size > 0 &&
      RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE *>(buffer.data()), &size) != ERROR_SUCCESS)
    return false;
  buffer.resize(std::min<size_t>(size, buffer.size()));
  // Written with or without its terminating zero.
  text = buffer.substr(0, buffer.find('\0'));
  return true;
}

// A key or value that cannot be read gives an empty text, so two failed reads in a row compare as
// unchanged.
std::string DesktopWallpaperValue() {
  HKEY key = nullptr;
  std::string value;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, DESKTOP_KEY, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    ReadText(key, WALLPAPER_VALUE, value);
    RegCloseKey(key);
  }
  return value;
}

// A failed query counts as composition being off.
bool CompositionEnabled() {
  BOOL enabled = FALSE;
  return SUCCEEDED(DwmIsCompositionEnabled(&enabled)) && enabled;
}

// Reading and writing the Run key both go through this flag, so that ReadAutorun looks at the same
// view of the registry that UpdateAutorun writes to.
REGSAM RunKeyView() { return IsWow64() ? KEY_WOW64_64KEY : 0; }

}  // namespace

// This one text serves three uses: UpdateAutorun stores it, ReadAutorun compares against it and
// RestartProgram starts with it. If its form changes, entries stored earlier no longer match and
// read as "off".
std::string CScreensaverApp::MakeAutorunCommand() {
  char path[1024] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, 1023);
  // A path too long for the buffer makes the call return the full 1023, and a failure returns 0.
  // Either way the terminator lands inside the 1024 bytes.
  path[std::min<DWORD>(length, 1023)] = '\0';
  return StringFormat("\"%s\" /w", path);
}

// m_bAutorun keeps its present value when the key or the entry cannot be read.
void CScreensaverApp::ReadAutorun() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_READ | RunKeyView(), &key) != ERROR_SUCCESS) return;
  std::string value;
  // Case is ignored because Windows paths ignore it too. An entry that names this program in
  // another folder does not match and counts as off.
  if (ReadText(key, RUN_VALUE, value)) m_bAutorun = !value.empty() && Lower(value) == Lower(MakeAutorunCommand());
  RegCloseKey(key);
}

void CScreensaverApp::UpdateAutorun() {
  if (!m_bAutorunChanged) return;
  // "Off" is stored as an empty text, which ReadAutorun turns back into false.
  const std::string data = m_bAutorun ? MakeAutorunCommand() : std::string();
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, RUN_KEY, 0, nullptr, 0, KEY_SET_VALUE | RunKeyView(), nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  // Turning the entry off empties the value; it is not deleted.
  RegSetValueExA(key, RUN_VALUE, 0, REG_SZ, reinterpret_cast<const BYTE *>(data.data()), static_cast<DWORD>(data.size()));
  RegFlushKey(key);
  RegCloseKey(key);
}

// May be called again: the event and the key are created once and kept, while the remembered
// wallpaper is read afresh and the watch is set each time.
void CScreensaverApp::WatchDesktopWallpaper() {
  m_strDesktopWallpaper = DesktopWallpaperValue();
  // An auto-reset event, so the successful wait in DesktopWallpaperChanged also clears it.
  if (m_hWallpaperWatchEvent == nullptr) m_hWallpaperWatchEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (m_hDesktopKey == nullptr &&
      RegCreateKeyExA(HKEY_CURRENT_USER, DESKTOP_KEY, 0, nullptr, 0, KEY_NOTIFY, nullptr, &m_hDesktopKey, nullptr) !=
          ERROR_SUCCESS)
    m_hDesktopKey = nullptr;
  // A registry watch reports one change and is then used up, which is why DesktopWallpaperChanged
  // sets it again.
  if (m_hDesktopKey != nullptr && m_hWallpaperWatchEvent != nullptr)
    RegNotifyChangeKeyValue(m_hDesktopKey, FALSE, REG_NOTIFY_CHANGE_LAST_SET, m_hWallpaperWatchEvent, TRUE);
}

bool CScreensaverApp::DesktopWallpaperChanged() {
  // A timeout of 0 only looks at the event and never holds up the message loop.
  if (m_hWallpaperWatchEvent == nullptr || WaitForSingleObject(m_hWallpaperWatchEvent, 0) != WAIT_OBJECT_0) return false;
  // The watch is renewed before the value is read. In the reverse order, a change falling between
  // the two steps would go unnoticed.
  if (m_hDesktopKey != nullptr)
    RegNotifyChangeKeyValue(m_hDesktopKey, FALSE, REG_NOTIFY_CHANGE_LAST_SET, m_hWallpaperWatchEvent, TRUE);
  const std::string value = DesktopWallpaperValue();
  // The watch fires for any value of the key, such as the screensaver's timeout, so only a
  // differing wallpaper path counts as a change.
  const bool changed = value != m_strDesktopWallpaper;
  m_strDesktopWallpaper = value;
  return changed;
}

// An overlay wallpaper gives the desktop back through its holder, while a desktop child is just
// hidden. Sounds pause in both cases.
void CScreensaverApp::StopWallpaper() {
  m_bActive = 0;
  if (IsOverlayWallpaper() && m_Wallpaper.holder->IsInitialised()) {
    m_Wallpaper.holder->Restore();
    // The counterpart of StartWallpaper, which switches composition off for an overlay.
    if (!CompositionEnabled()) DwmEnableComposition(DWM_EC_ENABLECOMPOSITION);
  } else if (m_bDesktopChild) {
    ShowWindow(m_hWnd, SW_HIDE);
    DesktopWallpaper::SpawnWorkerW();
  }
  PauseWallpaperSounds();
}

// Either resumes in place or, when the surroundings no longer fit, restarts the program. It
// restarts if the display mode differs from the one kept for the adapter, say 1280x1024 now
// against 1920x1080, or if a desktop child finds composition off.
void CScreensaverApp::StartWallpaper() {
  const bool composition = CompositionEnabled();
  CLog::Print("Start wallpaper: composition %s\n", composition ? "Enabled" : "Disabled");
  D3DDISPLAYMODE mode{};
  const AdapterInfo &adapter = m_Adapters[m_SelectedAdapter];
  // If the mode cannot be read, the size comparison is skipped and does not cause a restart.
  const bool readMode = m_pD3D != nullptr && SUCCEEDED(m_pD3D->GetAdapterDisplayMode(m_SelectedAdapter, &mode));
  if ((readMode && (mode.Width != adapter.desktopMode.Width || mode.Height != adapter.desktopMode.Height)) ||
      (m_bDesktopChild && !composition)) {
    RestartProgram();
  } else {
    if (m_pSessionTimer != nullptr) m_pSessionTimer->SetTime(static_cast<float>(m_pSessionTimer->GetTime()));
    m_bActive = 1;
    if (IsOverlayWallpaper() && m_Wallpaper.holder->IsInitialised()) {
      m_Wallpaper.holder->ApplyStyle();
      m_Wallpaper.holder->SetBlackBackground();
      // The state read at the top decides here, so composition is switched off only if it was on.
      if (composition) DwmEnableComposition(DWM_EC_DISABLECOMPOSITION);
    } else if (m_bDesktopChild) {
      // SW_SHOWNA shows the window without activating it, so the program the user works in keeps
      // the focus.
      ShowWindow(m_hWnd, SW_SHOWNA);
      DesktopWallpaper::SpawnWorkerW();
    }
  }
  ResumeWallpaperSounds();
}

// The new player is started first, then the log is closed and this show ended. The command carries
// /w, so the successor starts with the same switch as the start-up entry.
void CScreensaverApp::RestartProgram() {
  const std::string command = MakeAutorunCommand();
  CLog::Print("Restarting %s ... ", command.c_str());
  char path[1024] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, 1023);
  path[std::min<DWORD>(length, 1023)] = '\0';
  // The program is named on its own: its path is never read as part of a command.
  const DWORD error = m_StartProgram(path, command);
  if (error == 0) {
    CLog::Print("succeeded\n");
  } else {
    CLog::Print("failed (%u)\n", static_cast<unsigned>(error));
    // The second way in goes through the shell, which takes the path and the "/w" apart, so no
    // quotes are needed.
    ShellExecuteA(GetDesktopWindow(), "open", path, "/w", nullptr, SW_SHOWNORMAL);
  }
  // The new player opens the log file next.
  GetMainLog().Close();
  EndShow();
}

// Returns 0 for a message that is dealt with here, and -1 for the rest. The taskbar's message also
// gives -1, although the icon is renewed for it.
LRESULT CScreensaverApp::HandleWallpaperMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTINGCHANGE && wParam == SPI_SETDESKWALLPAPER) {
    // The watch is read first, so that a change made while the wallpaper was stopped does not stop it again
    // after its next start.
    if (DesktopWallpaperChanged() && m_bActive) {
      StopWallpaper();
      ShowTrayBalloon("Wallpaper has been stopped.");
    }
    return 0;
  }
  if (message == TRAY_CALLBACK_MESSAGE) {
    // The icon's callback carries the mouse message in lParam. Only the release of the right
    // button opens the menu; other mouse events are swallowed.
    if (lParam == WM_RBUTTONUP) {
      m_hTrayClickWindow = window;
      // The state lives on the heap because it must outlast this call; the menu thread frees it.
      auto *state = new TrayMenuState(MakeTrayMenuState());
      // TrackPopupMenu blocks as long as the menu is open. On a thread of its own it does not hold
      // up this window's messages.
      HANDLE thread = CreateThread(nullptr, 0, &CScreensaverApp::TrayMenuThread, state, 0, nullptr);
      if (thread == nullptr) {
        delete state;
      } else {
        // Closing the handle of an earlier menu thread does not end that thread; only the newest
        // handle is kept.
        if (m_hTrayMenuThread != nullptr) CloseHandle(m_hTrayMenuThread);
        m_hTrayMenuThread = thread;
      }
    }
    return 0;
  }
  if (m_TaskbarCreatedMessage != 0 && message == m_TaskbarCreatedMessage) {
    // Modifying fails when the taskbar does not know the icon, and only then is it added, so an
    // icon that is still there is not added twice.
    if (!Shell_NotifyIconA(NIM_MODIFY, &m_TrayIcon)) Shell_NotifyIconA(NIM_ADD, &m_TrayIcon);
    return -1;
  }
  return -1;
}
