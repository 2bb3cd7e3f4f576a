// Everything that needs the device, made once after it exists: the debug overlay's tuning, fonts, gamma,
// texture quality, hot keys, the frame-rate limit, the render target of the loading screen, the scene and its
// sounds; and the device state again after a reset.
#include "D3DApplication/ScreensaverApp.h"

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/MaterialEffect.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/RegistryHelpers.h"
#include "Engine/Utils/Timer.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Builds what depends on the Direct3D device, once, and puts device state back after a reset.
// InitDeviceObjects first binds tuning values to callbacks, then sets up fonts, gamma, texture
// quality and hot keys, because the loading screen and the scene load use them. InitScene and
// InitSound follow, and a last DrawLoadingScreen call closes the loading. RestoreDeviceObjects
// repeats only the part a reset loses and shares ApplyDeviceSettings with the first set-up.
const char *const VELTMARK_KEY = "Software\\Veltmark";
// The depth bias of the materials' light passes when the tuning file sets none.
const float DEFAULT_MULTIPASS_DEPTH_BIAS = -0.00001f;
// The cameras' reference aspect ratio of this show.
const float WIDE_ASPECT_LIMIT = 32.0f / 9.0f;

// A missing or unreadable value counts as no match, so a feature tested this way stays off by
// default.
bool MachineStringIs(const char *name, const char *expected) {
  std::string value;
  return SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, VELTMARK_KEY, name, value, false)) && value == expected;
}

}  // namespace

HRESULT CScreensaverApp::InitDeviceObjects() {
  CDebugInfo *debug = CDebugInfo::Instance();
  m_Tuning.Bind("Debug.Console.x", "Debug.Console.y", "Debug.Console.LineHeight", [debug](float x, float y, float step) {
    debug->SetConsolePosition(static_cast<int>(x), static_cast<int>(y), static_cast<int>(step));
  });
  m_Tuning.Bind("Debug.VectorsLength", [this](float length) { m_fDebugVectorsLength = length; });
  // The condition is checked each time the callback runs, not when it is bound, so a session timer
  // made later is still found.
  m_Tuning.Bind("Debug.TimerSpeed", [this](float speed) {
    if (m_bUseDebugTimer && m_pSessionTimer != nullptr) m_pSessionTimer->SetSpeed(speed);
  });
  // Fills in the default only when the tuning has no such entry, and before Bind, so that the
  // binding finds an entry either way.
  if (!m_Tuning.Exists("MultipassDepthBias"))
    m_Tuning.FindOrCreate("MultipassDepthBias").Value(0).Set(DEFAULT_MULTIPASS_DEPTH_BIAS);
  m_Tuning.Bind("MultipassDepthBias", [](float bias) { MaterialEffect::SetLightPassDepthBias(bias); });

  SoundObject::SetLoadingProgressHandler(this);
  Camera::SetWideAspectLimit(WIDE_ASPECT_LIMIT);

  m_pd3dDevice->GetViewport(&m_Viewport);
  GetMonitorAspectRatio();
  LoadFonts();
  m_pRenderDevice = CRenderDevice::Instance();

  const int gamma = m_Settings.FindNode("GammaControl", SettingsNode::KIND_INT) ? m_Settings.GetNode("GammaControl").GetInt() : 0;
  // Maps the setting to a gamma of 0.5 plus one hundredth per step: 0 gives 0.5 and the power
  // curve, 100 gives 1.5 and the scaling curve. 50 gives exactly 1.0, so no ramp is applied.
  m_fGamma = static_cast<float>(gamma) * 0.01f + 0.5f;
  if (gamma != 50)
    DXUtil::ApplyGammaRamp(m_pd3dDevice, m_fGamma, m_fGamma > 1.0f ? DXUtil::GammaScale : DXUtil::GammaPower);

  // The integer quality level wins over the on/off node: 0 and 1 mean normal textures, 2 and above
  // high quality. It is settled before InitScene loads the scene.
  if (m_Settings.FindNode("GraphicsQuality", SettingsNode::KIND_INT))
    m_bHighQualityTextures = m_Settings.GetNode("GraphicsQuality").GetInt() > 1;
  else
    m_bHighQualityTextures = m_Settings.GetNode("HighQualityTextures").GetInt() != 0;
  Map::SetTextureSizeModifier(this);

  // ShowCursor changes a display counter, not a flag, so each hiding call needs one showing call
  // to undo it.
  if (!m_bWallpaperMode && !m_bShowCursorWhenFullscreen && !m_bWindowed) ShowCursor(FALSE);
  ApplyDeviceSettings();

  // The loading screen lists these keys, so they are added before the scene load starts to draw
  // it.
  AddDefaultHotKeys();

  // The default is kept before the registry can override the limit. "30" gives 30, while "0", a
  // negative number or text without a leading number falls back to the default.
  m_DefaultFrameRateLimit = static_cast<int>(m_MaxFramesPerSecond);
  if (!m_bWallpaperMode) {
    std::string limit;
    if (SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, VELTMARK_KEY, "CustomFPSLimit", limit, false))) {
      const int value = std::atoi(limit.c_str());
      m_MaxFramesPerSecond = static_cast<float>(value >= 1 ? value : m_DefaultFrameRateLimit);
    }
  }
  if (m_bWallpaperMode && m_bWallpaperRenderingActive) StartWallpaperServices();

  // A target that fails to initialise is dropped and the pointer stays null; DrawLoadingScreen
  // then presents its last image instead of rendering it into the texture.
  if (m_bRenderToTextureWanted) {
    auto *target = new CRenderToTexture;
    if (FAILED(target->Init(m_pd3dDevice, false, m_d3dpp.BackBufferWidth, m_d3dpp.BackBufferHeight, D3DFMT_UNKNOWN,
                            nullptr))) {
      delete target;
      target = nullptr;
    }
    delete m_pLoadingImage;
    m_pLoadingImage = target;
  }

  InitScene();
  if (m_bSoundWanted || m_bMusicWanted) {
    CLog::Print("Sound initialization...\n");
    InitSound();
    CLog::Print("Sound initialization completed\n");
  }
  // Runs after InitSound, so that the muting applies to sounds that already exist.
  if (m_bWallpaperMode) MuteForWallpaper();
  m_bShowFPS = !m_bDisableFPS && m_Settings.GetNode("ShowFPS").GetInt() != 0;
  // The steps counted should match the announced total. With 40 of 42 the unsigned difference
  // wraps around, and the cast turns it back into -2 for the log.
  if (m_Loading.GetIndex() != m_Loading.GetTotal())
    CLog::Print("Loading index: %u of %u (diff. %i)\n", m_Loading.GetIndex(), m_Loading.GetTotal(),
                static_cast<int>(m_Loading.GetIndex() - m_Loading.GetTotal()));
  DrawLoadingScreen(LOADING_DONE_STEP);
  return S_OK;
}

void CScreensaverApp::AddDefaultHotKeys() {
  // The key code travels through the callback's void pointer as an integer; intptr_t makes the
  // conversion keep its value in both directions.
  auto onHotKey = [this](void *data) { return OnHotKey(static_cast<int>(reinterpret_cast<intptr_t>(data))); };
  auto add = [&](int key, const char *label, const char *description) {
    AddHotKey(key, WM_KEYDOWN, label, Translate(description), onHotKey, reinterpret_cast<void *>(static_cast<intptr_t>(key)));
  };
  add(VK_F1, "F1", "- Help");
  if (!m_bDisableFPS) add('F', "F", "- Show FPS");
  if (!m_bDisableMute) add('M', "M", "- Mute");
  add('P', "P", "- Take a screenshot to My Pictures");
  if (!m_bWallpaperMode) add('S', "S", "- Open settings");
  if (MachineStringIs("EnableVideoRecording", "1")) add(VK_F9, "F9", "- Start/stop video recording");
}

void CScreensaverApp::StartWallpaperServices() {
  if (IsOverlayWallpaper() && m_Wallpaper.holder->IsInitialised()) m_Wallpaper.holder->ApplyStyle();
  ReadAutorun();
  AddTrayIcon();
  WatchDesktopWallpaper();
}

HRESULT CScreensaverApp::RestoreDeviceObjects() {
  CRenderDevice *device = CRenderDevice::Instance();
  // Read before the release below, so the answer does not depend on what the release leaves in the
  // count.
  const bool hadChains = m_AdditionalSwapChainCount > 0;
  // Direct3D 9 refuses a reset while additional swap chains exist, so they go first and are made
  // again only after a successful reset.
  ReleaseAdditionalSwapChains();
  if (device->ResetDevice(m_pPresentParameters)) {
    if (hadChains) CreateAdditionalSwapChains();
    m_pd3dDevice->GetDeviceCaps(&m_d3dCaps);
    m_pGlobalTimer->Resume();
  }
  // A reset returns sampler and render states to their defaults, so they are all set again here,
  // after the caps have been read anew.
  ApplyDeviceSettings();
  return S_OK;
}
