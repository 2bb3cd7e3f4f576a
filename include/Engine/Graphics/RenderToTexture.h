// A render target with an optional depth-stencil buffer: saves and restores the device's target,
// depth buffer and viewport around drawing into it, and shares depth buffers through a cache.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include "Engine/Graphics/DeviceObject.h"

class CRenderToTexture : public CDeviceObject {
public:
  CRenderToTexture();
  ~CRenderToTexture() override;

  // Width, height or format 0 take the value of the device's current render target.
  HRESULT Init(IDirect3DDevice9 *device, bool useDepth, UINT width, UINT height, D3DFORMAT format,
               IDirect3DSurface9 *externalDepth);
  HRESULT Begin(bool clear);
  HRESULT End();
  IDirect3DTexture9 *GetTexture();
  void SetClearColor(const D3DXCOLOR &color) { m_ClearColor = color; }
  void ReleaseResources();
  void OnLostDevice() override;

  // Drops every depth buffer of the shared cache.
  static void EmptyDepthCache();
  static size_t GetDepthCacheSize();

  bool IsValid() const { return m_Valid; }
  UINT GetWidth() const { return m_Width; }
  UINT GetHeight() const { return m_Height; }
  D3DFORMAT GetFormat() const { return m_Format; }
  IDirect3DSurface9 *GetDepthSurface() const { return m_DepthSurface; }
  bool HasExternalDepth() const { return m_ExternalDepth; }
  bool DepthHasStencil() const { return m_DepthHasStencil; }

private:
  HRESULT CreateTargetTexture();
  HRESULT RequestDepth(UINT width, UINT height, D3DFORMAT format);
  void Fail(unsigned line);

  bool m_Valid = false;
  bool m_UseDepth = false;
  bool m_DepthHasStencil = false;
  bool m_CapsRead = false;
  bool m_RequiresPow2 = false;
  UINT m_Width = 0;
  UINT m_Height = 0;
  D3DFORMAT m_Format = D3DFMT_UNKNOWN;
  D3DSURFACE_DESC m_TargetDesc{};
  bool m_ExternalDepth = false;
  IDirect3DTexture9 *m_Texture = nullptr;
  IDirect3DSurface9 *m_SavedTarget = nullptr;
  IDirect3DSurface9 *m_SavedDepth = nullptr;
  IDirect3DSurface9 *m_DepthSurface = nullptr;
  IDirect3DDevice9 *m_Device = nullptr;
  bool m_DepthRequestValid = false;
  UINT m_DepthRequestWidth = 0;
  UINT m_DepthRequestHeight = 0;
  D3DFORMAT m_DepthRequestFormat = D3DFMT_UNKNOWN;
  D3DVIEWPORT9 m_SavedViewport{};
  D3DVIEWPORT9 m_Viewport{};
  D3DXCOLOR m_ClearColor{0.0f, 0.0f, 0.0f, 1.0f};
};
