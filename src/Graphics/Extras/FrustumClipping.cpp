/*
 * Clips the triangles of a mesh against the camera's view frustum on the CPU and leaves the
 * visible part in system-memory vertex and index buffers. Init must succeed first: it keeps the
 * source mesh and sizes the buffers. Each Clip starts over, copies the source vertices to the
 * front of the vertex buffer, passes inner triangles through and cuts the others plane by plane,
 * appending the new corners behind the copies. The vertex and index counts serve both as the
 * append positions and as the size of the result. Either buffer may be replaced by a larger one in
 * mid-run, so pointers into them are fetched again after anything that can append.
 */
#include "Engine/Graphics/FrustumClipping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "Engine/Scene/Camera.h"

namespace {

constexpr const char* BufferName = "FrustumClipping";
// A triangle clipped by six planes has at most nine corners.
constexpr std::size_t MaxPolygon = 12;

float* At(BYTE* vertices, uint32_t index, int stride, std::size_t offset) {
  return reinterpret_cast<float*>(vertices + static_cast<std::size_t>(index) * stride + offset);
}

D3DXVECTOR3 Position(BYTE* vertices, uint32_t index, int stride) {
  D3DXVECTOR3 p;
  std::memcpy(&p.x, vertices + static_cast<std::size_t>(index) * stride, 12);
  return p;
}

}  // namespace

FrustumClipping::~FrustumClipping() = default;

// Works out byte offsets from the vertex format: 12 bytes of position, 12 more for a normal, then
// 4 for each colour. With a normal, a diffuse colour and one texture set, the colour sits at 24
// and the texture coordinates at 28.
FrustumClipping::VertexLayout FrustumClipping::LayoutOf(DWORD fvf) {
  VertexLayout layout;
  layout.hasNormal = (fvf & D3DFVF_NORMAL) != 0;
  layout.hasColour = (fvf & D3DFVF_DIFFUSE) != 0;
  layout.colourOffset = layout.hasNormal ? 24 : 12;
  layout.texCoordSets = static_cast<uint8_t>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  uint8_t offset = layout.hasNormal ? 24 : 12;
  if (layout.texCoordSets) {
    if (fvf & D3DFVF_DIFFUSE) offset += 4;
    if (fvf & D3DFVF_SPECULAR) offset += 4;
  }
  layout.texCoordOffset = offset;
  return layout;
}

bool FrustumClipping::Init(std::shared_ptr<const SourceVertices> vertices,
                           std::shared_ptr<const std::vector<uint16_t>> indices) {
  // The old mesh is dropped before the checks, so after a failed Init there is no source and Clip
  // returns false.
  m_SourceVertices.reset();
  m_SourceIndices.clear();
  m_SourceVertexCount = m_SourceIndexCount = m_VertexCount = m_IndexCount = 0;
  if (!vertices || vertices->stride < 12 || vertices->count > MaxVertices ||
      vertices->data.size() < static_cast<std::size_t>(vertices->count) * vertices->stride)
    return false;
  m_Layout = LayoutOf(vertices->fvf);
  m_Stride = static_cast<int>(vertices->stride);
  m_SourceVertexCount = static_cast<int>(vertices->count);
  // Leftover indices that do not form a whole triangle are cut off: 8 indices become 6.
  m_SourceIndexCount = indices ? static_cast<int>(indices->size() / 3 * 3) : 0;
  // Half as much again is reserved for corners made by cutting, so 100 vertices get room for 150;
  // the Grow methods take over beyond that.
  m_VertexCapacity = static_cast<int>(static_cast<float>(m_SourceVertexCount) * 1.5f);
  m_IndexCapacity = static_cast<int>(static_cast<float>(m_SourceIndexCount) * 1.5f);
  m_SourceVertices = std::move(vertices);
  // The vertex format is read through the member because the parameter has just been moved from.
  // The minimum of 1 avoids asking for a buffer of zero bytes.
  m_VertexBuffer = CVertexBufferManager::Instance()->CreateBuffer(
      static_cast<UINT>(std::max(m_VertexCapacity, 1) * m_Stride), m_SourceVertices->fvf, D3DUSAGE_DYNAMIC,
      D3DPOOL_SYSTEMMEM, false, BufferName);
  m_IndexBuffer = CIndexBufferManager::Instance()->CreateBuffer(static_cast<UINT>(std::max(m_IndexCapacity, 1) * 2),
                                                                D3DFMT_INDEX16, D3DUSAGE_DYNAMIC, D3DPOOL_SYSTEMMEM,
                                                                false, BufferName);
  if (indices) m_SourceIndices.assign(indices->begin(), indices->begin() + m_SourceIndexCount);
  return true;
}

// Given world times view times projection, the planes come out in the mesh's own space, so
// vertices are tested untransformed. The order is left, right, top, bottom, near, far, with the
// inside positive. They are not normalised, which is enough because callers use just the sign and
// the ratio of two distances to the same plane.
void FrustumClipping::ExtractFrustumPlanes(D3DXPLANE planes[6], const D3DXMATRIX& m) {
  // Column c of the matrix plus (sign 1) or minus (sign -1) column 4; sign 0 takes the column alone.
  const auto plane = [&m](int c, float sign) {
    const float w = sign == 0.0f ? 0.0f : 1.0f, s = sign == 0.0f ? 1.0f : sign;
    return D3DXPLANE(w * m(0, 3) + s * m(0, c), w * m(1, 3) + s * m(1, c), w * m(2, 3) + s * m(2, c),
                     w * m(3, 3) + s * m(3, c));
  };
  planes[0] = plane(0, 1.0f);
  planes[1] = plane(0, -1.0f);
  planes[2] = plane(1, -1.0f);
  planes[3] = plane(1, 1.0f);
  planes[4] = plane(2, 0.0f);
  planes[5] = plane(2, -1.0f);
}

float FrustumClipping::PlaneDotCoord(const D3DXPLANE& plane, const D3DXVECTOR3& p) {
  return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
}

// Scales to unit length with one Newton step to refine the inverse root; a zero vector is left as
// it is. For length 2 the squared length is 4, the inverse 0.5, and the correction factor 1.5 -
// 0.5 * 4 * 0.25 = 1.
void FrustumClipping::NormalizeFast(D3DXVECTOR3& v) {
  const float lengthSq = v.x * v.x + v.y * v.y + v.z * v.z;
  if (lengthSq <= 0.0f) return;
  float inv = 1.0f / std::sqrt(lengthSq);
  inv = inv * (1.5f - 0.5f * lengthSq * inv * inv);
  v *= inv;
}

bool FrustumClipping::GrowVertices(uint32_t needed) {
  // Clip narrows vertex numbers to 16 bits when it writes them, so MaxVertices must not exceed
  // 65536.
  if (needed > MaxVertices) return false;
  if (needed <= static_cast<uint32_t>(m_VertexCapacity)) return true;
  // Doubling keeps reallocations rare: with a capacity of 150, a need for 151 gives 300, unless
  // MaxVertices is lower.
  const uint32_t capacity = std::min<uint32_t>(MaxVertices, std::max<uint32_t>(needed, m_VertexCapacity * 2u));
  auto grown = CVertexBufferManager::Instance()->CreateBuffer(capacity * m_Stride, m_SourceVertices->fvf,
                                                              D3DUSAGE_DYNAMIC, D3DPOOL_SYSTEMMEM, false, BufferName);
  BYTE* to = grown->Lock(true);
  const BYTE* from = m_VertexBuffer->Lock(false);
  if (!to || !from) return false;
  // Vertices written so far keep their numbers, since indices already stored refer to them. The
  // old buffer stays in place if either lock fails.
  std::memcpy(to, from, static_cast<std::size_t>(m_VertexCount) * m_Stride);
  m_VertexBuffer = grown;
  m_VertexCapacity = static_cast<int>(capacity);
  return true;
}

bool FrustumClipping::GrowIndices(uint32_t needed) {
  if (needed <= static_cast<uint32_t>(m_IndexCapacity)) return true;
  const uint32_t capacity = std::max<uint32_t>(needed, m_IndexCapacity * 2u);
  auto grown = CIndexBufferManager::Instance()->CreateBuffer(capacity * 2, D3DFMT_INDEX16, D3DUSAGE_DYNAMIC,
                                                             D3DPOOL_SYSTEMMEM, false, BufferName);
  BYTE* to = grown->Lock(true);
  const BYTE* from = m_IndexBuffer->Lock(false);
  if (!to || !from) return false;
  std::memcpy(to, from, static_cast<std::size_t>(m_IndexCount) * 2);
  m_IndexBuffer = grown;
  m_IndexCapacity = static_cast<int>(capacity);
  return true;
}

bool FrustumClipping::WriteIndex(uint16_t index) {
  if (!GrowIndices(static_cast<uint32_t>(m_IndexCount) + 1)) return false;
  // Locked after growing, because growth may have put another buffer in the member.
  BYTE* indices = m_IndexBuffer->Lock(true);
  if (!indices) return false;
  std::memcpy(indices + static_cast<std::size_t>(m_IndexCount) * 2, &index, 2);
  ++m_IndexCount;
  return true;
}

// Appends the point where the edge from v to w meets the plane and returns its number, or -1 when
// there is no room or no lock. Callers pass exactly one distance above zero, so the sum that
// divides below is not zero. With dv = 3 and dw = -1, f is 0.75, three quarters of the way to w.
int32_t FrustumClipping::Intersect(uint32_t v, uint32_t w, float dv, float dw) {
  if (!GrowVertices(static_cast<uint32_t>(m_VertexCount) + 1)) return -1;
  BYTE* vertices = m_VertexBuffer->Lock(true);
  if (!vertices) return -1;
  // 1 / (|dw / dv| + 1), written so that a corner on the plane (dv = 0) needs no division by zero.
  const float f = std::fabs(dv) / (std::fabs(dv) + std::fabs(dw));
  const auto index = static_cast<uint32_t>(m_VertexCount);
  // The whole vertex is copied first so that fields not blended below, such as the colour, take
  // v's value.
  std::memcpy(vertices + static_cast<std::size_t>(index) * m_Stride, vertices + static_cast<std::size_t>(v) * m_Stride,
              m_Stride);
  const auto lerp = [&](std::size_t offset, int floats) {
    // A field that would run past the end of the vertex is skipped, which lets the loop below try
    // three texture sets on layouts that have fewer.
    if (offset + static_cast<std::size_t>(floats) * 4 > static_cast<std::size_t>(m_Stride)) return;
    const float* a = At(vertices, v, m_Stride, offset);
    const float* b = At(vertices, w, m_Stride, offset);
    float* out = At(vertices, index, m_Stride, offset);
    for (int i = 0; i < floats; ++i) out[i] = a[i] + (b[i] - a[i]) * f;
  };
  lerp(0, 3);
  if (m_Layout.hasNormal) lerp(m_Layout.normalOffset, 3);
  for (int set = 0; set < 3; ++set) lerp(m_Layout.texCoordOffset + set * 8u, 2);
  ++m_VertexCount;
  return static_cast<int32_t>(index);
}

bool FrustumClipping::Clip(const D3DXMATRIX& world) {
  m_VertexCount = m_SourceVertexCount;
  m_IndexCount = 0;
  if (!m_SourceVertices || !m_Camera) return false;
  D3DXMATRIX m = world * m_Camera->m_View * m_Camera->m_Projection;
  D3DXPLANE planes[6];
  ExtractFrustumPlanes(planes, m);

  BYTE* vertices = m_VertexBuffer ? m_VertexBuffer->Lock(true) : nullptr;
  if (!vertices || !m_IndexBuffer || !m_IndexBuffer->Lock(true)) return false;
  // The copies keep their source positions, so the source indices stay valid for them and for
  // uncut triangles.
  std::memcpy(vertices, m_SourceVertices->data.data(), static_cast<std::size_t>(m_SourceVertexCount) * m_Stride);

  for (int i = 0; i + 2 < m_SourceIndexCount; i += 3) {
    const uint16_t corners[3] = {m_SourceIndices[i], m_SourceIndices[i + 1], m_SourceIndices[i + 2]};
    // An index past the mesh's vertices names nothing to draw.
    if (corners[0] >= m_SourceVertexCount || corners[1] >= m_SourceVertexCount ||
        corners[2] >= m_SourceVertexCount)
      continue;
    bool inside = true;
    vertices = m_VertexBuffer->Lock(true);
    for (uint16_t corner : corners) {
      const D3DXVECTOR3 p = Position(vertices, corner, m_Stride);
      // A corner exactly on a plane counts as inside here, so a triangle that merely touches the
      // frustum from within is not cut.
      for (const D3DXPLANE& plane : planes) inside = inside && PlaneDotCoord(plane, p) >= 0.0f;
    }
    if (inside) {
      for (uint16_t corner : corners)
        if (!WriteIndex(corner)) return false;
      continue;
    }

    std::array<uint32_t, MaxPolygon> polygon{corners[0], corners[1], corners[2]}, next{};
    std::size_t count = 3;
    // Each plane takes the polygon left by the one before and builds the next. With A and B inside
    // and C outside, edge AB keeps A, BC keeps B and adds a cut, and CA adds another cut, giving
    // four corners.
    for (const D3DXPLANE& plane : planes) {
      std::size_t out = 0;
      for (std::size_t k = 0; k < count; ++k) {
        const uint32_t v = polygon[k], w = polygon[(k + 1) % count];
        // Fetched for each edge, since Intersect on the previous edge may have replaced the
        // buffer.
        vertices = m_VertexBuffer->Lock(true);
        const float dv = PlaneDotCoord(plane, Position(vertices, v, m_Stride));
        const float dw = PlaneDotCoord(plane, Position(vertices, w, m_Stride));
        if (dv > 0.0f) {
          next[out++] = v;
          // Here a corner on the plane counts as outside, and its cut lands on the corner itself:
          // with dw = 0, f is 1.
          if (!(dw > 0.0f)) {
            const int32_t cut = Intersect(v, w, dv, dw);
            if (cut < 0) return false;
            next[out++] = static_cast<uint32_t>(cut);
          }
        } else if (dw > 0.0f) {
          const int32_t cut = Intersect(v, w, dv, dw);
          if (cut < 0) return false;
          next[out++] = static_cast<uint32_t>(cut);
        }
      }
      polygon = next;
      count = out;
      // Fewer than three corners means nothing is visible, and the loop below then writes nothing.
      // Corners already cut for this triangle stay in the buffer without an index.
      if (count < 3) break;
    }
    // The convex polygon is written as a fan in its original winding: five corners give 0 1 2, 0 2
    // 3 and 0 3 4.
    for (std::size_t k = 0; k + 2 < count; ++k)
      if (!WriteIndex(static_cast<uint16_t>(polygon[0])) || !WriteIndex(static_cast<uint16_t>(polygon[k + 1])) ||
          !WriteIndex(static_cast<uint16_t>(polygon[k + 2])))
        return false;
  }
  return true;
}
