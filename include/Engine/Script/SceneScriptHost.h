#pragma once
// A Lua state for scene scripts: the effect system's sandbox, the four script classes, the application proxy
// in a global, and chunks run so that an error or a run past the instruction bound is a log line with the
// chunk and line, never the end of the show. The host must go before the scene its scripts reach.

#include <cstdint>
#include <string>

#include "Engine/Script/ScriptBinding.h"
#include "Engine/Script/ScriptProxy.h"

class SceneScriptHost {
public:
  // The proxy is set up (scene, tuning, timer, scenes, listeners) through GetProxy before scripts run.
  explicit SceneScriptHost(const std::string &proxyGlobalName = "Application");
  ~SceneScriptHost();
  SceneScriptHost(const SceneScriptHost &) = delete;
  SceneScriptHost &operator=(const SceneScriptHost &) = delete;

  lua_Proxy &GetProxy() { return *m_Proxy; }
  lua_State *GetState() { return m_State; }
  void SetInstructionLimit(std::uint64_t limit);

  // Runs a chunk of text; false after a log line "LUA: <chunk>:<line>: <message>".
  bool Run(const std::string &code, const std::string &chunkName);
  // Runs a script file of the main storage, named after the file.
  bool RunFile(const std::string &fileName);
  // Calls a global function of the scripts with no arguments, when there is one; false after a log line.
  bool CallGlobal(const std::string &name);

private:
  bool Finish(int status);

  ScriptBinding::NativeOwner m_Natives;
  lua_Proxy *m_Proxy;
  lua_State *m_State;
};
