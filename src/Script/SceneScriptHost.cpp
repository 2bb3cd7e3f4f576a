/*
 * Owns a Lua state prepared for scene scripts and runs code in it from text, from storage files or
 * by calling a global function. The constructor registers the classes and publishes the proxy
 * before it fixes which global names belong to the runtime. Code is started on an empty stack, and
 * Finish logs a failure and empties the stack again.
 */
#include "Engine/Script/SceneScriptHost.h"

extern "C" {
#include <lualib.h>
}

#include "Engine/Graphics/LuaSandbox.h"
#include "Engine/Script/ScriptObject.h"
#include "Engine/Script/ScriptScene.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Storage/StorageFile.h"

SceneScriptHost::SceneScriptHost(const std::string &proxyGlobalName)
    : m_Proxy(m_Natives.Make<lua_Proxy>()), m_State(luaL_newstate()) {
  LuaSandbox::Open(m_State);
  lua_Proxy::Register(m_State);
  lua_Scene::Register(m_State, &m_Natives);
  lua_Object::Register(m_State, &m_Natives);
  lua_GeomObject::Register(m_State, &m_Natives);
  luaL_newmetatable(m_State, ScriptUnit::ClassName);
  lua_pop(m_State, 1);
  ScriptBinding::PushInstance(m_State, lua_Proxy::ClassName, m_Proxy);
  lua_setglobal(m_State, proxyGlobalName.c_str());
  // From here on no scene object's wrapper replaces a global of the runtime.
  ScriptBinding::ProtectRuntimeGlobals(m_State);
  // Named by hand, as the sweep above covers only globals that already exist.
  ScriptBinding::ProtectName(m_State, m_Proxy->sceneGlobalName);
  lua_settop(m_State, 0);
}

// Closes the state in the body, while m_Natives, which the class constructors point to, still
// exists.
SceneScriptHost::~SceneScriptHost() { lua_close(m_State); }

void SceneScriptHost::SetInstructionLimit(std::uint64_t limit) { LuaSandbox::SetInstructionLimit(m_State, limit); }

bool SceneScriptHost::Finish(int status) {
  if (status != 0) {
    const char *message = lua_isstring(m_State, -1) ? lua_tostring(m_State, -1) : "(no message)";
    CLog::Print("LUA: %s\n", message);
  }
  lua_settop(m_State, 0);
  return status == 0;
}

bool SceneScriptHost::Run(const std::string &code, const std::string &chunkName) {
  lua_settop(m_State, 0);
  // The leading "=" makes Lua print the name as it is, as in "init.lua:3:".
  const std::string name = "=" + chunkName;
  int status = LuaSandbox::LoadText(m_State, code.data(), code.size(), name.c_str());
  if (status == 0) status = LuaSandbox::Call(m_State, 0, 0);
  return Finish(status);
}

bool SceneScriptHost::RunFile(const std::string &fileName) {
  Storage::CMainStorage *storage = Storage::CMainStorage::Instance();
  Storage::IStorageFile *file = storage ? storage->Open(fileName) : nullptr;
  if (!file) {
    CLog::Print("LUA: cannot open the script \"%s\"\n", fileName.c_str());
    return false;
  }
  const unsigned size = file->GetSize();
  const char *data = static_cast<const char *>(file->GetData(size));
  // Copied before ReleaseData and Close end the hold on the buffer; null data runs as an empty
  // script.
  const std::string code = data ? std::string(data, size) : std::string();
  file->ReleaseData();
  storage->Close(file);
  return Run(code, fileName);
}

bool SceneScriptHost::CallGlobal(const std::string &name) {
  lua_settop(m_State, 0);
  lua_getglobal(m_State, name.c_str());
  // A missing function counts as success, so scripts may leave it out.
  if (lua_isnil(m_State, -1)) {
    lua_settop(m_State, 0);
    return true;
  }
  return Finish(LuaSandbox::Call(m_State, 0, 0));
}
