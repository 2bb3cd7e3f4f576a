// Alpha-only maps and light maps.
#pragma once

#include "Engine/Graphics/TexMap/Map.h"

// Reports the kind it was built with (the material's alpha maps are kind 5).
class AlphaMap : public Map {
public:
  explicit AlphaMap(int kind = MAP_KIND_ALPHA) : m_Kind(kind) {}
  IDirect3DTexture9 *CreateTexture(IDirect3DDevice9 *device, std::string_view data,
                                   const TextureRequest &request) override;
  int GetKind() const override;

  int m_Kind;
};

class LightMap : public Map {
public:
  IDirect3DTexture9 *CreateTexture(IDirect3DDevice9 *device, std::string_view data,
                                   const TextureRequest &request) override;
  int GetKind() const override;
};
