#pragma once
// The application as scripts see it ("lua_Proxy"): time, tuning values mirrored into script variables, the
// scenes, and messages to the host's listeners.

#include <string>
#include <vector>

// First, so that every file sees SendMessage below as the same name (Windows maps it to SendMessageA).
#include <windows.h>

#include "Engine/Script/ScriptBinding.h"

class CTimer;
class Scene;
class TuningControl;
class lua_Scene;

// A tuning value "LuaVariables.<name>" mirrored into a script global, with an optional handler run as a new
// coroutine on every update.
class LuaCtrlValue {
public:
  void Update(lua_State *L);

  std::string variable;
  std::string tuningPath;
  std::string handler;
  bool runHandler = false;
  TuningControl *tuning = nullptr;
};

class lua_Proxy : public ScriptBinding::Native {
public:
  static constexpr const char *ClassName = "lua_Proxy";

  class IMessageListener {
  public:
    virtual void OnMessage(const std::string &message) = 0;

  protected:
    ~IMessageListener() = default;
  };

  struct SceneEntry {
    Scene *scene = nullptr;
    lua_Scene *wrapper = nullptr;
    std::string name;
  };

  static void Register(lua_State *L);

  int GetScene(lua_State *L);
  int RegisterInCtrl(lua_State *L);
  int GetTime(lua_State *L);
  int GetElapsedTime(lua_State *L);
  int GetCtrlValue(lua_State *L);
  int ValueChanged(lua_State *L);
  int GetSceneByName(lua_State *L);
  int SendMessage(lua_State *L);

  // Runs the update of every registered value again, as after a change of the tuning tree.
  void UpdateControlValues(lua_State *L);

  Scene *scene = nullptr;
  std::string sceneGlobalName = "Scene";
  bool sceneWrapperMade = false;
  std::vector<std::unique_ptr<LuaCtrlValue>> controlValues;
  TuningControl *tuning = nullptr;
  lua_Scene *sceneWrapper = nullptr;
  CTimer *timer = nullptr;
  std::vector<std::string> changedValues;
  std::vector<SceneEntry> scenes;
  std::vector<IMessageListener *> listeners;
};
