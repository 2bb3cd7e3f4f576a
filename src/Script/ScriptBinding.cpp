/*
 * Connects native classes and their values to a Lua state. RegisterClass builds a class's
 * metatable and constructor, PushInstance wraps a native pointer under that metatable, and
 * TestInstance and CheckArgument use the metatable's identity to get the pointer back. The Pop
 * functions take arguments from the top of the stack, so callers read them in reverse. Wrappers
 * are cached as globals unless the name belongs to the runtime; those go to a private registry
 * table, so that caching one does not overwrite a runtime global.
 */
#include "Engine/Script/ScriptBinding.h"

#include "Engine/Graphics/LuaSandbox.h"

namespace ScriptBinding {

namespace {
// Registry keys: the set of runtime names and the private cache of wrappers named like one.
char g_RuntimeNamesKey;
char g_PrivateCacheKey;

// The registry table under key, made on first use; left on top.
void PushRegistryTable(lua_State *L, void *key) {
  lua_pushlightuserdata(L, key);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushlightuserdata(L, key);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}
}  // namespace

void RegisterClass(lua_State *L, const char *className, const Method *methods, std::size_t count,
                   lua_CFunction constructor, NativeOwner *owner) {
  luaL_newmetatable(L, className);
  lua_newtable(L);
  for (std::size_t i = 0; i < count; ++i) {
    lua_pushcfunction(L, methods[i].function);
    lua_setfield(L, -2, methods[i].name);
  }
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  if (!constructor) return;
  lua_pushlightuserdata(L, owner);
  // The owner travels as upvalue 1, where ConstructorOwner reads it; that function therefore works
  // only inside such a constructor.
  lua_pushcclosure(L, constructor, 1);
  lua_setglobal(L, className);
}

NativeOwner *ConstructorOwner(lua_State *L) {
  return static_cast<NativeOwner *>(lua_touserdata(L, lua_upvalueindex(1)));
}

// The userdata block holds just the pointer; the native object itself stays outside Lua's memory.
void PushInstance(lua_State *L, const char *className, void *native) {
  *static_cast<void **>(lua_newuserdata(L, sizeof(void *))) = native;
  luaL_getmetatable(L, className);
  lua_setmetatable(L, -2);
}

void *TestInstance(lua_State *L, int index, const char *className) {
  void *block = lua_touserdata(L, index);
  if (!block || !lua_getmetatable(L, index)) return nullptr;
  luaL_getmetatable(L, className);
  // The block is read as a pointer only after this match, since userdata of other kinds may be
  // laid out differently.
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same ? *static_cast<void **>(block) : nullptr;
}

void *CheckArgument(lua_State *L, int index, const char *className) {
  if (TestInstance(L, index, className)) return *static_cast<void **>(lua_touserdata(L, index));
  // The instance was removed, so the argument's place in the call is one further on.
  const char *message = lua_pushfstring(L, "%s expected, got %s", className, luaL_typename(L, index));
  // In obj:Link(5) the argument is at 1 and reported as 2, from which Lua takes off one for a
  // method call: "bad argument #1". luaL_argerror does not return.
  luaL_argerror(L, index + 1, message);
  return nullptr;
}

// Leaves the instance on top of the stack on success and the stack as it was on failure. The
// result is tested because a script may have put something else in the global.
void *MakeThroughGlobal(lua_State *L, const char *className) {
  const int top = lua_gettop(L);
  lua_getglobal(L, className);
  if (LuaSandbox::Call(L, 0, 1) != 0) {
    CLog::Print("LUA: %s\n", lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no message)");
    lua_settop(L, top);
    return nullptr;
  }
  void *native = TestInstance(L, -1, className);
  if (!native) {
    CLog::Print("Error: the global \"%s\" did not make an instance.\n", className);
    lua_settop(L, top);
  }
  return native;
}

// Accepts numbers too, as lua_isstring does: 5 arrives as "5".
bool PopString(lua_State *L, std::string &value) {
  if (lua_gettop(L) < 1 || !lua_isstring(L, -1)) return false;
  std::size_t length = 0;
  const char *text = lua_tolstring(L, -1, &length);
  value.assign(text, length);
  lua_remove(L, -1);
  return true;
}

// Likewise takes a string that reads as a number, such as "2.5".
bool PopNumber(lua_State *L, float &value) {
  if (lua_gettop(L) < 1 || !lua_isnumber(L, -1)) return false;
  value = static_cast<float>(lua_tonumber(L, -1));
  lua_remove(L, -1);
  return true;
}

// Strict, unlike the two above: nil or 0 is not read as a boolean.
bool PopBoolean(lua_State *L, bool &value) {
  if (lua_gettop(L) < 1 || lua_type(L, -1) != LUA_TBOOLEAN) return false;
  value = lua_toboolean(L, -1) != 0;
  lua_remove(L, -1);
  return true;
}

void CheckStack(lua_State *L, int expected, const char *function) {
  const int current = lua_gettop(L);
  if (current == expected) return;
  CLog::Print("Error: Stack size error at function \"%s\".\n", function);
  CLog::Print("       Correct stack size: %d, current size: %d.\n", expected, current);
}

void PushVector(lua_State *L, float x, float y, float z) {
  lua_createtable(L, 3, 0);
  const float values[] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    lua_pushnumber(L, values[i]);
    lua_rawseti(L, -2, i + 1);
  }
  // Without a global table "Vector" the result is a plain table with x, y, z at 1 to 3.
  lua_getglobal(L, "Vector");
  if (lua_istable(L, -1))
    lua_setmetatable(L, -2);
  else
    lua_pop(L, 1);
}

void ObjectNameLine(const std::string &name) { CLog::Print("\tObject name: \"%s\"\n", name.c_str()); }

void GeomObjectNameLine(const std::string &name) { CLog::Print("\tlua_GeomObject name: \"%s\"\n", name.c_str()); }

void ProtectRuntimeGlobals(lua_State *L) {
  PushRegistryTable(L, &g_RuntimeNamesKey);
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
    lua_pop(L, 1);
    if (lua_type(L, -1) == LUA_TSTRING) {
      lua_pushvalue(L, -1);
      lua_pushboolean(L, 1);
      // The stack holds names, key, key copy, true, so -4 is the names table. The set takes the
      // copy and leaves the key that lua_next needs to go on.
      lua_rawset(L, -4);
    }
  }
  // Set by the scripts themselves, after the host is done.
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "Vector");
  lua_pop(L, 1);
}

void ProtectName(lua_State *L, const std::string &name) {
  PushRegistryTable(L, &g_RuntimeNamesKey);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

bool IsRuntimeName(lua_State *L, const std::string &name) {
  PushRegistryTable(L, &g_RuntimeNamesKey);
  lua_pushlstring(L, name.data(), name.size());
  lua_rawget(L, -2);
  const bool runtime = lua_toboolean(L, -1) != 0;
  lua_pop(L, 2);
  return runtime;
}

void PushCached(lua_State *L, const std::string &name) {
  if (!IsRuntimeName(L, name)) {
    lua_getglobal(L, name.c_str());
    return;
  }
  PushRegistryTable(L, &g_PrivateCacheKey);
  lua_pushlstring(L, name.data(), name.size());
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

// Takes the value off the top in both cases, as lua_setglobal does. The warning comes while the
// private cache has no wrapper for the name yet.
void StoreCached(lua_State *L, const std::string &name) {
  if (!IsRuntimeName(L, name)) {
    lua_setglobal(L, name.c_str());
    return;
  }
  PushRegistryTable(L, &g_PrivateCacheKey);
  lua_pushlstring(L, name.data(), name.size());
  lua_rawget(L, -2);
  const bool first = lua_isnil(L, -1);
  lua_pop(L, 1);
  if (first)
    CLog::Print("Warning: \"%s\" is a name of the script runtime; its wrapper is not kept in that global.\n",
                name.c_str());
  lua_pushlstring(L, name.data(), name.size());
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

}  // namespace ScriptBinding
