// Settings into display and device state: the display mode of each adapter, the texture filters and fixed
// render states, the text font and its scale, and the monitor aspect ratio.
#include "D3DApplication/ScreensaverApp.h"

#include <cstdio>

#include "D3DApplication/SystemInformation.h"
#include "Engine/Graphics/Font.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/TexMap/TextureLoading.h"
#include "Engine/Utils/Log.h"

namespace {

// An older chip family whose linear mip filtering is not used.
bool HasWeakMipFilter(DWORD deviceId) {
  // A match sends ApplyDeviceSettings past linear mip filtering to point filtering, if the caps
  // offer it: 0x28 matches, 0x30 does not.
  for (DWORD id : {0x20u, 0x28u, 0x29u, 0x2Cu, 0x2Du, 0xA0u})
    if (deviceId == id) return true;
  return false;
}

// The best filter the caps allow: anisotropic when wanted, else linear, else point; 0 when none.
DWORD ChooseFilter(DWORD caps, bool anisotropic, DWORD anisotropicBit, DWORD linearBit, DWORD pointBit) {
  // If anisotropic is wanted but the caps hold only the linear and point bits, the result is
  // linear. Callers take 0 as "leave the sampler state alone".
  if (anisotropic && (caps & anisotropicBit)) return D3DTEXF_ANISOTROPIC;
  if (caps & linearBit) return D3DTEXF_LINEAR;
  if (caps & pointBit) return D3DTEXF_POINT;
  return 0;
}

}  // namespace

HRESULT CScreensaverApp::InitBeforeDevice() {
  // The qualified name calls this class's ReadSettings directly, even if a derived class overrides
  // it.
  CScreensaverApp::ReadSettings();
  if (m_Settings.FindNode("GraphicsQuality", SettingsNode::KIND_INT))
    CLog::Print("Setting graphics quality: %i\n", m_Settings.GetNode("GraphicsQuality").GetInt());
  // Full screen is the base case and wallpaper mode overrides it. Both are settled before the
  // adapter's mode is chosen.
  m_bWindowed = 0;
  if (m_bWallpaperMode) {
    CLog::Print("Switching to windowed mode\n");
    m_bWindowed = 1;
  }
  ChooseAdapterMode(m_SelectedAdapter);
  return S_OK;
}

// Picks the display mode for one adapter from the settings or the desktop, stores its index in the
// adapter's first device, and logs what the adapter supports.
void CScreensaverApp::ChooseAdapterMode(UINT adapter) {
  // An index past the adapters found, such as a stored monitor that is no longer connected, leaves
  // all modes as they were.
  if (adapter >= m_AdapterCount) return;
  AdapterInfo &info = m_Adapters[adapter];
  info.currentDevice = 0;
  int values[4] = {};
  // The order matters: values[0] to values[3] are read by position further down.
  const char *const names[4] = {"UseDesktopRes", "ModeWidth", "ModeHeight", "ModeFormat"};
  for (int i = 0; i < 4; ++i) {
    char own[64];
    // Adapter 1 asks for "ModeWidth1" with plain "ModeWidth" as the alternative, so one general
    // setting can serve several monitors. The longest name has 13 characters, and with ten digits
    // it still fits in 64.
    std::snprintf(own, sizeof(own), "%s%u", names[i], adapter);
    values[i] = m_Settings.GetNodeOr(own, names[i]).GetInt();
  }
  const bool useDesktop = values[0] != 0;
  D3DDISPLAYMODE wanted{static_cast<UINT>(values[1]), static_cast<UINT>(values[2]), 0, static_cast<D3DFORMAT>(values[3])};
  // A successful call overwrites the whole structure, refresh rate included. A wallpaper takes the
  // desktop's mode whatever the settings say, because it runs in a window.
  if ((useDesktop || m_bWallpaperMode) && m_pD3D != nullptr) m_pD3D->GetAdapterDisplayMode(adapter, &wanted);
  info.devices[0].currentMode = FindDisplayModeIndex(m_Adapters, m_AdapterCount, adapter, wanted);

  const MonitorInfo *monitor = MonitorOfAdapter(static_cast<int>(adapter));
  CLog::Print("Monitor %s:\n", monitor != nullptr ? monitor->monitorName : info.identifier.Description);
  // Both texts take the same arguments in the same order; a change to one format must be made to
  // the other.
  CLog::Print(useDesktop ? "Setting desktop resolution: %ux%ux%s\n" : "Setting video mode: %ux%ux%s\n", wanted.Width,
              wanted.Height, D3DFormatName(wanted.Format));
  // The mode index is already stored here; without the Direct3D object only the format lists are
  // left out.
  if (m_pD3D == nullptr) return;
  const D3DFORMAT adapterFormat = info.desktopMode.Format;
  const char *description = info.identifier.Description;
  CLog::Print("Supported texture formats for %s:\n", description);
  LogTextureFormats(m_pD3D, 0, adapterFormat);
  CLog::Print("Supported depth/stencil buffer formats for %s:\n", description);
  LogDepthFormats(m_pD3D, adapterFormat);
  CLog::Print("Supported render target texture formats for %s:\n", description);
  LogTextureFormats(m_pD3D, D3DUSAGE_RENDERTARGET, adapterFormat);
  CLog::Print("\n");
}

// Runs at first set-up and after each reset, and relies on m_d3dCaps describing the current
// device.
void CScreensaverApp::ApplyDeviceSettings() {
  CRenderDevice *device = CRenderDevice::Instance();
  const bool anisotropic = m_Settings.GetNode("DisableAnisotropicFiltering").GetInt() == 0;
  const DWORD filters = m_d3dCaps.TextureFilterCaps;
  const DWORD mag = ChooseFilter(filters, anisotropic, D3DPTFILTERCAPS_MAGFANISOTROPIC, D3DPTFILTERCAPS_MAGFLINEAR,
                                 D3DPTFILTERCAPS_MAGFPOINT);
  const DWORD min = ChooseFilter(filters, anisotropic, D3DPTFILTERCAPS_MINFANISOTROPIC, D3DPTFILTERCAPS_MINFLINEAR,
                                 D3DPTFILTERCAPS_MINFPOINT);
  // Sets all eight stages, 0 to 7, alike. A filter of 0 is skipped, so the device keeps what it
  // has.
  for (DWORD stage = 0; stage < 8; ++stage) {
    if (mag != 0) device->SetSamplerState(stage, D3DSAMP_MAGFILTER, mag);
    if (min != 0) device->SetSamplerState(stage, D3DSAMP_MINFILTER, min);
  }
  if (m_d3dCaps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) {
    DWORD mip = 0;
    // The weak chips fall through to point filtering even though their caps report linear.
    if ((filters & D3DPTFILTERCAPS_MIPFLINEAR) && !HasWeakMipFilter(m_Adapters[0].identifier.DeviceId))
      mip = D3DTEXF_LINEAR;
    else if (filters & D3DPTFILTERCAPS_MIPFPOINT)
      mip = D3DTEXF_POINT;
    if (mip != 0)
      for (DWORD stage = 0; stage < 8; ++stage) device->SetSamplerState(stage, D3DSAMP_MIPFILTER, mip);
  }
  // The base state that drawing starts from. Blending is ordinary source-alpha; the alpha test
  // with "greater than 0" drops fully transparent pixels, so alpha 0 writes neither colour nor
  // depth while 1 of 255 still draws.
  static const std::pair<D3DRENDERSTATETYPE, DWORD> STATES[] = {
      {D3DRS_NORMALIZENORMALS, TRUE},       {D3DRS_DITHERENABLE, FALSE},
      {D3DRS_SPECULARENABLE, FALSE},        {D3DRS_ZENABLE, D3DZB_TRUE},
      {D3DRS_LIGHTING, TRUE},               {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
      {D3DRS_ALPHABLENDENABLE, TRUE},       {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
      {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}, {D3DRS_FOGENABLE, FALSE},
      {D3DRS_CLIPPING, TRUE},               {D3DRS_RANGEFOGENABLE, TRUE},
      {D3DRS_ALPHATESTENABLE, TRUE},        {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
      {D3DRS_ALPHAREF, 0},
  };
  for (const auto &[state, value] : STATES) device->SetRenderState(state, value);
  const int mipLevels = static_cast<int>(m_Tuning.Use("MipMapNumber").value);
  TextureMipLevels &levels = GetTextureMipLevels();
  // One tuning number sets the mip count for four kinds of texture. It takes effect through the
  // shared settings object, so it has to be set before the textures that read it are loaded.
  levels.diffuse = levels.light = levels.diffuseAlpha = levels.alpha = mipLevels;
}

// Picks a factor by back buffer width, upper limits included: 1024 takes the third factor, 1025
// the fourth, and anything above 1280 gives 1.0.
float CScreensaverApp::TextSpacing() const {
  const UINT width = m_d3dpp.BackBufferWidth;
  const UINT limits[4] = {640, 800, 1024, 1280};
  for (int i = 0; i < 4; ++i)
    if (width <= limits[i]) return m_TextScaleFactors[i];
  return 1.0f;
}

void CScreensaverApp::LoadFonts() {
  // The old font is deleted first, so a repeated call does not leak it.
  delete m_pFont;
  m_pFont = new Font;
  bool loaded = false;
  if (GetLanguage() == "ru") {
    loaded = m_pFont->LoadFromResource("rusfont.fnt");
  } else {
    // The file wins over the built-in resource, which is tried only when the file does not load.
    loaded = m_pFont->LoadFromFile("newfont.fnt") || m_pFont->LoadFromResource("newfont.fnt");
  }
  const int lineHeight = m_pFont->GetLineHeight();
  m_fFontScale = loaded && lineHeight > 0 ? m_ScreenScale[1] * 15.0f / static_cast<float>(lineHeight) * TextSpacing()
                                          : 1.0f;
  const float grey = 110.0f / 255.0f;
  m_TextColour[0] = m_TextColour[1] = m_TextColour[2] = grey;
  m_TextColour[3] = 1.0f;
}

// Stores the ratio as well as returning it, so a caller may ignore the result, as
// InitDeviceObjects does. DrawLoadingScreen reads the stored value to scale the logo.
float CScreensaverApp::GetMonitorAspectRatio() {
  switch (m_Settings.GetNode("MonitorAspectRatio").GetInt()) {
    case 0: m_fMonitorAspectRatio = 1.25f; break;
    case 1: m_fMonitorAspectRatio = 4.0f / 3.0f; break;
    case 2: m_fMonitorAspectRatio = 16.0f / 9.0f; break;
    case 3: m_fMonitorAspectRatio = 1.6f; break;
    // Measures the selected monitor: 1920 by 1080 gives about 1.78. With no monitor found or an
    // empty rectangle the earlier ratio stays, which also avoids a division by zero.
    case 4: {
      const MonitorInfo *monitor = MonitorOfAdapter(static_cast<int>(m_SelectedAdapter));
      const LONG width = monitor != nullptr ? monitor->rect.right - monitor->rect.left : 0;
      const LONG height = monitor != nullptr ? monitor->rect.bottom - monitor->rect.top : 0;
      if (width > 0 && height > 0) m_fMonitorAspectRatio = static_cast<float>(width) / static_cast<float>(height);
      break;
    }
    case 5: m_fMonitorAspectRatio = 7.0f / 3.0f; break;
    // An unknown setting keeps the ratio the member already had.
    default: break;
  }
  return m_fMonitorAspectRatio;
}
