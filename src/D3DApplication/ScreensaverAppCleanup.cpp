// The end of the show: the frame-rate report, the FPS choice, the scene, the sounds, DirectSound, the shared
// managers and the handles; and the close request that arrives while the scene loads.
#include "D3DApplication/ScreensaverApp.h"

#include <cstdio>

#include "Engine/Graphics/DeviceObject.h"
#include "Engine/Graphics/EffectManager.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Sound/DirectSoundSetup.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Utils/LocalTimer.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/LogFile.h"
#include "Engine/Utils/RegistryHelpers.h"

namespace {

template <typename T>
void ReleaseGlobal(const char *line, T *&object) {
  CLog::Print("%s", line);
  if (object != nullptr) object->Release();
  object = nullptr;
}

}  // namespace

HRESULT CScreensaverApp::DeleteDeviceObjects() {
  if (m_pMusicPlayer != nullptr) m_pMusicPlayer->Stop();
  const float now = static_cast<float>(m_pLocalTimer->GetTime());
  if (m_RenderedFrames > 0 && now > m_FirstFrameTime) {
    CLog::Print("\n");
    CLog::Print("Average FPS: %.1f (lowest: %.1f, highest: %.1f)\n",
                static_cast<double>(static_cast<float>(m_RenderedFrames) / (now - m_FirstFrameTime)),
                static_cast<double>(m_LowestFPS), static_cast<double>(m_HighestFPS));
    CLog::Print("\n");
  }
  if (m_bFPSChoiceChanged) {
    // A failing write is of no consequence: the choice is the user's to make again.
    WriteRegistryString(HKEY_LOCAL_MACHINE, GetSettingsKey().c_str(), "ShowFPS", m_bShowFPS ? "2: 1" : "2: 0", false);
  }
  CLog::Print("Deleting resources...\n");
  DeleteSceneResources();
  CLog::Print("Delete m_pMainScene\n");
  delete m_pMainScene;
  m_pMainScene = nullptr;
  CLog::Print("Delete sounds\n");
  ReleaseSounds();
  CLog::Print("Releasing DirectSound\n");
  const bool hadSound = g_pDS != nullptr;
  if (g_pDSBPrimary != nullptr) g_pDSBPrimary->SetVolume(g_lSavedPrimaryVolume);
  ReleaseGlobal(" Release g_pDSBPrimary\n", g_pDSBPrimary);
  ReleaseGlobal(" Release g_pDSListener\n", g_pDSListener);
  ReleaseGlobal(" Release g_pDS\n", g_pDS);
  if (hadSound) CoUninitialize();
  CLog::Print("Releasing managers\n");
  EffectManager::DestroyInstance();
  CRenderDevice *device = CRenderDevice::Instance();
  const std::vector<CDeviceObject *> objects = device->m_DeviceObjects;
  for (CDeviceObject *object : objects) object->OnLostDevice();
  CLog::Print("Deleting resources completed\n");
  ReleaseLogo();
  for (HANDLE *handle : {&m_hQuitEvent, &m_hPauseEvent, &m_hWallpaperWatchEvent}) {
    if (*handle != nullptr) CloseHandle(*handle);
    *handle = nullptr;
  }
  if (m_hDesktopKey != nullptr) RegCloseKey(m_hDesktopKey);
  m_hDesktopKey = nullptr;
  return S_OK;
}

void CScreensaverApp::RestoreChangedSystemState() {
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
  // The overlay wallpaper's desktop colour and picture.
  if (m_Wallpaper.holder != nullptr) m_Wallpaper.holder->Restore();
}

void CScreensaverApp::DispatchLoadingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_CLOSE) {
      // The load stops here; what the player changed outside itself is put back first.
      CLog::Print("WM_CLOSE while loading\n");
      RestoreChangedSystemState();
      GetMainLog().SetMaxLines(-1);
      ExitProcessWith(0);
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
