// Many small flat objects of one material drawn as one batch of camera-facing cards: every vertex of an object
// sits at the object's world position and carries its mesh x and z, scaled by the object, as the corner offset
// that the effect "InstImpostor" spreads the card out with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <d3d9.h>
#include <d3dx9math.h>

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceObject.h"
#include "Engine/Graphics/Effect.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Utils/LocalTimer.h"

class GeomObject;
class ISceneObjects;
class Material;
class Object;

struct ImpostorVertex {
  float position[3];
  float uv[2];
  float offset[2];
};
static_assert(sizeof(ImpostorVertex) == 28, "the effect reads 28-byte vertices");

class ImpostorBatch : public CDeviceObject {
public:
  static constexpr DWORD VertexFormat = D3DFVF_XYZ | D3DFVF_TEX2;
  using PartList = std::vector<std::pair<GeomObject *, int>>;

  // The given mesh parts of objects that all use the material, in order.
  ImpostorBatch(Material *material, const PartList &parts);
  ~ImpostorBatch() override;

  void Render(Object *camera);
  // The device buffer goes with the device; the vertices are kept to make it again at the next draw.
  void OnLostDevice() override;

  std::uint32_t m_IndexCount = 0;
  std::uint32_t m_VertexCount = 0;
  DWORD m_VertexFormat = VertexFormat;
  IDirect3DVertexBuffer9 *m_VertexBuffer = nullptr;
  ManagedIndexBufferPtr m_IndexBuffer;
  Effect m_Effect;
  Technique m_Variables;
  IDirect3DBaseTexture9 *m_Texture = nullptr;
  std::int32_t m_AlphaRef = 0;
  CLocalTimer m_Timer;
  float m_FogMode = 0.0f;
  // What the vertex buffer holds, and the 32-bit indices written into the index slot.
  std::vector<ImpostorVertex> m_Vertices;
  std::vector<std::uint32_t> m_Indices;

private:
  bool CreateVertexBuffer();
};

// Every geometric object whose whole name ends in "Imposter", its parts grouped by material into one batch per
// material (in the order materials are first met); the objects are then deleted from the scene.
std::vector<std::unique_ptr<ImpostorBatch>> BuildImpostorBatches(ISceneObjects &scene);
