// The settings dialog: its start, the dispatch of its controls' messages and their handlers.
#include "SettingsDlg.h"

#include <commctrl.h>
#include <shellapi.h>

#include "Engine/Report/UsageReports.h"
#include "Engine/Utils/PlayerNotice.h"
#include "Engine/Utils/RegistryHelpers.h"
#include "Engine/Utils/StringFormat.h"
#include "ModuleLanguages.h"
#include "ModuleNames.h"
#include "PlaylistDlg.h"

CSettingsDlg::CSettingsDlg() : CModalDialog(IDD_SETTINGS) {}

CSettingsDlg::~CSettingsDlg() = default;

// Every address ends in a slash and has no query, which lets OnVisitWebsite append one starting
// with "?".
std::string WebsiteAddress(const std::string &language) {
  if (language == "de") return "https://de.veltmark.example/";
  if (language == "fr") return "https://fr.veltmark.example/";
  if (language == "ru") return "https://ru.veltmark.example/";
  return "https://veltmark.example/";
}

// True means the message was handled here. Most handlers change the settings map and adjust the
// controls that depend on it; the map reaches the registry when OK calls SaveSettings, so Cancel
// drops those edits. The autostart box differs, as it writes to the registry at once.
bool CSettingsDlg::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR &result) {
  switch (message) {
    case WM_INITDIALOG: result = OnInitDialog(); return true;
    case WM_CLOSE: EndDialog(0); return true;
    case WM_DESTROY:
      if (m_Icon) DestroyIcon(m_Icon);
      m_Icon = nullptr;
      PostQuitMessage(0);
      return true;
    case WM_HSCROLL: OnHScroll(reinterpret_cast<HWND>(lParam)); return true;
    case WM_NOTIFY: {
      const auto *header = reinterpret_cast<const NMHDR *>(lParam);
      if (header && header->idFrom == IDC_WEBSITE && header->code == NM_CLICK) {
        OnVisitWebsite();
        return true;
      }
      return false;
    }
    case WM_COMMAND: break;
    default: return false;
  }
  const int id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  // The dialog manager sends the same code when Esc stands in for the Cancel button. Other
  // notifications from a button, such as focus changes, must not run its handler.
  const bool clicked = code == BN_CLICKED;
  switch (id) {
    case IDOK:
      if (!clicked) return false;
      // A failed save has been shown to the user; the player keeps what it has.
      if (SaveSettings()) NotifyPlayerSettingsChanged();
      EndDialog(0);
      return true;
    case IDCANCEL:
      if (!clicked) return false;
      EndDialog(0);
      return true;
    case IDC_MONITOR_LIST:
      // CBN_SELENDOK arrives when the user accepts an entry. CB_SETCURSEL sends no such
      // notification, so filling the lists does not run these handlers.
      if (code != CBN_SELENDOK) return false;
      OnMonitorSelected();
      return true;
    case IDC_MODE_LIST:
      if (code != CBN_SELENDOK) return false;
      OnModeSelected();
      return true;
    case IDC_LANGUAGE:
      if (code != CBN_SELENDOK) return false;
      OnLanguageSelected();
      return true;
    default: break;
  }
  if (!clicked) return false;
  switch (id) {
    case IDC_BLACK_SCREENS: SetInt("ShowBlackScreens", IsChecked(m_BlackScreens) ? 1 : 0); return true;
    case IDC_HIGH_QUALITY:
      SetInt("GraphicsQuality", IsChecked(m_HighQuality) ? 4 : 0);
      ApplyGraphicsQuality();
      return true;
    case IDC_LOOK_AROUND: OnLookAround(); return true;
    case IDC_FOLLOW_CURSOR: SetInt("FollowCursor", IsChecked(m_FollowCursor) ? 1 : 0); return true;
    case IDC_MUSIC_ON: OnMusicBox(); return true;
    case IDC_SOUNDS_ON: OnSoundsBox(); return true;
    case IDC_USE_PLAYLIST:
      SetInt("UsePlaylist", IsChecked(m_UsePlaylist) ? 1 : 0);
      EnableWindow(m_EditPlaylist, Int("UsePlaylist") != 0);
      return true;
    case IDC_EDIT_PLAYLIST: OnEditPlaylist(); return true;
    case IDC_AUTOSTART: SetWallpaperAutorun(); return true;
    case IDC_EXIT_ON_MOUSE: SetInt("DisableOnMouseActivate", IsChecked(m_ExitOnMouse) ? 0 : 1); return true;
    default: return false;
  }
}

// The order matters: the language is chosen before texts are translated, control handles are
// fetched before anything is sent to them, and the settings are loaded before EnumerateAdapters,
// which may correct CurMonitor. The lists come after the enumeration because they are built from
// its tables.
BOOL CSettingsDlg::OnInitDialog() {
  const std::string language = ReadLanguageSetting();
  ModuleLanguages().SelectLanguage(language);
  ModuleLanguages().SelectTextBlock(SETTINGS_TEXT_BLOCK);
  TranslateDialog(m_hWnd);

  m_MonitorList = GetDlgItem(IDC_MONITOR_LIST);
  m_BlackScreens = GetDlgItem(IDC_BLACK_SCREENS);
  m_ModeList = GetDlgItem(IDC_MODE_LIST);
  m_DesktopRes = GetDlgItem(IDC_DESKTOP_RES);
  m_SoundsOn = GetDlgItem(IDC_SOUNDS_ON);
  m_SoundsVolume = GetDlgItem(IDC_SOUNDS_VOLUME);
  m_SoundsLabel = GetDlgItem(IDC_SOUNDS_LABEL);
  m_MusicOn = GetDlgItem(IDC_MUSIC_ON);
  m_MusicVolume = GetDlgItem(IDC_MUSIC_VOLUME);
  m_MusicLabel = GetDlgItem(IDC_MUSIC_LABEL);
  m_ExitOnMouse = GetDlgItem(IDC_EXIT_ON_MOUSE);
  m_Autostart = GetDlgItem(IDC_AUTOSTART);
  m_UsePlaylist = GetDlgItem(IDC_USE_PLAYLIST);
  m_EditPlaylist = GetDlgItem(IDC_EDIT_PLAYLIST);
  m_HighQuality = GetDlgItem(IDC_HIGH_QUALITY);
  m_Antialiasing = GetDlgItem(IDC_ANTIALIASING);
  m_AntialiasingLabel = GetDlgItem(IDC_ANTIALIASING_LABEL);
  m_CameraSpeed = GetDlgItem(IDC_CAMERA_SPEED);
  m_CameraSpeedLabel = GetDlgItem(IDC_CAMERA_SPEED_LABEL);
  m_Language = GetDlgItem(IDC_LANGUAGE);
  m_LookAround = GetDlgItem(IDC_LOOK_AROUND);
  m_FollowCursor = GetDlgItem(IDC_FOLLOW_CURSOR);

  LoadSettings();
  if (SUCCEEDED(EnumerateAdapters())) {
    std::vector<RECT> monitors;
    for (const MonitorRecord &monitor : m_Monitors) monitors.push_back(monitor.rect);
    ReportSettingsSession(language, monitors);
  }

  SetChecked(m_ExitOnMouse, Int("DisableOnMouseActivate") == 0);
  // MAKELONG packs the minimum into the low word and the maximum into the high word. Positions 0
  // to 4 index the table in UpdateCameraSpeedLabel, so range and table must change together.
  SendMessageA(m_CameraSpeed, TBM_SETRANGE, TRUE, MAKELONG(0, 4));
  SendMessageA(m_CameraSpeed, TBM_SETPOS, TRUE, Int("CameraSpeed"));
  UpdateCameraSpeedLabel();
  // Must be set before the ApplyGraphicsQuality call below: with high quality on, that call writes
  // the remembered level into the map, and the initial 0 would replace the loaded value.
  m_RememberedAntialiasing = Int("AntialisingLevel");
  SendMessageA(m_Antialiasing, TBM_SETRANGE, TRUE, MAKELONG(0, 3));
  SendMessageA(m_Antialiasing, TBM_SETPOS, TRUE, Int("AntialisingLevel"));
  UpdateAntialiasingLabel();
  SetChecked(m_MusicOn, Int("DisableMusic") == 0);
  SendMessageA(m_MusicVolume, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
  SendMessageA(m_MusicVolume, TBM_SETPOS, TRUE, Int("MusicVolumePercentage"));
  SetChecked(m_SoundsOn, Int("DisableSound") == 0);
  SendMessageA(m_SoundsVolume, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
  SendMessageA(m_SoundsVolume, TBM_SETPOS, TRUE, Int("SoundsVolumePercentage"));
  SetChecked(m_UsePlaylist, Int("UsePlaylist") != 0);
  if (Int("UsePlaylist") == 0) EnableWindow(m_EditPlaylist, FALSE);
  if (Int("DisableSound") != 0) {
    EnableWindow(m_SoundsVolume, FALSE);
    EnableWindow(m_SoundsLabel, FALSE);
  }
  if (Int("DisableMusic") != 0) {
    EnableWindow(m_MusicVolume, FALSE);
    EnableWindow(m_MusicLabel, FALSE);
    EnableWindow(m_UsePlaylist, FALSE);
    EnableWindow(m_EditPlaylist, FALSE);
  }
  UpdateVolumeLabel(true);
  UpdateVolumeLabel(false);

  // Autostart is read from the Run value, not from the map. The box is ticked only if the value
  // equals the command built for the present install folder, so an entry for another folder shows
  // as off. The empty check keeps an unknown folder from matching an empty value.
  std::string stored;
  const std::string expected = WallpaperCommand();
  const bool autostart = !expected.empty() &&
                         ReadRegistryString(HKEY_CURRENT_USER, RUN_KEY, AUTORUN_VALUE, stored, true) == S_OK &&
                         stored == expected;
  SetChecked(m_Autostart, autostart);
  SetChecked(m_HighQuality, Int("GraphicsQuality") == 4);

  FillMonitorList();
  FillModeList();

  SendMessageA(m_Language, CB_RESETCONTENT, 0, 0);
  // The names are converted to the ANSI code page because the list is filled through SendMessageA;
  // characters missing from that code page become its default character. Their order must match
  // the index below and the codes in OnLanguageSelected.
  for (const wchar_t *name : {L"English", L"Deutsch", L"Francais", L"Русский"}) {
    char text[64] = {};
    WideCharToMultiByte(CP_ACP, 0, name, -1, text, sizeof text, nullptr, nullptr);
    SendMessageA(m_Language, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  const int languageIndex = language == "de" ? 1 : language == "fr" ? 2 : language == "ru" ? 3 : 0;
  SendMessageA(m_Language, CB_SETCURSEL, static_cast<WPARAM>(languageIndex), 0);

  SetWindowTextA(m_hWnd, StringFormat(Tr("%s %s Settings").c_str(), PRODUCT_NAME, PRODUCT_VERSION).c_str());
  SetChecked(m_LookAround, Int("LookAround") != 0);
  SetChecked(m_FollowCursor, Int("FollowCursor") != 0);
  ApplyGraphicsQuality();
  ShowWindow(m_hWnd, SW_SHOWNORMAL);
  m_Icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_MODULE));
  SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_Icon));
  return TRUE;
}

// Either state of the box stores DisableOnMouseActivate as 1. The exit box can be ticked again
// only while looking around is off, so the two are not switched on together from here.
void CSettingsDlg::OnLookAround() {
  SetInt("LookAround", IsChecked(m_LookAround) ? 1 : 0);
  SetInt("DisableOnMouseActivate", 1);
  SetChecked(m_ExitOnMouse, false);
  EnableWindow(m_ExitOnMouse, !IsChecked(m_LookAround));
}

// The playlist button needs both music and UsePlaylist. UsePlaylist itself is left untouched, so
// switching music off and on again brings the button back to its earlier state.
void CSettingsDlg::OnMusicBox() {
  SetInt("DisableMusic", IsChecked(m_MusicOn) ? 0 : 1);
  const bool on = Int("DisableMusic") == 0;
  EnableWindow(m_MusicVolume, on);
  EnableWindow(m_MusicLabel, on);
  EnableWindow(m_UsePlaylist, on);
  EnableWindow(m_EditPlaylist, on && Int("UsePlaylist") != 0);
}

void CSettingsDlg::OnSoundsBox() {
  SetInt("DisableSound", IsChecked(m_SoundsOn) ? 0 : 1);
  const bool on = Int("DisableSound") == 0;
  EnableWindow(m_SoundsVolume, on);
  EnableWindow(m_SoundsLabel, on);
}

void CSettingsDlg::OnHScroll(HWND slider) {
  if (!slider) return;
  // Asking the slider works for each kind of scroll message, whereas wParam carries a position
  // just for thumb moves.
  const int position = static_cast<int>(SendMessageA(slider, TBM_GETPOS, 0, 0));
  if (slider == m_SoundsVolume) {
    SetInt("SoundsVolumePercentage", position);
    UpdateVolumeLabel(false);
  } else if (slider == m_MusicVolume) {
    SetInt("MusicVolumePercentage", position);
    UpdateVolumeLabel(true);
  } else if (slider == m_CameraSpeed) {
    SetInt("CameraSpeed", position);
    UpdateCameraSpeedLabel();
  } else if (slider == m_Antialiasing) {
    SetInt("AntialisingLevel", position);
    UpdateAntialiasingLabel();
  }
}

// Antialiasing is available only at quality 4. Example: at level 3, clearing the box remembers 3
// and stores 0; ticking it again puts 3 back. Call it once at the start and then only when the
// quality has changed: a second call while low would remember 0, and one while high would undo a
// slider move made since the level was remembered.
void CSettingsDlg::ApplyGraphicsQuality() {
  const bool high = Int("GraphicsQuality") == 4;
  if (high) {
    SetInt("AntialisingLevel", m_RememberedAntialiasing);
    SendMessageA(m_Antialiasing, TBM_SETPOS, TRUE, m_RememberedAntialiasing);
  } else {
    m_RememberedAntialiasing = Int("AntialisingLevel");
    SetInt("AntialisingLevel", 0);
    SendMessageA(m_Antialiasing, TBM_SETPOS, TRUE, 0);
  }
  UpdateAntialiasingLabel();
  EnableWindow(m_Antialiasing, high);
  EnableWindow(m_AntialiasingLabel, high);
}

void CSettingsDlg::OnLanguageSelected() {
  static const char *const codes[] = {"en", "de", "fr", "ru"};
  const LRESULT index = SendMessageA(m_Language, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 when nothing is selected, which the range test rejects. Just the map
  // changes here; the open dialog keeps its present texts.
  if (index >= 0 && index <= 3) m_Settings.GetNode("Language") = SettingsNode(codes[index]);
}

void CSettingsDlg::OnVisitWebsite() {
  ReportVisitWebsiteClicked();
  // The tag is that of the language the interface has loaded, so a new choice in the language list
  // does not change the link yet.
  const std::string address = WebsiteAddress(ModuleLanguages().GetLanguageTag()) + "?source=fernmoor&url=settings_more";
  ShellExecuteA(nullptr, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CSettingsDlg::OnEditPlaylist() {
  CPlaylistDlg playlist(PRODUCT_NAME);
  playlist.DoModal(GetActiveWindow());
}

// The folder comes from AppPath, or from InstallLocation when AppPath is absent or empty. Quotes
// keep a path with spaces in one argument. OnInitDialog compares the stored value with this exact
// string, so a change in its form makes entries written earlier show as off.
std::string CSettingsDlg::WallpaperCommand() {
  std::string folder;
  if (ReadRegistryString(HKEY_LOCAL_MACHINE, SETTINGS_KEY, "AppPath", folder, true) != S_OK || folder.empty())
    ReadRegistryString(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, "InstallLocation", folder, true);
  if (folder.empty()) return std::string();
  return "\"" + folder + "\\" + PLAYER_FILE_NAME + "\" /w";
}

// A cleared box, or an unknown install folder, passes an empty string as the data.
void CSettingsDlg::SetWallpaperAutorun() {
  const std::string data = IsChecked(m_Autostart) ? WallpaperCommand() : std::string();
  if (WriteRegistryString(HKEY_CURRENT_USER, RUN_KEY, AUTORUN_VALUE, data, true) != S_OK) ShowRegistryWriteError(m_hWnd);
}

void CSettingsDlg::UpdateAntialiasingLabel() {
  static const char *const levels[] = {nullptr, "2x", "4x", "8x"};
  const int level = Int("AntialisingLevel");
  // Level 1 shows 2x, 2 shows 4x and 3 shows 8x; the null at index 0 is not reached, as the test
  // sends 0 to "Off".
  SetWindowTextA(m_AntialiasingLabel, level >= 1 && level <= 3 ? levels[level] : Tr("Off").c_str());
}

void CSettingsDlg::UpdateCameraSpeedLabel() {
  static const char *const speeds[] = {"0.5x", "0.75x", "1x", "1.5x", "2x"};
  const int speed = Int("CameraSpeed");
  // Position 2, the default, shows 1x, which is also the label for a value outside the table.
  SetWindowTextA(m_CameraSpeedLabel, speed >= 0 && speed <= 4 ? speeds[speed] : "1x");
}

void CSettingsDlg::UpdateVolumeLabel(bool music) {
  const int volume = Int(music ? "MusicVolumePercentage" : "SoundsVolumePercentage");
  const std::string text = volume < 1 ? Tr("Off") : StringFormat("%.01i%%", volume);
  SetWindowTextA(music ? m_MusicLabel : m_SoundsLabel, text.c_str());
}
