/*
 * Lets Lua scripts look up, list and clone the objects of one scene. The two lookups search the
 * wrappers already made and go to the scene only when none fits; MakeWrapper then ties a wrapper
 * to the object and caches it under the object's name. The listing calls share FillTable, which
 * matches names against a regular expression. CloneUnitObject copies a geometry subtree through
 * CloneUnitHierarchy, with CloneName deciding each new name, so that the cloned objects and the
 * bone references in their meshes agree.
 */
#include "Engine/Script/ScriptScene.h"

#include <cstring>
#include <deque>
#include <regex>
#include <set>
#include <unordered_map>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Script/ScriptObject.h"

using namespace ScriptBinding;

void lua_Scene::Register(lua_State *L, NativeOwner *owner) {
  static const Method methods[] = {
      {"GetObject", &Call<lua_Scene, &lua_Scene::GetObject>},
      {"GetGeomObject", &Call<lua_Scene, &lua_Scene::GetGeomObject>},
      {"FillTableWithObjectNames", &Call<lua_Scene, &lua_Scene::FillTableWithObjectNames>},
      {"FillTableWithGeomObjectNames", &Call<lua_Scene, &lua_Scene::FillTableWithGeomObjectNames>},
      {"CloneUnitObject", &Call<lua_Scene, &lua_Scene::CloneUnitObject>},
      {"HasObject", &Call<lua_Scene, &lua_Scene::HasObject>},
  };
  RegisterClass(L, ClassName, methods, std::size(methods), &Construct<lua_Scene>, owner);
}

// Leaves one value on the stack either way, the wrapper or nil, which is why the callers can
// ignore the result and return 1.
bool lua_Scene::MakeWrapper(lua_State *L, const char *className, Object *object) {
  // The block holds the pointer as the class made it.
  void *native = MakeThroughGlobal(L, className);
  // A void pointer has to be cast back to the class it was made from. Casting a geometry wrapper
  // straight to lua_Object would skip any base-class pointer adjustment.
  lua_Object *wrapper = std::strcmp(className, lua_GeomObject::ClassName) == 0 ? static_cast<lua_GeomObject *>(native)
                                                                              : static_cast<lua_Object *>(native);
  if (!wrapper) {
    lua_pushnil(L);
    return false;
  }
  wrapper->object = object;
  wrapper->scene = scene;
  StoreCached(L, object->m_Name);
  bool known = false;
  for (lua_Object *made : wrappers) known = known || made == wrapper;
  if (!known) wrappers.push_back(wrapper);
  PushCached(L, object->m_Name);
  return true;
}

int lua_Scene::GetObject(lua_State *L) {
  std::string name;
  if (!PopString(L, name)) {
    CLog::Print("Error in function Scene:GetObject bad parameters\n");
    lua_pushnil(L);
    return 1;
  }
  // Wrappers of either kind count here, so one made earlier by GetGeomObject also answers
  // GetObject.
  for (lua_Object *made : wrappers)
    if (made->object && made->object->m_Name == name) {
      PushCached(L, name);
      return 1;
    }
  Object *object = scene ? scene->FindObject(name, Object::TypeObject) : nullptr;
  if (!object) {
    CLog::Print("Error in function Scene:GetObject() no object with name \"%s\"\n", name.c_str());
    lua_pushnil(L);
    return 1;
  }
  MakeWrapper(L, lua_Object::ClassName, object);
  return 1;
}

int lua_Scene::GetGeomObject(lua_State *L) {
  std::string name;
  if (!PopString(L, name)) {
    CLog::Print("Error in function Scene:GetObject bad parameters\n");
    lua_pushnil(L);
    return 1;
  }
  for (lua_Object *made : wrappers) {
    if (!made->object || made->object->m_Name != name) continue;
    if (made->kind == lua_Object::KindGeomObject) {
      PushCached(L, name);
      return 1;
    }
    // A plain wrapper of that name does not end the search: the loop goes on in case a geometry
    // wrapper follows, and otherwise one is made below.
    CLog::Print("Warning. There is object and GeomObject in scene with name \"%s\"\n", name.c_str());
  }
  Object *object = scene ? scene->FindObject(name, Object::TypeGeomObject) : nullptr;
  if (!object) {
    CLog::Print("Error in function Scene:GetGeomObject() no object with name \"%s\"\n", name.c_str());
    lua_pushnil(L);
    return 1;
  }
  MakeWrapper(L, lua_GeomObject::ClassName, object);
  return 1;
}

int lua_Scene::FillTable(lua_State *L, bool geometryOnly, const char *function, const char *stackName) {
  std::string pattern;
  if (!PopString(L, pattern)) {
    CLog::Print("Error at function %s bad parameter 1, expected string.\n", function);
    return 0;
  }
  if (lua_gettop(L) != 1 || !lua_istable(L, 1)) {
    lua_settop(L, 0);
    CLog::Print("Error at function %s invalid parameter count.\n", function);
    return 0;
  }
  std::vector<const std::string *> names;
  try {
    const std::regex expression(pattern, std::regex::ECMAScript);
    if (scene)
      for (const auto &[name, object] : scene->m_Objects) {
        if (!object || (geometryOnly && object->GetType() != Object::TypeGeomObject)) continue;
        // The whole name has to match: Box finds Box but not Box01, while Box.* finds both. The
        // pointers refer to keys in m_Objects, so the scene must not change until the names are
        // copied into Lua.
        if (std::regex_match(name, expression)) names.push_back(&name);
      }
  } catch (const std::regex_error &) {
    CLog::Print("Error at function %s bad pattern \"%s\".\n", function, pattern.c_str());
    // Matching can throw as well as compiling the pattern, so partial results are dropped and the
    // script gets a count of 0.
    names.clear();
  }
  // Lua arrays start at 1. Entries beyond the new count are left alone: a table that held five
  // names and now receives three keeps the old fourth and fifth, so the returned count marks the
  // valid part.
  for (std::size_t i = 0; i < names.size(); ++i) {
    lua_pushlstring(L, names[i]->data(), names[i]->size());
    lua_rawseti(L, 1, static_cast<int>(i + 1));
  }
  lua_pop(L, 1);
  lua_pushinteger(L, static_cast<lua_Integer>(names.size()));
  CheckStack(L, 1, stackName);
  return 1;
}

int lua_Scene::FillTableWithObjectNames(lua_State *L) {
  return FillTable(L, false, "CUnit::FillTableWithObjects", "Scene::FillTableWithObjects");
}

int lua_Scene::FillTableWithGeomObjectNames(lua_State *L) {
  return FillTable(L, true, "Scene::FillTableWithGeomObjectNames", "Scene::FillTableWithGeomObjectNames");
}

int lua_Scene::HasObject(lua_State *L) {
  std::string name;
  if (!PopString(L, name)) {
    CLog::Print("Error in function Scene:GetObject bad parameters\n");
    lua_pushboolean(L, 0);
    return 1;
  }
  bool found = false;
  if (scene) {
    auto it = scene->m_Objects.find(name);
    // A key whose object pointer is null counts as absent.
    found = it != scene->m_Objects.end() && it->second;
  }
  lua_pushboolean(L, found);
  return 1;
}

// The suffix goes in front of a trailing _Dummy01 or _Bip01, so that the ending survives:
// Orc_Bip01 with _2 becomes Orc_2_Bip01, while Orc_Bip01_Head becomes Orc_Bip01_Head_2. A name
// that is nothing but _Bip01 fails the pattern, because .+ needs a character, and takes the suffix
// at its end.
std::string lua_Scene::CloneName(const std::string &name, const std::string &suffix) {
  static const std::regex skeleton("(.+)(_Dummy01|_Bip01)", std::regex::ECMAScript);
  std::smatch parts;
  if (std::regex_match(name, parts, skeleton)) return parts[1].str() + suffix + parts[2].str();
  return name + suffix;
}

Object *lua_Scene::CloneUnitHierarchy(Object *root, const std::string &suffix, Scene *scene, bool copyMeshes) {
  // The subtree breadth first; only geometry objects are cloned.
  std::vector<GeomObject *> sources;
  std::deque<Object *> pending{root};
  while (!pending.empty()) {
    Object *node = pending.front();
    pending.pop_front();
    if (node->GetType() == Object::TypeGeomObject) sources.push_back(static_cast<GeomObject *>(node));
    for (Object *child : node->m_Children) pending.push_back(child);
  }
  // Every name first, so that a taken one leaves the scene as it was.
  std::set<std::string> names;
  for (GeomObject *source : sources) {
    const std::string name = CloneName(source->m_Name, suffix);
    if (!names.insert(name).second || (scene && scene->m_Objects.count(name) != 0)) {
      CLog::Print("Error at function Scene::CloneUnitObject. Object %s already exists in scene.\n", name.c_str());
      return nullptr;
    }
  }
  std::unordered_map<Object *, GeomObject *> clones;
  Object *rootClone = nullptr;
  IGeometryLinks *links = scene ? static_cast<IGeometryLinks *>(&scene->m_GeometryLinks) : nullptr;
  for (GeomObject *source : sources) {
    Object *parent = source->m_Parent;
    // Breadth-first order puts a parent before its children, so its clone is already in the map
    // when a child looks for it. If the parent was not cloned, because it is the root's own parent
    // or a plain object in between, the new clone hangs under the original.
    auto cloned = clones.find(parent);
    if (cloned != clones.end()) parent = cloned->second;
    GeomObject *clone = source->Clone(suffix, links, nullptr, copyMeshes, false, false);
    // The same rule as in the check above decides the final name, and it is set before the scene
    // receives the clone.
    clone->m_Name = CloneName(source->m_Name, suffix);
    if (parent)
      Object::AttachTo(parent, clone);
    else if (clone->m_Parent)
      clone->m_Parent->RemoveChild(clone);
    clones[source] = clone;
    if (scene) scene->AddObject(clone);
    if (source == root) rootClone = clone;
  }
  // The clone's skin follows the cloned bones under their new names.
  for (auto &[source, clone] : clones)
    for (const auto &mesh : clone->m_Meshes) {
      if (mesh->m_Bones.empty()) continue;
      for (Mesh::BoneRef &bone : mesh->m_Bones) bone.name = CloneName(bone.name, suffix);
      mesh->m_BindMatricesComputed = false;
    }
  return rootClone;
}

// The optional third argument sits on top and is popped first; with fewer than three values
// copyMeshes stays true. Success returns the clone's name, and the failures return no value at
// all.
int lua_Scene::CloneUnitObject(lua_State *L) {
  bool copyMeshes = true;
  if (lua_gettop(L) >= 3) PopBoolean(L, copyMeshes);
  std::string suffix, unitName;
  if (!PopString(L, suffix)) {
    CLog::Print("Error at function Scene::CloneUnitObject bad parameter 2, expected string.\n");
    return 0;
  }
  if (!PopString(L, unitName)) {
    CLog::Print("Error at function Scene::CloneUnitObject bad parameter 1, expected string.\n");
    return 0;
  }
  Object *unit = scene ? scene->FindObject(unitName, Object::TypeGeomObject) : nullptr;
  if (!unit) {
    CLog::Print("Error at function Scene::CloneUnitObject. Failed to find unit object %s in scene.\n",
                unitName.c_str());
    return 0;
  }
  Object *clone = CloneUnitHierarchy(unit, suffix, scene, copyMeshes);
  if (!clone) return 0;
  lua_pushlstring(L, clone->m_Name.data(), clone->m_Name.size());
  return 1;
}
