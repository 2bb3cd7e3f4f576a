/*
 * Maps a path and map kind to a texture and owns one reference to each, released on replacement,
 * by Clear and on destruction.
 */
#include "Engine/Graphics/TexMap/TextureCache.h"

CTextureCache::~CTextureCache() { Clear(); }

IDirect3DTexture9 *CTextureCache::Find(const std::string &path, int kind) const {
  const auto found = m_Textures.find(Key(path, kind));
  return found == m_Textures.end() ? nullptr : found->second;
}

void CTextureCache::Insert(const std::string &path, int kind, IDirect3DTexture9 *texture) {
  IDirect3DTexture9 *&slot = m_Textures[Key(path, kind)];
  // Inserting the same pointer again must not release it, since the slot keeps it.
  if (slot && slot != texture) slot->Release();
  slot = texture;
}

void CTextureCache::Clear() {
  for (auto &entry : m_Textures)
    if (entry.second) entry.second->Release();
  m_Textures.clear();
}
