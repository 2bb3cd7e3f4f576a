// The application's settings: its defaults, then the registry's values over them.
#include "D3DApplication/ScreensaverApp.h"

#include "Engine/Utils/Log.h"

// Each read first puts the defaults back and then loads the registry over them, so a listed
// setting missing from the registry returns to its default even on a reload.
void CScreensaverApp::SetDefaultSettings() {
  static const std::pair<const char *, int> DEFAULTS[] = {
      {"EnableMultiMonitorMode", 1}, {"ShowBlackScreens", 1},        {"ShowFPS", 0},
      {"GammaControl", 50},          {"DisableOnMouseActivate", 1},  {"SoundsVolumePercentage", 100},
      {"MusicVolumePercentage", 100}, {"DisableSound", 0},           {"DisableMusic", 0},
      {"MonitorAspectRatio", 4},     {"WidescreenMode", 0},          {"HighQualityTextures", 1},
  };
  for (const auto &[name, value] : DEFAULTS) m_Settings.GetNode(name) = SettingsNode(value);
}

HRESULT CScreensaverApp::ReadSettings() {
  CLog::Print("Reading m_Settings\n");
  SetDefaultSettings();
  if (m_Settings.FindNode("GraphicsQuality", SettingsNode::KIND_INT))
    CLog::Print("Autodetected graphics quality: %i\n", m_Settings.GetNode("GraphicsQuality").GetInt());
  // A failed load is only logged: the defaults set above stay in force and the caller still gets
  // S_OK.
  if (!m_Settings.LoadFromRegistry(HKEY_LOCAL_MACHINE, GetSettingsKey())) CLog::Print("Warning: Can't load m_Settings!\n");
  return S_OK;
}
