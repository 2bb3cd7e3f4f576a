/*
 * Computes tangent and binormal for each vertex of a triangle list and splits vertices whose
 * triangles disagree. Build first derives one frame per face from its texture coordinates, then
 * makes a corner record for each triangle corner. The corners meeting at a point are clustered by
 * direction, separately for tangents and binormals, and the cluster numbers are kept in the
 * corners. A corner's pair of numbers decides which vertex it uses. Last, each vertex takes the
 * sums of its clusters and is made orthonormal with its normal.
 */
#include "Engine/Graphics/MeshTangents.h"

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

namespace {

// Serves as a limit for lengths in Unit but for squared lengths in IsZero, where it means a length
// of 1e-6.
constexpr float kTiny = 1e-12f;

D3DXVECTOR3 Unit(const D3DXVECTOR3 &v) {
  const float length = D3DXVec3Length(&v);
  return length > kTiny ? v / length : D3DXVECTOR3(0, 0, 0);
}

bool IsZero(const D3DXVECTOR3 &v) { return D3DXVec3LengthSq(&v) <= kTiny; }

// Exact position: vertices split by the exporter at seams share it bit for bit.
using PositionKey = std::tuple<uint32_t, uint32_t, uint32_t>;
// Comparing bits gives the map a strict order even for NaN. It also means that 0.0 and -0.0 are
// different positions.
PositionKey KeyOf(const D3DXVECTOR3 &p) {
  uint32_t x, y, z;
  std::memcpy(&x, &p.x, 4);
  std::memcpy(&y, &p.y, 4);
  std::memcpy(&z, &p.z, 4);
  return {x, y, z};
}

// Corners grouped by position (or by vertex when splits are respected), in corner order.
std::vector<std::vector<uint32_t>> GroupCorners(const std::vector<MeshTangents::Vertex> &vertices,
                                                const std::vector<uint32_t> &cornerVertices, bool byVertex) {
  std::map<PositionKey, uint32_t> byPosition;
  std::unordered_map<uint32_t, uint32_t> byIndex;
  std::vector<std::vector<uint32_t>> groups;
  for (uint32_t c = 0; c < cornerVertices.size(); ++c) {
    const uint32_t v = cornerVertices[c];
    uint32_t group;
    if (byVertex) {
      // Emplace returns the group already stored for the vertex, or stores the next free number. A
      // number equal to groups.size() is therefore new and gets its list below.
      group = byIndex.emplace(v, static_cast<uint32_t>(groups.size())).first->second;
    } else {
      group = byPosition.emplace(KeyOf(vertices[v].position), static_cast<uint32_t>(groups.size())).first->second;
    }
    if (group == groups.size()) groups.emplace_back();
    groups[group].push_back(c);
  }
  return groups;
}

// Clusters the corners of each group by direction; returns each corner's cluster and fills the cluster sums.
std::vector<int> Cluster(const std::vector<std::vector<uint32_t>> &groups, const std::vector<uint32_t> &cornerVertices,
                         const std::vector<uint32_t> &cornerFaces, const std::vector<D3DXVECTOR3> &faceVectors,
                         const MeshTangents::CanSmoothTangentsChecker &canSmooth, std::vector<D3DXVECTOR3> &sums) {
  std::vector<int> cluster(cornerVertices.size(), -1);
  for (const auto &group : groups) {
    // The sums of all groups share one array. Searching from here on keeps corners at different
    // points from joining.
    const int first = static_cast<int>(sums.size());
    for (uint32_t c : group) {
      const D3DXVECTOR3 &f = faceVectors[cornerFaces[c]];
      if (IsZero(f)) continue;
      int found = -1;
      // A face is compared with the running sum, not with each member, and the first match wins,
      // so the corner order matters. With a limit of 90 degrees and equal weights, directions at 0
      // and 80 degrees sum to 40; one at 120 degrees still joins, being 80 away.
      for (int k = first; k < static_cast<int>(sums.size()) && found < 0; ++k)
        if (canSmooth(sums[k], f)) found = k;
      if (found < 0) {
        found = static_cast<int>(sums.size());
        sums.push_back(D3DXVECTOR3(0, 0, 0));
      }
      sums[found] += f;
      cluster[c] = found;
    }
    // A corner without a frame of its own follows another corner of its vertex, else the group's first
    // cluster: it adds nothing, so it must not split the vertex.
    for (uint32_t c : group) {
      if (cluster[c] >= 0) continue;
      for (uint32_t other : group)
        if (cluster[other] >= 0 && cornerVertices[other] == cornerVertices[c]) {
          cluster[c] = cluster[other];
          break;
        }
      if (cluster[c] < 0) {
        // A group with no usable direction gets one zero sum. So each corner leaves with a valid
        // cluster, and Orthonormalize later picks the direction.
        if (static_cast<int>(sums.size()) == first) sums.push_back(D3DXVECTOR3(0, 0, 0));
        cluster[c] = first;
      }
    }
  }
  return cluster;
}

}  // namespace

// Lengths play no part, as both vectors are normalised first: creaseCos 0.5 allows up to 60
// degrees. A zero vector matches only another zero vector.
bool MeshTangents::CanSmoothTangentsChecker::operator()(const D3DXVECTOR3 &a, const D3DXVECTOR3 &b) const {
  if (IsZero(a) && IsZero(b)) return true;
  if (IsZero(a) || IsZero(b)) return false;
  const D3DXVECTOR3 ua = Unit(a), ub = Unit(b);
  return D3DXVec3Dot(&ua, &ub) >= creaseCos;
}

void MeshTangents::FaceFrames(const std::vector<Vertex> &vertices, const std::vector<uint32_t> &triangles,
                              float areaWeighting) {
  const std::size_t faces = triangles.size() / 3;
  m_FaceTangents.assign(faces, D3DXVECTOR3(0, 0, 0));
  m_FaceBinormals.assign(faces, D3DXVECTOR3(0, 0, 0));
  for (std::size_t f = 0; f < faces; ++f) {
    const Vertex &a = vertices[triangles[f * 3]], &b = vertices[triangles[f * 3 + 1]],
                 &c = vertices[triangles[f * 3 + 2]];
    const D3DXVECTOR3 e1 = b.position - a.position, e2 = c.position - a.position;
    const float du1 = b.s - a.s, dv1 = b.t - a.t, du2 = c.s - a.s, dv2 = c.t - a.t;
    // Twice the signed area of the triangle in texture space, and the determinant of the system e1
    // = du1 * T + dv1 * B, e2 = du2 * T + dv2 * B solved below.
    const float r = du1 * dv2 - du2 * dv1;
    // A face with collapsed texture coordinates keeps zero vectors, which Cluster leaves out of
    // the sums.
    if (std::fabs(r) <= kTiny || !std::isfinite(r)) continue;
    const D3DXVECTOR3 tangent = (e1 * dv2 - e2 * dv1) / r;
    const D3DXVECTOR3 binormal = (e2 * du1 - e1 * du2) / r;
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &e1, &e2);
    const float area = 0.5f * D3DXVec3Length(&cross);
    // Blends between equal faces at 0 and pure area at 1: with 0.25 and an area of 5 the weight is
    // 0.75 + 1.25 = 2.
    const float weight = (1.0f - areaWeighting) + areaWeighting * area;
    m_FaceTangents[f] = Unit(tangent) * weight;
    m_FaceBinormals[f] = Unit(binormal) * weight;
  }
}

std::vector<int> MeshTangents::SmoothFrames(const std::vector<Vertex> &vertices, bool respectSplits,
                                            const std::vector<D3DXVECTOR3> &faceVectors, float creaseCos,
                                            std::vector<D3DXVECTOR3> &sums) {
  std::vector<uint32_t> cornerVertices(m_Corners.size()), cornerFaces(m_Corners.size());
  for (std::size_t c = 0; c < m_Corners.size(); ++c) {
    cornerVertices[c] = m_Corners[c].vertex;
    cornerFaces[c] = m_Corners[c].face;
  }
  const auto groups = GroupCorners(vertices, cornerVertices, respectSplits);
  // Cluster numbers are positions in sums, so the array starts empty and must stay unchanged until
  // Build has read it.
  sums.clear();
  return Cluster(groups, cornerVertices, cornerFaces, faceVectors, CanSmoothTangentsChecker{creaseCos}, sums);
}

void MeshTangents::SmoothTangents(const std::vector<Vertex> &vertices, const Parameters &parameters) {
  const auto clusters =
      SmoothFrames(vertices, parameters.respectSplits, m_FaceTangents, parameters.tangentCreaseCos, m_TangentSums);
  for (std::size_t c = 0; c < m_Corners.size(); ++c) m_Corners[c].tangentGroup = clusters[c];
}

void MeshTangents::SmoothBinormals(const std::vector<Vertex> &vertices, const Parameters &parameters) {
  const auto clusters = SmoothFrames(vertices, parameters.respectSplits, m_FaceBinormals,
                                     parameters.binormalCreaseCos, m_BinormalSums);
  for (std::size_t c = 0; c < m_Corners.size(); ++c) m_Corners[c].binormalGroup = clusters[c];
}

void MeshTangents::Orthonormalize(Vertex &vertex) {
  D3DXVECTOR3 n = Unit(vertex.normal);
  if (IsZero(n)) n = D3DXVECTOR3(0, 0, 1);
  // Takes away the part along the normal, leaving the tangent in the surface plane.
  D3DXVECTOR3 t = vertex.tangent - n * D3DXVec3Dot(&n, &vertex.tangent);
  if (IsZero(t)) {
    // Any direction across the normal.
    const D3DXVECTOR3 axis = std::fabs(n.x) < 0.9f ? D3DXVECTOR3(1, 0, 0) : D3DXVECTOR3(0, 1, 0);
    // The axis is x unless the normal is close to it, then y. It is never parallel to the normal,
    // so this product cannot vanish.
    D3DXVec3Cross(&t, &axis, &n);
  }
  t = Unit(t);
  D3DXVECTOR3 nxt;
  D3DXVec3Cross(&nxt, &n, &t);
  // With the parts along n and t removed, what is left lies along nxt, in one direction or the
  // other.
  D3DXVECTOR3 b = vertex.binormal - n * D3DXVec3Dot(&n, &vertex.binormal) - t * D3DXVec3Dot(&t, &vertex.binormal);
  if (IsZero(b)) b = nxt;
  b = Unit(b);
  vertex.tangent = t;
  vertex.binormal = b;
  // With n = z and t = x, nxt is y. A binormal of (0, -3, 0) becomes (0, -1, 0) and gives -1, the
  // sign of mirrored texture coordinates.
  vertex.handedness = D3DXVec3Dot(&nxt, &b) < 0.0f ? -1.0f : 1.0f;
}

bool MeshTangents::Build(std::vector<Vertex> &vertices, std::vector<uint32_t> &triangles, std::vector<uint32_t> &remap,
                         const Parameters &parameters, bool *limited) {
  if (limited) *limited = false;
  const uint32_t vertexCount = static_cast<uint32_t>(vertices.size());
  // Indices after the last whole triangle are dropped: 8 indices leave 6.
  const std::size_t cornerCount = triangles.size() / 3 * 3;
  // Checked before anything is written, so on false the caller's vertices and triangles are
  // unchanged.
  for (std::size_t c = 0; c < cornerCount; ++c)
    if (triangles[c] >= vertexCount) return false;
  triangles.resize(cornerCount);

  FaceFrames(vertices, triangles, parameters.areaWeighting);
  m_Corners.resize(cornerCount);
  for (std::size_t c = 0; c < cornerCount; ++c)
    m_Corners[c] = Corner{triangles[c], static_cast<uint32_t>(c / 3), -1, -1};
  SmoothTangents(vertices, parameters);
  SmoothBinormals(vertices, parameters);

  // One new vertex per (old vertex, tangent group, binormal group); the first of each old vertex keeps its place.
  std::vector<int64_t> firstPair(vertexCount, -1);
  std::map<std::tuple<uint32_t, int, int>, uint32_t> extra;
  std::vector<uint32_t> cornerTarget(cornerCount);
  // The pair -1, -1 marks a vertex that no corner has claimed; real cluster numbers start at 0.
  std::vector<std::pair<int, int>> frames(vertexCount, {-1, -1});
  remap.resize(vertexCount);
  for (uint32_t v = 0; v < vertexCount; ++v) remap[v] = v;
  std::vector<std::pair<int, int>> extraFrames;
  for (std::size_t c = 0; c < cornerCount; ++c) {
    const Corner &corner = m_Corners[c];
    const std::pair<int, int> frame{corner.tangentGroup, corner.binormalGroup};
    if (frames[corner.vertex].first < 0) frames[corner.vertex] = frame;
    // Say vertex 5 of 8 has corners with frames (0, 0), (0, 0) and (3, 0). The first two keep
    // vertex 5; the third gets the new vertex 8, with remap[8] = 5. A later corner of vertex 5
    // with (3, 0) finds 8 in the map.
    if (frames[corner.vertex] == frame) {
      cornerTarget[c] = corner.vertex;
      continue;
    }
    const auto key = std::make_tuple(corner.vertex, frame.first, frame.second);
    auto found = extra.find(key);
    if (found == extra.end()) {
      found = extra.emplace(key, static_cast<uint32_t>(remap.size())).first;
      remap.push_back(corner.vertex);
      extraFrames.push_back(frame);
    }
    cornerTarget[c] = found->second;
  }
  if (remap.size() > parameters.maxVertices) {
    // Too many for the index size: no split, every corner keeps its vertex and the vertex its first frame.
    if (limited) *limited = true;
    remap.resize(vertexCount);
    extraFrames.clear();
    for (std::size_t c = 0; c < cornerCount; ++c) cornerTarget[c] = m_Corners[c].vertex;
  }

  std::vector<Vertex> result(remap.size());
  for (std::size_t i = 0; i < remap.size(); ++i) {
    result[i] = vertices[remap[i]];
    // Each added vertex put one entry in remap and one in extraFrames, so the two differ by
    // vertexCount.
    const std::pair<int, int> frame = i < vertexCount ? frames[i] : extraFrames[i - vertexCount];
    // A vertex used by no triangle starts from zero vectors and still gets a valid frame from its
    // normal.
    result[i].tangent = frame.first >= 0 ? Unit(m_TangentSums[frame.first]) : D3DXVECTOR3(0, 0, 0);
    result[i].binormal = frame.second >= 0 ? Unit(m_BinormalSums[frame.second]) : D3DXVECTOR3(0, 0, 0);
    Orthonormalize(result[i]);
  }
  vertices.swap(result);
  triangles.assign(cornerTarget.begin(), cornerTarget.end());
  return true;
}
