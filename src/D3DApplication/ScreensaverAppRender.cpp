// One frame of the show: clear, the scene, then the overlays (tuning panel, frame rate, on-screen messages);
// the frame-rate extremes and the memory summary after the first frame; and the F1 help.
#include "D3DApplication/ScreensaverApp.h"

#include <cstdio>

#include <d3dx9math.h>

#include "Engine/Graphics/Font.h"
#include "Engine/Graphics/FontPanelText.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/LocalTimer.h"
#include "Engine/Utils/Log.h"

namespace {

// Draws a frame in a fixed order: clear, scene, then text overlays on top, with the frame counters
// updated only when BeginScene succeeded. The tuning values for the overlays are read once and
// shared by the frame and the F1 help, so both use the same logo colour. Positions are given in
// unscaled units and multiplied by m_ScreenScale before drawing. In wallpaper mode the frame ends
// with a check for a changed desktop wallpaper.
float LowByte(float value) { return static_cast<float>(static_cast<int>(value) & 0xFF); }

}  // namespace

// The values are fetched on the first call and kept in m_Overlay, so a tuning value changed later
// does not reach the overlays.
const CScreensaverApp::OverlayState &CScreensaverApp::Overlay() {
  if (!m_Overlay.read) {
    m_Overlay.read = true;
    m_Overlay.tuningDraw = m_Tuning.Use("Tuning.EnableDraw").value > 0.5f;
    m_Overlay.control = m_Tuning.Use("EnableControl").value > 0.5f;
    m_Overlay.shadowShift[0] = m_Tuning.Use("NamesTextShadowShiftX").value;
    m_Overlay.shadowShift[1] = m_Tuning.Use("NamesTextShadowShiftY").value;
    // Only the low eight bits of the whole number count: 300 becomes 44, and 44 / 255 gives about
    // 0.17.
    m_Overlay.logoColour[0] = LowByte(m_Tuning.Use("LogoColorR").value) / 255.0f;
    m_Overlay.logoColour[1] = LowByte(m_Tuning.Use("LogoColorG").value) / 255.0f;
    m_Overlay.logoColour[2] = LowByte(m_Tuning.Use("LogoColorB").value) / 255.0f;
    m_Overlay.logoColour[3] = 1.0f;
  }
  return m_Overlay;
}

HRESULT CScreensaverApp::Render() {
  if (m_bFirstRender) m_FirstFrameTime = static_cast<float>(m_pLocalTimer->GetTime());
  CRenderDevice *device = CRenderDevice::Instance();
  const OverlayState &overlay = Overlay();
  // When BeginScene fails, nothing is drawn or counted, but the first-frame report and the
  // wallpaper check below still run and the result is still S_OK.
  if (SUCCEEDED(m_pd3dDevice->BeginScene())) {
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    DWORD clear = D3DCLEAR_TARGET;
    if (m_d3dpp.EnableAutoDepthStencil) {
      clear |= D3DCLEAR_ZBUFFER;
      const D3DFORMAT depth = m_d3dpp.AutoDepthStencilFormat;
      // The stencil flag is added only for formats that have stencil bits, because Clear fails
      // when asked for a stencil the surface lacks.
      if (depth == D3DFMT_D24S8 || depth == D3DFMT_D24X4S4 || depth == D3DFMT_D15S1 || depth == D3DFMT_D24FS8)
        clear |= D3DCLEAR_STENCIL;
    }
    m_pd3dDevice->Clear(0, nullptr, clear, m_ClearColour, 1.0f, 0);
    // Alpha is left out of the mask from here on, after the clear has run with all four channels
    // enabled.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                       D3DCOLORWRITEENABLE_BLUE);
    m_bFrameRendered = true;
    RenderScene();
    if (m_bSoundsWorking) UpdateSoundListener();

    const float scaleX = m_ScreenScale[0];
    const float scaleY = m_ScreenScale[1];
    if (m_pFont != nullptr) {
      if (overlay.tuningDraw && overlay.control && m_bTuningOverlayAllowed) {
        m_pd3dDevice->SetPixelShader(nullptr);
        CFontPanelText text(*m_pFont);
        const TuningControl::PanelStyle style = m_Tuning.ReadPanelStyle(m_fFontScale);
        m_Tuning.DrawHeader(text, style);
        m_Tuning.Draw(text, style);
      }
      if (m_bShowFPS) {
        char line[32];
        std::snprintf(line, sizeof(line), "FPS: %4.1f", static_cast<double>(m_fFPS));
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const D3DXVECTOR2 at(8.0f * scaleX, 8.0f * scaleY);
        m_pFont->DrawText(line, at, black, m_fFontScale);
        // The same line again, over the black copy and moved back by the shadow shift. With a
        // scale of 2 and a shift of 1, black stands at 16 and the coloured text at 14.
        m_pFont->DrawText(line, D3DXVECTOR2(at.x - overlay.shadowShift[0] * scaleX, at.y - overlay.shadowShift[1] * scaleY),
                          overlay.logoColour, m_fFontScale);
      }
      OnScreenMessages &messages = OnScreenMessages::Instance();
      messages.SetTextOffset(overlay.shadowShift[0] * scaleX, overlay.shadowShift[1] * scaleY);
      messages.Draw(*m_pFont);
      m_pFont->m_Text.Build();
      m_pFont->m_Text.Clear();
    }
    m_pd3dDevice->EndScene();
    ++m_RenderedFrames;
    // Rates of 1 or less are ignored, so a counter still at zero never becomes the lowest rate.
    // The first accepted rate sets both extremes.
    if (m_fFPS > 1.0f) {
      if (!m_bFPSExtremesSet) {
        m_bFPSExtremesSet = true;
        m_LowestFPS = m_HighestFPS = m_fFPS;
      } else {
        if (m_fFPS < m_LowestFPS) m_LowestFPS = m_fFPS;
        if (m_fFPS > m_HighestFPS) m_HighestFPS = m_fFPS;
      }
    }
  }
  if (m_bFirstRender) {
    m_bFirstRender = false;
    // Bytes to units of 1024 * 1024: 52428800 bytes print as 50.0.
    const double mb = 1.0 / 1048576.0;
    CLog::Print("Total video memory used: %.1f\n", device->m_TotalMemory * mb);
    CLog::Print(" vertex buffers: %.1f\n", device->m_VertexBufferMemory * mb);
    CLog::Print(" index buffers: %.1f\n", device->m_IndexBufferMemory * mb);
    CLog::Print(" created textures: %.1f\n", device->m_CreatedTextureMemory * mb);
    CLog::Print(" loaded textures: %.1f\n", device->m_LoadedTextureMemory * mb);
  }
  if (m_bWallpaperMode) CheckWallpaperChange();
  return S_OK;
}

void CScreensaverApp::CheckWallpaperChange() {
  // The watch is read first, so that a change made while the wallpaper was stopped is not taken for a new one.
  if (DesktopWallpaperChanged() && m_bActive) {
    StopWallpaper();
    ShowTrayBalloon("Wallpaper has been stopped.");
  }
}

// Reports the first entry's alpha only; with no messages the answer is 0.
int CScreensaverApp::GetMessageAlpha() {
  std::vector<OnScreenMessages::Entry> &entries = OnScreenMessages::Instance().Entries();
  return entries.empty() ? 0 : entries.front().alpha;
}

void CScreensaverApp::ToggleHotKeyHelp() {
  const OverlayState &overlay = Overlay();
  CHotKeyHelp::Layout layout{};
  layout.x = 37.0f * m_ScreenScale[0];
  layout.column = 20.0f * m_ScreenScale[0];
  // The offset is added before scaling: with an offset of 0 and a vertical scale of 1.5 the help
  // starts at 150.
  layout.y = (m_HelpOffset + 100.0f) * m_ScreenScale[1];
  layout.lineStep = 15.0f * m_ScreenScale[1] + 2.0f * TextSpacing();
  for (int i = 0; i < 3; ++i) layout.colour[i] = overlay.logoColour[i];
  layout.colour[3] = 1.0f;
  layout.scale = m_fFontScale;
  std::vector<CHotKeyHelp::Line> lines;
  for (const HotKey &key : m_HotKeys) lines.push_back({key.label, key.description});
  m_Help.Toggle(OnScreenMessages::Instance(), lines, layout);
}
