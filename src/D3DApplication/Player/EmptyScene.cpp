#include "EmptyScene.h"

namespace {

// The night sky the woodland will stand under.
const D3DCOLOR CLEAR_COLOUR = D3DCOLOR_XRGB(12, 20, 38);

}  // namespace

CEmptyScene::CEmptyScene(const std::string &commandLine) : CScreensaverApp(commandLine) {
  m_strProductName = "Fernmoor";
  m_strScreensaverTitle = m_strProductName + " 3D Screensaver";
  m_strWallpaperTitle = m_strProductName + " 3D Animated Wallpaper";
  m_strProductId = "fernmoor";
  m_strVersion = "1.0";
  m_ClearColour = CLEAR_COLOUR;
}

void CEmptyScene::SetDefaultSettings() {
  CScreensaverApp::SetDefaultSettings();
  // The show runs in the desktop's display mode unless the settings choose another.
  m_Settings.GetNode("UseDesktopRes") = SettingsNode(1);
  m_Settings.GetNode("ModeFormat") = SettingsNode(static_cast<int>(D3DFMT_X8R8G8B8));
}

HRESULT CEmptyScene::UpdateFrame() { return S_OK; }
HRESULT CEmptyScene::InitScene() { return S_OK; }
void CEmptyScene::DeleteSceneResources() {}
void CEmptyScene::RenderScene() {}
