#include "Engine/Graphics/StaticOctree.h"

#include <algorithm>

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

void SetCulled(const std::vector<OctreeEntry*>& entries, bool culled) {
  for (OctreeEntry* entry : entries)
    if (entry->culled) *entry->culled = culled;
}

}  // namespace

std::unique_ptr<OctreeNode> OctreeNode::Create(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax) {
  auto node = std::make_unique<OctreeNode>();
  for (int i = 0; i < 8; ++i)
    node->m_Corners[i] = D3DXVECTOR3((i & 1) ? boxMax.x : boxMin.x, (i & 2) ? boxMax.y : boxMin.y,
                                     (i & 4) ? boxMax.z : boxMin.z);
  return node;
}

void OctreeNode::Cull(const D3DXPLANE* planes) {
  if (m_Objects.empty()) return;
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

  if (m_FullyInside) {
    SetCulled(m_Objects, false);
  } else if (!m_Visible) {
    SetCulled(m_Objects, true);
  } else {
    // Partly visible: the children decide; a leaf leaves its objects as the frame's reset set them.
    for (auto& child : m_Children) child->Cull(planes);
  }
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
  for (const auto& entry : m_Entries)
    if (entry->culled) *entry->culled = false;
  m_Root->Cull(planes);
}
