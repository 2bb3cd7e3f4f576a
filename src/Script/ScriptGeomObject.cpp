/*
 * Gives scripts their geometry object methods: cloning a subtree, visibility, mesh and skeletal
 * animations, and reading or setting a mesh's material. Methods that take arguments pop them in
 * reverse, log and give up on a bad one, and otherwise work on the GeomObject behind the wrapper.
 * Animations are handed on to the wrapper's controller, and materials are found through the scene.
 * A wrapper may have no object, so the methods test for that before using it.
 */
#include <cmath>
#include <deque>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Script/ScriptObject.h"

using namespace ScriptBinding;

namespace {

// The geometry objects a recursive clone copies: the object and its geometry descendants through geometry
// children.
std::vector<GeomObject *> CloneSources(GeomObject *root) {
  // Breadth first, so a parent comes before its children. A plain object cuts its branch off: with
  // geometry A and a plain B holding geometry C under the root, the list is root, A.
  std::vector<GeomObject *> sources;
  std::deque<GeomObject *> pending{root};
  while (!pending.empty()) {
    GeomObject *node = pending.front();
    pending.pop_front();
    sources.push_back(node);
    for (Object *child : node->m_Children)
      if (child->GetType() == Object::TypeGeomObject) pending.push_back(static_cast<GeomObject *>(child));
  }
  return sources;
}

// A mesh index as scripts give it: the number truncated toward zero, as an unsigned 32-bit value.
uint32_t MeshIndex(float value) {
  // Values too large or not finite become UINT32_MAX, which the callers' range check refuses. 2.9
  // gives 2, and -1 gives 4294967295 by way of the signed 64-bit step, as converting a negative
  // float straight to unsigned is undefined. -0.5 truncates to 0 and means the first mesh.
  if (!std::isfinite(value) || std::fabs(value) >= 4294967296.0f) return UINT32_MAX;
  return static_cast<uint32_t>(static_cast<int64_t>(std::trunc(value)));
}

}  // namespace

void lua_GeomObject::Register(lua_State *L, NativeOwner *owner) {
  using T = lua_GeomObject;
  RegisterWith<T>(L,
                  {
                      {"IsVisible", &Call<T, &T::IsVisible>},
                      {"SetVisible", &Call<T, &T::SetVisible>},
                      {"AddMeshAnimation", &Call<T, &T::AddMeshAnimation>},
                      {"AddSkeletalAnimation", &Call<T, &T::AddSkeletalAnimation>},
                      {"SetMaterial", &Call<T, &T::SetMaterial>},
                      {"GetMaterialName", &Call<T, &T::GetMaterialName>},
                  },
                  owner);
}

// Scripts pass the suffix, then the parent's name. Names and parent are checked before anything is
// cloned, so a refusal leaves the scene unchanged.
int lua_GeomObject::Clone(lua_State *L) {
  std::string suffix, parentName;
  auto *source = static_cast<GeomObject *>(object);
  if (!PopString(L, parentName) || !PopString(L, suffix) || !source || !scene) {
    CLog::Print("Object Error: bad parameters at function lua_GeomObject::Clone\n");
    ObjectNameLine(Name());
    return 0;
  }
  const std::vector<GeomObject *> sources = CloneSources(source);
  // A clone the scene would refuse would hang in the tree unowned: every name is checked first.
  for (GeomObject *node : sources)
    if (scene->m_Objects.count(node->m_Name + suffix) != 0) {
      CLog::Print("Error at function lua_GeomObject::Clone. Object %s already exists in scene.\n",
                  (node->m_Name + suffix).c_str());
      return 0;
    }
  // The type asked for justifies the cast. A null result skips the walk below and is passed on as
  // the parent.
  auto *parent = static_cast<GeomObject *>(scene->FindObject(parentName, Object::TypeGeomObject));
  // A parent inside the cloned subtree would be cloned again below its own clone, without end.
  for (const Object *node = parent; node; node = node->m_Parent)
    if (node == source) {
      CLog::Print("Error at function lua_GeomObject::Clone. Parent %s lies inside the cloned objects.\n",
                  parentName.c_str());
      return 0;
    }
  GeomObject *clone = source->Clone(suffix, &scene->m_GeometryLinks, parent, true, true, true);
  // The cloned skins refer to the bones cloned with them.
  for (GeomObject *node : CloneSources(clone))
    for (const auto &mesh : node->m_Meshes)
      if (!mesh->m_Bones.empty()) mesh->AppendBoneNameSuffix(suffix);
  return 0;
}

int lua_GeomObject::IsVisible(lua_State *L) {
  // A wrapper without an object reads as not visible.
  lua_pushboolean(L, object && static_cast<GeomObject *>(object)->IsVisible());
  return 1;
}

int lua_GeomObject::SetVisible(lua_State *L) {
  bool flag = false;
  if (!PopBoolean(L, flag)) {
    CLog::Print("Object Error: bad parameters at function lua_GeomObject::SetVisible\n");
    ObjectNameLine(Name());
    return 0;
  }
  if (object) static_cast<GeomObject *>(object)->SetVisible(flag, true);
  return 0;
}

int lua_GeomObject::AddMeshAnimation(lua_State *L) {
  const int top = lua_gettop(L);
  float start = 0, end = 0;
  std::string name;
  // The object is tested last, so the arguments are off the stack even when the wrapper is empty.
  if (!PopNumber(L, end) || !PopNumber(L, start) || !PopString(L, name) || !object) {
    CLog::Print("lua_GeomObject Error: bad parameters at function lua_GeomObject::AddMeshAnimation\n");
    GeomObjectNameLine(Name());
    return 0;
  }
  // Frames are cut toward zero: 10.7 becomes 10.
  controller->AddMeshAnimation(name, static_cast<GeomObject *>(object), static_cast<int>(std::trunc(start)),
                               static_cast<int>(std::trunc(end)));
  CheckStack(L, top - 3, "lua_GeomObject::AddMeshAnimation");
  return 0;
}

int lua_GeomObject::AddSkeletalAnimation(lua_State *L) {
  const int top = lua_gettop(L);
  float start = 0, end = 0;
  std::string name, rootName;
  if (!PopNumber(L, end) || !PopNumber(L, start) || !PopString(L, rootName) || !PopString(L, name) || !object) {
    CLog::Print("lua_GeomObject Error: bad parameters at function lua_GeomObject::AddSkeletalAnimation\n");
    GeomObjectNameLine(Name());
    return 0;
  }
  // The object passes its own name as the geometry name, so the controller looks it up again
  // through the scene, and a null scene ends in a logged error there.
  controller->AddSkeletalAnimation(name, static_cast<int>(std::trunc(start)), static_cast<int>(std::trunc(end)),
                                   scene, rootName, object->m_Name);
  CheckStack(L, top - 4, "lua_GeomObject::AddSkeletalAnimation");
  return 0;
}

int lua_GeomObject::SetMaterial(lua_State *L) {
  const int top = lua_gettop(L);
  float number = 0;
  std::string materialName;
  if (!PopNumber(L, number)) {
    CLog::Print("lua_GeomObject Error: bad parameter 2 at function lua_GeomObject::SetMaterial expected number.\n");
    GeomObjectNameLine(Name());
    return 0;
  }
  if (!PopString(L, materialName)) {
    CLog::Print("lua_GeomObject Error: bad parameter 1 at function lua_GeomObject::SetMaterial expected string.\n");
    GeomObjectNameLine(Name());
    return 0;
  }
  auto *geometry = static_cast<GeomObject *>(object);
  Material *material = scene ? scene->FindMaterial(materialName) : nullptr;
  if (!material) {
    CLog::Print("Error at function lua_GeomObject::SetMaterial, no material with name %s.\n", materialName.c_str());
    GeomObjectNameLine(Name());
    return 0;
  }
  const uint32_t index = MeshIndex(number);
  // An empty wrapper counts as zero meshes, so the check below refuses any index and geometry is
  // not dereferenced.
  const std::size_t count = geometry ? geometry->m_Meshes.size() : 0;
  if (index >= count) {
    CLog::Print("Error at function lua_GeomObject::SetMaterial, mesh number must be in range [%d, %d].\n", 0,
                static_cast<int>(count) - 1);
    GeomObjectNameLine(Name());
    return 0;
  }
  Mesh &mesh = *geometry->m_Meshes[index];
  mesh.m_Material = material;
  mesh.UpdateTransparency();
  // What the mesh cached of its former material.
  mesh.m_LastTechnique = nullptr;
  mesh.m_OmniPass = false;
  // The need for tangents depends on the material, so a mesh that did without them may need them
  // now.
  if (mesh.m_Links->NeedsTangents(material)) mesh.EnsureTangents();
  CheckStack(L, top - 2, "lua_GeomObject::SetMaterial");
  return 0;
}

// A wrong argument returns nothing, a wrong index an empty string, as does a mesh without a
// material.
int lua_GeomObject::GetMaterialName(lua_State *L) {
  const int top = lua_gettop(L);
  float number = 0;
  if (!PopNumber(L, number)) {
    CLog::Print(
        "lua_GeomObject Error: bad parameter 1 at function lua_GeomObject::GetMaterialName expected number.\n");
    GeomObjectNameLine(Name());
    return 0;
  }
  auto *geometry = static_cast<GeomObject *>(object);
  const uint32_t index = MeshIndex(number);
  const std::size_t count = geometry ? geometry->m_Meshes.size() : 0;
  if (index >= count) {
    CLog::Print("Error at function lua_GeomObject::GetMaterialName, mesh number must be in range [%d, %d].\n", 0,
                static_cast<int>(count) - 1);
    GeomObjectNameLine(Name());
    lua_pushstring(L, "");
    return 1;
  }
  Mesh &mesh = *geometry->m_Meshes[index];
  // The conditional yields a temporary string whose life the const reference extends to the end of
  // the function.
  const std::string &name = mesh.m_Material ? mesh.m_Links->GetName(mesh.m_Material) : std::string();
  lua_pushlstring(L, name.data(), name.size());
  // One argument off and one result on, so the height is the one at entry.
  CheckStack(L, top, "lua_GeomObject::GetMaterialName");
  return 1;
}
