#pragma once
// The scene's static geometry in a tree of boxes (octree or quadtree of a chosen depth), culled once a frame
// against the camera's frustum with one test per node; plus its counters, debug boxes and log list.

#include <string>
#include <vector>

#include "Engine/Graphics/StaticOctree.h"

class GeomObject;
class Object;
class Scene;

class COctreeManager {
public:
  explicit COctreeManager(Scene* scene);
  COctreeManager(const COctreeManager&) = delete;
  COctreeManager& operator=(const COctreeManager&) = delete;
  ~COctreeManager();

  // Geometry objects with meshes that are neither billboards, nor skinned, nor excluded become static; the
  // bones of skinned ones and everything under a non-static top-level object become dynamic.
  void CollectStaticObjects();
  // Each entry's world box over its own meshes; an object without meshes gets an empty box and a log line.
  void UpdateBoundingPoints();
  // Collects, measures and builds the tree (kind 1 octree, 2 quadtree, any other a single node), in place of
  // an earlier build: the old entries and nodes go.
  void Build(int kind, int depth);
  void BuildTree(int kind, int depth);
  // The frame's pass against the published frustum planes.
  void Update();
  // Off clears every culled flag; on again leaves them until the next update.
  void SetEnabled(bool enabled);
  int GetCulledCount() const;
  void ClearCulledFlags();
  void SetMeshFlag(bool value);
  void RemoveStaticObject(GeomObject* object);
  void RemoveStaticObject(Object* object);
  void AddExcludedObject(Object* object);
  void AddExcludedStaticObject(const std::string& name);
  void DrawStatistics();
  void DrawDebug();
  void DumpStaticObjects();

  bool IsEnabled() const { return m_Tree.m_Enabled; }
  std::size_t GetStaticObjectCount() const { return m_Tree.GetEntries().size(); }
  const OctreeNode* GetRoot() const { return m_Tree.GetRoot(); }
  const std::vector<Object*>& GetExcludedObjects() const { return m_ExcludedObjects; }

private:
  Scene* m_Scene;
  // The entries, the nodes and the enabled flag; the objects reach it through their octree pointer.
  StaticOctree m_Tree;
  std::vector<Object*> m_ExcludedObjects;
};
