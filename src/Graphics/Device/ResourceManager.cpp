/*
 * Keeps a running byte total for the textures passed to one shared manager: the render device's
 * helpers size 2D and cube textures, a null pointer is ignored, and another resource type is
 * logged and adds nothing.
 */
#include "Engine/Graphics/ResourceManager.h"

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/Log.h"

CResourceManager *CResourceManager::Instance() {
  static CResourceManager instance;
  return &instance;
}

void CResourceManager::AddTexture(IDirect3DBaseTexture9 *texture) {
  CRenderDevice::Instance();
  if (!texture) return;
  const D3DRESOURCETYPE type = texture->GetType();
  if (type == D3DRTYPE_TEXTURE)
    m_TotalBytes += CRenderDevice::GetTextureMemorySize(static_cast<IDirect3DTexture9 *>(texture));
  else if (type == D3DRTYPE_CUBETEXTURE)
    m_TotalBytes += CRenderDevice::GetCubeTextureMemorySize(static_cast<IDirect3DCubeTexture9 *>(texture));
  else
    CLog::Print("CResourceManager: unknown texture type: %u\n", static_cast<unsigned>(type));
}
