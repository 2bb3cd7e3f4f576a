#pragma once
// A checked view of the bulk data of one scene-pack mesh: its vertices, 16-bit triangle list and bone palette.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Scene/Scene.pb.h"
#include "Engine/Scene/VertexLayout.h"

namespace ScenePack {

// The skin data of one vertex, as taken out of a skinned vertex: three weights and four bone slots.
struct SkinVertex {
  static constexpr uint8_t NoBone = 255;

  float weight[3];
  uint8_t slot[4];

  // Weight of slot i (0 to 3): the fourth is what the three stored weights leave to 1; a slot without a bone
  // weighs nothing.
  float Weight(int i) const;
};
static_assert(sizeof(SkinVertex) == 16, "skin data is 16 bytes a vertex");

class CMeshPayload {
public:
  // 16-bit indices address at most this many vertices.
  static constexpr uint32_t MaxVertices = 65535;

  // Checks the mesh and binds the view to it (the mesh must outlive the view). A mesh is rejected, with
  // `error` telling why, when its vertex format names no layout, its byte fields are not exactly as long as
  // its counts say, it has more than 65535 vertices, its index count is not a whole number of triangles, an
  // index or a vertex's bone slot points past what exists, or its bone palette has gaps or repeats.
  bool Read(const Mesh& mesh, std::string* error = nullptr);

  const VertexLayout& GetLayout() const { return m_layout; }
  uint32_t GetVertexCount() const { return m_vertexCount; }
  uint32_t GetIndexCount() const { return m_indexCount; }
  uint32_t GetTriangleCount() const { return m_indexCount / 3; }

  const uint8_t* GetVertex(uint32_t vertex) const { return m_vertices + vertex * m_layout.stride; }
  uint16_t GetIndex(uint32_t index) const;
  std::vector<uint16_t> GetIndices() const;

  std::array<float, 3> GetPosition(uint32_t vertex) const;
  std::array<float, 3> GetNormal(uint32_t vertex) const;          // zero when the layout has no normal
  std::array<float, 2> GetTexCoord(uint32_t vertex, int set) const;  // zero for a set the layout lacks
  uint32_t GetDiffuse(uint32_t vertex) const;                     // A8R8G8B8; opaque white without colours
  SkinVertex GetSkin(uint32_t vertex) const;                      // no bones when not skinned

  // The bone palette: the name of the object that drives each slot, slot 0 first.
  const std::vector<std::string>& GetBonePalette() const { return m_palette; }

  // The vertices without their skin data, in the format VertexLayout::RigidFvf gives, and the skin data apart;
  // a rigid mesh gives its vertices as stored and no skin data.
  std::vector<uint8_t> GetRigidVertices() const;
  std::vector<SkinVertex> GetSkinVertices() const;

private:
  const Mesh* m_mesh = nullptr;
  VertexLayout m_layout;
  uint32_t m_vertexCount = 0;
  uint32_t m_indexCount = 0;
  const uint8_t* m_vertices = nullptr;
  const uint8_t* m_indices = nullptr;
  std::vector<std::string> m_palette;
};

// Checks that the mesh frames of an object agree: every frame holds the first frame's meshes again, in the
// same order, with the same vertex counts and formats.
bool CheckMeshFrames(const GeomObject& object, std::string* error = nullptr);

}  // namespace ScenePack
