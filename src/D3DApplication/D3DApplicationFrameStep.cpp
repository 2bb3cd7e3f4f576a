// One frame step and its presentation: device check, time, update, render, the fade from the
// loading screen, the frame rate; the copy to the other monitors; device recovery.
#include "D3DApplication/D3DApplication.h"

#include <dxerr.h>

#include "D3DApplication/Fade.h"
#include "D3DApplication/Letterbox.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Utils/LocalTimer.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/MultimediaTimer.h"
#include "Engine/Utils/Timer.h"

// Runs one pass of the frame loop and puts the result on screen. RenderStep checks the device
// first, then advances time, updates, renders and lays the fade over the picture; PresentFrame
// shows it, after copying it to the other monitors where there are any. A lost device pauses the
// global timer until RestoreDeviceObjects has reset it and resumes the timer. The additional swap
// chains made here belong to the class and have to be released before a reset.
HRESULT CD3DApplication::RenderStep() {
  const HRESULT cooperative = m_pd3dDevice->TestCooperativeLevel();
  if (cooperative == D3DERR_DEVICELOST) {
    m_pGlobalTimer->Pause();
    SleepPrecise(100);
    // Success is returned although nothing was drawn, so a lost device does not look like a fatal
    // error. The sleep keeps the waiting loop from spinning.
    return S_OK;
  }
  if (cooperative == D3DERR_DEVICENOTRESET) {
    RestoreDeviceObjects();
    return S_OK;
  }
  if (FAILED(cooperative)) {
    CLog::Print("TestCooperativeLevel FAILED: %s\n", DXGetErrorStringA(cooperative));
    return cooperative;
  }
  m_pGlobalTimer->Tick();
  // With updating switched off, m_bSingleStep lets exactly one update through. It is cleared only
  // after UpdateFrame succeeded.
  if (m_bUpdateEachFrame || m_bSingleStep) {
    const HRESULT updated = UpdateFrame();
    if (FAILED(updated)) return updated;
    m_bSingleStep = 0;
  }
  if (IsOverlayWallpaper()) {
    const HRESULT target = m_Wallpaper.SetSceneTarget(m_pd3dDevice);
    if (FAILED(target)) {
      m_bWallpaperRenderingActive = false;
      CLog::Print("Failed to set render target: %s\n", DXGetErrorStringA(target));
    }
  }
  const HRESULT rendered = Render();
  if (FAILED(rendered)) return rendered;
  DrawFade();

  if (m_pFrameRateWatch == nullptr) m_pFrameRateWatch = new CMultimediaTimer;
  ++m_FramesSinceRateUpdate;
  ++m_FrameCounter;
  const float now = static_cast<float>(m_pFrameRateWatch->GetTime());
  // The rate is averaged over a little more than a second: 90 frames in 1.5 seconds give 60. Both
  // the start time and the count restart together, or the next quotient would mix two intervals.
  if (now - m_LastRateUpdate > 1.0f) {
    m_fFPS = static_cast<float>(m_FramesSinceRateUpdate) / (now - m_LastRateUpdate);
    m_LastRateUpdate = now;
    m_FramesSinceRateUpdate = 0;
  }
  // FinishDeviceCreation leaves the global timer paused at zero. Resuming it only after the first
  // rendered frame keeps loading time out of the scene's time.
  if (m_bFirstFrame) {
    m_bFirstFrame = false;
    m_pGlobalTimer->Resume();
    m_pSessionTimer->SetTime(0.0f);
  }
  return S_OK;
}

// Draws over the finished scene until visibility reaches FADE_DONE_VISIBILITY. From then on the
// loading image is freed once and later calls return at once.
void CD3DApplication::DrawFade() {
  if (m_SceneVisibility >= FADE_DONE_VISIBILITY) {
    if (m_pLoadingImage != nullptr) {
      CLog::Print("Deleting splash screen\n");
      delete m_pLoadingImage;
      m_pLoadingImage = nullptr;
    }
    return;
  }
  m_FadeColour[3] = FadeAlpha(m_SceneVisibility);
  // A valid loading image is blended over the scene; otherwise a plain quad in m_FadeColour takes
  // its place. Both open a scene of their own, which Direct3D refuses while another is still open,
  // so Render has to have ended its scene.
  if (m_pLoadingImage != nullptr && m_pLoadingImage->IsValid()) {
    D3DVIEWPORT9 viewport{};
    m_pd3dDevice->GetViewport(&viewport);
    const RECT rect{0, 0, static_cast<LONG>(viewport.Width - viewport.X), static_cast<LONG>(viewport.Height - viewport.Y)};
    if (SUCCEEDED(m_pd3dDevice->BeginScene())) {
      DXUtil::DrawTexturedQuad(m_pd3dDevice, rect, m_pLoadingImage->GetTexture(), LoadingImageAlpha(m_FadeColour[3]),
                               D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, 0xFFFFFFFF);
      m_pd3dDevice->EndScene();
    }
  } else {
    DrawFadeQuad(m_pd3dDevice, m_d3dsdBackBuffer.Width, m_d3dsdBackBuffer.Height, m_FadeColour);
  }
}

// Covers the target with one alpha-blended colour. The states changed through CRenderDevice are
// bracketed by PushStates and PopStates, so an early return added between them would leave the
// stack unbalanced.
void DrawFadeQuad(IDirect3DDevice9 *device, UINT width, UINT height, const float colour[4]) {
  if (device == nullptr) return;
  CRenderDevice *states = CRenderDevice::Instance();
  states->PushStates();
  states->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  states->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  states->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  states->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  states->SetRenderState(D3DRS_ZENABLE, FALSE);
  states->SetRenderState(D3DRS_FOGENABLE, FALSE);
  states->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  // Selecting only the diffuse argument takes colour and alpha straight from the vertices,
  // whatever texture was bound before.
  states->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  states->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  states->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  states->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  for (DWORD stage = 1; stage <= 2; ++stage) {
    states->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    states->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  const D3DCOLOR packed = PackFadeColour(colour[0], colour[1], colour[2], colour[3]);
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
  };
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  // D3DFVF_XYZRHW marks positions as already in screen pixels, so no matrix applies. Starting at
  // -1 instead of 0 makes the quad overlap the first row and column of pixels.
  const Vertex vertices[4] = {
      {-1.0f, -1.0f, 0.0f, 1.0f, packed}, {w, -1.0f, 0.0f, 1.0f, packed}, {w, h, 0.0f, 1.0f, packed},
      {-1.0f, h, 0.0f, 1.0f, packed}};
  const WORD indices[6] = {0, 1, 2, 0, 2, 3};
  if (SUCCEEDED(device->BeginScene())) {
    device->SetTexture(0, nullptr);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    // Null shaders select the fixed-function pipeline, which the texture stage states above depend
    // on.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, vertices, sizeof(Vertex));
    device->EndScene();
  }
  states->PopStates();
}

// In overlay wallpaper mode m_Wallpaper takes over the output and the device's own Present is
// skipped. Otherwise the copies are made before Present, because D3DSWAPEFFECT_DISCARD does not
// preserve the back buffer afterwards.
HRESULT CD3DApplication::PresentFrame() {
  if (IsOverlayWallpaper()) {
    m_Wallpaper.Render(m_pd3dDevice, m_d3dpp.BackBufferWidth, m_d3dpp.BackBufferHeight, m_bWallpaperErrorLogged);
    return S_OK;
  }
  if (m_bMultiHead || m_AdditionalSwapChainCount > 0) CopyToSecondarySwapChains();
  // The raised timer resolution spans only the Present call. Each timeBeginPeriod needs a
  // timeEndPeriod with the same value.
  if (m_TimerResolution != 0) timeBeginPeriod(m_TimerResolution);
  // The result is not looked at here; a device lost by now shows up in TestCooperativeLevel at the
  // next RenderStep.
  m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
  if (m_TimerResolution != 0) timeEndPeriod(m_TimerResolution);
  return S_OK;
}

// Serves two setups. With additional swap chains, the device sits on the selected adapter alone
// and its picture is in chain 0. With an adapter-group device, each adapter has an implicit chain
// under its own index, so the source is chain m_SelectedAdapter.
HRESULT CD3DApplication::CopyToSecondarySwapChains() {
  const bool additional = m_AdditionalSwapChainCount > 0;
  IDirect3DSwapChain9 *mainChain = nullptr;
  HRESULT hr = m_pd3dDevice->GetSwapChain(additional ? 0 : m_SelectedAdapter, &mainChain);
  if (FAILED(hr)) {
    CLog::Print("m_pd3dDevice->GetSwapChain FAILED: \n");
    return hr;
  }
  IDirect3DSurface9 *source = nullptr;
  hr = mainChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &source);
  if (FAILED(hr)) {
    CLog::Print("pMainSwapChain->GetBackBuffer FAILED: \n");
    mainChain->Release();
    return hr;
  }
  D3DSURFACE_DESC sourceDesc{};
  source->GetDesc(&sourceDesc);
  const UINT targets = additional ? m_pD3D->GetAdapterCount() : m_d3dCaps.NumberOfAdaptersInGroup;
  const D3DTEXTUREFILTERTYPE filter =
      (m_d3dCaps.StretchRectFilterCaps & (D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR)) ? D3DTEXF_LINEAR
                                                                                                  : D3DTEXF_POINT;
  UINT nextAdditional = 0;
  for (UINT i = 0; i < targets; ++i) {
    if (i == m_SelectedAdapter) continue;
    // Slots were filled in adapter order with the selected one left out, and are read back the
    // same way: with adapter 1 selected out of three, adapter 0 uses slot 0 and adapter 2 uses
    // slot 1. An empty slot means the chain has to come from the device.
    IDirect3DSwapChain9 *chain = nextAdditional < MAX_MONITORS ? m_AdditionalSwapChains[nextAdditional++] : nullptr;
    // GetSwapChain adds a reference that must be released below. A chain from the array stays
    // owned by the class and must not be.
    const bool fetched = chain == nullptr;
    if (fetched && FAILED(m_pd3dDevice->GetSwapChain(i, &chain))) {
      CLog::Print("m_pd3dDevice->GetSwapChain FAILED: \n");
      continue;
    }
    IDirect3DSurface9 *target = nullptr;
    hr = chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &target);
    if (FAILED(hr)) {
      CLog::Print("pSwapChain->GetBackBuffer FAILED: \n");
      if (fetched) chain->Release();
      continue;
    }
    D3DSURFACE_DESC targetDesc{};
    target->GetDesc(&targetDesc);
    const LetterboxLayout layout = FitKeepingAspect(sourceDesc.Width, sourceDesc.Height, targetDesc.Width, targetDesc.Height);
    // The bars are cleared every frame, so nothing of an earlier picture stays in them.
    for (int b = 0; b < layout.barCount; ++b) m_pd3dDevice->ColorFill(target, &layout.bars[b], D3DCOLOR_XRGB(0, 0, 0));
    hr = m_pd3dDevice->StretchRect(source, nullptr, target, &layout.picture, filter);
    // Additional chains are not shown by the device's Present, so each needs its own call. Chains
    // of a group device are presented together by PresentFrame.
    if (additional) chain->Present(nullptr, nullptr, nullptr, nullptr, 0);
    if (FAILED(hr)) CLog::Print("m_pd3dDevice->StretchRect FAILED: \n");
    target->Release();
    if (fetched) chain->Release();
  }
  source->Release();
  mainChain->Release();
  return hr;
}

void CD3DApplication::ReleaseAdditionalSwapChains() {
  // Looping by reference lets each slot be set to null, so a repeated call releases nothing twice.
  for (IDirect3DSwapChain9 *&chain : m_AdditionalSwapChains) {
    if (chain != nullptr) chain->Release();
    chain = nullptr;
  }
  m_AdditionalSwapChainCount = 0;
}

// Works all or nothing: one failure releases the chains already made and leaves the count at 0. It
// reads m_AdapterPresentParameters, which InitDevice has to have filled first.
bool CD3DApplication::CreateAdditionalSwapChains() {
  ReleaseAdditionalSwapChains();
  WORD count = 0;
  for (UINT i = 0; i < m_AdapterPresentParameters.size() && count < MAX_MONITORS; ++i) {
    if (i == m_SelectedAdapter) continue;
    if (FAILED(m_pd3dDevice->CreateAdditionalSwapChain(&m_AdapterPresentParameters[i], &m_AdditionalSwapChains[count]))) {
      CLog::Print("ERROR: Failed to create additional swap chain\n");
      ReleaseAdditionalSwapChains();
      return false;
    }
    ++count;
    // The member follows each success, so it matches the number of filled slots throughout the
    // loop.
    m_AdditionalSwapChainCount = count;
  }
  return true;
}

HRESULT CD3DApplication::RestoreDeviceObjects() {
  // A device lost while minimised or behind the lock screen comes back here once it can be reset:
  // the additional swap chains hold the reset back, so they go first and come again after it.
  const bool hadChains = m_AdditionalSwapChainCount > 0;
  ReleaseAdditionalSwapChains();
  // After a failed reset the timer stays paused, and S_OK keeps the frame loop running.
  if (!CRenderDevice::Instance()->ResetDevice(m_pPresentParameters)) return S_OK;  // tried again on a later pass
  if (hadChains) CreateAdditionalSwapChains();
  m_pd3dDevice->GetDeviceCaps(&m_d3dCaps);
  m_pGlobalTimer->Resume();
  return S_OK;
}
