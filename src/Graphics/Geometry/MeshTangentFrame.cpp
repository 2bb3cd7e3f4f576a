/*
 * Builds the tangent frames of a mesh and rewrites the mesh to fit them. The vertices are unpacked
 * from their raw format and given to MeshTangents, which may split some at seams and returns a
 * remap from new vertices to old. Whatever is stored per vertex must then follow that remap:
 * vertex sets, skin weights and the owner's morph poses. The new vertex, index and tangent buffers
 * come from the same result, so their order and counts agree. The work is done once per mesh,
 * guarded by m_TangentsComputed.
 */
#include <algorithm>
#include <cstring>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/MeshTangents.h"
#include "Engine/Utils/Log.h"
#include "FvfLayout.h"
#include "Engine/Graphics/GeometryLinks.h"

namespace {

D3DXVECTOR3 ReadVector(const uint8_t *bytes) {
  D3DXVECTOR3 v;
  // Copied bytewise, as a vertex in a raw byte array need not be aligned for floats.
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

// The records of `from` in the order of `remap`; a remap entry past the records gives a zero record.
template <class T>
std::vector<T> Remapped(const std::vector<T> &from, const std::vector<uint32_t> &remap) {
  std::vector<T> to(remap.size(), T{});
  for (std::size_t i = 0; i < remap.size(); ++i)
    if (remap[i] < from.size()) to[i] = from[remap[i]];
  return to;
}

// A record is copied only if it fits whole, else it stays zero: with a stride of 32 and 100 bytes,
// record 2 ends at 96 and is copied, while record 3 would end at 128.
std::vector<uint8_t> RemappedVertices(const std::vector<uint8_t> &from, uint32_t stride,
                                      const std::vector<uint32_t> &remap) {
  std::vector<uint8_t> to(remap.size() * stride, 0);
  for (std::size_t i = 0; i < remap.size(); ++i)
    if ((std::size_t{remap[i]} + 1) * stride <= from.size())
      std::memcpy(to.data() + i * stride, from.data() + std::size_t{remap[i]} * stride, stride);
  return to;
}

}  // namespace

void Mesh::EnsureTangents() { ComputeTangentFrame(m_SmoothedNormals); }

void Mesh::ComputeTangentFrame(bool smoothed) {
  if (m_TangentsComputed) return;
  if (smoothed && !m_SmoothedBuilt) BuildSmoothedVertexSet();

  // The count is held to the indices really present, so the copy cannot run past the data.
  const uint32_t indexCount = std::min<uint32_t>(m_TriangleCount * 3, static_cast<uint32_t>(m_IndexData->size()));
  m_Indices32.assign(m_IndexData->begin(), m_IndexData->begin() + indexCount);

  // Refers to the member data itself. Both sets are replaced further down, so anything read
  // through this reference must be read before that.
  const std::vector<uint8_t> &source = smoothed ? m_SmoothedVertexData : *m_VertexData;
  const uint32_t count = std::min<uint32_t>(m_VertexCount, static_cast<uint32_t>(source.size() / std::max(1u, m_Stride)));
  const FvfLayout layout = FvfLayout::Of(m_VertexFormat);
  // The second set is used only if the material asks for it and the format has it; otherwise the
  // first.
  const int set = m_Links->BumpTexCoordSet(m_Material) == 1 && layout.texCount > 1 ? 1 : 0;
  std::vector<MeshTangents::Vertex> vertices(count);
  for (uint32_t j = 0; j < count; ++j) {
    const uint8_t *v = source.data() + std::size_t{j} * m_Stride;
    MeshTangents::Vertex &m = vertices[j];
    std::memset(&m, 0, sizeof m);
    m.position = ReadVector(v);
    m.normal = layout.normal >= 0 ? ReadVector(v + layout.normal) : D3DXVECTOR3(0, 0, 0);
    // A missing or vanishing normal becomes +Z, as the frame needs some direction to stand on.
    if (D3DXVec3LengthSq(&m.normal) <= 1.1920929e-7f) m.normal = D3DXVECTOR3(0, 0, 1);
    // Without texture coordinates s and t stay 0. No face then has a tangent direction, and the
    // frames are chosen from the normals alone.
    if (set < layout.texCount) {
      std::memcpy(&m.s, v + layout.tex[set], 4);
      if (layout.texFloats[set] > 1) std::memcpy(&m.t, v + layout.tex[set] + 4, 4);
    }
  }

  MeshTangents::Parameters parameters;
  // A cosine of 0 lets directions up to 90 degrees apart share a frame. Area weighting of 1 makes
  // a face count by its size.
  parameters.normalCreaseCos = 0.0f;
  parameters.tangentCreaseCos = 0.0f;
  parameters.binormalCreaseCos = 0.0f;
  parameters.areaWeighting = 1.0f;
  parameters.maxVertices = MaxVertices;
  MeshTangents mender;
  bool limited = false;
  std::vector<uint32_t> triangles = m_Indices32;
  if (!mender.Build(vertices, triangles, m_VertexRemap, parameters, &limited)) {
    // The pack check keeps such indices out; drawing goes on with frames of the untouched vertices.
    CLog::Print("ERROR: tangent frames of object %s[%u] not built: an index points past the vertices\n",
                m_Owner ? m_Owner->m_Name.c_str() : "", m_Index);
    m_VertexRemap.resize(count);
    for (uint32_t j = 0; j < count; ++j) m_VertexRemap[j] = j;
    triangles = m_Indices32;
  } else if (limited) {
    CLog::Print("Tangent frames of object %s[%u] not split at seams: more than 65535 vertices would be needed\n",
                m_Owner ? m_Owner->m_Name.c_str() : "", m_Index);
  }
  m_Indices32 = triangles;
  // If vertex 2 of four is split once, the remap is 0, 1, 2, 3, 2 and n is 5.
  const uint32_t n = static_cast<uint32_t>(m_VertexRemap.size());

  // Vertex buffer of the set the frames were built for.
  const std::vector<uint8_t> placed = RemappedVertices(source, m_Stride, m_VertexRemap);
  m_VertexBuffer = CreateVertexBuffer(n * m_Stride, m_VertexFormat, GetBufferUsage(), GetBufferName());
  if (BYTE *memory = m_VertexBuffer->Lock(true); memory && !placed.empty()) std::memcpy(memory, placed.data(), placed.size());
  m_UploadedVertexSetState = smoothed;
  // The bone stream is read with the same indices as the vertices, so it needs a record for the
  // added ones too.
  if (!m_SkinWeights.empty()) {
    m_SkinWeights = Remapped(m_SkinWeights, m_VertexRemap);
    CreateBoneInfoBuffer();
    m_BindMatricesComputed = false;
  }

  // At most 65535 vertices, so every index fits in 16 bits.
  auto indices16 = std::make_shared<std::vector<uint16_t>>(m_Indices32.begin(), m_Indices32.end());
  m_IndexBuffer = CreateIndexBuffer(*indices16);
  m_VertexCount = n;
  m_TriangleCount = static_cast<uint32_t>(m_Indices32.size() / 3);

  // New vectors: copies of this mesh that share the old ones keep data that fits their counts.
  m_VertexData = std::make_shared<std::vector<uint8_t>>(RemappedVertices(*m_VertexData, m_Stride, m_VertexRemap));
  if (!m_SmoothedVertexData.empty()) m_SmoothedVertexData = RemappedVertices(m_SmoothedVertexData, m_Stride, m_VertexRemap);
  m_IndexData = indices16;
  // The morph poses of this mesh grow with it, so blending never reads past a pose.
  if (m_Owner) {
    for (MeshFrame &frame : m_Owner->m_MeshFrames) {
      // A frame may have no pose for this mesh; it is left as it is.
      if (m_Index >= frame.m_Meshes.size() || !frame.m_Meshes[m_Index]) continue;
      // A new pose is made instead of changing the old one, so another holder of the old pose
      // still has data of its former size.
      auto *pose = new SoftwareMesh();
      pose->m_Vertices = Remapped(frame.m_Meshes[m_Index]->m_Vertices, m_VertexRemap);
      frame.m_Meshes[m_Index] = TRefPtr<SoftwareMesh>(pose);
    }
  }

  ManagedVertexBufferPtr stream = CreateVertexBuffer(n * 32, TangentStreamFvf, GetBufferUsage(), GetBufferName());
  if (BYTE *memory = stream->Lock(true)) {
    for (uint32_t i = 0; i < n; ++i) {
      const MeshTangents::Vertex &m = vertices[i];
      // Eight floats make the 32-byte stride with which Render binds this stream. The last one is
      // the sign that tells a mirrored frame.
      const float record[8] = {m.tangent.x,  m.tangent.y,  m.tangent.z,  1.0f,
                               m.binormal.x, m.binormal.y, m.binormal.z, m.handedness};
      std::memcpy(memory + std::size_t{i} * 32, record, sizeof record);
    }
  }
  (smoothed ? m_SmoothedTangentStream : m_TangentStream) = stream;
  m_TangentsComputed = true;
}
