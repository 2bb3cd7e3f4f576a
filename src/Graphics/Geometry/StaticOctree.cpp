#include "Engine/Graphics/StaticOctree.h"

#include <algorithm>
#include <cfloat>

#include "Engine/Graphics/DebugInfo.h"

namespace {

bool Overlaps(const OctreeEntry& entry, const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax) {
  return entry.boxMin.x <= boxMax.x && entry.boxMax.x >= boxMin.x && entry.boxMin.y <= boxMax.y &&
         entry.boxMax.y >= boxMin.y && entry.boxMin.z <= boxMax.z && entry.boxMax.z >= boxMin.z;
}

// Splits a node into the octants that hold objects, as long as splitting separates them.
void Subdivide(OctreeNode& node, const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, int depth) {
  if (depth >= StaticOctree::MaxDepth || node.m_Objects.size() <= StaticOctree::LeafObjects) return;
  const D3DXVECTOR3 centre = (boxMin + boxMax) * 0.5f;
  std::vector<std::unique_ptr<OctreeNode>> children;
  std::vector<std::pair<D3DXVECTOR3, D3DXVECTOR3>> boxes;
  bool separates = false;
  for (int octant = 0; octant < 8; ++octant) {
    const D3DXVECTOR3 lo((octant & 1) ? centre.x : boxMin.x, (octant & 2) ? centre.y : boxMin.y,
                         (octant & 4) ? centre.z : boxMin.z);
    const D3DXVECTOR3 hi((octant & 1) ? boxMax.x : centre.x, (octant & 2) ? boxMax.y : centre.y,
                         (octant & 4) ? boxMax.z : centre.z);
    std::unique_ptr<OctreeNode> child = OctreeNode::Create(lo, hi);
    for (OctreeEntry* entry : node.m_Objects)
      if (Overlaps(*entry, lo, hi)) child->m_Objects.push_back(entry);
    if (child->m_Objects.empty()) continue;
    separates = separates || child->m_Objects.size() < node.m_Objects.size();
    children.push_back(std::move(child));
    boxes.emplace_back(lo, hi);
  }
  // When every octant holds all the objects (large objects), a split only repeats them.
  if (!separates) return;
  node.m_Children = std::move(children);
  for (std::size_t i = 0; i < node.m_Children.size(); ++i)
    Subdivide(*node.m_Children[i], boxes[i].first, boxes[i].second, depth + 1);
}

// The corner order the nodes and the debug boxes share.
void Corners(const D3DXVECTOR3& lo, const D3DXVECTOR3& hi, D3DXVECTOR3* c) {
  c[0] = D3DXVECTOR3(lo.x, lo.y, lo.z);
  c[1] = D3DXVECTOR3(hi.x, hi.y, hi.z);
  c[2] = D3DXVECTOR3(lo.x, lo.y, hi.z);
  c[3] = D3DXVECTOR3(lo.x, hi.y, hi.z);
  c[4] = D3DXVECTOR3(hi.x, lo.y, hi.z);
  c[5] = D3DXVECTOR3(hi.x, lo.y, lo.z);
  c[6] = D3DXVECTOR3(hi.x, hi.y, lo.z);
  c[7] = D3DXVECTOR3(lo.x, hi.y, lo.z);
}

bool Contains(const D3DXVECTOR3& lo, const D3DXVECTOR3& hi, const OctreeEntry& entry) {
  return hi.x >= entry.boxMax.x && hi.y >= entry.boxMax.y && hi.z >= entry.boxMax.z && entry.boxMin.x >= lo.x &&
         entry.boxMin.y >= lo.y && entry.boxMin.z >= lo.z;
}

void SetCulled(const std::vector<OctreeEntry*>& entries, bool culled) {
  for (OctreeEntry* entry : entries)
    if (entry->culled) *entry->culled = culled;
}

}  // namespace

std::unique_ptr<OctreeNode> OctreeNode::Create(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax) {
  auto node = std::make_unique<OctreeNode>();
  node->SetBox(boxMin, boxMax);
  return node;
}

void OctreeNode::SetBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax) {
  m_BoxMin = boxMin;
  m_BoxMax = boxMax;
  Corners(boxMin, boxMax, m_Corners);
}

void OctreeNode::Build(const std::vector<OctreeEntry*>& source, int kind, const OctreeNode* parent, int depth) {
  if (!parent) {
    m_Objects = source;
    // Without entries the root keeps an empty box at the origin.
    D3DXVECTOR3 hi(0, 0, 0), lo(0, 0, 0);
    if (!source.empty()) hi = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX), lo = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
    for (const OctreeEntry* entry : source) {
      D3DXVec3Maximize(&hi, &hi, &entry->boxMax);
      D3DXVec3Minimize(&lo, &lo, &entry->boxMin);
    }
    m_BoxMin = lo;
    m_BoxMax = hi;
  } else {
    m_Objects.clear();
    for (OctreeEntry* entry : source)
      if (Contains(m_BoxMin, m_BoxMax, *entry)) m_Objects.push_back(entry);
  }
  Corners(m_BoxMin, m_BoxMax, m_Corners);
  m_Children.clear();
  // A depth below zero is spent as well: the recursion ends either way.
  if (depth <= 0) return;
  const int count = ChildCount(kind);
  const D3DXVECTOR3 half = (m_BoxMax - m_BoxMin) * 0.5f;
  const D3DXVECTOR3 centre = (m_BoxMin + m_BoxMax) * 0.5f;
  for (int i = 0; i < count; ++i) {
    // Child i: x lower for even i, y upper for i % 4 < 2, z upper for i < 4 (the quadtree keeps z whole).
    const bool upperX = (i & 1) != 0, upperY = (i % 4) < 2, upperZ = i < 4;
    D3DXVECTOR3 lo = m_BoxMin, hi = m_BoxMax;
    if (kind == KindQuadtree) {
      (upperX ? lo.x : hi.x) = upperX ? m_BoxMax.x - half.x : m_BoxMin.x + half.x;
      (upperY ? lo.y : hi.y) = upperY ? m_BoxMax.y - half.y : m_BoxMin.y + half.y;
    } else {
      (upperX ? lo.x : hi.x) = centre.x;
      (upperY ? lo.y : hi.y) = centre.y;
      (upperZ ? lo.z : hi.z) = centre.z;
    }
    auto child = std::make_unique<OctreeNode>();
    child->m_BoxMin = lo;
    child->m_BoxMax = hi;
    OctreeNode& built = *child;
    m_Children.push_back(std::move(child));
    built.Build(m_Objects, kind, this, depth - 1);
  }
}

void OctreeNode::TestVisibility(const D3DXPLANE* planes) {
  m_Visible = true;
  m_FullyInside = false;
  int inside = 0;
  for (int p = 0; p < 6; ++p) {
    int here = 0;
    for (const D3DXVECTOR3& corner : m_Corners)
      if (D3DXPlaneDotCoord(&planes[p], &corner) > 0.0f) ++here;
    inside += here;
    if (here == 0) {
      m_Visible = false;
      break;
    }
  }
  if (inside == 48) m_FullyInside = true;
}

void OctreeNode::MarkVisibility(const D3DXPLANE* planes) {
  if (m_Objects.empty()) return;
  TestVisibility(planes);
  if (m_FullyInside) {
    SetCulled(m_Objects, false);
  } else if (!m_Visible) {
    SetCulled(m_Objects, true);
  } else {
    // Partly visible: the children decide; a leaf leaves its objects as the frame's reset set them.
    for (auto& child : m_Children) child->MarkVisibility(planes);
  }
}

void OctreeNode::DrawDebug() const {
  if (m_Children.empty() && m_Objects.empty()) DrawBox(D3DXCOLOR(1, 0, 0, 1), m_BoxMin, m_BoxMax);
  for (const auto& child : m_Children) child->DrawDebug();
}

void DrawBox(const D3DXCOLOR& colour, const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax) {
  static constexpr int Edges[12][2] = {{7, 3}, {3, 1}, {1, 6}, {6, 7}, {0, 2}, {2, 4},
                                       {4, 5}, {5, 0}, {7, 0}, {3, 2}, {1, 4}, {6, 5}};
  D3DXVECTOR3 c[8];
  Corners(boxMin, boxMax, c);
  CDebugInfo* debug = CDebugInfo::Instance();
  for (const auto& edge : Edges) debug->AddLine(c[edge[0]], c[edge[1]], colour);
}

void OctreeNode::RemoveObject(const Object* object) {
  const auto found = std::find_if(m_Objects.begin(), m_Objects.end(),
                                  [object](const OctreeEntry* entry) { return entry->object == object; });
  if (found != m_Objects.end()) m_Objects.erase(found);
  for (auto& child : m_Children) child->RemoveObject(object);
}

void StaticOctree::AddObject(Object* object, bool* culled, const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax) {
  m_Entries.push_back(std::make_unique<OctreeEntry>(OctreeEntry{object, culled, boxMin, boxMax}));
  m_Dirty = true;
}

void StaticOctree::RemoveObject(const Object* object) {
  const auto found = std::find_if(m_Entries.begin(), m_Entries.end(),
                                  [object](const auto& entry) { return entry->object == object; });
  if (found == m_Entries.end()) return;
  if (m_Root) m_Root->RemoveObject(object);
  if ((*found)->culled) *(*found)->culled = false;
  m_Entries.erase(found);
}

void StaticOctree::Build() {
  m_Dirty = false;
  m_Root.reset();
  if (m_Entries.empty()) return;
  D3DXVECTOR3 lo = m_Entries.front()->boxMin, hi = m_Entries.front()->boxMax;
  for (const auto& entry : m_Entries) {
    D3DXVec3Minimize(&lo, &lo, &entry->boxMin);
    D3DXVec3Maximize(&hi, &hi, &entry->boxMax);
  }
  m_Root = OctreeNode::Create(lo, hi);
  for (const auto& entry : m_Entries) m_Root->m_Objects.push_back(entry.get());
  Subdivide(*m_Root, lo, hi, 0);
}

void StaticOctree::Cull(const D3DXPLANE* planes) {
  if (!m_Enabled || m_Entries.empty()) return;
  if (m_Dirty) Build();
  ClearCulledFlags();
  m_Root->MarkVisibility(planes);
}

void StaticOctree::BuildTree(int kind, int depth) {
  m_Root = std::make_unique<OctreeNode>();
  std::vector<OctreeEntry*> entries;
  entries.reserve(m_Entries.size());
  for (const auto& entry : m_Entries) entries.push_back(entry.get());
  m_Root->Build(entries, kind, nullptr, depth);
  m_Dirty = false;
}

void StaticOctree::Clear() {
  ClearCulledFlags();
  m_Root.reset();
  m_Entries.clear();
  m_Dirty = false;
}

void StaticOctree::ClearCulledFlags() {
  for (const auto& entry : m_Entries)
    if (entry->culled) *entry->culled = false;
}

int StaticOctree::GetCulledCount() const {
  int count = 0;
  for (const auto& entry : m_Entries)
    if (entry->culled && *entry->culled) ++count;
  return count;
}
