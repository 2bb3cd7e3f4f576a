// One texture slot of a material: its textures (one, or the frames of a flip-book), the sampler
// address modes and coordinate channel of its scene-pack record, an optional scroll/rotate/scale of
// its coordinates and the texture transform that results. The textures belong to the texture cache.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <d3d9.h>
#include <d3dx9math.h>

#include "Engine/Graphics/TexMap/TextureCache.h"
#include "Engine/Utils/LocalTimer.h"

namespace ScenePack {
class TextureMap;
}

// Kind numbers; part of the texture-cache key, so one file loaded by two kinds is two textures.
enum MapKind : int {
  MAP_KIND_DIFFUSE = 0,
  MAP_KIND_ENVIRONMENT = 4,
  MAP_KIND_ALPHA = 5,
  MAP_KIND_LIGHT = 6,
  MAP_KIND_DIFFUSE_ALPHA = 7,
  MAP_KIND_PROJECTION = 9,
};

class Map {
public:
  // Lets the application load a texture smaller than its scene pack asks for.
  class CTextureSizeModifier {
  public:
    virtual void ModifyTextureSize(const std::string &fileName, UINT &width, UINT &height) = 0;

  protected:
    ~CTextureSizeModifier() = default;
  };
  // The process-wide modifier; null (the default) keeps the recorded sizes.
  static void SetTextureSizeModifier(CTextureSizeModifier *modifier);
  static CTextureSizeModifier *GetTextureSizeModifier();

  // What one file of a record asks for.
  struct TextureRequest {
    UINT width = 0;
    UINT height = 0;
    std::string name;  // the bare file name
    UINT fileCount = 0;
    UINT fileIndex = 0;
    UINT skipLevels = 0;  // top mip levels to drop from a compressed DDS file
  };

  // The coordinate animation: radians a second, the rotation centre, scroll per second, scale.
  struct UVAnimation {
    float rotationSpeed = 0.0f;
    float rotationCentreU = 0.0f;
    float rotationCentreV = 0.0f;
    float scrollSpeedU = 0.0f;
    float scrollSpeedV = 0.0f;
    float scaleU = 1.0f;
    float scaleV = 1.0f;
  };
  // The last computed animation state.
  struct UVState {
    float angle = 0.0f;
    float centreU = 0.0f;
    float centreV = 0.0f;
    float offsetU = 0.0f;
    float offsetV = 0.0f;
    float scaleU = 1.0f;
    float scaleV = 1.0f;
  };

  static constexpr size_t EXTRA_PARAMETERS_SIZE = 44;

  Map();
  Map(const Map &other) = default;
  Map &operator=(const Map &other) = default;

  // Recomputes the texture transform from the coordinate animation.
  virtual void Update();
  // One texture from a file held in memory, or null.
  virtual IDirect3DTexture9 *CreateTexture(IDirect3DDevice9 *device, std::string_view data,
                                           const TextureRequest &request) = 0;
  virtual int GetKind() const = 0;
  // The flip-book frame to show now; a negative index means none.
  virtual int GetFrameIndex();
  virtual void StartFrameAnimation(float framesPerSecond);
  // The frame clock's time becomes minus the argument.
  virtual void SetFrameClock(float seconds);
  virtual void StartUVAnimation(const UVAnimation &parameters, float startTime);
  virtual void GetUVAnimation(UVAnimation *out) const;
  virtual void GetUVState(UVState *out) const;
  // Copies EXTRA_PARAMETERS_SIZE bytes.
  virtual void SetExtraParameters(const void *block);
  virtual void AddTexture(IDirect3DTexture9 *texture);
  // The value of the texture stage's D3DTSS_TEXCOORDINDEX.
  virtual DWORD GetTexCoordIndex();
  virtual ~Map();
  // The value of the texture stage's D3DTSS_TEXTURETRANSFORMFLAGS.
  virtual DWORD GetTransformFlags();
  // The texture to bind now, or null.
  virtual IDirect3DBaseTexture9 *GetCurrentTexture();

  // Fills the map from a scene-pack record: each listed file from `files` or the main storage,
  // through the texture cache of `context`. `prefix` goes before every file name in the cache key
  // and the map's name.
  void Load(const ScenePack::TextureMap &record, const TextureFileTable &files, TextureLoadingContext &context,
            const std::string &prefix = std::string());
  // Loads with the other map's name as prefix; when this map created its textures itself, they take
  // the other map's colours (CombineWith).
  void LoadCombined(const ScenePack::TextureMap &record, const TextureFileTable &files,
                    TextureLoadingContext &context, Map *other);
  // Copies the colour of each of the other map's textures into this map's texture of the same index,
  // keeping this map's alpha.
  void CombineWith(Map &other);

  // The alpha texture keeps its alpha bits and takes its colour from the diffuse texture, level by level.
  static void MergeDiffuseIntoAlpha(const char *alphaName, const char *diffuseName, IDirect3DTexture9 *alpha,
                                    IDirect3DTexture9 *diffuse);

  bool HasTextures() const { return !m_Textures.empty(); }
  // Reads and clears the changed flag.
  bool TakeChanged() {
    const bool changed = m_Changed;
    m_Changed = false;
    return changed;
  }

  std::string m_Name;
  int16_t m_TexCoordChannel = 0;
  std::vector<IDirect3DTexture9 *> m_Textures;
  CLocalTimer m_FrameClock;
  float m_FramesPerSecond = 0.0f;  // 0 or less: no flip-book
  uint16_t m_AddressModes = 0;
  DWORD m_AddressU = D3DTADDRESS_WRAP;
  DWORD m_AddressV = D3DTADDRESS_WRAP;
  CLocalTimer m_UVClock;
  bool m_UVAnimationOn = false;
  bool m_ExtraParametersSet = false;
  UVAnimation m_UVAnimation;
  uint8_t m_ExtraParameters[EXTRA_PARAMETERS_SIZE] = {};
  UVState m_UVState;
  float m_BaseOffset[2] = {0.0f, 0.0f};
  float m_BaseScale[2] = {1.0f, 1.0f};
  D3DXMATRIX m_TextureMatrix;
  bool m_CreatedTexture = false;  // the last file was created by this map, not taken from the cache
  bool m_Changed = false;         // textures, animation or matrix changed; the owner reads and clears it
  float m_FrameOffset = 0.0f;
  int32_t m_FixedFrame = -1;  // forced frame; -1 for none
};

// The sampler address mode (D3DTADDRESS_*) of bits 2-3 (U) or 4-5 (V) of a record's addressModes.
DWORD AddressModeU(uint16_t addressModes);
DWORD AddressModeV(uint16_t addressModes);
