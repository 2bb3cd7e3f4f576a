// Glow sprites around the scene's small lights, all in one draw: placeholder objects named
// "<prefix>_<type>_<number>" give each halo its place and type, the tuning gives each type its look, and the
// effect "InstHalos" sizes and fades every camera-facing quad by distance and view angle.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <d3d9.h>
#include <d3dx9math.h>

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/Effect.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Utils/LocalTimer.h"

class ISceneObjects;
class Object;
class TuningControl;

struct HaloType {
  std::vector<D3DXVECTOR3> positions;
  float size = 0.0f;
  float shift = 0.0f;
  float unityDistance = 0.0f;
  // Cosines of 180° minus the tuned angles.
  float hideStart = 0.0f;
  float hideEnd = 0.0f;
  D3DXVECTOR4 color{0, 0, 0, 0};
};

struct HaloVertex {
  float position[3];
  D3DCOLOR colour;
  float uv[2];
  float hide[2];
  float look[3];  // size, shift, unity distance
};
static_assert(sizeof(HaloVertex) == 44, "the effect reads 44-byte vertices");

// True when the whole name is the prefix, "_", a type (maybe empty), "_" and one or more digits; the type is
// what lies between. Read in one pass, so no name can make it slow.
bool MatchHaloName(const std::string &prefix, const std::string &name, std::string *type);
// Each channel 255 from 1 up, rounded ×255 above 0, else 0.
D3DCOLOR PackHaloColour(const D3DXVECTOR4 &color);

class HaloSet {
public:
  static constexpr DWORD VertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX3 | D3DFVF_TEXCOORDSIZE3(2);

  HaloSet();
  HaloSet(const HaloSet &) = delete;
  HaloSet &operator=(const HaloSet &) = delete;
  ~HaloSet();

  // Collects the placeholders, reads the types' tuning, makes the buffers, texture and effect, and deletes the
  // placeholders from the scene. Without placeholders nothing changes.
  void Build(ISceneObjects &scene, TuningControl &tuning, const std::string &prefix);
  void Render(Object *camera);
  std::uint32_t GetHaloCount() const;
  void FillVertices();

  std::map<std::string, HaloType> m_Types;
  DWORD m_VertexFormat = VertexFormat;
  ManagedVertexBufferPtr m_VertexBuffer;
  ManagedIndexBufferPtr m_IndexBuffer;
  bool m_EffectLoaded = false;
  Effect m_Effect;
  Technique m_Variables;
  IDirect3DTexture9 *m_Texture = nullptr;
  float m_FogMode = 0.0f;
  CLocalTimer m_Timer;

private:
  bool m_OwnsTexture = false;
};
