// Vertex-cache optimisation of triangle lists: Tom Forsyth's linear-speed greedy ordering. Each
// step emits the triangle whose vertices score highest: vertices recently used (in a simulated
// LRU cache) score by their cache position, and vertices with few triangles left get a boost so
// that no lonely triangles are left behind.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "d3dx9mesh.h"

namespace {

// Both entry points widen and check the index list with ReadIndices, build their result in a local
// array and copy it to the caller at the end. The face pass hands the indices to a greedy
// scheduler, which keeps a list of unemitted triangles per vertex and a simulated cache. Each
// emitted triangle changes those two, then the vertex scores, then the triangle scores that pick
// the next one. The vertex pass uses no scores: it numbers vertices by first use in the index
// order it is given.
constexpr int kCacheSize = 32;
constexpr float kCacheDecayPower = 1.5f;
constexpr float kLastTriangleScore = 0.75f;
constexpr float kValenceBoostScale = 2.0f;
constexpr float kValenceBoostPower = 0.5f;
constexpr int kValenceTable = 64;

// Copies the 3 * faces indices and checks each against the vertex count.
HRESULT ReadIndices(LPCVOID indices, UINT faces, UINT vertices, BOOL wide, std::vector<std::uint32_t> &out) {
  size_t count = static_cast<size_t>(faces) * 3;
  out.resize(count);
  // An empty list leaves before the source pointer is touched, since callers let it be null when
  // there are no faces.
  if (count == 0) return D3D_OK;
  if (wide) {
    std::memcpy(out.data(), indices, count * sizeof(std::uint32_t));
  } else {
    const auto *narrow = static_cast<const std::uint16_t *>(indices);
    for (size_t i = 0; i < count; ++i) out[i] = narrow[i];
  }
  // Later code uses these values directly as subscripts into per-vertex arrays, so one index out
  // of range rejects the whole list.
  for (std::uint32_t index : out)
    if (index >= vertices) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// Holds a reference to the index vector, which must outlive the object and stay unchanged while
// Run works.
class CForsythOrder {
 public:
  CForsythOrder(const std::vector<std::uint32_t> &indices, UINT vertexCount)
      : m_indices(indices), m_faces(indices.size() / 3), m_vertices(vertexCount) {
    for (int i = 0; i < kCacheSize; ++i) {
      // The three newest vertices share a flat 0.75, so their order within the last triangle
      // doesn't matter. Position 3 scores 1.0, and the curve then falls to about 0.006 at position
      // 31.
      m_cacheScore[i] = i < 3 ? kLastTriangleScore
                              : std::pow(1.0f - static_cast<float>(i - 3) / (kCacheSize - 3), kCacheDecayPower);
    }
    // One triangle left gives 2.0, four give 1.0. Entry 0 is set apart because zero can't be
    // raised to a negative power.
    for (int i = 0; i < kValenceTable; ++i)
      m_valenceScore[i] = i == 0 ? 0.0f : kValenceBoostScale * std::pow(static_cast<float>(i), -kValenceBoostPower);
  }

  // Writes m_faces entries: faceRemap[new position] = old face number.
  void Run(DWORD *faceRemap) {
    BuildAdjacency();
    m_cachePosition.assign(m_vertices, -1);
    m_vertexScore.resize(m_vertices);
    for (UINT v = 0; v < m_vertices; ++v) m_vertexScore[v] = VertexScore(v);
    m_triangleScore.resize(m_faces);
    m_emitted.assign(m_faces, false);
    // Here -1 means no candidate. A live triangle always scores above -1, as each of its vertices
    // still has a triangle left and so a positive score. Ties keep the first one found.
    long best = -1;
    float bestScore = -1.0f;
    for (size_t t = 0; t < m_faces; ++t) {
      m_triangleScore[t] = TriangleScore(t);
      if (m_triangleScore[t] > bestScore) {
        bestScore = m_triangleScore[t];
        best = static_cast<long>(t);
      }
    }
    std::vector<std::uint32_t> cache;
    std::vector<std::uint32_t> next;
    cache.reserve(kCacheSize + 3);
    next.reserve(kCacheSize + 3);
    // Only moves forward, so all restarts together scan the faces once.
    size_t cursor = 0;
    for (size_t emitted = 0; emitted < m_faces; ++emitted) {
      if (best < 0) {
        // Nothing in the cache touches a triangle left: start again at the next unused one.
        while (m_emitted[cursor]) ++cursor;
        best = static_cast<long>(cursor);
      }
      size_t t = static_cast<size_t>(best);
      faceRemap[emitted] = static_cast<DWORD>(t);
      m_emitted[t] = true;
      const std::uint32_t *corner = &m_indices[3 * t];
      next.clear();
      for (int c = 0; c < 3; ++c) {
        std::uint32_t v = corner[c];
        // At this point next holds only this triangle's corners, so a repeated corner is removed
        // and cached once.
        if (Contains(next, v)) continue;
        RemoveTriangle(v, static_cast<std::uint32_t>(t));
        next.push_back(v);
      }
      // The older entries follow in their previous order, which pushes the least recently used
      // towards the end.
      for (std::uint32_t v : cache)
        if (!Contains(next, v)) next.push_back(v);
      // Rescore the vertices that moved or fell out, then the triangles that use them.
      for (size_t i = 0; i < next.size(); ++i) {
        std::uint32_t v = next[i];
        // With 32 cached vertices and 3 new ones, next holds 35, and entries 32 to 34 get -1. All
        // vertex scores must be updated before the loop below, because a triangle's sum may use
        // several of them.
        m_cachePosition[v] = i < kCacheSize ? static_cast<int>(i) : -1;
        m_vertexScore[v] = VertexScore(v);
      }
      best = -1;
      bestScore = -1.0f;
      for (std::uint32_t v : next) {
        const std::uint32_t *tris = &m_vertexTriangles[m_vertexStart[v]];
        for (std::uint32_t i = 0; i < m_remaining[v]; ++i) {
          std::uint32_t u = tris[i];
          float score = TriangleScore(u);
          m_triangleScore[u] = score;
          if (score > bestScore) {
            bestScore = score;
            best = static_cast<long>(u);
          }
        }
      }
      // Trimmed only now, so that triangles of the vertices just pushed out were rescored too.
      if (next.size() > kCacheSize) next.resize(kCacheSize);
      cache.swap(next);
    }
  }

 private:
  static bool Contains(const std::vector<std::uint32_t> &list, std::uint32_t v) {
    for (std::uint32_t x : list)
      if (x == v) return true;
    return false;
  }

  // Per vertex, the triangles still to emit, packed: the first m_remaining[v] entries are live.
  void BuildAdjacency() {
    m_remaining.assign(m_vertices, 0);
    for (size_t t = 0; t < m_faces; ++t) ForEachCorner(t, [this](std::uint32_t v) { ++m_remaining[v]; });
    m_vertexStart.assign(static_cast<size_t>(m_vertices) + 1, 0);
    // Running sums give each vertex its slice: counts 2, 0, 3 give starts 0, 2, 2, 5.
    for (UINT v = 0; v < m_vertices; ++v) m_vertexStart[v + 1] = m_vertexStart[v] + m_remaining[v];
    m_vertexTriangles.resize(m_vertexStart[m_vertices]);
    // A separate write position per vertex, so that m_vertexStart keeps the slice starts.
    std::vector<std::uint32_t> fill(m_vertexStart.begin(), m_vertexStart.end() - 1);
    for (size_t t = 0; t < m_faces; ++t)
      ForEachCorner(t, [&](std::uint32_t v) { m_vertexTriangles[fill[v]++] = static_cast<std::uint32_t>(t); });
  }

  // Calls f once for each distinct vertex of triangle t (degenerate triangles repeat one).
  template <class F>
  void ForEachCorner(size_t t, F f) const {
    const std::uint32_t *c = &m_indices[3 * t];
    f(c[0]);
    if (c[1] != c[0]) f(c[1]);
    if (c[2] != c[0] && c[2] != c[1]) f(c[2]);
  }

  void RemoveTriangle(std::uint32_t v, std::uint32_t t) {
    std::uint32_t *tris = &m_vertexTriangles[m_vertexStart[v]];
    for (std::uint32_t i = 0; i < m_remaining[v]; ++i) {
      if (tris[i] == t) {
        // The last live entry fills the gap and the count shrinks, so removal needs no shifting
        // but doesn't keep the order.
        tris[i] = tris[--m_remaining[v]];
        return;
      }
    }
  }

  // Reads m_remaining and m_cachePosition, so both must be current before the call.
  float VertexScore(std::uint32_t v) const {
    std::uint32_t remaining = m_remaining[v];
    if (remaining == 0) return -1.0f;  // no triangle needs it any more
    int position = m_cachePosition[v];
    float score = position >= 0 ? m_cacheScore[position] : 0.0f;
    // The table covers counts up to 63; larger ones are computed by the same formula, such as 0.25
    // for 64.
    score += remaining < kValenceTable
                 ? m_valenceScore[remaining]
                 : kValenceBoostScale * std::pow(static_cast<float>(remaining), -kValenceBoostPower);
    return score;
  }

  float TriangleScore(size_t t) const {
    float score = 0.0f;
    ForEachCorner(t, [&](std::uint32_t v) { score += m_vertexScore[v]; });
    return score;
  }

  const std::vector<std::uint32_t> &m_indices;
  size_t m_faces;
  UINT m_vertices;
  float m_cacheScore[kCacheSize];
  float m_valenceScore[kValenceTable];
  std::vector<std::uint32_t> m_remaining;
  std::vector<std::uint32_t> m_vertexStart;
  std::vector<std::uint32_t> m_vertexTriangles;
  std::vector<int> m_cachePosition;
  std::vector<float> m_vertexScore;
  std::vector<float> m_triangleScore;
  std::vector<bool> m_emitted;
};

}  // namespace

HRESULT WINAPI D3DXOptimizeFaces(LPCVOID pbIndices, UINT cFaces, UINT cVertices, BOOL b32BitIndices,
                                 DWORD *pFaceRemap) {
  if (!pFaceRemap || (!pbIndices && cFaces)) return D3DERR_INVALIDCALL;
  std::vector<std::uint32_t> indices;
  HRESULT hr = ReadIndices(pbIndices, cFaces, cVertices, b32BitIndices, indices);
  if (FAILED(hr)) return hr;
  // The result is written only once it is whole, so a failure leaves the caller's buffer alone.
  std::vector<DWORD> remap(cFaces);
  CForsythOrder(indices, cVertices).Run(remap.data());
  if (cFaces) std::memcpy(pFaceRemap, remap.data(), remap.size() * sizeof(DWORD));
  return D3D_OK;
}

// The result maps old vertex to new position, the reverse direction of the face remap. For indices
// 2, 0, 3, 0, 3, 1 and five vertices it is 1, 3, 0, 2, 4.
HRESULT WINAPI D3DXOptimizeVertices(LPCVOID pbIndices, UINT cFaces, UINT cVertices, BOOL b32BitIndices,
                                    DWORD *pVertexRemap) {
  if ((!pVertexRemap && cVertices) || (!pbIndices && cFaces)) return D3DERR_INVALIDCALL;
  std::vector<std::uint32_t> indices;
  HRESULT hr = ReadIndices(pbIndices, cFaces, cVertices, b32BitIndices, indices);
  if (FAILED(hr)) return hr;
  // Can't clash with a real position, as those stay below cVertices.
  constexpr DWORD kUnset = 0xFFFFFFFFu;
  std::vector<DWORD> remap(cVertices, kUnset);
  DWORD next = 0;
  for (std::uint32_t index : indices)
    if (remap[index] == kUnset) remap[index] = next++;
  // Vertices that no face uses take the remaining positions in their old order, so the result is a
  // full permutation.
  for (DWORD &position : remap)
    if (position == kUnset) position = next++;
  if (cVertices) std::memcpy(pVertexRemap, remap.data(), remap.size() * sizeof(DWORD));
  return D3D_OK;
}
