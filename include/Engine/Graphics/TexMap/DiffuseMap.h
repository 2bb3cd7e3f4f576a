// The colour map kinds: diffuse, diffuse with its own alpha, and the projector's map.
#pragma once

#include "Engine/Graphics/TexMap/Map.h"

class DiffuseMap : public Map {
public:
  IDirect3DTexture9 *CreateTexture(IDirect3DDevice9 *device, std::string_view data,
                                   const TextureRequest &request) override;
  int GetKind() const override;
  virtual void SetAlpha(uint8_t alpha);
  virtual uint8_t GetAlpha() const;

  uint8_t m_Alpha = 255;
};

// A colour map whose alpha comes from the file, or from its grey levels when the file has none.
class DiffuseAlphaMap : public DiffuseMap {
public:
  IDirect3DTexture9 *CreateTexture(IDirect3DDevice9 *device, std::string_view data,
                                   const TextureRequest &request) override;
  int GetKind() const override;
  // The material's name for LoadCombined: the alpha record's files, coloured by `diffuse` when given.
  void Combine(const ScenePack::TextureMap &alphaRecord, const TextureFileTable &files, TextureLoadingContext &context,
               DiffuseMap *diffuse) {
    LoadCombined(alphaRecord, files, context, diffuse);
  }
};

class ProjectionMap : public DiffuseMap {
public:
  ProjectionMap() = default;
  ProjectionMap(float projectorWidth, float projectorHeight)
      : m_ProjectorWidth(projectorWidth), m_ProjectorHeight(projectorHeight) {}
  void Update() override;
  int GetKind() const override;

  float m_ProjectorWidth = 0.0f;
  float m_ProjectorHeight = 0.0f;
};
