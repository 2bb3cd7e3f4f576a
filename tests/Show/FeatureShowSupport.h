// The show's feature steps on the generated glade: the show with its steps as they run, on a stand-in or the
// OpenGL device, the glade's pack loaded into its main scene, and the tables a test writes.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "ShowAppSupport.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Light.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"

namespace showapp {

class FeatureFixture : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    m_Environment = std::make_unique<app_testing::AppEnvironment>();
    m_Packs.SetDirectory("glade");
    m_Tables.SetDirectory(m_Files.Path());
    Storage::CMainStorage::Instance()->AddStorage(&m_Tables, false);
    Storage::CMainStorage::Instance()->AddStorage(&m_Packs, false);
    m_Show = std::make_unique<ShowAccess>();
    m_Show->Attach(m_Device);
    m_Show->m_Settings.GetNode("DisableSound") = SettingsNode(1);
    m_Show->m_Settings.GetNode("DisableMusic") = SettingsNode(1);
    m_Log.Reset();
  }
  void TearDown() override {
    if (m_Show) m_Show->Detach();
    m_Show.reset();
    Storage::CMainStorage::Instance()->RemoveStorage(&m_Packs);
    Storage::CMainStorage::Instance()->RemoveStorage(&m_Tables);
    m_Environment.reset();
    DeviceTest::TearDown();
  }
  // The glade in the main scene, its object tree updated, as the scene start leaves it.
  void LoadGlade() {
    m_Show->m_pMainScene = new Scene(CRenderDevice::Instance());
    m_Show->m_pMainScene->SetTuningControl(&m_Show->m_Tuning);
    m_Show->m_pMainScene->LoadSceneFile("Fernmoor.SSS", nullptr);
    m_Show->m_pMainScene->m_Root->Update();
  }
  // A table file the scene reads.
  void WriteTable(const std::string &name, const std::string &text) {
    std::ofstream(m_Files.Path() + "/" + name, std::ios::binary) << text;
  }
  void Set(const std::string &name, float value) { m_Show->m_Tuning.FindOrCreate(name).Value(0).Set(value); }
  void Change(const std::string &name, float value) {
    Set(name, value);
    m_Show->m_Tuning.Notify(name);
  }
  float Get(const std::string &name) { return m_Show->m_Tuning.Use(name).value; }
  GeomObject *Geometry(const char *name) {
    return static_cast<GeomObject *>(m_Show->m_pMainScene->FindObject(name, Object::TypeGeomObject));
  }
  Light *LightNamed(const char *name) {
    return static_cast<Light *>(m_Show->m_pMainScene->FindObject(name, Object::TypeLight));
  }
  // Advances the test clock by whole ticks of its fixed step until `seconds` more have passed.
  static void Advance(float seconds) {
    const float until = static_cast<float>(GetGlobalTimer()->GetTime()) + seconds;
    while (static_cast<float>(GetGlobalTimer()->GetTime()) < until - 1e-4f) GetGlobalTimer()->Tick();
  }

  std::unique_ptr<app_testing::AppEnvironment> m_Environment;
  TempDir m_Files;
  Storage::CDiskStorage m_Packs;
  Storage::CDiskStorage m_Tables;
  std::unique_ptr<ShowAccess> m_Show;
};

}  // namespace showapp
