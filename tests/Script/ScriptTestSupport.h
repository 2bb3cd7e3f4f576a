// A generated pack loaded into a scene and a script host over it; the global timer runs in test mode.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../Graphics/DeviceFixture.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Script/SceneScriptHost.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/GlobalTimer.h"

class ScriptSceneTest : public DeviceTest {
protected:
  explicit ScriptSceneTest(std::string pack) : m_Pack(std::move(pack)) {}

  void SetUp() override {
    DeviceTest::SetUp();
    m_Packs.SetDirectory(".");
    Storage::CMainStorage::Instance()->AddStorage(&m_Packs, false);
    m_Scene = std::make_unique<Scene>(nullptr);
    m_Scene->LoadSceneFile(m_Pack, nullptr);
    m_Scene->m_Root->Update();
    m_Host = std::make_unique<SceneScriptHost>();
    m_Host->GetProxy().scene = m_Scene.get();
    m_Log.Reset();
  }
  void TearDown() override {
    m_Host.reset();
    m_Scene.reset();
    Storage::CMainStorage::Instance()->RemoveStorage(&m_Packs);
    DeviceTest::TearDown();
  }

  bool Run(const std::string &code) { return m_Host->Run(code, "test.lua"); }
  // The text of a script expression, evaluated in the host's state.
  std::string Eval(const std::string &expression) {
    if (!Run("__result = tostring(" + expression + ")")) return "(error)";
    lua_State *L = m_Host->GetState();
    lua_getglobal(L, "__result");
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(none)";
    lua_pop(L, 1);
    return text;
  }
  // One frame of the scene tree on the test clock.
  void Frame() {
    GetGlobalTimer()->Tick();
    m_Scene->m_Root->Update();
  }
  Object *Find(const std::string &name) { return m_Scene->FindObject(name, Object::TypeObject); }
  GeomObject *Geom(const std::string &name) {
    return static_cast<GeomObject *>(m_Scene->FindObject(name, Object::TypeGeomObject));
  }

  struct TestClock {
    TestClock() { SetTimerMode(TIMER_MODE_TEST); }
  } m_Clock;
  std::string m_Pack;
  Storage::CDiskStorage m_Packs;
  std::unique_ptr<Scene> m_Scene;
  std::unique_ptr<SceneScriptHost> m_Host;
};
