// A reference-counted render-target texture, made on first use and released on device loss.
#pragma once

#include <d3d9.h>

#include "Engine/Graphics/DeviceObject.h"
#include "Engine/Utils/RefCounter.h"

class CManagedTexture : public CDeviceObject, public RefCounter {
public:
  CManagedTexture(UINT width, UINT height, D3DFORMAT format);
  ~CManagedTexture() override;

  // The texture, created when absent; null when creation failed (see GetLastResult).
  IDirect3DTexture9 *GetTexture();
  void OnLostDevice() override;

  UINT GetWidth() const { return m_Width; }
  UINT GetHeight() const { return m_Height; }
  D3DFORMAT GetFormat() const { return m_Format; }
  HRESULT GetLastResult() const { return m_LastResult; }

private:
  IDirect3DTexture9 *m_Texture = nullptr;
  UINT m_Width;
  UINT m_Height;
  UINT m_Levels = 1;
  D3DFORMAT m_Format;
  DWORD m_Usage = D3DUSAGE_RENDERTARGET;
  D3DPOOL m_Pool = D3DPOOL_DEFAULT;
  HRESULT m_LastResult = S_OK;
};
