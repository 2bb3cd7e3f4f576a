#pragma once
// One drawable piece of a geometry object: the vertices and triangles of one scene-pack mesh in a memory copy
// and in pooled device buffers, the material that draws it, and what drawing, tangent frames and skinning
// keep for it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <d3d9.h>
#include <d3dx9math.h>

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/GeometryLinks.h"
#include "Engine/Scene/MeshPayload.h"
#include "Engine/Scene/Scene.pb.h"
#include "Engine/Utils/RefCounter.h"

class EffectVariable;
class GeomObject;
class Material;
class Object;
class OccluderSet;
class Technique;

class Mesh : public RefCounter {
public:
  // 16-bit indices address no more vertices than this.
  static constexpr uint32_t MaxVertices = 65535;
  static constexpr DWORD UsageDynamic = D3DUSAGE_DYNAMIC;
  static constexpr DWORD UsageWriteOnly = D3DUSAGE_WRITEONLY;
  static constexpr DWORD TangentStreamFvf = 0xa0200;
  static constexpr DWORD BoneInfoFvf = 0x42;

  struct BoneRef {
    std::string name;
    uint8_t index;
  };
  using SkinWeight = ScenePack::SkinVertex;

  // The record must be one the pack's mesh check accepts (GeomObject checks it first). Null links: the
  // standalone ones.
  Mesh(const ScenePack::Mesh &record, IGeometryLinks *links, GeomObject *owner, uint32_t index, bool singleFrame);
  // Shares the vertex data, index data and device buffers of source.
  Mesh(const Mesh &source);
  Mesh &operator=(const Mesh &) = delete;
  ~Mesh() override;

  // A copy with a vertex buffer of its own; its count starts at 0.
  Mesh *Clone();

  void CreateBuffers(bool optimize);
  void SelectVertexSet(bool state);
  void BuildSmoothedVertexSet();
  // Copies the vertices into destination in the given format (0: the mesh's own); never more than length
  // bytes. Returns the bytes written.
  uint32_t GetVertices(void *destination, uint32_t length, DWORD format);
  void SetBufferUsage(DWORD usage);
  bool IntersectRay(D3DXVECTOR3 *hit, uint32_t *triangle, const D3DXVECTOR3 &origin, const D3DXVECTOR3 &direction,
                    const D3DXMATRIX &world);
  // Component-wise minimum / maximum of the vertex positions transformed by the matrix (+/-3.4028235e38 for a
  // mesh without vertices).
  D3DXVECTOR3 GetBoundingMin(const D3DXMATRIX &matrix) const;
  D3DXVECTOR3 GetBoundingMax(const D3DXMATRIX &matrix) const;

  // Drawing.
  void UpdateFrustumVisibility();
  void UpdateOcclusion(IDirect3DDevice9 *device);
  void Render(IDirect3DDevice9 *device);

  // Tangent frames.
  void EnsureTangents();
  void ComputeTangentFrame(bool smoothed);

  // Skinning.
  void SplitSkinWeights();
  void CreateBoneInfoBuffer();
  void ComputeBindMatrices();
  UINT SetBoneStream(IDirect3DDevice9 *device, UINT stream);
  void AppendBoneNameSuffix(const std::string &suffix);

  // Usage bits of the vertex buffer and the tangent streams.
  DWORD GetBufferUsage() const;
  // The owner's name, "_mesh" and the index as at least two digits.
  std::string GetBufferName() const;
  // The tangent stream of the vertex set in use.
  const ManagedVertexBufferPtr &GetCurrentTangentStream() const {
    return m_SmoothedNormals ? m_SmoothedTangentStream : m_TangentStream;
  }
  // Recomputes transparent from the material.
  void UpdateTransparency();

  std::shared_ptr<std::vector<uint8_t>> m_VertexData;
  std::vector<uint8_t> m_SmoothedVertexData;
  bool m_SmoothedBuilt = false;
  uint32_t m_VertexCount = 0;
  std::shared_ptr<std::vector<uint16_t>> m_IndexData;
  uint32_t m_TriangleCount = 0;
  Material *m_Material = nullptr;
  Technique *m_LastTechnique = nullptr;
  bool m_OmniPass = false;
  DWORD m_VertexFormat = 0;
  std::vector<SkinWeight> m_SkinWeights;
  bool m_Transparent = false;
  ManagedVertexBufferPtr m_VertexBuffer;
  uint32_t m_Stride = 0;
  ManagedIndexBufferPtr m_IndexBuffer;
  DWORD m_CullMode = 0;
  D3DXVECTOR3 m_BoundsMin{0, 0, 0};
  D3DXVECTOR3 m_BoundsMax{0, 0, 0};
  std::vector<D3DXVECTOR3> m_BoxCorners;
  D3DXPLANE m_LastPlanes[6] = {};
  bool m_InFrustum = true;
  D3DXMATRIX m_LastWorld;
  bool m_FrustumTestEnabled = true;
  bool m_FixedFunctionSetup = true;
  // Off: the mesh draws once with what the caller applied (a depth pass, say), not through its own material.
  bool m_OwnMaterial = true;
  std::vector<BoneRef> m_Bones;
  GeomObject *m_Owner = nullptr;
  uint32_t m_Index = 0;
  bool m_TangentsComputed = false;
  ManagedVertexBufferPtr m_TangentStream;
  ManagedVertexBufferPtr m_SmoothedTangentStream;
  bool m_UploadedVertexSetState = false;
  OccluderSet *m_OccluderSet = nullptr;
  bool m_Occluded = false;
  // Written for every static mesh by the octree manager.
  bool m_OctreeFlag = true;
  std::vector<uint32_t> m_VertexRemap;
  std::vector<uint32_t> m_Indices32;
  bool m_UsageOverrideSet = false;
  DWORD m_UsageOverride = 0;
  // What the mesh asks of its materials and its scene; its copies share them.
  IGeometryLinks *m_Links = &CGeometryLinks::Standalone();
  ManagedVertexBufferPtr m_BoneInfoBuffer;
  std::vector<D3DXMATRIX> m_BoneOffsets;
  std::vector<Object *> m_BoneObjects;
  std::vector<D3DXVECTOR4> m_BoneRows;
  bool m_Skinned = false;
  Material *m_BoneMatricesMaterial = nullptr;
  std::weak_ptr<EffectVariable> m_BoneMatricesVariable;
  bool m_BindMatricesComputed = false;
  bool m_SmoothedNormals = false;
  // The default material made for a name the scene does not know; shared with the mesh's copies.
  std::shared_ptr<Material> m_OwnedMaterial;

  // A material of the mesh's own, given back to the links that made it.
  static std::shared_ptr<Material> OwnMaterial(IGeometryLinks *links, Material *material);

private:
  Mesh();
  ManagedVertexBufferPtr CreateVertexBuffer(UINT bytes, DWORD format, DWORD usage, const std::string &name);
  ManagedIndexBufferPtr CreateIndexBuffer(const std::vector<uint16_t> &indices);
  void ComputeBounds();
};
