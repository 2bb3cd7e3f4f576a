/*
 * Takes a frame that was rendered off screen, reads it back to system memory and hands its rows to
 * the overlay renderer. SetSceneTarget directs the scene into the texture before the frame is
 * drawn, and Render runs afterwards. When both the overlay target and its shader exist, Render
 * first draws the scene texture through the shader into the overlay target, and puts the scene
 * target back at the end. Surfaces fetched on the way are counted references, which each exit has
 * to give back.
 */
#include "D3DApplication/WallpaperRenderer.h"

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/Log.h"

#include <dxerr.h>

namespace {

template <typename T>
void ReleaseInterface(T *&object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

// A render error, told once per run.
HRESULT Fail(bool &logged, const char *text, HRESULT hr) {
  // The flag belongs to the caller, so after one failure the other messages that share it stay
  // silent too; the HRESULT is returned each time.
  if (!logged) {
    logged = true;
    CLog::Print("%s", text);
  }
  return hr;
}

}  // namespace

bool &WallpaperRenderer::SkipFirstCopy() {
  // One flag serves all instances in the process, so only the first copy of the first renderer is
  // skipped; a later renderer sets the background on its first copy.
  static bool skip = true;
  return skip;
}

WallpaperRenderer::~WallpaperRenderer() { ReleaseDeviceObjects(); }

// Pointers are cleared as they are released, so a second call, such as the destructor's after an
// explicit one, finds nothing to do. The holder and backgroundApplied are left as they are.
void WallpaperRenderer::ReleaseDeviceObjects() {
  ReleaseInterface(overlayShader);
  ReleaseInterface(lockableCopy);
  overlayTarget = TRefPtr<CManagedTexture>();
  sceneTarget = TRefPtr<CManagedTexture>();
}

HRESULT WallpaperRenderer::SetSceneTarget(IDirect3DDevice9 *device) {
  IDirect3DTexture9 *texture = sceneTarget ? sceneTarget->GetTexture() : nullptr;
  if (texture == nullptr) return E_FAIL;
  IDirect3DSurface9 *level = nullptr;
  IDirect3DSurface9 *depth = nullptr;
  HRESULT hr = texture->GetSurfaceLevel(0, &level);
  if (SUCCEEDED(hr)) {
    // The depth surface in use is fetched and set again with the new target. If the device has
    // none, depth stays null and the call below sets no depth buffer.
    device->GetDepthStencilSurface(&depth);
    hr = device->SetRenderTarget(0, level);
    if (SUCCEEDED(hr)) hr = device->SetDepthStencilSurface(depth);
  }
  // The getters added a reference to each surface and the device holds its own once they are set,
  // so these can go on success and failure alike.
  ReleaseInterface(depth);
  ReleaseInterface(level);
  return hr;
}

HRESULT WallpaperRenderer::Render(IDirect3DDevice9 *device, UINT width, UINT height, bool &errorLogged) {
  HRESULT hr = device->TestCooperativeLevel();
  if (FAILED(hr)) return Fail(errorLogged, "Wallpaper render error: failed to test cooperative level.\n", hr);
  if (holder == nullptr || !holder->IsInitialised())
    return Fail(errorLogged, "Wallpaper render error: render to desktop is not initialized.\n", E_FAIL);
  IDirect3DSurface9 *copy = nullptr;
  // A missing copy texture leaves hr at its earlier success value, which is why E_FAIL is
  // substituted in the return.
  if (lockableCopy == nullptr || FAILED(hr = lockableCopy->GetSurfaceLevel(0, &copy)))
    return Fail(errorLogged, "Wallpaper render error: failed to lock wallpaper lockable texture.\n",
                FAILED(hr) ? hr : E_FAIL);

  IDirect3DSurface9 *overlayLevel = nullptr;
  IDirect3DSurface9 *depth = nullptr;
  IDirect3DSurface9 *target = nullptr;
  IDirect3DSurface9 *sceneLevel = nullptr;
  // Works at any stage, since surfaces not yet fetched are still null and are passed over.
  auto releaseAll = [&]() {
    ReleaseInterface(sceneLevel);
    ReleaseInterface(target);
    ReleaseInterface(depth);
    ReleaseInterface(overlayLevel);
    ReleaseInterface(copy);
  };
  // Without both parts the frame is not converted, and the render target already set on the device
  // is copied as it is.
  const bool convert = overlayTarget && overlayShader != nullptr;
  if (convert) {
    IDirect3DTexture9 *overlayTexture = overlayTarget->GetTexture();
    if (overlayTexture == nullptr || FAILED(hr = overlayTexture->GetSurfaceLevel(0, &overlayLevel))) {
      releaseAll();
      return Fail(errorLogged, "Wallpaper render error: filed to get overlay render target surface.\n",
                  FAILED(hr) ? hr : E_FAIL);
    }
    // Kept until the end of the function, because the same depth surface is set again together
    // with the scene target.
    if (FAILED(hr = device->GetDepthStencilSurface(&depth))) {
      releaseAll();
      return Fail(errorLogged, "Wallpaper render error: failed to get depth stencil surface.\n", hr);
    }
    if (FAILED(hr = device->SetRenderTarget(0, overlayLevel)) || FAILED(hr = device->SetDepthStencilSurface(depth))) {
      releaseAll();
      return Fail(errorLogged, "Wallpaper render error: failed to set render target or set depth stencil surface.\n", hr);
    }
    CRenderDevice *states = CRenderDevice::Instance();
    // The quad changes device states; the push and pop around it keep those changes from reaching
    // the next scene.
    states->PushStates();
    if (SUCCEEDED(device->BeginScene())) {
      device->SetPixelShader(overlayShader);
      DXUtil::DrwaRect(device, width, height, sceneTarget ? sceneTarget->GetTexture() : nullptr);
      device->EndScene();
    }
    states->PopStates();
    device->SetPixelShader(nullptr);
  }

  // This is the overlay target after a conversion, otherwise the target the scene was drawn into.
  if (FAILED(hr = device->GetRenderTarget(0, &target))) {
    releaseAll();
    return Fail(errorLogged, "Wallpaper render error: failed to get render target.\n", hr);
  }
  // Direct3D 9 copies only into a system memory surface of the same size and format as the target,
  // so the lockable copy has to match whichever target is current here.
  if (FAILED(hr = device->GetRenderTargetData(target, copy))) {
    releaseAll();
    return Fail(errorLogged, "Wallpaper render error: failed to get render target data.\n", hr);
  }
  D3DLOCKED_RECT locked{};
  if (FAILED(hr = copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    releaseAll();
    return Fail(errorLogged, "Wallpaper render error: failed to lock rect.\n", hr);
  }
  OverlayRenderer *renderer = holder->GetRenderer();
  // The rows are read one locked pitch apart: a copy's rows may be padded beyond width x 4 bytes.
  if (renderer != nullptr && renderer->GetState() != 0)
    renderer->Draw(static_cast<const BYTE *>(locked.pBits), locked.Pitch);
  copy->UnlockRect();

  // For the first renderer, copy 1 clears the flag, copy 2 sets the black background, and later
  // copies do neither.
  if (!backgroundApplied) {
    if (SkipFirstCopy()) {
      SkipFirstCopy() = false;
    } else {
      holder->SetBlackBackground();
      backgroundApplied = true;
    }
  }

  // The overlay target is still bound here; without this step the next scene would be drawn into
  // it instead of the texture that the shader reads.
  if (convert) {
    IDirect3DTexture9 *sceneTexture = sceneTarget ? sceneTarget->GetTexture() : nullptr;
    if (sceneTexture == nullptr || FAILED(hr = sceneTexture->GetSurfaceLevel(0, &sceneLevel))) {
      releaseAll();
      return Fail(errorLogged, "Wallpaper render error: failed to get wallpaper render texture surface.\n",
                  FAILED(hr) ? hr : E_FAIL);
    }
    if (FAILED(hr = device->SetRenderTarget(0, sceneLevel)) || FAILED(hr = device->SetDepthStencilSurface(depth))) {
      releaseAll();
      return Fail(errorLogged, "Wallpaper render error: failed to restore render target or depth stencil surface.\n",
                  hr);
    }
  }
  releaseAll();
  return S_OK;
}
