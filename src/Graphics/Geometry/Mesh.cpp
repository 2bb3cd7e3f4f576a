/*
 * Builds a mesh from a pack record, keeps its vertices and indices in memory and in device
 * buffers, and answers queries on them. The constructor copies the record, splits off skin
 * weights, optimises and uploads the buffers, and then finds or creates the material; each step
 * relies on the earlier ones. Copies share the vertex and index vectors until Clone gives the new
 * mesh its own vertices. Bounds and GetVertices read the memory copy, whereas IntersectRay reads
 * the device buffers.
 */
#include "Engine/Graphics/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include <d3dx9mesh.h>
#include <dxerr.h>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Utils/Log.h"
#include "FvfLayout.h"
#include "Engine/Graphics/GeometryLinks.h"

namespace {

constexpr float kFloatMax = 3.4028235e38f;

const char *OwnerName(const GeomObject *owner) { return owner ? owner->m_Name.c_str() : ""; }

D3DXVECTOR3 ReadVector(const uint8_t *bytes) {
  D3DXVECTOR3 v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

// Truncated toward zero, in float arithmetic as the positions are; coordinates too large for the key all share
// its end.
int64_t QuantisedAxis(float value) {
  // Positions are compared in steps of 0.0001: 1.23456 becomes 12345, as does 1.23451. The clamp
  // stays below the int64_t limit, because casting a larger float would be undefined.
  const float scaled = value * 10000.0f;
  if (!std::isfinite(scaled)) return 0;
  return static_cast<int64_t>(std::clamp(scaled, -9.0e18f, 9.0e18f));
}

}  // namespace

// The vectors are allocated here so that m_VertexData and m_IndexData can be dereferenced even in
// an empty mesh; the record constructor delegates here for that reason.
Mesh::Mesh() {
  D3DXMatrixIdentity(&m_LastWorld);
  m_VertexData = std::make_shared<std::vector<uint8_t>>();
  m_IndexData = std::make_shared<std::vector<uint16_t>>();
}

Mesh::Mesh(const ScenePack::Mesh &record, IGeometryLinks *links, GeomObject *owner, uint32_t index, bool singleFrame)
    : Mesh() {
  m_Owner = owner;
  m_Index = index;
  // Without links the member keeps its default, which the next line already uses.
  if (links) m_Links = links;
  m_SmoothedNormals = owner && m_Links->MatchesSmoothingPattern(owner->m_Name);

  m_VertexFormat = static_cast<DWORD>(record.vertexformat());
  if (m_VertexFormat & D3DFVF_DIFFUSE) CLog::Print("Object %s[%u] have vertex color.\n", OwnerName(owner), index);
  m_Stride = D3DXGetFVFVertexSize(m_VertexFormat);

  // The record passed the pack's check: its byte fields hold exactly its counts.
  m_VertexCount = static_cast<uint32_t>(std::max(0, record.numvertices()));
  const std::string &vertices = record.vertices();
  // Bounded by both the bytes present and the declared count, so the copy never reads past the
  // record.
  const std::size_t vertexBytes = std::min<std::size_t>(vertices.size(), std::size_t{m_VertexCount} * m_Stride);
  m_VertexData->assign(vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(vertexBytes));
  // Must come before CreateBuffers, since whether m_SkinWeights is empty decides both the
  // optimisation and the buffer usage.
  if (m_VertexFormat & ScenePack::FvfSkinBits) SplitSkinWeights();

  const uint32_t indexCount = static_cast<uint32_t>(std::max(0, record.numindices()));
  m_TriangleCount = indexCount / 3;
  const std::string &indices = record.indices();
  // Indices take two bytes each. Leftover indices form no triangle: 7 of them give 2 triangles.
  const std::size_t available = std::min<std::size_t>(indices.size() / 2, indexCount);
  m_IndexData->resize(available);
  if (available) std::memcpy(m_IndexData->data(), indices.data(), available * 2);
  m_TriangleCount = std::min<uint32_t>(m_TriangleCount, static_cast<uint32_t>(available / 3));

  // Skinned meshes are not optimised, because CreateBuffers reorders m_VertexData but not
  // m_SkinWeights.
  CreateBuffers(singleFrame && m_SkinWeights.empty());
  // Needs the vertex buffer created just above, as it overwrites its contents.
  SelectVertexSet(m_SmoothedNormals);

  // A material found here belongs to someone else, so m_OwnedMaterial stays untouched and only the
  // plain pointer is kept.
  m_Material = m_Links->FindMaterial(record.materialname());
  if (!m_Material) {
    // Not entered into the scene's table: the mesh and its copies own it.
    if (Material *material = m_Links->NewMaterial(record.materialname())) {
      m_OwnedMaterial = OwnMaterial(m_Links, material);
      m_Material = material;
    }
  } else if (m_Links->HasLightMap(m_Material) && FvfLayout::Of(m_VertexFormat).texCount == 1) {
    m_Links->UseLightMapSetZero(m_Material);
  }
  UpdateTransparency();

  if (!m_SkinWeights.empty()) {
    m_Bones.reserve(static_cast<std::size_t>(record.bone_size()));
    for (const ScenePack::Bone &bone : record.bone())
      m_Bones.push_back(BoneRef{bone.name(), static_cast<uint8_t>(bone.index())});
  }
  ComputeBounds();
}

// Memberwise, so both meshes point to the same vertex and index vectors and share a material they
// own; Clone separates what must differ.
Mesh::Mesh(const Mesh &source) = default;

// The deleter keeps the links pointer, so the links must outlive the last mesh that holds the
// material.
std::shared_ptr<Material> Mesh::OwnMaterial(IGeometryLinks *links, Material *material) {
  return std::shared_ptr<Material>(material, [links](Material *m) { links->DeleteMaterial(m); });
}

Mesh::~Mesh() = default;

// Recomputes the box from the positions at the start of each vertex, counting only vertices that
// are wholly present. The box starts inverted so that the first vertex sets both ends; without
// vertices it stays inverted.
void Mesh::ComputeBounds() {
  m_BoundsMin = D3DXVECTOR3(kFloatMax, kFloatMax, kFloatMax);
  m_BoundsMax = D3DXVECTOR3(-kFloatMax, -kFloatMax, -kFloatMax);
  const uint8_t *data = m_VertexData->data();
  for (uint32_t i = 0; i < m_VertexCount && (std::size_t{i} + 1) * m_Stride <= m_VertexData->size(); ++i) {
    const D3DXVECTOR3 p = ReadVector(data + std::size_t{i} * m_Stride);
    m_BoundsMin = D3DXVECTOR3(std::min(m_BoundsMin.x, p.x), std::min(m_BoundsMin.y, p.y), std::min(m_BoundsMin.z, p.z));
    m_BoundsMax = D3DXVECTOR3(std::max(m_BoundsMax.x, p.x), std::max(m_BoundsMax.y, p.y), std::max(m_BoundsMax.z, p.z));
  }
  const D3DXVECTOR3 &a = m_BoundsMin, &b = m_BoundsMax;
  // The first two corners are the minimum and the maximum; the other six follow.
  m_BoxCorners = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z},
                  {b.x, a.y, b.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}};
}

// An explicit override wins; otherwise skinned meshes get a dynamic buffer. Write-only is added in
// both cases.
DWORD Mesh::GetBufferUsage() const {
  const DWORD usage = m_UsageOverrideSet ? m_UsageOverride : (m_SkinWeights.empty() ? 0 : UsageDynamic);
  return usage | UsageWriteOnly;
}

// Mesh 3 of an object called box gives box_mesh03.
std::string Mesh::GetBufferName() const {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02u", m_Index);
  return std::string(OwnerName(m_Owner)) + "_mesh" + digits;
}

ManagedVertexBufferPtr Mesh::CreateVertexBuffer(UINT bytes, DWORD format, DWORD usage, const std::string &name) {
  return CVertexBufferManager::Instance()->CreateBuffer(bytes, format, usage, D3DPOOL_DEFAULT, false, name.c_str());
}

ManagedIndexBufferPtr Mesh::CreateIndexBuffer(const std::vector<uint16_t> &indices) {
  auto buffer = CIndexBufferManager::Instance()->CreateBuffer(static_cast<UINT>(indices.size() * 2), D3DFMT_INDEX16,
                                                              UsageWriteOnly, D3DPOOL_DEFAULT, false,
                                                              GetBufferName().c_str());
  if (BYTE *memory = buffer->Lock(true); memory && !indices.empty())
    std::memcpy(memory, indices.data(), indices.size() * 2);
  return buffer;
}

// Reorders the vectors in memory before uploading them, so that memory and device buffers hold the
// same order. If the face step fails, the vertex step is skipped too; if only the vertex step
// fails, the new face order stays.
void Mesh::CreateBuffers(bool optimize) {
  std::vector<uint16_t> &indices = *m_IndexData;
  std::vector<uint8_t> &vertices = *m_VertexData;
  const uint32_t usedIndices = m_TriangleCount * 3;
  bool optimizing = optimize && m_TriangleCount > 0 && m_VertexCount > 0;

  if (optimizing) {
    std::vector<DWORD> faceRemap(m_TriangleCount);
    const HRESULT hr = D3DXOptimizeFaces(indices.data(), m_TriangleCount, m_VertexCount, FALSE, faceRemap.data());
    if (FAILED(hr)) {
      CLog::Print("FAILED to optimize mesh (parent object %s) index buffer: %s\n", OwnerName(m_Owner),
                  DXGetErrorString(hr));
      optimizing = false;
    } else {
      // Reads from the old list and writes to a copy, since overwriting in place would destroy
      // triangles still to be moved. If faceRemap starts with 2, old indices 6 to 8 move to places
      // 0 to 2. The copy also keeps leftover indices after the last triangle.
      std::vector<uint16_t> reordered(indices);
      for (uint32_t face = 0; face < m_TriangleCount; ++face) {
        // An entry out of range falls back to the face's own place.
        const DWORD from = faceRemap[face] < m_TriangleCount ? faceRemap[face] : face;
        for (int k = 0; k < 3; ++k) reordered[face * 3 + k] = indices[from * 3 + k];
      }
      indices.swap(reordered);
    }
  }

  if (optimizing) {
    std::vector<DWORD> vertexRemap(m_VertexCount);
    // Works on the indices as the face step left them.
    const HRESULT hr = D3DXOptimizeVertices(indices.data(), m_TriangleCount, m_VertexCount, FALSE, vertexRemap.data());
    bool sound = SUCCEEDED(hr);
    // A single target outside the vertex range rejects the whole remap, because the copy below
    // would write past the end of placed.
    for (DWORD to : vertexRemap) sound = sound && to < m_VertexCount;
    if (!sound) {
      CLog::Print("FAILED to optimize mesh (parent object %s) vertex buffer: %s\n", OwnerName(m_Owner),
                  DXGetErrorString(FAILED(hr) ? hr : D3DERR_INVALIDCALL));
    } else {
      std::vector<uint8_t> placed(vertices.size());
      // Vertices and indices must use the same mapping: if vertexRemap[5] is 0, the bytes of
      // vertex 5 move to the front and each index 5 becomes 0.
      for (uint32_t old = 0; old < m_VertexCount; ++old)
        std::memcpy(placed.data() + std::size_t{vertexRemap[old]} * m_Stride,
                    vertices.data() + std::size_t{old} * m_Stride, m_Stride);
      vertices.swap(placed);
      for (uint32_t i = 0; i < usedIndices; ++i)
        if (indices[i] < m_VertexCount) indices[i] = static_cast<uint16_t>(vertexRemap[indices[i]]);
    }
  }

  m_IndexBuffer = CreateIndexBuffer(indices);
  m_VertexBuffer = CreateVertexBuffer(m_VertexCount * m_Stride, m_VertexFormat, GetBufferUsage(), GetBufferName());
  if (BYTE *memory = m_VertexBuffer->Lock(true); memory && !vertices.empty())
    std::memcpy(memory, vertices.data(), std::min<std::size_t>(vertices.size(), m_VertexBuffer->GetSize()));
}

// Uploads only when the state differs from the last one uploaded, and builds the smoothed vertices
// on first need. If the buffer is absent or cannot be locked, the recorded state stays as it was,
// so a later call tries again.
void Mesh::SelectVertexSet(bool state) {
  if (state == m_UploadedVertexSetState) return;
  if (m_SmoothedNormals && !m_SmoothedBuilt) BuildSmoothedVertexSet();
  if (!m_VertexBuffer) return;
  BYTE *memory = m_VertexBuffer->Lock(true);
  if (!memory) return;
  // The set follows the mesh's smoothing; the state only records the selection last uploaded.
  const std::vector<uint8_t> &source = m_SmoothedNormals ? m_SmoothedVertexData : *m_VertexData;
  std::memcpy(memory, source.data(),
              std::min<std::size_t>({source.size(), std::size_t{m_VertexCount} * m_Stride, m_VertexBuffer->GetSize()}));
  m_UploadedVertexSetState = state;
}

// Replaces each normal by the normalised sum of the face normals around its position. Vertices at
// the same quantised position share one sum, so edges with duplicated vertices are smoothed across
// as well. Only the smoothed copy changes; m_VertexData keeps its normals.
void Mesh::BuildSmoothedVertexSet() {
  m_SmoothedVertexData = *m_VertexData;
  // Set before the format check, so a format without a suitable normal settles for the plain copy
  // and is not tried again.
  m_SmoothedBuilt = true;
  // Without a normal right after the position there is nothing to smooth (and nothing may be overwritten).
  if (!(m_VertexFormat & D3DFVF_NORMAL) || FvfLayout::Of(m_VertexFormat).normal != 12) return;

  using Key = std::tuple<int64_t, int64_t, int64_t>;
  const uint32_t count = std::min<uint32_t>(m_VertexCount, static_cast<uint32_t>(m_SmoothedVertexData.size() / m_Stride));
  std::vector<Key> keys(count);
  std::map<Key, D3DXVECTOR3> sums;
  uint8_t *data = m_SmoothedVertexData.data();
  for (uint32_t i = 0; i < count; ++i) {
    const D3DXVECTOR3 p = ReadVector(data + std::size_t{i} * m_Stride);
    keys[i] = Key(QuantisedAxis(p.x), QuantisedAxis(p.y), QuantisedAxis(p.z));
    sums.emplace(keys[i], D3DXVECTOR3(0, 0, 0));
  }
  const std::vector<uint16_t> &indices = *m_IndexData;
  for (uint32_t t = 0; t < m_TriangleCount; ++t) {
    const uint16_t i0 = indices[t * 3], i1 = indices[t * 3 + 1], i2 = indices[t * 3 + 2];
    // Triangles that refer to absent vertices add nothing.
    if (i0 >= count || i1 >= count || i2 >= count) continue;
    const D3DXVECTOR3 p0 = ReadVector(data + std::size_t{i0} * m_Stride);
    const D3DXVECTOR3 p1 = ReadVector(data + std::size_t{i1} * m_Stride);
    const D3DXVECTOR3 p2 = ReadVector(data + std::size_t{i2} * m_Stride);
    // The order of the edges decides which way the normal points: p0 at the origin, p1 at (0, 1,
    // 0) and p2 at (1, 0, 0) give (0, 0, 1).
    D3DXVECTOR3 a = p2 - p0, b = p1 - p0, n, unit;
    D3DXVec3Cross(&n, &a, &b);
    D3DXVec3Normalize(&unit, &n);
    // Unit normals are added, so a large triangle counts no more than a small one.
    for (uint16_t v : {i0, i1, i2}) sums[keys[v]] += unit;
  }
  for (auto &entry : sums) {
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &entry.second);
    entry.second = unit;
  }
  // Offset 12 is the normal right after the position, as checked at the top.
  for (uint32_t i = 0; i < count; ++i) std::memcpy(data + std::size_t{i} * m_Stride + 12, &sums[keys[i]], 12);
}

// Stores the answer, so it has to be called again after the material or its alpha maps change.
void Mesh::UpdateTransparency() { m_Transparent = m_Material && m_Links->IsTransparent(m_Material); }

// Returns a mesh the caller owns, with its own vertex vector and vertex buffer; the index vector
// and an owned material stay shared.
Mesh *Mesh::Clone() {
  Mesh *copy = new Mesh(*this);
  // Occlusion results belong to the source mesh and are not carried over.
  copy->m_OccluderSet = nullptr;
  copy->m_Occluded = false;
  copy->m_VertexData = std::make_shared<std::vector<uint8_t>>(*m_VertexData);
  copy->m_VertexBuffer = CreateVertexBuffer(m_VertexCount * m_Stride, m_VertexFormat, GetBufferUsage(),
                                            GetBufferName() + "_clone");
  if (m_VertexBuffer) {
    // Copies the device buffer rather than m_VertexData, so the clone starts with the vertices
    // last uploaded, smoothed or not.
    const BYTE *from = m_VertexBuffer->Lock(false);
    BYTE *to = copy->m_VertexBuffer->Lock(true);
    if (from && to) std::memcpy(to, from, std::min(m_VertexBuffer->GetSize(), copy->m_VertexBuffer->GetSize()));
  }
  return copy;
}

void Mesh::SetBufferUsage(DWORD usage) {
  // Usage is fixed when a buffer is created, so a change means a new buffer of the same size,
  // format and pool. The old one is replaced only after its contents have been copied; absent
  // buffers and those with the right usage are skipped.
  const auto recreate = [&](ManagedVertexBufferPtr &buffer, const std::string &name) {
    if (!buffer || buffer->GetUsage() == usage) return;
    auto replacement = CVertexBufferManager::Instance()->CreateBuffer(buffer->GetSize(), buffer->GetFormat(), usage,
                                                                      buffer->GetPool(), false, name.c_str());
    const BYTE *from = buffer->Lock(false);
    BYTE *to = replacement->Lock(true);
    if (from && to) std::memcpy(to, from, buffer->GetSize());
    buffer = replacement;
  };
  recreate(m_VertexBuffer, GetBufferName());
  recreate(m_SmoothedNormals ? m_SmoothedTangentStream : m_TangentStream, GetBufferName());
  // Remembered for GetBufferUsage, so that later clones get the same usage.
  m_UsageOverrideSet = true;
  m_UsageOverride = usage;
}

// Copies vertices into the caller's memory and returns the number of bytes written. Format 0 or
// the mesh's own format gives a raw copy that may end within a vertex. Another format is converted
// field by field: for 20-byte vertices and a length of 50, at most 2 vertices and 40 bytes are
// written.
uint32_t Mesh::GetVertices(void *destination, uint32_t length, DWORD format) {
  if (!destination || length == 0) return 0;
  const std::vector<uint8_t> &source = *m_VertexData;
  if (format == 0 || format == m_VertexFormat) {
    const uint32_t bytes = static_cast<uint32_t>(std::min<std::size_t>(length, source.size()));
    std::memcpy(destination, source.data(), bytes);
    return bytes;
  }
  // Fields the mesh lacks stay zero, as does the memory after the last whole vertex.
  std::memset(destination, 0, length);
  const FvfLayout from = FvfLayout::Of(m_VertexFormat), to = FvfLayout::Of(format);
  if (to.stride == 0 || from.stride == 0) return 0;
  // Only whole destination vertices that fit in length.
  const uint32_t count = std::min<uint32_t>({m_VertexCount, length / to.stride,
                                             static_cast<uint32_t>(source.size() / from.stride)});
  const int sets = std::min(from.texCount, to.texCount);
  auto *out = static_cast<uint8_t *>(destination);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t *v = source.data() + std::size_t{i} * from.stride;
    uint8_t *w = out + std::size_t{i} * to.stride;
    std::memcpy(w, v, 12);
    // A negative offset marks a field the format does not have, so only fields present on both
    // sides are copied.
    if (from.normal >= 0 && to.normal >= 0) std::memcpy(w + to.normal, v + from.normal, 12);
    if (from.diffuse >= 0 && to.diffuse >= 0) std::memcpy(w + to.diffuse, v + from.diffuse, 4);
    for (int s = 0; s < sets; ++s)
      std::memcpy(w + to.tex[s], v + from.tex[s], 4u * static_cast<uint32_t>(std::min(from.texFloats[s], to.texFloats[s])));
  }
  return count * to.stride;
}

// Tests each triangle in world space with the Möller–Trumbore method, so origin and direction must
// be in world space too. Of several hits the one closest to the origin wins, and on a tie the
// earlier triangle. Both outputs may be null and are written only on a hit.
bool Mesh::IntersectRay(D3DXVECTOR3 *hit, uint32_t *triangle, const D3DXVECTOR3 &origin,
                        const D3DXVECTOR3 &direction, const D3DXMATRIX &world) {
  if (!m_IndexBuffer || !m_VertexBuffer || m_Stride < 12) return false;
  const BYTE *indexMemory = m_IndexBuffer->Lock(false);
  const BYTE *vertexMemory = m_VertexBuffer->Lock(false);
  if (!indexMemory || !vertexMemory) return false;
  // The counts are also limited by the real buffer sizes, at 6 bytes per triangle, so no read
  // leaves the locked memory.
  const uint32_t vertices = std::min<uint32_t>(m_VertexCount, m_VertexBuffer->GetSize() / m_Stride);
  const uint32_t triangles = std::min<uint32_t>(m_TriangleCount, m_IndexBuffer->GetSize() / 6);
  constexpr float eps = 1.1920929e-7f;

  bool found = false;
  float best = 0.0f;
  for (uint32_t t = 0; t < triangles; ++t) {
    uint16_t idx[3];
    std::memcpy(idx, indexMemory + std::size_t{t} * 6, 6);
    if (idx[0] >= vertices || idx[1] >= vertices || idx[2] >= vertices) continue;
    D3DXVECTOR3 corner[3];
    for (int k = 0; k < 3; ++k) {
      const D3DXVECTOR3 p = ReadVector(vertexMemory + std::size_t{idx[k]} * m_Stride);
      D3DXVec3TransformCoord(&corner[k], &p, &world);
    }
    const D3DXVECTOR3 e1 = corner[1] - corner[0], e2 = corner[2] - corner[0];
    D3DXVECTOR3 p, q;
    D3DXVec3Cross(&p, &direction, &e2);
    const float det = D3DXVec3Dot(&e1, &p);
    // The ray runs parallel to the triangle, or the triangle has no area; dividing by det would be
    // meaningless. Both signs of det pass, so triangles are hit from either side.
    if (det > -eps && det < eps) continue;
    const D3DXVECTOR3 s = origin - corner[0];
    const float u = D3DXVec3Dot(&s, &p) / det;
    if (u < 0.0f || u > 1.0f) continue;
    D3DXVec3Cross(&q, &s, &e1);
    const float w = D3DXVec3Dot(&direction, &q) / det;
    // Both coordinates can be valid on their own and still lie outside: 0.3 and 0.8 add up to 1.1,
    // beyond the opposite edge.
    if (w < 0.0f || u + w > 1.0f) continue;
    const float tRay = D3DXVec3Dot(&e2, &q) / det;
    const D3DXVECTOR3 point = origin + direction * tRay;
    const D3DXVECTOR3 offset = point - origin;
    // Measured as a length in world units, so the comparison does not depend on how long direction
    // is.
    const float distance = D3DXVec3Length(&offset);
    if (!found || distance < best) {
      found = true;
      best = distance;
      if (hit) *hit = point;
      if (triangle) *triangle = t;
    }
  }
  return found;
}

// Transforms each vertex instead of the stored box, which keeps the result tight under rotation.
// Without a complete vertex, or with a stride too short for a position, the result stays at
// kFloatMax.
D3DXVECTOR3 Mesh::GetBoundingMin(const D3DXMATRIX &matrix) const {
  D3DXVECTOR3 result(kFloatMax, kFloatMax, kFloatMax);
  const std::vector<uint8_t> &data = *m_VertexData;
  for (uint32_t i = 0; m_Stride >= 12 && i < m_VertexCount && (std::size_t{i} + 1) * m_Stride <= data.size(); ++i) {
    D3DXVECTOR3 p = ReadVector(data.data() + std::size_t{i} * m_Stride), w;
    D3DXVec3TransformCoord(&w, &p, &matrix);
    result = D3DXVECTOR3(std::min(result.x, w.x), std::min(result.y, w.y), std::min(result.z, w.z));
  }
  return result;
}

// Counterpart of GetBoundingMin; with no usable vertices it returns -kFloatMax, so the two results
// then form an inverted box.
D3DXVECTOR3 Mesh::GetBoundingMax(const D3DXMATRIX &matrix) const {
  D3DXVECTOR3 result(-kFloatMax, -kFloatMax, -kFloatMax);
  const std::vector<uint8_t> &data = *m_VertexData;
  for (uint32_t i = 0; m_Stride >= 12 && i < m_VertexCount && (std::size_t{i} + 1) * m_Stride <= data.size(); ++i) {
    D3DXVECTOR3 p = ReadVector(data.data() + std::size_t{i} * m_Stride), w;
    D3DXVec3TransformCoord(&w, &p, &matrix);
    result = D3DXVECTOR3(std::max(result.x, w.x), std::max(result.y, w.y), std::max(result.z, w.z));
  }
  return result;
}
