// The wallpaper's two ways: the window inside the desktop's layer behind the icons, or the overlay renderer's
// set-up with its render targets and conversion shader.
#include "D3DApplication/D3DApplication.h"

#include <dwmapi.h>
#include <dxerr.h>

#include <d3dx9.h>

#include "Engine/Utils/Log.h"

namespace {

// How long the desktop may take to make its layer, and the pause between looks.
const DWORD DESKTOP_SEARCH_MS = 5000;
const DWORD DESKTOP_SEARCH_PAUSE_MS = 10;
const UINT SPAWN_WORKERW = 0x052C;

// True from version 6.2 on. The parts are compared in order, the minor version counting only when
// the major ones are equal: 6.1 fails, while 10.0 passes although its minor version is below 2.
bool IsWindows8OrLater() {
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  version.dwMajorVersion = 6;
  version.dwMinorVersion = 2;
  version.wServicePackMajor = 0;
  DWORDLONG condition = 0;
  condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_GREATER_EQUAL);
  condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_GREATER_EQUAL);
  condition = VerSetConditionMask(condition, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&version, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, condition) != FALSE;
}

}  // namespace

// Chooses the window that will be the wallpaper's parent. In layered mode that is Progman itself;
// otherwise it is looked for among the WorkerW windows. Without a Progman window m_hDesktopParent
// is left as it was.
void CD3DApplication::FindDesktopParentWindow(bool forceLayered) {
  m_bLayered = m_bLayered || forceLayered;
  HWND progman = FindWindowA("Progman", "Program Manager");
  if (progman == nullptr) return;
  DWORD_PTR answer = 0;
  // Asks Progman to make the layer behind the icons. Each message waits at most 1000 ms, so a hung
  // shell cannot stop the start for good.
  SendMessageTimeoutA(progman, SPAWN_WORKERW, 13, 0, SMTO_NORMAL, 1000, &answer);
  SendMessageTimeoutA(progman, SPAWN_WORKERW, 13, 1, SMTO_NORMAL, 1000, &answer);
  if (m_bLayered) {
    m_hDesktopParent = progman;
    return;
  }
  HWND found = nullptr;
  bool iconsSeen = false;
  const DWORD start = GetTickCount();
  HWND current = nullptr;
  while (found == nullptr && GetTickCount() - start < DESKTOP_SEARCH_MS) {
    Sleep(DESKTOP_SEARCH_PAUSE_MS);
    // Goes through the top-level WorkerW windows one by one. After the last, current is null and
    // the next look starts again from the top, which finds windows made in the meantime.
    current = FindWindowExA(nullptr, current, "WorkerW", nullptr);
    if (current == nullptr) continue;
    if (FindWindowExA(current, nullptr, "SHELLDLL_DefView", nullptr) != nullptr) {
      iconsSeen = true;
      // SHELLDLL_DefView holds the icons, so the WorkerW that follows its owner is the layer
      // behind them. If there is none yet, the search goes on until the time is up.
      found = FindWindowExA(nullptr, current, "WorkerW", nullptr);
    }
  }
  if (iconsSeen && found != nullptr) {
    if (IsWindows8OrLater()) {
      m_hDesktopParent = found;
    } else {
      // Before Windows 8 the layer found would cover a child of Progman, so it is hidden and
      // Progman becomes the parent.
      ShowWindow(found, SW_HIDE);
      m_hDesktopParent = progman;
    }
  }
  // Falls back to layered mode when no parent was found. The second call sets m_bLayered and
  // returns before the search, so the recursion is one level deep.
  if (m_hDesktopParent == nullptr && !m_bLayered) FindDesktopParentWindow(true);
}

// Makes the textures, saves the desktop's state and then starts the overlay. A failure in one of
// the checked steps clears m_bWallpaperRenderingActive and is returned; a missing shader is only
// logged.
HRESULT CD3DApplication::InitWallpaperRenderer() {
  m_bWallpaperRenderingActive = true;
  const UINT width = m_d3dpp.BackBufferWidth;
  const UINT height = m_d3dpp.BackBufferHeight;
  m_Wallpaper.sceneTarget = TRefPtr<CManagedTexture>(new CManagedTexture(width, height, D3DFMT_X8R8G8B8));
  if (m_Wallpaper.sceneTarget->GetTexture() == nullptr) {
    m_bWallpaperRenderingActive = false;
    // The texture object keeps no error code of its own to name.
    CLog::Print("Failed to create render target texture: %s\n", DXGetErrorStringA(m_Wallpaper.sceneTarget->GetLastResult()));
    return E_FAIL;
  }
  // A copy from an earlier call is released first, as CreateTexture would overwrite the pointer
  // and leak it.
  if (m_Wallpaper.lockableCopy != nullptr) m_Wallpaper.lockableCopy->Release();
  m_Wallpaper.lockableCopy = nullptr;
  // System memory can be locked and read by the CPU, unlike a render target in video memory. Size
  // and format match the scene's target.
  const HRESULT copy = m_pd3dDevice->CreateTexture(width, height, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                   &m_Wallpaper.lockableCopy, nullptr);
  if (FAILED(copy)) {
    m_bWallpaperRenderingActive = false;
    CLog::Print("Failed to create wallpaper lockable texture: %s\n", DXGetErrorStringA(copy));
    return copy;
  }
  m_Wallpaper.overlayTarget = TRefPtr<CManagedTexture>(new CManagedTexture(width, height, D3DFMT_X8R8G8B8));
  m_Wallpaper.holder = std::make_unique<DesktopWallpaper>();
  BOOL composition = FALSE;
  if (SUCCEEDED(DwmIsCompositionEnabled(&composition)) && composition)
    DwmEnableComposition(DWM_EC_DISABLECOMPOSITION);
  // The desktop's state is saved before the overlay is started, so that Restore has the user's own
  // settings to go back to.
  m_Wallpaper.holder->Save();
  // While this is false SetBlackBackground refuses to work; it turns true only once the holder
  // owns a working renderer.
  m_Wallpaper.holder->SetInitialised(false);

  auto renderer = std::make_unique<OverlayRenderer>();
  const HRESULT overlay = COverlay::InitDirectDraw(renderer.get(), static_cast<int>(width), static_cast<int>(height));
  if (FAILED(overlay)) {
    renderer.reset();
    m_Wallpaper.holder->SetColourHandling(true);
    m_bWallpaperRenderingActive = false;
    CLog::Print("Failed to initialize RenderToDesktop object: %s\n", DXGetErrorStringA(overlay));
    return overlay;
  }
  m_Wallpaper.holder->SetRenderer(std::move(renderer));
  m_Wallpaper.holder->SetInitialised(true);
  m_Wallpaper.holder->SetColourHandling(true);

  if (m_Wallpaper.overlayTarget) {
    LPD3DXBUFFER shader = nullptr;
    LPD3DXBUFFER errors = nullptr;
    // A shader file on disk takes precedence over the one in the program's resources.
    HRESULT assembled = D3DXAssembleShaderFromFileA("Overlay.psh", nullptr, nullptr, 0, &shader, &errors);
    if (FAILED(assembled)) {
      if (errors != nullptr) {
        CLog::Print("%s\n", static_cast<const char *>(errors->GetBufferPointer()));
        errors->Release();
        // Released and cleared here because the second attempt writes to the same pointer.
        errors = nullptr;
      }
      assembled = D3DXAssembleShaderFromResourceA(nullptr, "Overlay.psh", nullptr, nullptr, 0, &shader, &errors);
    }
    if (FAILED(assembled) && errors != nullptr)
      CLog::Print("%s\n", static_cast<const char *>(errors->GetBufferPointer()));
    if (shader != nullptr) {
      if (FAILED(m_pd3dDevice->CreatePixelShader(static_cast<const DWORD *>(shader->GetBufferPointer()),
                                                 &m_Wallpaper.overlayShader)))
        CLog::Print("Failed to create pixel shader.\n");
      shader->Release();
    } else {
      CLog::Print("Failed to assemble overlay shader.\n");
      if (errors != nullptr) CLog::Print("%s\n", static_cast<const char *>(errors->GetBufferPointer()));
    }
    if (errors != nullptr) errors->Release();
    // Packed input depends on the conversion shader, so without one the renderer's setting is not
    // touched.
    if (m_Wallpaper.overlayShader != nullptr) m_Wallpaper.holder->GetRenderer()->SetPackedInput(true);
  }
  // A success code at this point, since a failed copy has returned above.
  return copy;
}
