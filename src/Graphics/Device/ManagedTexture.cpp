/*
 * Creates a Direct3D 9 texture on the first GetTexture call, drops it in OnLostDevice and creates
 * it again on the next request.
 */
#include "Engine/Graphics/ManagedTexture.h"

#include "Engine/Graphics/RenderDevice.h"

CManagedTexture::CManagedTexture(UINT width, UINT height, D3DFORMAT format)
    : m_Width(width), m_Height(height), m_Format(format) {}

CManagedTexture::~CManagedTexture() { SAFE_RELEASE(m_Texture); }

IDirect3DTexture9 *CManagedTexture::GetTexture() {
  if (!m_Texture) {
    IDirect3DDevice9 *device = CRenderDevice::Instance()->m_Device;
    // Without a device the result is D3DERR_INVALIDCALL and GetTexture returns null; the next call
    // tries again.
    m_LastResult = device ? device->CreateTexture(m_Width, m_Height, m_Levels, m_Usage, m_Format, m_Pool, &m_Texture,
                                                  nullptr)
                          : D3DERR_INVALIDCALL;
    if (FAILED(m_LastResult)) m_Texture = nullptr;
  }
  return m_Texture;
}

void CManagedTexture::OnLostDevice() { SAFE_RELEASE(m_Texture); }
