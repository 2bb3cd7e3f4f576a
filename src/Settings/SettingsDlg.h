// The settings window: the dialog that shows the settings map in its controls, edits the map only, and writes it
// to the registry on OK. It also holds the machine's adapters, display modes and monitors as it found them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>
#include <d3d9.h>

#include "Engine/Utils/SettingsTree.h"
#include "ModalDialog.h"

// Control ids of the settings dialog.
enum SettingsControl : int {
  IDC_EDIT_PLAYLIST = 4,
  IDC_MODE_LIST = 1001,
  IDC_MONITOR_LIST = 1002,
  IDC_DESKTOP_RES = 1012,
  IDC_BLACK_SCREENS = 1013,
  IDC_SOUNDS_ON = 1022,
  IDC_EXIT_ON_MOUSE = 1023,
  IDC_MUSIC_ON = 1032,
  IDC_MUSIC_VOLUME = 1044,
  IDC_MUSIC_LABEL = 1045,
  IDC_SOUNDS_LABEL = 1046,
  IDC_SOUNDS_VOLUME = 1047,
  IDC_WEBSITE = 1063,
  IDC_LANGUAGE = 1064,
  IDC_ANTIALIASING_LABEL = 1065,
  IDC_ANTIALIASING = 1066,
  IDC_CAMERA_SPEED_LABEL = 1067,
  IDC_CAMERA_SPEED = 1068,
  IDC_USE_PLAYLIST = 1069,
  IDC_AUTOSTART = 1072,
  IDC_HIGH_QUALITY = 1073,
  IDC_LOOK_AROUND = 1075,
  IDC_FOLLOW_CURSOR = 1076,
};

struct DisplayModeEntry {
  UINT width = 0;
  UINT height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
};

struct DeviceRecord {
  D3DDEVTYPE type = D3DDEVTYPE_HAL;
  D3DCAPS9 caps{};
  std::vector<DisplayModeEntry> modes;
};

struct AdapterRecord {
  D3DDISPLAYMODE desktopMode{};
  std::vector<DeviceRecord> devices;
};

struct MonitorRecord {
  char name[128] = {};
  HMONITOR monitor = nullptr;
  RECT rect{};
};

// Video memory is counted in 64 bits: adapters have more than 4 GiB.
std::uint64_t GetVideoMemorySize();
// "de", "fr", "ru" as stored ("3: de"...), "en" for anything else.
std::string ReadLanguageSetting();
// The first of D32, D24X8, D24S8, D24X4S4, D16 that the adapter takes as depth buffer for the format.
bool FindDepthStencilFormat(IDirect3D9 *d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                            D3DFORMAT *out);

class CSettingsDlg : public CModalDialog {
public:
  // Room of the tables; monitor record i belongs to adapter record i, so the enumeration stops at the smaller.
  static constexpr size_t MAX_ADAPTERS = 10;
  static constexpr size_t MAX_MONITORS = 9;

  CSettingsDlg();
  ~CSettingsDlg() override;

  bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR &result) override;

  // Settings: defaults, then the key (Part of the dialog's start); the whole map on OK. SaveSettings answers
  // whether every value was written, so that a failed save is not followed by the player's notice.
  void LoadSettings();
  void SetDefaults();
  bool SaveSettings();

  // Adapters, modes and monitors.
  HRESULT EnumerateAdapters();
  void FillMonitorList();
  void OnMonitorSelected();
  void FillModeList();
  void OnModeSelected();
  int MatchDisplayMode(size_t adapter, UINT width, UINT height, D3DFORMAT format) const;

  // Handlers and labels.
  BOOL OnInitDialog();
  void OnLookAround();
  void OnMusicBox();
  void OnSoundsBox();
  void OnHScroll(HWND slider);
  void ApplyGraphicsQuality();
  void OnLanguageSelected();
  void OnVisitWebsite();
  void OnEditPlaylist();
  void SetWallpaperAutorun();
  void UpdateAntialiasingLabel();
  void UpdateCameraSpeedLabel();
  void UpdateVolumeLabel(bool music);

  // The command the Run value holds for the wallpaper start; empty without a known install folder.
  static std::string WallpaperCommand();

  std::vector<AdapterRecord> m_Adapters;
  std::vector<MonitorRecord> m_Monitors;
  D3DCAPS9 m_Caps{};
  SettingsTree m_Settings;

  HWND m_MonitorList = nullptr, m_BlackScreens = nullptr, m_ModeList = nullptr, m_DesktopRes = nullptr;
  HWND m_SoundsOn = nullptr, m_SoundsVolume = nullptr, m_SoundsLabel = nullptr;
  HWND m_MusicOn = nullptr, m_MusicVolume = nullptr, m_MusicLabel = nullptr;
  HWND m_ExitOnMouse = nullptr, m_Autostart = nullptr, m_UsePlaylist = nullptr, m_EditPlaylist = nullptr;
  HWND m_HighQuality = nullptr, m_Antialiasing = nullptr, m_AntialiasingLabel = nullptr;
  HWND m_CameraSpeed = nullptr, m_CameraSpeedLabel = nullptr, m_Language = nullptr;
  HWND m_LookAround = nullptr, m_FollowCursor = nullptr;
  int m_RememberedAntialiasing = 0;
  HICON m_Icon = nullptr;

private:
  int Int(const char *name) { return m_Settings.GetNode(name).GetInt(); }
  void SetInt(const std::string &name, int value) { m_Settings.GetNode(name) = SettingsNode(value); }
  // The per-monitor name: plain for monitor 0, with the number appended for the others.
  static std::string MonitorValueName(const char *name, int monitor);
};

// The web-site address the link opens for the interface language.
std::string WebsiteAddress(const std::string &language);
