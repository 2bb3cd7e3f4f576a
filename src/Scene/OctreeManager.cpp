/*
 * Gathers the scene's unmoving geometry into an octree and culls it against the camera's frustum.
 * Build marks the objects static, which stops Object::UpdateTransform for them, takes their world
 * boxes and then builds the tree from these. World matrices must therefore be current before
 * Build, while Update needs only the finished tree. Exclusions have to be registered before Build,
 * as they are read only while objects are collected.
 */
#include "Engine/Scene/OctreeManager.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log.h"

namespace {

// Compares the type before casting, so null and plain objects both give null.
GeomObject* AsGeometry(Object* object) {
  return object && object->GetType() == Object::TypeGeomObject ? static_cast<GeomObject*>(object) : nullptr;
}

}  // namespace

COctreeManager::COctreeManager(Scene* scene) : m_Scene(scene) { m_Tree.BuildTree(0, 0); }

COctreeManager::~COctreeManager() {
  // The objects may outlive the manager: they must not call back into it.
  for (const auto& entry : m_Tree.GetEntries())
    if (GeomObject* geometry = AsGeometry(entry->object); geometry && geometry->m_Octree == &m_Tree)
      geometry->m_Octree = nullptr;
}

// Marks and adds every geometry object that has meshes and is neither a billboard, skinned nor
// excluded. Objects that serve as bones are noted on the way and released after the loop, since a
// bone may come before or after its mesh in name order.
void COctreeManager::CollectStaticObjects() {
  std::vector<Object*> moving;
  auto& objects = m_Scene->m_Objects;
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    GeomObject* geometry = AsGeometry(it->second);
    if (!geometry) continue;
    geometry->m_Octree = &m_Tree;
    // A billboard turns with the camera, so it must keep being updated.
    if (geometry->m_Meshes.empty() || geometry->m_Billboard) continue;
    bool skinned = false;
    for (const auto& mesh : geometry->m_Meshes) {
      if (!mesh->m_Bones.empty()) skinned = true;
      for (const Mesh::BoneRef& bone : mesh->m_Bones) {
        // A bone named like a non-geometry object stands for the next geometry object in name order.
        auto found = objects.find(bone.name);
        while (found != objects.end() && !AsGeometry(found->second)) ++found;
        if (found == objects.end()) continue;
        if (std::find(moving.begin(), moving.end(), found->second) == moving.end()) moving.push_back(found->second);
      }
    }
    // Bones move the vertices of a skinned object, so a box taken once would not hold.
    if (skinned) continue;
    if (std::find(m_ExcludedObjects.begin(), m_ExcludedObjects.end(), geometry) != m_ExcludedObjects.end()) continue;
    geometry->m_Static = true;
    // The zero box is a placeholder until UpdateBoundingPoints fills it in.
    m_Tree.AddObject(geometry, &geometry->m_Culled, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0));
  }
  for (Object* object : moving) object->MakeDynamic();
  if (m_Scene->m_Root) {
    // Whatever hangs below a moving top-level object has to move with it, so geometry just marked
    // static there is released again.
    const std::vector<Object*> topLevel = m_Scene->m_Root->m_Children;
    for (Object* child : topLevel)
      if (!child->m_Static) child->MakeDynamic();
  }
}

void COctreeManager::UpdateBoundingPoints() {
  for (const auto& entry : m_Tree.GetEntries()) {
    auto* geometry = static_cast<GeomObject*>(entry->object);
    if (geometry->m_Meshes.empty()) {
      CLog::Print("Error while updating bounding points for static object %s, object doesn't contain meshes.\n",
                  geometry->m_Name.c_str());
      // Without meshes there are no bounds to ask for, so the box shrinks to a point at the
      // origin.
      entry->boxMin = entry->boxMax = D3DXVECTOR3(0, 0, 0);
      continue;
    }
    entry->boxMax = geometry->GetWorldBoundsMax(false);
    entry->boxMin = geometry->GetWorldBoundsMin(false);
  }
}

void COctreeManager::Build(int kind, int depth) {
  // A second build starts over: the objects of the first are collected again.
  for (const auto& entry : m_Tree.GetEntries()) entry->object->m_Static = false;
  // Cleared only after the loop above, because the entries are the record of which objects were
  // made static.
  m_Tree.Clear();
  CollectStaticObjects();
  UpdateBoundingPoints();
  m_Tree.BuildTree(kind, depth);
}

// Takes new boxes and rebuilds from the objects already collected, without looking for others as
// Build does.
void COctreeManager::BuildTree(int kind, int depth) {
  UpdateBoundingPoints();
  m_Tree.BuildTree(kind, depth);
}

void COctreeManager::Update() {
  Camera* camera = m_Scene->m_ActiveCamera;
  // With no active camera, the frustum planes shared by the Camera class serve instead.
  m_Tree.Cull(camera ? camera->m_Frustum : Camera::GetFrustumPlanes());
}

void COctreeManager::SetEnabled(bool enabled) {
  // Flags are cleared on switching off, or objects culled last would keep their mark.
  if (m_Tree.m_Enabled && !enabled) m_Tree.ClearCulledFlags();
  m_Tree.m_Enabled = enabled;
}

int COctreeManager::GetCulledCount() const { return m_Tree.GetCulledCount(); }

void COctreeManager::ClearCulledFlags() { m_Tree.ClearCulledFlags(); }

void COctreeManager::SetMeshFlag(bool value) {
  for (const auto& entry : m_Tree.GetEntries())
    for (const auto& mesh : static_cast<GeomObject*>(entry->object)->m_Meshes) mesh->m_OctreeFlag = value;
}

void COctreeManager::RemoveStaticObject(GeomObject* object) { m_Tree.RemoveObject(object); }

void COctreeManager::RemoveStaticObject(Object* object) {
  if (GeomObject* geometry = AsGeometry(object)) RemoveStaticObject(geometry);
}

void COctreeManager::AddExcludedObject(Object* object) { m_ExcludedObjects.push_back(object); }

// The name is looked up at once, so the object must already be in the scene; an unknown name is
// logged and has no effect.
void COctreeManager::AddExcludedStaticObject(const std::string& name) {
  if (Object* object = m_Scene->FindObject(name, Object::TypeObject)) {
    m_ExcludedObjects.push_back(object);
    return;
  }
  CLog::Print("Error at function COctreeManager::AddExcludedStaticObject no object with name %s\n", name.c_str());
}

void COctreeManager::DrawStatistics() {
  char text[64];
  const D3DXCOLOR white(1, 1, 1, 1);
  std::snprintf(text, sizeof text, "Total object count: %zu", m_Tree.GetEntries().size());
  CDebugInfo::Instance()->DrawText(200, 100, text, white);
  std::snprintf(text, sizeof text, "Cctree occluded count: %d", GetCulledCount());
  CDebugInfo::Instance()->DrawText(200, 120, text, white);
}

void COctreeManager::DrawDebug() {
  DrawStatistics();
  if (m_Tree.GetRoot()) m_Tree.GetRoot()->DrawDebug();
  // Draws the box of each entry as last computed, whether or not it is culled.
  for (const auto& entry : m_Tree.GetEntries()) DrawBox(D3DXCOLOR(1, 1, 1, 1), entry->boxMin, entry->boxMax);
}

void COctreeManager::DumpStaticObjects() {
  static const char Rule[] = "==================================================\n";
  CLog::Print("%s", Rule);
  CLog::Print("= Scene static objects (%d)\n", static_cast<int>(m_Tree.GetEntries().size()));
  int number = 0;
  for (const auto& entry : m_Tree.GetEntries())
    CLog::Print("(% 4i) Static object: \"%s\"\n", ++number, entry->object->m_Name.c_str());
  CLog::Print("%s", Rule);
}
