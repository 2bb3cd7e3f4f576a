// What the texture loading of a scene shares: the embedded image files by name and the textures made
// from them, keyed by (full path, map kind).
#pragma once

#include <map>
#include <string>
#include <utility>

#include <d3d9.h>

namespace ScenePack {
class TextureImage;
}
class CRenderDevice;

// The scene's embedded images by file name.
using TextureFileTable = std::map<std::string, const ScenePack::TextureImage *>;

// Owns one reference to each texture it holds and releases them when it goes.
class CTextureCache {
public:
  using Key = std::pair<std::string, int>;

  CTextureCache() = default;
  CTextureCache(const CTextureCache &) = delete;
  CTextureCache &operator=(const CTextureCache &) = delete;
  ~CTextureCache();

  IDirect3DTexture9 *Find(const std::string &path, int kind) const;
  // Takes over the caller's reference; an earlier texture under the key is released.
  void Insert(const std::string &path, int kind, IDirect3DTexture9 *texture);
  void Clear();
  size_t Size() const { return m_Textures.size(); }

private:
  std::map<Key, IDirect3DTexture9 *> m_Textures;
};

// Held by the scene while it loads.
struct TextureLoadingContext {
  CTextureCache textureCache;
  TextureFileTable images;
  CRenderDevice *renderDevice = nullptr;  // null: the render-device singleton
};
