// The settings map's defaults, the stored values over them, and the save on OK.
#include <cstdlib>

#include "Engine/Utils/RegistryHelpers.h"
#include "ModuleLanguages.h"
#include "ModuleNames.h"
#include "SettingsDlg.h"

std::uint64_t GetVideoMemorySize() {
  // Windows answers this through WMI or DirectDraw, neither of which this platform has: the memory is unknown
  // and the defaults stay those of a modest machine.
  return 0;
}

std::string ReadLanguageSetting() {
  std::string text;
  if (ReadRegistryString(HKEY_LOCAL_MACHINE, SETTINGS_KEY, "Language", text, true) == S_OK) {
    if (text == "3: de") return "de";
    if (text == "3: fr") return "fr";
    if (text == "3: ru") return "ru";
  }
  return "en";
}

void CSettingsDlg::LoadSettings() {
  if (IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION)) {
    d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &m_Caps);
    d3d->Release();
  }
  SetDefaults();
  m_Settings.LoadFromRegistry(HKEY_LOCAL_MACHINE, SETTINGS_KEY);
}

void CSettingsDlg::SetDefaults() {
  SetInt("EnableMultiMonitorMode", 1);
  SetInt("ShowBlackScreens", 1);
  SetInt("ShowFPS", 0);
  SetInt("GammaControl", 50);
  SetInt("DisableOnMouseActivate", 1);
  SetInt("SoundsVolumePercentage", 50);
  SetInt("MusicVolumePercentage", 50);
  SetInt("DisableSound", 0);
  SetInt("DisableMusic", 0);
  SetInt("MonitorAspectRatio", 4);
  SetInt("WidescreenMode", 0);
  SetInt("GraphicsQuality", 4);
  SetInt("UseDesktopRes", 1);
  SetInt("ModeFormat", D3DFMT_X8R8G8B8);
  SetInt("CameraSpeed", 2);
  // High quality needs pixel shader 3.0 and more than 256 MiB of video memory.
  const std::uint64_t memory = GetVideoMemorySize();
  const DWORD version = m_Caps.PixelShaderVersion;
  const int shader = static_cast<int>(((version >> 8) & 0xFF) * 10 + (version & 0xFF));
  if (shader < 30 || (memory >> 20) <= 256) SetInt("GraphicsQuality", 0);
  SetInt("GraphicsQuality", Int("GraphicsQuality") == 4 ? 4 : 0);
  SetInt("AntialisingLevel", Int("GraphicsQuality") == 4 ? 2 : 0);
  SetInt("LookAround", 1);
  SetInt("FollowCursor", 1);
}

bool CSettingsDlg::SaveSettings() {
  if (m_Settings.SaveToRegistry(HKEY_LOCAL_MACHINE, SETTINGS_KEY)) return true;
  ShowRegistryWriteError(m_hWnd);
  return false;
}
