/*
 * Gives one interface to scene objects kept by name in either a multimap or a map, and takes
 * objects out of the scene. The table borrows the container, the render queue and the camera, and
 * its methods try whichever container was supplied. Deleting goes through the scene interface
 * first and then cuts the remaining links before the memory is freed.
 */
#include "Engine/Graphics/EffectObjects/SceneObjects.h"

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/RenderQueue.h"
#include "Engine/Graphics/StaticOctree.h"
#include "Engine/Scene/Object.h"

CSceneObjectTable::CSceneObjectTable(std::multimap<std::string, Object *> *objects, RenderQueue *queue)
    : m_Multi(objects), m_Queue(queue) {}

CSceneObjectTable::CSceneObjectTable(std::map<std::string, Object *> *objects, RenderQueue *queue)
    : m_Unique(objects), m_Queue(queue) {}

void CSceneObjectTable::ForEachObject(const std::function<void(const std::string &, Object *)> &callback) {
  // A copy: the callback may remove what it visits.
  std::vector<std::pair<std::string, Object *>> entries;
  if (m_Multi) entries.assign(m_Multi->begin(), m_Multi->end());
  if (m_Unique) entries.assign(m_Unique->begin(), m_Unique->end());
  // The copied pointers are not refreshed, so a callback must not delete an object that is still
  // to be visited.
  for (const auto &[name, object] : entries) callback(name, object);
}

// TypeObject accepts every kind. Among equal names in the multimap the earliest inserted match
// wins, and null entries are passed over.
Object *CSceneObjectTable::FindObject(const std::string &name, int kind) {
  auto accepts = [kind](Object *object) {
    return object && (kind == Object::TypeObject || object->GetType() == kind);
  };
  if (m_Multi) {
    auto range = m_Multi->equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
      if (accepts(it->second)) return it->second;
  }
  if (m_Unique) {
    auto it = m_Unique->find(name);
    if (it != m_Unique->end() && accepts(it->second)) return it->second;
  }
  return nullptr;
}

void CSceneObjectTable::RemoveObject(Object *object) {
  if (!object) return;
  auto eraseFrom = [object](auto *table) {
    if (!table) return false;
    // The tables are keyed by name, so finding a pointer takes a linear scan. Erasing invalidates
    // the iterator, hence the return at once; one entry goes per call.
    for (auto it = table->begin(); it != table->end(); ++it)
      if (it->second == object) {
        table->erase(it);
        return true;
      }
    return false;
  };
  const bool found = eraseFrom(m_Multi) || eraseFrom(m_Unique);
  if (found && m_Queue && object->GetType() == Object::TypeGeomObject)
    m_Queue->RemoveObject(*static_cast<GeomObject *>(object));
  // Done even if no table held the object, so the camera pointer cannot outlive it.
  if (m_Camera == object) m_Camera = nullptr;
}

const float *CSceneObjectTable::GetCameraPosition() {
  if (!m_Camera) return nullptr;
  const D3DXVECTOR3 *position = m_Camera->GetPosition();
  return position ? &position->x : nullptr;
}

void DeleteSceneObject(ISceneObjects &scene, Object *object) {
  if (!object) return;
  // The object must still be intact here, since RemoveObject asks for its type.
  scene.RemoveObject(object);
  if (object->m_Parent) object->m_Parent->RemoveChild(object);
  // Children must not point at a parent that is gone.
  for (Object *child : object->m_Children)
    if (child && child->m_Parent == object) child->m_Parent = nullptr;
  if (object->GetType() == Object::TypeGeomObject) {
    auto *geom = static_cast<GeomObject *>(object);
    // The octree keeps raw pointers: it must not cull a deleted object.
    if (geom->m_Octree) {
      geom->m_Octree->RemoveObject(geom);
      geom->m_Octree = nullptr;
    }
  }
  delete object;
}
