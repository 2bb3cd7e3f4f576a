// The overlay wallpaper's per-frame path: the scene drawn into a render target, optionally converted to YUV by
// the overlay shader, copied into system memory and handed to the overlay renderer.
#pragma once

#include <memory>

#include <d3d9.h>

#include "D3DApplication/DesktopWallpaper.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Utils/RefCounter.h"

class WallpaperRenderer {
public:
  WallpaperRenderer() = default;
  ~WallpaperRenderer();
  WallpaperRenderer(const WallpaperRenderer &) = delete;
  WallpaperRenderer &operator=(const WallpaperRenderer &) = delete;

  // The per-frame copy instead of Present; each error text is logged once (`errorLogged`).
  HRESULT Render(IDirect3DDevice9 *device, UINT width, UINT height, bool &errorLogged);
  // Makes the scene render target the device's target before the frame is rendered.
  HRESULT SetSceneTarget(IDirect3DDevice9 *device);
  // Lets go of the shader, the copy and the targets.
  void ReleaseDeviceObjects();

  TRefPtr<CManagedTexture> sceneTarget;
  IDirect3DTexture9 *lockableCopy = nullptr;
  TRefPtr<CManagedTexture> overlayTarget;
  IDirect3DPixelShader9 *overlayShader = nullptr;
  std::unique_ptr<DesktopWallpaper> holder;
  bool backgroundApplied = false;

  // The first copy only clears this; the desktop takes the key colour once the overlay holds a frame.
  static bool &SkipFirstCopy();
};
