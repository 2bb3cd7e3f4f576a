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

class OctreeNode {
public:
  // A node of the box [boxMin, boxMax], with no children and no objects, visible.
  static std::unique_ptr<OctreeNode> Create(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax);

  // Against six planes (a point p is inside a plane when a·p.x + b·p.y + c·p.z + d > 0).
  void Cull(const D3DXPLANE* planes);
  // Takes the object out of this node and every node below it.
  void RemoveObject(const Object* object);

  std::vector<std::unique_ptr<OctreeNode>> m_Children;
  // Every object that overlaps the node's box, so an object is listed at every level down to its leaves.
  std::vector<OctreeEntry*> m_Objects;
  D3DXVECTOR3 m_Corners[8];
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

  bool HasObjects() const { return !m_Entries.empty(); }
  const OctreeNode* GetRoot() const { return m_Root.get(); }

  bool m_Enabled = true;

private:
  void Build();

  std::vector<std::unique_ptr<OctreeEntry>> m_Entries;
  std::unique_ptr<OctreeNode> m_Root;
  bool m_Dirty = false;
};
