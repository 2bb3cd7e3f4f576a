#pragma once
// One scene as scripts see it ("lua_Scene"): object wrappers by name, names matching a pattern, and the cloning
// of a whole unit under a new name.

#include <string>
#include <vector>

#include "Engine/Script/ScriptBinding.h"

class Object;
class Scene;
class lua_Object;

class lua_Scene : public ScriptBinding::Native {
public:
  static constexpr const char *ClassName = "lua_Scene";

  static void Register(lua_State *L, ScriptBinding::NativeOwner *owner);

  int GetObject(lua_State *L);
  int GetGeomObject(lua_State *L);
  int FillTableWithObjectNames(lua_State *L);
  int FillTableWithGeomObjectNames(lua_State *L);
  int CloneUnitObject(lua_State *L);
  int HasObject(lua_State *L);

  // The name a clone of `name` gets: the suffix before a "_Dummy01" or "_Bip01" ending, else after the name.
  static std::string CloneName(const std::string &name, const std::string &suffix);
  // Clones the geometry objects of root's subtree (root included) as one unit; their bones follow the
  // renaming. Null, with nothing made, when a clone's name is taken in the scene.
  static Object *CloneUnitHierarchy(Object *root, const std::string &suffix, Scene *scene, bool copyMeshes);

  Scene *scene = nullptr;
  std::vector<lua_Object *> wrappers;

private:
  int FillTable(lua_State *L, bool geometryOnly, const char *function, const char *stackName);
  // Makes a wrapper of the class for the object, caches it and leaves it on top; false leaves nil.
  bool MakeWrapper(lua_State *L, const char *className, Object *object);
};
