/*
 * Checks a mesh record from a scene pack once, then gives typed access to its raw vertex and index
 * bytes. Read does the checking against the layout derived from the vertex format and keeps
 * pointers into the record instead of copying it, so the record must outlive the payload and stay
 * unchanged. The getters build on those checks and do no range check of vertex or index numbers
 * themselves. Skinned vertices can be split into a rigid stream and a matching skin stream.
 * CheckMeshFrames stands apart and compares the mesh lists of one object's frames.
 */
#include "Engine/Scene/MeshPayload.h"

#include <cstring>

namespace ScenePack {

namespace {

// Scene packs are little-endian whatever the host is.
float LoadFloat(const uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit. Bytes 00 00 80 3F give 0x3F800000, which is 1.0f.
  const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The constant false lets a caller report and fail in one return statement; a null error drops the
// reason.
bool Reject(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

}  // namespace

float SkinVertex::Weight(int i) const {
  if (i < 0 || i > 3 || slot[i] == NoBone) return 0.0f;
  if (i < 3) return weight[i];
  return 1.0f - weight[0] - weight[1] - weight[2];
}

// Starts from an empty payload and returns to one on every failure, so a false result never leaves
// half-read state behind.
bool CMeshPayload::Read(const Mesh& mesh, std::string* error) {
  *this = CMeshPayload{};

  VertexLayout layout;
  std::string reason;
  if (!VertexLayout::FromFvf(static_cast<uint32_t>(mesh.vertexformat()), layout, &reason))
    return Reject(error, reason);
  // Tested while still signed, because the cast below would turn -1 into a huge count.
  if (mesh.numvertices() < 0) return Reject(error, "negative vertex count");
  if (mesh.numindices() < 0) return Reject(error, "negative index count");
  const uint64_t vertexCount = static_cast<uint64_t>(mesh.numvertices());
  const uint64_t indexCount = static_cast<uint64_t>(mesh.numindices());
  if (vertexCount > MaxVertices)
    return Reject(error, std::to_string(vertexCount) + " vertices, more than 16-bit indices can address");
  // The product is 64 bits wide, so it cannot wrap and pass by accident. The match must be exact:
  // 24 vertices of 32 bytes need 768 bytes, and spare bytes at the end are refused too.
  if (mesh.vertices().size() != vertexCount * layout.stride)
    return Reject(error, "vertex data of " + std::to_string(mesh.vertices().size()) + " bytes, expected " +
                             std::to_string(vertexCount) + " vertices of " + std::to_string(layout.stride) +
                             " bytes");
  if (indexCount % 3 != 0) return Reject(error, std::to_string(indexCount) + " indices are not whole triangles");
  if (mesh.indices().size() != indexCount * 2)
    return Reject(error, "index data of " + std::to_string(mesh.indices().size()) + " bytes, expected " +
                             std::to_string(indexCount) + " 16-bit indices");

  // The palette: every slot from 0 to n - 1 named exactly once.
  const int boneCount = mesh.bone_size();
  // The reverse is allowed: a skinned layout without bones passes here, but then each slot of each
  // vertex must be NoBone.
  if (boneCount > 0 && !layout.IsSkinned()) return Reject(error, "bones on a mesh whose vertices are not skinned");
  std::vector<std::string> palette(static_cast<std::size_t>(boneCount));
  std::vector<bool> filled(static_cast<std::size_t>(boneCount), false);
  for (const Bone& bone : mesh.bone()) {
    if (bone.index() < 0 || bone.index() >= boneCount)
      return Reject(error, "bone \"" + bone.name() + "\" has slot " + std::to_string(bone.index()) +
                               " outside a palette of " + std::to_string(boneCount));
    // With as many bones as slots, all in range and none repeated, no slot can stay empty, so gaps
    // need no check of their own.
    if (filled[bone.index()]) return Reject(error, "bone slot " + std::to_string(bone.index()) + " given twice");
    filled[bone.index()] = true;
    palette[bone.index()] = bone.name();
  }

  // Set before the last checks because GetIndex and GetVertex read through these members. A
  // failure from here on has to reset the payload again.
  m_mesh = &mesh;
  m_layout = layout;
  m_vertexCount = static_cast<uint32_t>(vertexCount);
  m_indexCount = static_cast<uint32_t>(indexCount);
  m_vertices = reinterpret_cast<const uint8_t*>(mesh.vertices().data());
  m_indices = reinterpret_cast<const uint8_t*>(mesh.indices().data());

  for (uint32_t i = 0; i < m_indexCount; ++i) {
    if (GetIndex(i) >= m_vertexCount) {
      // The text is built before the reset, which clears the index pointer and the vertex count it
      // quotes.
      const std::string text = "index " + std::to_string(i) + " is " + std::to_string(GetIndex(i)) +
                               ", past the last of " + std::to_string(m_vertexCount) + " vertices";
      *this = CMeshPayload{};
      return Reject(error, text);
    }
  }
  if (m_layout.IsSkinned()) {
    for (uint32_t v = 0; v < m_vertexCount; ++v) {
      const uint8_t* slots = GetVertex(v) + m_layout.boneSlots;
      for (int s = 0; s < 4; ++s) {
        if (slots[s] != SkinVertex::NoBone && slots[s] >= boneCount) {
          const std::string text = "vertex " + std::to_string(v) + " refers to bone slot " +
                                   std::to_string(slots[s]) + " of a palette of " + std::to_string(boneCount);
          *this = CMeshPayload{};
          return Reject(error, text);
        }
      }
    }
  }
  m_palette = std::move(palette);
  return true;
}

uint16_t CMeshPayload::GetIndex(uint32_t index) const {
  // Reading byte by byte needs no alignment and gives the same value on any host: 34 12 is 0x1234.
  const uint8_t* p = m_indices + 2 * static_cast<std::size_t>(index);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

std::vector<uint16_t> CMeshPayload::GetIndices() const {
  std::vector<uint16_t> indices(m_indexCount);
  for (uint32_t i = 0; i < m_indexCount; ++i) indices[i] = GetIndex(i);
  return indices;
}

std::array<float, 3> CMeshPayload::GetPosition(uint32_t vertex) const {
  const uint8_t* p = GetVertex(vertex) + m_layout.position;
  return {LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8)};
}

std::array<float, 3> CMeshPayload::GetNormal(uint32_t vertex) const {
  // A missing normal reads as the zero vector, which is no direction and must not be lit or
  // normalised as one.
  if (m_layout.normal == VertexLayout::None) return {0.0f, 0.0f, 0.0f};
  const uint8_t* p = GetVertex(vertex) + m_layout.normal;
  return {LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8)};
}

std::array<float, 2> CMeshPayload::GetTexCoord(uint32_t vertex, int set) const {
  if (set < 0 || set >= m_layout.texCoordSets) return {0.0f, 0.0f};
  const uint8_t* p = GetVertex(vertex) + m_layout.texCoord[set];
  return {LoadFloat(p), LoadFloat(p + 4)};
}

uint32_t CMeshPayload::GetDiffuse(uint32_t vertex) const {
  // Without a stored colour the vertex is opaque white, which leaves a texture unchanged when
  // multiplied with it.
  if (m_layout.diffuse == VertexLayout::None) return 0xFFFFFFFFu;
  const uint8_t* p = GetVertex(vertex) + m_layout.diffuse;
  // Bytes blue, green, red, alpha: a little-endian A8R8G8B8 word.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

SkinVertex CMeshPayload::GetSkin(uint32_t vertex) const {
  // With no bone in any slot, Weight returns 0 for all four, so a rigid vertex needs no special
  // case in the caller.
  SkinVertex skin{{0.0f, 0.0f, 0.0f}, {SkinVertex::NoBone, SkinVertex::NoBone, SkinVertex::NoBone, SkinVertex::NoBone}};
  if (!m_layout.IsSkinned()) return skin;
  const uint8_t* p = GetVertex(vertex);
  for (int i = 0; i < 3; ++i) skin.weight[i] = LoadFloat(p + m_layout.weights + 4 * i);
  std::memcpy(skin.slot, p + m_layout.boneSlots, 4);
  return skin;
}

// Cuts the skin block out of each vertex. This relies on weights and slots lying directly behind
// the 12-byte position and filling exactly sizeof(SkinVertex) bytes. If that is 16, a stride of 48
// becomes 32 and source bytes 28 to 47 land at 12 to 31.
std::vector<uint8_t> CMeshPayload::GetRigidVertices() const {
  if (!m_layout.IsSkinned()) return std::vector<uint8_t>(m_vertices, m_vertices + m_vertexCount * m_layout.stride);
  constexpr uint32_t skinBytes = sizeof(SkinVertex);
  const uint32_t rigidStride = m_layout.stride - skinBytes;
  std::vector<uint8_t> rigid(static_cast<std::size_t>(m_vertexCount) * rigidStride);
  for (uint32_t v = 0; v < m_vertexCount; ++v) {
    const uint8_t* from = GetVertex(v);
    uint8_t* to = rigid.data() + static_cast<std::size_t>(v) * rigidStride;
    std::memcpy(to, from, 12);  // position
    std::memcpy(to + 12, from + 12 + skinBytes, m_layout.stride - 12 - skinBytes);
  }
  return rigid;
}

// Entry v belongs to vertex v of GetRigidVertices. An empty result for a mesh with vertices means
// that it is not skinned.
std::vector<SkinVertex> CMeshPayload::GetSkinVertices() const {
  std::vector<SkinVertex> skin;
  if (!m_layout.IsSkinned()) return skin;
  skin.reserve(m_vertexCount);
  for (uint32_t v = 0; v < m_vertexCount; ++v) skin.push_back(GetSkin(v));
  return skin;
}

bool CheckMeshFrames(const GeomObject& object, std::string* error) {
  if (object.meshframe_size() < 2) return true;
  const MeshFrame& first = object.meshframe(0);
  for (int f = 1; f < object.meshframe_size(); ++f) {
    const MeshFrame& frame = object.meshframe(f);
    const std::string where = "mesh frame " + std::to_string(f) + " of \"" + object.object().name() + "\"";
    // The counts must agree before the loop below, which uses one mesh number for both frames.
    if (frame.mesh_size() != first.mesh_size())
      return Reject(error, where + " has " + std::to_string(frame.mesh_size()) + " meshes, the first frame " +
                               std::to_string(first.mesh_size()));
    for (int m = 0; m < frame.mesh_size(); ++m) {
      if (frame.mesh(m).vertexformat() != first.mesh(m).vertexformat() ||
          frame.mesh(m).numvertices() != first.mesh(m).numvertices())
        return Reject(error, where + ": mesh " + std::to_string(m) +
                                 " differs from the first frame in vertex format or vertex count");
    }
  }
  return true;
}

}  // namespace ScenePack
