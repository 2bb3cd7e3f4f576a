// The show's feature steps on the generated glade: the show with its steps as they run, on a stand-in or the
// OpenGL device, the glade's pack loaded into its main scene, and the tables a test writes.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "ShowAppSupport.h"
#include "Engine/Graphics/EffectManager.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Light.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"

namespace showapp {

class FeatureFixture : public ShowFixtureOf<ShowAccess> {
protected:
  FeatureFixture() : ShowFixtureOf("glade") {}
  std::unique_ptr<ShowAccess> MakeShow() override { return std::make_unique<ShowAccess>(); }
  void SetUp() override {
    ShowFixtureOf::SetUp();
    QuietSettings();
  }
  // The glade in the main scene, its object tree updated, as the scene start leaves it.
  void LoadGlade() {
    EffectManager::Instance(Storage::CMainStorage::Instance())->SetMaterialSetName("FM");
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
};

}  // namespace showapp
