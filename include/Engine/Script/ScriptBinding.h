#pragma once
// What the script classes share: instances as userdata blocks holding one pointer to a native object owned by
// the script host, methods that receive only their explicit arguments, arguments read from the top of the
// stack down, stack-size checks, vector tables, and the cache of wrappers kept in globals named after the
// thing they wrap (never over one of the runtime's own globals).

#include <exception>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Engine/Utils/Log.h"

namespace ScriptBinding {

// The base of every native object behind an instance; the host owns them all.
class Native {
public:
  virtual ~Native() = default;
};

// The natives made in one state, freed with the host.
class NativeOwner {
public:
  template <class T>
  T *Make() {
    auto native = std::make_unique<T>();
    T *made = native.get();
    m_Natives.push_back(std::move(native));
    return made;
  }

private:
  std::vector<std::unique_ptr<Native>> m_Natives;
};

struct Method {
  const char *name;
  lua_CFunction function;
};

// The metatable `className` with its methods and, when a constructor is given, the global `className` that
// makes a new instance with a new native object of `owner`.
void RegisterClass(lua_State *L, const char *className, const Method *methods, std::size_t count,
                   lua_CFunction constructor, NativeOwner *owner);

// A new instance of the class whose block points to native.
void PushInstance(lua_State *L, const char *className, void *native);
// The native object of the instance at index when it is one of that class, else null; raises nothing.
void *TestInstance(lua_State *L, int index, const char *className);
// The native object of the argument at index of a method whose instance was removed; the standard argument
// error, counted as the script wrote the call, when it is not one of that class.
void *CheckArgument(lua_State *L, int index, const char *className);

// Calls the global constructor of the class, protected and under the run's bound: its native object, with the
// new instance left on top; null, with nothing left and a log line, when that fails or gives no instance.
void *MakeThroughGlobal(lua_State *L, const char *className);

// The owner handed to a constructor.
NativeOwner *ConstructorOwner(lua_State *L);

template <class T>
int Construct(lua_State *L) {
  PushInstance(L, T::ClassName, ConstructorOwner(L)->template Make<T>());
  return 1;
}

// obj:Name(...): the instance is checked (the standard argument error when it is not one of T's) and removed,
// so that the member sees only its own arguments. A C++ failure inside a member is logged and gives no result.
template <class T, auto Member>
int Call(lua_State *L) {
  T *self = *static_cast<T **>(luaL_checkudata(L, 1, T::ClassName));
  lua_remove(L, 1);
  if (!self) return 0;
  // Only C++ failures: Lua's own errors pass through untouched.
  try {
    return (self->*Member)(L);
  } catch (const std::exception &e) {
    CLog::Print("LUA: %s: %s\n", T::ClassName, e.what());
  }
  return 0;
}

// Top-of-stack readers: each checks the type, removes the value and gives false on a wrong or missing one
// (leaving it in place).
bool PopString(lua_State *L, std::string &value);
bool PopNumber(lua_State *L, float &value);
bool PopBoolean(lua_State *L, bool &value);

// "Error: Stack size error at function ..." when the depth differs from the expected one.
void CheckStack(lua_State *L, int expected, const char *function);

// A new table {x, y, z} whose metatable is the global "Vector" when that is a table.
void PushVector(lua_State *L, float x, float y, float z);

// "\tObject name: ..." and "\tlua_GeomObject name: ..." after an error about an object.
void ObjectNameLine(const std::string &name);
void GeomObjectNameLine(const std::string &name);

// The runtime's own global names: every global defined when the host has set up the state, and "Vector".
void ProtectRuntimeGlobals(lua_State *L);
void ProtectName(lua_State *L, const std::string &name);
bool IsRuntimeName(lua_State *L, const std::string &name);
// The wrapper cache: the global of that name, or, for a runtime name, a private table the runtime keeps.
void PushCached(lua_State *L, const std::string &name);
// Pops the value on top into the cache.
void StoreCached(lua_State *L, const std::string &name);

}  // namespace ScriptBinding
