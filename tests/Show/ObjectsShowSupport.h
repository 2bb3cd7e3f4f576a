// The show's effect-object steps on the generated clearing: the show with those steps and members open to the
// tests, on a stand-in or the OpenGL device, the clearing's pack in its main scene and the tables a test writes.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "ShowAppSupport.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Scene/Camera.h"

namespace showobjects {

// Runs single set-up and draw steps of the show without starting the whole application. The
// derived show makes inherited steps and members public and takes its device from the test; the
// fixture puts storages, settings and a log around it. A test writes its tables and tuning values,
// loads the clearing, calls a step and reads the members or the render list. Device and storages
// are only lent to the show, so TearDown detaches and destroys it before they go.
class ObjectsShow : public Fernmoor {
public:
  ObjectsShow() : Fernmoor("") {}

  void Attach(IDirect3DDevice9 *device) {
    m_pd3dDevice = device;
    m_pRenderDevice = CRenderDevice::Instance();
    if (m_pSessionTimer == nullptr) m_pSessionTimer = new CLocalTimer;
    m_pSessionTimer->SetTime(0.0f);
  }
  // The device belongs to the test base; with the pointer cleared, the show's destructor has no
  // device to act on.
  void Detach() { m_pd3dDevice = nullptr; }

  using CScreensaverApp::m_ClearColour;
  using CScreensaverApp::m_pMainScene;
  using CScreensaverApp::m_Settings;
  using CScreensaverApp::m_Tuning;
  using Fernmoor::m_BlendedObjects;
  using Fernmoor::m_pSkyScene;
  using Fernmoor::m_pEnvironmentCube;
  using Fernmoor::m_pBumpTexture;

  using Fernmoor::m_AbovewaterObjects;
  using Fernmoor::m_bLeavesAnimated;
  using Fernmoor::m_bWaterEnabled;
  using Fernmoor::m_FarObjects;
  using Fernmoor::m_FireParticles;
  using Fernmoor::m_Fireflies;
  using Fernmoor::m_FireflySizes;
  using Fernmoor::m_Glass;
  using Fernmoor::m_HaloGroups;
  using Fernmoor::m_Halos;
  using Fernmoor::m_Impostors;
  using Fernmoor::m_InstancedHalos;
  using Fernmoor::m_Leaves;
  using Fernmoor::m_LeavesGroups;
  using Fernmoor::m_pWaterFog;
  using Fernmoor::m_PrewarmRemainder;
  using Fernmoor::m_ReflectedSky;
  using Fernmoor::m_RotationObjects;
  using Fernmoor::m_Steam;
  using Fernmoor::m_UnderwaterObjects;
  using Fernmoor::m_Water;

  using Fernmoor::BindFogController;
  using Fernmoor::InitFireflies;
  using Fernmoor::InitFireParticles;
  using Fernmoor::InitGlass;
  using Fernmoor::InitHalos;
  using Fernmoor::InitImpostors;
  using Fernmoor::InitLeaves;
  using Fernmoor::InitRotationObjects;
  using Fernmoor::InitSkybox;
  using Fernmoor::InitSteam;
  using Fernmoor::InitWater;
  using Fernmoor::InitWaterFog;
  using Fernmoor::RenderFarObjects;
  using Fernmoor::RenderMoonGlow;
  using Fernmoor::UpdateRotationObjects;
};

class ObjectsFixture : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    m_Environment = std::make_unique<app_testing::AppEnvironment>();
    m_Packs.SetDirectory("clearing");
    m_Tables.SetDirectory(m_Files.Path());
    // The main storage is a singleton and gets the addresses of two fixture members, so TearDown
    // must remove both before the fixture is gone.
    Storage::CMainStorage::Instance()->AddStorage(&m_Tables, false);
    Storage::CMainStorage::Instance()->AddStorage(&m_Packs, false);
    m_Show = std::make_unique<ObjectsShow>();
    m_Show->Attach(m_Device);
    m_Show->m_Settings.GetNode("DisableSound") = SettingsNode(1);
    m_Show->m_Settings.GetNode("DisableMusic") = SettingsNode(1);
    // Comes last, so that a test finds in the log only what was written after the set-up.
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
  // The clearing in the main scene, its object tree updated and its camera the scene's, as the scene start
  // leaves it.
  void LoadClearing() {
    m_Show->m_pMainScene = new Scene(CRenderDevice::Instance());
    m_Show->m_pMainScene->SetTuningControl(&m_Show->m_Tuning);
    m_Show->m_pMainScene->LoadSceneFile("Fernmoor.SSS", nullptr);
    m_Show->m_pMainScene->m_Root->Update();
    // The type filter is what makes the cast valid. Without such a camera the scene keeps the
    // active camera it had.
    if (auto *camera = static_cast<Camera *>(m_Show->m_pMainScene->FindObject("Camera_01_01", Object::TypeCamera)))
      m_Show->m_pMainScene->SetActiveCamera(camera);
  }
  void WriteTable(const std::string &name, const std::string &text) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // step reads it; binary mode keeps the line ends as written.
    std::ofstream(m_Files.Path() + "/" + name, std::ios::binary) << text;
  }
  void Set(const std::string &name, float value) { m_Show->m_Tuning.FindOrCreate(name).Value(0).Set(value); }
  // Set alone is enough for a value that a step has yet to read. Once a step has bound the value,
  // Change is needed to run the bindings.
  void Change(const std::string &name, float value) {
    Set(name, value);
    m_Show->m_Tuning.Notify(name);
  }
  float Get(const std::string &name) { return m_Show->m_Tuning.Use(name).value; }
  GeomObject *Geometry(const char *name) {
    return static_cast<GeomObject *>(m_Show->m_pMainScene->FindObject(name, Object::TypeGeomObject));
  }
  // One part in the list is enough for the object to count. An object with no parts gives false; a
  // null object must not be passed.
  bool InRenderList(GeomObject *object) {
    for (RenderQueueObjectPart *part : m_Show->m_pMainScene->m_RenderList.GetParts())
      for (int i = 0; i < object->GetPartCount(); ++i)
        if (object->GetPart(i) == part) return true;
    return false;
  }

  std::unique_ptr<app_testing::AppEnvironment> m_Environment;
  TempDir m_Files;
  Storage::CDiskStorage m_Packs;
  Storage::CDiskStorage m_Tables;
  std::unique_ptr<ObjectsShow> m_Show;
};

}  // namespace showobjects
