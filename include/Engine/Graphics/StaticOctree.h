#pragma once
// The octree of the scene's static objects: each frame its nodes are tested against the six view-frustum planes
// and the objects of nodes wholly outside are marked culled, those of nodes wholly inside not culled.

#include <memory>
#include <vector>

#include <d3dx9math.h>

class Object;

// An object of the octree with its world bounds and the flag that culling writes (the geometry object's).
struct OctreeEntry {
  Object* object;
  bool* culled;
  D3DXVECTOR3 boxMin;
  D3DXVECTOR3 boxMax;
};
using StaticObjectEntry = OctreeEntry;

// Draws the twelve edges of the box as debug lines.
void DrawBox(const D3DXCOLOR& colour, const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax);

class OctreeNode {
public:
  // Subdivisions for Build: all three axes, or x and y only (the whole z range kept).
  static constexpr int KindOctree = 1;
  static constexpr int KindQuadtree = 2;
  static int ChildCount(int kind) { return kind == KindOctree ? 8 : kind == KindQuadtree ? 4 : 0; }

  // A node of the box [boxMin, boxMax], with no children and no objects, visible.
  static std::unique_ptr<OctreeNode> Create(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax);

  // Fills the node from source and subdivides it depth levels deep, whether or not a child holds anything.
  // Without a parent the node takes every source entry and the box around them; a child takes the entries
  // whose box lies inside its own (faces included), so an entry across a child boundary stays in the parent.
  void Build(const std::vector<OctreeEntry*>& source, int kind, const OctreeNode* parent, int depth);
  // Against six planes (a point p is inside a plane when a·p.x + b·p.y + c·p.z + d > 0): sets the flags only.
  void TestVisibility(const D3DXPLANE* planes);
  // The test, then the objects of a node wholly inside are not culled, of a node wholly outside culled; a
  // partly visible node leaves it to its children. A node without objects keeps its previous flags.
  void MarkVisibility(const D3DXPLANE* planes);
  void Cull(const D3DXPLANE* planes) { MarkVisibility(planes); }
  // Takes the object out of this node and every node below it.
  void RemoveObject(const Object* object);
  // The boxes of the empty leaves in red, through the whole tree.
  void DrawDebug() const;

  void SetBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax);
  const D3DXVECTOR3& GetBoxMax() const { return m_BoxMax; }
  const D3DXVECTOR3& GetBoxMin() const { return m_BoxMin; }
  void SetBoxMax(const D3DXVECTOR3& boxMax) { SetBox(m_BoxMin, boxMax); }
  void SetBoxMin(const D3DXVECTOR3& boxMin) { SetBox(boxMin, m_BoxMax); }
  bool IsVisible() const { return m_Visible; }
  bool IsFullyInside() const { return m_FullyInside; }

  std::vector<std::unique_ptr<OctreeNode>> m_Children;
  // Every object that overlaps the node's box, so an object is listed at every level down to its leaves.
  std::vector<OctreeEntry*> m_Objects;
  // min-min-min, max-max-max, then the other six.
  D3DXVECTOR3 m_Corners[8] = {};
  D3DXVECTOR3 m_BoxMax{0, 0, 0};
  D3DXVECTOR3 m_BoxMin{0, 0, 0};
  bool m_Visible = true;
  bool m_FullyInside = false;
};

class StaticOctree {
public:
  // Deepest level of subdivision, and how many objects a node may list before it is split.
  static constexpr int MaxDepth = 8;
  static constexpr std::size_t LeafObjects = 8;

  // Adds an object with its world bounds; the tree is rebuilt at the next cull.
  void AddObject(Object* object, bool* culled, const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax);
  // Takes the object out of the tree and clears its culled flag.
  void RemoveObject(const Object* object);
  // The frame's culling: every object's flag reset to not culled, then the tree culled from the root.
  void Cull(const D3DXPLANE* planes);
  // A tree of the given kind and depth over the entries as they are now, in place of any earlier one; a cull
  // then keeps it until an object is added.
  void BuildTree(int kind, int depth);
  // Every entry and the tree go; the flags of the objects are cleared.
  void Clear();
  void ClearCulledFlags();
  int GetCulledCount() const;

  bool HasObjects() const { return !m_Entries.empty(); }
  const OctreeNode* GetRoot() const { return m_Root.get(); }
  const std::vector<std::unique_ptr<OctreeEntry>>& GetEntries() const { return m_Entries; }

  bool m_Enabled = true;

private:
  void Build();

  std::vector<std::unique_ptr<OctreeEntry>> m_Entries;
  std::unique_ptr<OctreeNode> m_Root;
  bool m_Dirty = false;
};
