// The loading screen: the logo centred on black, the translated "Loading..." line with its percentage, the hot
// keys and a thin progress bar, drawn and presented at once between the loading steps.
#include "D3DApplication/ScreensaverApp.h"

#include <cstdio>

#include <d3dx9.h>
#include <dxerr.h>

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/Font.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"

namespace {

// Draws one complete loading image per accepted step and shows it at once, as no render loop runs
// while the scene loads. DrawLoadingScreen checks the device, asks m_Loading whether to draw, skip
// or drop the logo, then paints logo, text and bar between PushStates and PopStates. The image at
// 100 percent can go into m_pLoadingImage instead of the screen. The logo is loaded on the first
// drawn step and kept until ReleaseLogo.
const char *const LOGO_RESOURCE = "#104";
const float TEXT_COLOUR[4] = {0.41960788f, 0.13725491f, 0.13725491f, 1.0f};
const D3DCOLOR HOT_KEY_COLOUR = 0xFF2E5E93;
const D3DCOLOR BAR_TRACK_COLOUR = 0xFF0B2A49;
const D3DCOLOR BAR_FILL_COLOUR = 0xFFF21906;

// Turns packed ARGB into red, green, blue, alpha from 0 to 1, the order the font takes: 0xFF2E5E93
// gives about 0.18, 0.37, 0.58 and 1.0.
void ToFloats(D3DCOLOR colour, float out[4]) {
  out[0] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(colour & 0xFF) / 255.0f;
  out[3] = static_cast<float>((colour >> 24) & 0xFF) / 255.0f;
}

// The logo from "logo.jpg", else from the program's JPEG 104; counted in the device's memory totals.
IDirect3DTexture9 *LoadLogo(CRenderDevice *device, D3DXIMAGE_INFO *info) {
  if (SUCCEEDED(device->CreateLogoTexture(info)) && device->m_LogoTexture != nullptr) {
    // Ownership moves to the caller: the device's member is cleared, so the texture has one owner,
    // and ReleaseLogo gives it back later.
    IDirect3DTexture9 *texture = device->m_LogoTexture;
    device->m_LogoTexture = nullptr;
    return texture;
  }
  IDirect3DTexture9 *texture = nullptr;
  if (FAILED(device->CreateTextureFromResource(LOGO_RESOURCE, info, &texture))) return nullptr;
  return texture;
}

// One quad of pre-transformed vertices in a flat colour.
void DrawBar(IDirect3DDevice9 *device, float left, float top, float right, float bottom, D3DCOLOR colour) {
  // The layout must match the vertex format set before the bars are drawn: four floats, then the
  // colour. With rhw at 1 the positions are pixels and skip the transforms.
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
  };
  const Vertex vertices[4] = {{left, top, 0.0f, 1.0f, colour},
                              {right, top, 0.0f, 1.0f, colour},
                              {right, bottom, 0.0f, 1.0f, colour},
                              {left, bottom, 0.0f, 1.0f, colour}};
  // Two triangles share the diagonal from corner 0 to corner 2, and both run clockwise on the
  // screen, so default culling keeps them.
  const WORD indices[6] = {0, 1, 2, 0, 2, 3};
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, vertices, sizeof(Vertex));
}

}  // namespace

// In test mode the time comes from the global timer, so the drawing decisions do not depend on the
// real clock. Otherwise milliseconds become seconds.
double CScreensaverApp::LoadingClockSeconds() {
  if (GetTimerMode() == TIMER_MODE_TEST) return GetGlobalTimer()->GetTime();
  return static_cast<double>(timeGetTime()) * 0.001;
}

void CScreensaverApp::ReleaseLogo() {
  CRenderDevice::Instance()->ReleaseCountedTexture(m_pLogoTexture);
}

void CScreensaverApp::DrawLoadingScreen(UINT step) {
  if (m_pd3dDevice == nullptr) return;
  const HRESULT cooperative = m_pd3dDevice->TestCooperativeLevel();
  // The device can be reset now, so it is restored and the drawing goes on. Any other failure
  // returns before Advance, so that step is not counted.
  if (cooperative == D3DERR_DEVICENOTRESET) {
    CLog::Print("DrawLoadingScreen: RestoreDeviceObjects\n");
    RestoreDeviceObjects();
  } else if (FAILED(cooperative)) {
    CLog::Print("DrawLoadingScreen FAILED: %s\n", DXGetErrorStringA(cooperative));
    return;
  }
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  const float width = static_cast<float>(window.right - window.left);
  const float height = static_cast<float>(window.bottom - window.top);
  // One unit is 1/800 of the window's width, so the bar keeps its proportions at any size.
  const float unitX = width * 0.00125f;

  const CLoadingProgress::Decision decision = m_Loading.Advance(step, LoadingClockSeconds());
  if (decision.action == CLoadingProgress::Action::ReleaseLogo) {
    ReleaseLogo();
    return;
  }
  if (decision.action == CLoadingProgress::Action::Skip) return;
  const unsigned int percentage = decision.percentage;

  CRenderDevice *device = CRenderDevice::Instance();
  // Must be matched by the PopStates at the end. The early returns all lie above this line; a new
  // one below it would leave the states pushed.
  device->PushStates();
  // The checks run from left to right, so Begin is called only for a valid target at 100 percent.
  // The flag then says whether End or PresentFrame finishes the image.
  const bool intoTarget = percentage == 100 && m_pLoadingImage != nullptr && m_pLoadingImage->IsValid() &&
                          SUCCEEDED(m_pLoadingImage->Begin(false));
  const float backWidth = static_cast<float>(m_d3dpp.BackBufferWidth);
  const float backHeight = static_cast<float>(m_d3dpp.BackBufferHeight);
  if (!m_bLogoLoaded) {
    // Set before the load, so a logo that cannot be loaded is not tried again on each step.
    m_bLogoLoaded = true;
    D3DXIMAGE_INFO info{};
    m_pLogoTexture = LoadLogo(device, &info);
    if (m_pLogoTexture != nullptr) {
      // The logo is sized for a screen 1080 high: a back buffer of 1440 enlarges it by a third.
      // Ratios up to 1 go by width against 1920 instead.
      const float scale = m_fMonitorAspectRatio <= 1.0f ? backWidth / 1920.0f : backHeight / 1080.0f;
      const LONG logoWidth = static_cast<LONG>(static_cast<float>(info.Width) * scale);
      const LONG logoHeight = static_cast<LONG>(static_cast<float>(info.Height) * scale);
      m_LogoRect.left = (static_cast<LONG>(backWidth) - logoWidth) / 2;
      m_LogoRect.top = (static_cast<LONG>(backHeight) - logoHeight) / 2;
      m_LogoRect.right = m_LogoRect.left + logoWidth;
      m_LogoRect.bottom = m_LogoRect.top + logoHeight;
      // A negative limit means none has been set, and three quarters of the window height is used.
      // At 1080 that is 810, so a logo from 240 to 840 moves up by 30 and keeps its size.
      if (m_LogoBottomLimit < 0.0f) m_LogoBottomLimit = height * 0.75f;
      const LONG limit = static_cast<LONG>(m_LogoBottomLimit);
      if (m_LogoRect.bottom > limit) {
        m_LogoRect.top -= m_LogoRect.bottom - limit;
        m_LogoRect.bottom = limit;
      }
    }
  }

  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  // The depth flag is passed only when a depth buffer exists, as Clear fails when asked to clear
  // one that is not there.
  m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET | (m_d3dpp.EnableAutoDepthStencil ? D3DCLEAR_ZBUFFER : 0), 0xFF000000,
                      1.0f, 0);
  // From here the drawing leaves the target's alpha channel alone, so blending the logo and the
  // text cannot change it.
  device->SetRenderState(D3DRS_COLORWRITEENABLE,
                         D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
  if (SUCCEEDED(m_pd3dDevice->BeginScene())) {
    if (m_pLogoTexture != nullptr)
      DXUtil::DrawTexturedQuad(m_pd3dDevice, m_LogoRect, m_pLogoTexture, 255, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                               true, 0xFFFFFFFF);
    if (m_pFont != nullptr) {
      char text[128];
      // The translated text serves as the format, so each translation must keep one integer
      // placeholder and the doubled percent sign. At 42 the English text reads "Loading... 42%".
      std::snprintf(text, sizeof(text), Translate("Loading... %.1i%%").c_str(), percentage);
      const float scale = m_fFontScale * 1.5f;
      const float textWidth = m_pFont->MeasureText(text, scale);
      const float lineHeight = static_cast<float>(m_pFont->GetLineHeight()) * scale;
      // Half the text size is subtracted to centre the line: in a window 1280 wide, a text of 200
      // starts at 540.
      m_pFont->DrawText(text, D3DXVECTOR2(width * 0.5f - textWidth * 0.5f, height * 0.78333336f - lineHeight * 0.5f),
                        TEXT_COLOUR, scale);
      if (!m_bWallpaperMode) DrawHotKeyList(HOT_KEY_COLOUR, 37.0f, 645.0f, 15.0f);
    }
    const float top = height * 0.8316667f;
    const float bottom = top + backHeight * 0.002f;
    // The bars use the vertex colour alone: no textures, no shaders, and stage 0 passes the
    // diffuse colour through. What the logo and the text left bound would otherwise tint them.
    m_pd3dDevice->SetTexture(0, nullptr);
    m_pd3dDevice->SetTexture(1, nullptr);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    m_pd3dDevice->SetVertexShader(nullptr);
    m_pd3dDevice->SetPixelShader(nullptr);
    m_pd3dDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    // The track runs from 330 to 470 of 800 units, centred on 400. The fill goes on top and grows
    // by 1.4 units per percent: 50 ends at 400, 100 at 470. With depth testing off, the order of
    // the two calls decides which is seen.
    DrawBar(m_pd3dDevice, 330.0f * unitX, top, 470.0f * unitX, bottom, BAR_TRACK_COLOUR);
    DrawBar(m_pd3dDevice, 330.0f * unitX, top, (330.0f + static_cast<float>(percentage) * 1.4f) * unitX, bottom,
            BAR_FILL_COLOUR);
    DrawAfterLoadingBar();
    if (m_pFont != nullptr) {
      // Stays after DrawAfterLoadingBar and before EndScene; the clearing keeps this image's text
      // out of the next one.
      m_pFont->m_Text.Build();
      m_pFont->m_Text.Clear();
    }
    m_pd3dDevice->EndScene();
  }
  if (intoTarget) {
    m_pLoadingImage->End();
  } else {
    PresentFrame();
  }
  device->PopStates();
}

void CScreensaverApp::DrawHotKeyList(D3DCOLOR colour, float x, float y, float lineStep) {
  if (m_pFont == nullptr) return;
  float colours[4];
  ToFloats(colour, colours);
  const float spacing = TextSpacing();
  float currentY = y * m_ScreenScale[1];
  for (const HotKey &key : m_HotKeys) {
    // A key without a label or a description still works but is not listed, and it leaves no gap
    // because the position moves only after a drawn line.
    if (key.label.empty() || key.description.empty()) continue;
    m_pFont->DrawText(key.label, D3DXVECTOR2(x * m_ScreenScale[0], currentY), colours, m_fFontScale);
    m_pFont->DrawText(key.description, D3DXVECTOR2((x + 20.0f) * m_ScreenScale[0], currentY), colours, m_fFontScale);
    currentY += lineStep * m_ScreenScale[1] + 2.0f * spacing;
  }
}
