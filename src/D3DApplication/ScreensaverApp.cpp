// The application's construction and destruction, its texts and the small services the show uses.
#include "D3DApplication/ScreensaverApp.h"

#include "Engine/Graphics/Font.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/LocalTimer.h"
#include "Engine/Utils/RegistryHelpers.h"

namespace {

const char *const VELTMARK_KEY = "Software\\Veltmark";

bool Contains(const std::string &text, const char *part) { return text.size() >= 2 && text.find(part) != std::string::npos; }

}  // namespace

CScreensaverApp::CScreensaverApp(const std::string &commandLine) : CD3DApplication(commandLine) {
  m_bWallpaperMode = Contains(commandLine, "/w");
  m_strScreensaverTitle = m_strProductName + " 3D Screensaver";
  m_dwCreationWidth = static_cast<UINT>(GetSystemMetrics(SM_CXSCREEN));
  m_dwCreationHeight = static_cast<UINT>(GetSystemMetrics(SM_CYSCREEN));
  if (m_bWallpaperMode) m_MaxFramesPerSecond = 25.0f;
  m_pLocalTimer = new CLocalTimer(GetGlobalTimer());
  // The guard's pauses raise the timer resolution as every pause of the frame does.
  m_InstanceHooks.pause = [this](DWORD milliseconds) { SleepPrecise(milliseconds); };
  m_StartProgram = &CScreensaverApp::StartProgramInWindow;
  if (!m_bWallpaperMode) {
    std::string showFps;
    m_bDisableFPS = !(SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, VELTMARK_KEY, "EnableShowFPS", showFps, false)) &&
                      showFps == "1");
  }
  std::string vsync;
  if (SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, VELTMARK_KEY, "EnableVSync", vsync, false)))
    m_bVSync = vsync == "1";
  // The version text is the show's to set (the program file has no version block); the start-up entry is
  // written all the same.
  if (m_bWallpaperMode && Contains(commandLine, "/a")) {
    m_bAutorun = true;
    m_bAutorunChanged = true;
    UpdateAutorun();
    m_bAutorun = false;
    m_bAutorunChanged = false;
  }
}

CScreensaverApp::~CScreensaverApp() {
  if (m_hTrayMenuThread != nullptr) {
    WaitForSingleObject(m_hTrayMenuThread, INFINITE);
    CloseHandle(m_hTrayMenuThread);
    m_hTrayMenuThread = nullptr;
  }
  for (HANDLE *handle : {&m_hWallpaperWatchEvent}) {
    if (*handle != nullptr) CloseHandle(*handle);
    *handle = nullptr;
  }
  if (m_hDesktopKey != nullptr) RegCloseKey(m_hDesktopKey);
  m_hDesktopKey = nullptr;
  ReleaseSounds();
  delete m_pFont;
  m_pFont = nullptr;
  delete m_pLocalTimer;
  m_pLocalTimer = nullptr;
  for (HANDLE *handle : {&m_hQuitEvent, &m_hPauseEvent, &m_hInstanceMutex}) {
    if (*handle != nullptr) CloseHandle(*handle);
    *handle = nullptr;
  }
}

std::string CScreensaverApp::GetProductName() { return m_strProductName; }
std::string CScreensaverApp::GetProductId() { return m_strProductId; }
std::string CScreensaverApp::GetVersion() { return m_strVersion; }

void CScreensaverApp::UpdateRandomSounds() {}
void CScreensaverApp::DrawAfterLoadingBar() {}
bool CScreensaverApp::OnTuningChanged(const std::string &, float *) { return false; }

void CScreensaverApp::OnProgress(int, int) {
  DrawLoadingScreen(1);
  DispatchLoadingMessages();
}

void CScreensaverApp::OnLoadingProgress(int, int) {
  DrawLoadingScreen(1);
  DispatchLoadingMessages();
}

void CScreensaverApp::ModifyTextureSize(const std::string &, UINT &width, UINT &height) {
  if (m_bHighQualityTextures) return;
  width >>= 1;
  height >>= 1;
}

void CScreensaverApp::AddHotKey(int key, UINT message, const std::string &label, const std::string &description,
                                std::function<bool(void *)> callback, void *data) {
  HotKey entry;
  entry.key = key;
  entry.message = message;
  entry.callback = std::move(callback);
  entry.label = label;
  entry.description = description;
  entry.data = data;
  m_HotKeys.push_back(std::move(entry));
}

void CScreensaverApp::EndShow() {
  m_bActive = 0;
  if (m_hWnd != nullptr) PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
}
