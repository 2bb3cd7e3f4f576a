// The scene's octree, occluder and small accessor operations.
#include <iterator>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Scene/Scene.h"

void Scene::BuildOctree(int kind, int depth) { m_Octree->Build(kind, depth); }
void Scene::RemoveStaticObject(GeomObject* object) { m_Octree->RemoveStaticObject(object); }
void Scene::RemoveStaticObject(Object* object) { m_Octree->RemoveStaticObject(object); }
void Scene::AddExcludedObject(Object* object) { m_Octree->AddExcludedObject(object); }
void Scene::AddExcludedStaticObject(const std::string& name) { m_Octree->AddExcludedStaticObject(name); }
void Scene::DrawOctreeDebug() { m_Octree->DrawDebug(); }
void Scene::SetOctreeEnabled(bool enabled) { m_Octree->SetEnabled(enabled); }
// Scene::Update makes the same call, but only while a camera is active.
void Scene::UpdateOctree() { m_Octree->Update(); }
int Scene::GetCulledCount() { return m_Octree->GetCulledCount(); }
void Scene::DumpStaticObjects() { m_Octree->DumpStaticObjects(); }
void Scene::EnableOccluders() { m_OccluderSet->Enable(); }
void Scene::DisableOccluders() { m_OccluderSet->Disable(); }

// The pattern is not checked here; a malformed one is logged each time MatchesPattern tries it.
void Scene::AddNamePattern(const std::string& pattern) { m_Patterns.push_back(pattern); }

void Scene::SetPackName(const std::string& name) {
  // Replaces the name LoadSceneFile recorded for its first pack. A non-empty name set before a
  // load is kept by that load.
  if (&name != &m_FirstFile) m_FirstFile = name;
}

// Indices follow the map's order, so adding a material can shift them. With three materials, 0 to
// 2 are valid and 3 gives null.
Material* Scene::GetMaterialByIndex(unsigned n) {
  if (n >= m_Materials.size()) return nullptr;
  return std::next(m_Materials.begin(), n)->second;
}
