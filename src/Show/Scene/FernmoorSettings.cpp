// The show's settings: its defaults (the graphics quality from what the device can do) and, after the
// registry was read, the antialiasing level and the show's own switches.
#include "Show/Scene/Fernmoor.h"

#include "D3DApplication/SystemInformation.h"
#include "Engine/Utils/Log.h"
#include "Show/Scene/SettingsValues.h"

namespace {

// Below pixel shader 3.0, or with this much video memory or less, the show starts at its lowest quality.
constexpr unsigned kMinPixelShader = 30;
constexpr unsigned kMinVideoMemoryMiB = 256;

}  // namespace

void Fernmoor::SetDefaultSettings() {
  CScreensaverApp::SetDefaultSettings();
  // Only once the chosen device's capabilities are known.
  if (m_d3dCaps.Caps == 0) return;
  const unsigned videoMemoryMiB = GetVideoMemory(*this) >> 20;
  const unsigned pixelShader = D3DSHADER_VERSION_MAJOR(m_d3dCaps.PixelShaderVersion) * 10 +
                               D3DSHADER_VERSION_MINOR(m_d3dCaps.PixelShaderVersion);
  m_Settings.GetNode("GraphicsQuality") = SettingsNode(4);
  m_Settings.GetNode("UseDesktopRes") = SettingsNode(1);
  m_Settings.GetNode("ModeFormat") = SettingsNode(static_cast<int>(D3DFMT_X8R8G8B8));
  m_Settings.GetNode("MusicVolumePercentage") = SettingsNode(50);
  m_Settings.GetNode("SoundsVolumePercentage") = SettingsNode(50);
  if (pixelShader < kMinPixelShader || videoMemoryMiB <= kMinVideoMemoryMiB)
    m_Settings.GetNode("GraphicsQuality") = SettingsNode(0);
}

HRESULT Fernmoor::ReadSettings() {
  const HRESULT result = CScreensaverApp::ReadSettings();
  // The level's name is spelt as the settings program writes it.
  const char *const level = "AntialisingLevel";
  if (HasSetting(m_Settings, "GraphicsQuality")) {
    if (HasSetting(m_Settings, level)) {
      CLog::Print("Antialiasing level :%i\n", IntSetting(m_Settings, level));
    } else {
      const int value = IntSetting(m_Settings, "GraphicsQuality") == 4 ? 2 : 0;
      m_Settings.GetNode(level) = SettingsNode(value);
      CLog::Print("Setting antialiasing level :%i\n", value);
    }
  }
  if (HasSetting(m_Settings, level)) {
    m_AntialiasingMode = ANTIALIASING_LEVEL;
    m_AntialiasingLevel = IntSetting(m_Settings, level);
  } else {
    if (IntSetting(m_Settings, "EnableAntialiasing") != 0) m_AntialiasingMode = ANTIALIASING_QUALITY;
    m_AntialiasingLevel = IntSetting(m_Settings, "AntialiasingQualityLevel");
  }
  for (const char *name : {"CameraSpeed", "LookAround", "FollowCursor"}) {
    if (HasSetting(m_Settings, name)) continue;
    m_Settings.GetNode(name) = SettingsNode(std::string(name) == "CameraSpeed" ? 2 : 1);
  }
  return result;
}
