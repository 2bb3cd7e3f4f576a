/*
 * Gives Lua scripts a proxy through which they reach scenes, times, tuning values and message
 * listeners, and copies tuning values into Lua globals. Register binds the method names to members
 * that pop their arguments off the Lua stack and push their result. RegisterInCtrl adds a
 * LuaCtrlValue to controlValues, and UpdateControlValues refreshes them later, with a Lua handler
 * run in a coroutine where one was asked for. Scene wrappers are made on first request and then
 * served by name, from a global for the main scene and from the cache for the others.
 */
#include "Engine/Script/ScriptProxy.h"

#include "Engine/Graphics/LuaSandbox.h"
#include "Engine/Script/ScriptScene.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Timer.h"

using namespace ScriptBinding;

namespace {
lua_Scene *MakeSceneWrapper(lua_State *L) {
  return static_cast<lua_Scene *>(MakeThroughGlobal(L, lua_Scene::ClassName));
}
}  // namespace

// ---- LuaCtrlValue ----

void LuaCtrlValue::Update(lua_State *L) {
  const int top = lua_gettop(L);
  const float x = tuning ? tuning->Use(tuningPath).value : 0.0f;
  lua_pushnumber(L, x);
  lua_setglobal(L, variable.c_str());
  if (runHandler) {
    // The coroutine is kept in a global, so a handler named OnSpeed uses OnSpeed_coroutine. Each
    // update creates a new one, which means the handler starts from its top, and one left
    // suspended by a yield is replaced rather than resumed.
    const std::string coroutineName = handler + "_coroutine";
    lua_getglobal(L, "coroutine");
    const bool library = lua_istable(L, -1);
    if (library) {
      lua_getfield(L, -1, "create");
      lua_remove(L, -2);
      lua_getglobal(L, handler.c_str());
    }
    if (!library || LuaSandbox::Call(L, 1, 1) != 0) {
      CLog::Print("LUA: %s\n", library && lua_isstring(L, -1) ? lua_tostring(L, -1) : "attempt to index global 'coroutine'");
      lua_settop(L, top);
      return;
    }
    lua_setglobal(L, coroutineName.c_str());
    lua_getglobal(L, "coroutine");
    lua_getfield(L, -1, "resume");
    lua_remove(L, -2);
    lua_getglobal(L, coroutineName.c_str());
    lua_pushnumber(L, x);
    // Three slots hold resume, the coroutine and the number, so base is the height below them and
    // everything above it after the call is a result.
    const int base = lua_gettop(L) - 3;
    if (LuaSandbox::Call(L, 2, LUA_MULTRET) != 0) {
      CLog::Print("LUA: %s\n", lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no message)");
      lua_settop(L, top);
      return;
    }
    const int results = lua_gettop(L) - base;
    // coroutine.resume reports an error inside the handler as false plus a message instead of
    // raising it, so a call that succeeded still needs this test. A handler that yields one value
    // gives true plus that value and passes.
    if (results == 2 && lua_type(L, -2) == LUA_TBOOLEAN && !lua_toboolean(L, -2)) {
      CLog::Print("Error while updating ctrl values (coroutine %s).\n", coroutineName.c_str());
      CLog::Print("LUA: %s\n", lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no message)");
    }
    lua_settop(L, top);
  }
  CheckStack(L, top, "LuaCtrlValue::Update");
}

// ---- lua_Proxy ----

void lua_Proxy::Register(lua_State *L) {
  static const Method methods[] = {
      {"GetScene", &Call<lua_Proxy, &lua_Proxy::GetScene>},
      {"RegisterInCtrl", &Call<lua_Proxy, &lua_Proxy::RegisterInCtrl>},
      {"GetTime", &Call<lua_Proxy, &lua_Proxy::GetTime>},
      {"GetElapsedTime", &Call<lua_Proxy, &lua_Proxy::GetElapsedTime>},
      {"GetCtrlValue", &Call<lua_Proxy, &lua_Proxy::GetCtrlValue>},
      {"ValueChanged", &Call<lua_Proxy, &lua_Proxy::ValueChanged>},
      {"GetSceneByName", &Call<lua_Proxy, &lua_Proxy::GetSceneByName>},
      {"SendMessage", &Call<lua_Proxy, &lua_Proxy::SendMessage>},
  };
  RegisterClass(L, ClassName, methods, std::size(methods), nullptr, nullptr);
}

// The wrapper is made once and reached through the global from then on. A failed creation returns
// nil and leaves sceneWrapperMade false, so the next call tries again.
int lua_Proxy::GetScene(lua_State *L) {
  if (!sceneWrapperMade) {
    lua_Scene *wrapper = MakeSceneWrapper(L);
    if (!wrapper) {
      lua_pushnil(L);
      return 1;
    }
    wrapper->scene = scene;
    // The main scene's global is the runtime's own: no object of that name replaces it.
    ProtectName(L, sceneGlobalName);
    lua_setglobal(L, sceneGlobalName.c_str());
    sceneWrapper = wrapper;
    sceneWrapperMade = true;
  }
  lua_getglobal(L, sceneGlobalName.c_str());
  return 1;
}

// Arguments come off the top of the stack, so the last one is read first: for (variable, tuning,
// run, handler) the handler name is popped first and the variable name last. Reordering these
// reads would mix up the parameters.
int lua_Proxy::RegisterInCtrl(lua_State *L) {
  const int top = lua_gettop(L);
  std::string handlerName, tuningName, variableName;
  bool run = false;
  if (!PopString(L, handlerName)) {
    CLog::Print("Error: Bad parameter(4) at function lua_Proxy::RegisterInCtrl expected string\n");
    return 0;
  }
  if (!PopBoolean(L, run)) {
    CLog::Print("Error: Bad parameter(3) at function lua_Proxy::RegisterInCtrl expected boolean\n");
    return 0;
  }
  if (!PopString(L, tuningName)) {
    CLog::Print("Error: Bad parameter(2) at function lua_Proxy::RegisterInCtrl expected string\n");
    return 0;
  }
  if (!PopString(L, variableName)) {
    CLog::Print("Error: Bad parameter(1) at function lua_Proxy::RegisterInCtrl expected string\n");
    return 0;
  }
  auto value = std::make_unique<LuaCtrlValue>();
  value->variable = variableName;
  // A script that passes Speed is bound to the tuning path LuaVariables.Speed.
  value->tuningPath = "LuaVariables." + tuningName;
  value->handler = handlerName;
  value->runHandler = run;
  value->tuning = tuning;
  controlValues.push_back(std::move(value));
  // Updating at once gives the Lua variable its value before the script's next statement, and also
  // runs the handler if run is true.
  controlValues.back()->Update(L);
  CheckStack(L, top - 4, "lua_Proxy::RegisterInCtrl");
  return 0;
}

int lua_Proxy::GetTime(lua_State *L) {
  const int top = lua_gettop(L);
  lua_pushnumber(L, timer ? static_cast<float>(timer->GetTime()) : 0.0f);
  CheckStack(L, top + 1, "lua_Proxy::GetTime");
  return 1;
}

int lua_Proxy::GetElapsedTime(lua_State *L) {
  const int top = lua_gettop(L);
  lua_pushnumber(L, timer ? timer->GetFrameTime() : 0.0f);
  CheckStack(L, top + 1, "lua_Proxy::GetElapsedTime");
  return 1;
}

int lua_Proxy::GetCtrlValue(lua_State *L) {
  const int top = lua_gettop(L);
  std::string path;
  if (!PopString(L, path)) {
    CLog::Print("Error: Bad parameter(1) at function lua_Proxy::GetLuaString expected string.\n");
    lua_pushnil(L);
    return 1;
  }
  if (!tuning) {
    CLog::Print("Error at function lua_Proxy::GetCtrlValue TunningControl is not set.\n");
    lua_pushnil(L);
    return 1;
  }
  // The path is used as given, without the LuaVariables prefix that RegisterInCtrl adds.
  lua_pushnumber(L, tuning->Use(path).value);
  CheckStack(L, top, "lua_Proxy::GetCtrlValue");
  return 1;
}

int lua_Proxy::ValueChanged(lua_State *L) {
  const int top = lua_gettop(L);
  std::string name;
  if (!PopString(L, name)) {
    CLog::Print("Error: Bad parameter(1) at function lua_Proxy::ValueChanged expected string.\n");
    lua_pushnil(L);
    return 1;
  }
  if (!tuning) {
    CLog::Print("Error at function lua_Proxy::ValueChanged TunningControl is not set.\n");
    lua_pushnil(L);
    return 1;
  }
  bool changed = false;
  for (const std::string &value : changedValues) changed = changed || value == name;
  lua_pushboolean(L, changed);
  CheckStack(L, top, "lua_Proxy::ValueChanged");
  return 1;
}

int lua_Proxy::GetSceneByName(lua_State *L) {
  const int top = lua_gettop(L);
  std::string name;
  if (!PopString(L, name)) {
    CLog::Print("Error: Bad parameter(1) at function lua_Proxy::GetSceneByName expected string.\n");
    lua_pushnil(L);
    return 1;
  }
  SceneEntry *entry = nullptr;
  // With duplicate names the first entry wins. An unknown name returns nil without a log message.
  for (SceneEntry &candidate : scenes)
    if (candidate.name == name) {
      entry = &candidate;
      break;
    }
  if (!entry) {
    lua_pushnil(L);
    return 1;
  }
  if (!entry->wrapper) {
    lua_Scene *wrapper = MakeSceneWrapper(L);
    if (!wrapper) {
      lua_pushnil(L);
      return 1;
    }
    wrapper->scene = entry->scene;
    StoreCached(L, name);
    // Set only after the wrapper is cached, since a non-null wrapper sends later calls straight to
    // PushCached.
    entry->wrapper = wrapper;
  }
  PushCached(L, name);
  CheckStack(L, top, "lua_Proxy::GetSceneByName");
  return 1;
}

int lua_Proxy::SendMessage(lua_State *L) {
  const int top = lua_gettop(L);
  std::string message;
  if (!PopString(L, message)) {
    CLog::Print("Error: Bad parameter(1) at function lua_Proxy::SendMessage expected string.\n");
    return 0;
  }
  // Listeners run one after the other before control returns to the script; null entries are
  // skipped.
  for (IMessageListener *listener : listeners)
    if (listener) listener->OnMessage(message);
  CheckStack(L, top - 1, "lua_Proxy::SendMessage");
  return 0;
}

void lua_Proxy::UpdateControlValues(lua_State *L) {
  // Updates run in registration order, so of two entries bound to the same variable the later one
  // writes last.
  for (const auto &value : controlValues) value->Update(L);
}
