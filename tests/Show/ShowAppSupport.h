// The show's object in its tests: on a stand-in device, the test clock, a private registry, and the scene's
// files from the generated test pack and the tables a test writes. Every feature hook writes its name into a
// call log, and so does every step of a frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../D3DApplication/AppTestSupport.h"
#include "../Graphics/DeviceFixture.h"
#include "../Support/TempDir.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/LocalTimer.h"
#include "Show/Scene/Fernmoor.h"

namespace showapp {

using CallLog = std::vector<std::string>;

// The show with its inner parts open to the tests, its feature steps as the show runs them.
class ShowAccess : public Fernmoor {
public:
  ShowAccess() : Fernmoor("") {}

  // The frame's part that the tests do not run: the device, the render device, the application clock.
  void Attach(IDirect3DDevice9 *device) {
    m_pd3dDevice = device;
    m_pRenderDevice = CRenderDevice::Instance();
    if (m_pSessionTimer == nullptr) m_pSessionTimer = new CLocalTimer;
    m_pSessionTimer->SetTime(0.0f);
  }
  void Detach() { m_pd3dDevice = nullptr; }
  void SetWindow(HWND window) { m_hWnd = window; }
  CMusicPlayer *MusicPlayer() { return m_pMusicPlayer; }

  using CD3DApplication::m_AntialiasingLevel;
  using CD3DApplication::m_AntialiasingMode;
  using CD3DApplication::m_d3dCaps;
  using CD3DApplication::m_SceneVisibility;
  using CD3DApplication::m_VideoMemoryFromWmi;
  using CScreensaverApp::Overlay;
  using CScreensaverApp::m_bHighQualityTextures;
  using CScreensaverApp::m_bMusicWorking;
  using CScreensaverApp::m_bSoundsWorking;
  using CScreensaverApp::m_ClearColour;
  using CScreensaverApp::m_Loading;
  using CScreensaverApp::m_pMainScene;
  using CScreensaverApp::m_Settings;
  using CScreensaverApp::m_Tuning;
  using Fernmoor::m_BlendedObjects;
  using Fernmoor::m_Cameras;
  using Fernmoor::m_LookAround;
  using Fernmoor::m_pBumpTexture;
  using Fernmoor::m_pEnvironmentCube;
  using Fernmoor::m_pFogMap;
  using Fernmoor::m_pSunLight;
  using Fernmoor::m_RandomSounds;
  using Fernmoor::m_ShownUnit;
  using Fernmoor::m_UnitChanges;
  using Fernmoor::m_Units;

  using Fernmoor::m_BumpObjects;
  using Fernmoor::m_CandleObjects;
  using Fernmoor::m_Flames;
  using Fernmoor::m_FogMaterials;
  using Fernmoor::m_LanternRotation;
  using Fernmoor::m_LightGroups;
  using Fernmoor::m_MaterialGroups;
  using Fernmoor::m_ColorRampTuning;
  using Fernmoor::m_pSkyScene;
  using Fernmoor::ApplyExpHeightFog;
  using Fernmoor::ApplyMaterialGroupTuning;
  using Fernmoor::BindAllColorRamps;
  using Fernmoor::GroupMaterials;
  using Fernmoor::InitBumpInformation;
  using Fernmoor::InitBumpObjects;
  using Fernmoor::InitExpHeightFog;
  using Fernmoor::InitFlames;
  using Fernmoor::InitLanterns;
  using Fernmoor::InitLightGroups;
  using Fernmoor::InitMultiMaterials;
  using Fernmoor::InitVertexColorMaterials;
  using Fernmoor::RenderBumpObjects;
  using Fernmoor::SetFogEnabled;
  using Fernmoor::UpdateLightGroups;
};

// The show whose feature hooks write their names into a call log, as does every step of a frame.
class TestShow : public ShowAccess {
public:
  explicit TestShow(CallLog &calls) : m_Calls(calls) {
    onStep = [this](const char *step) { m_Calls.push_back(step); };
  }

  void MoveUnitsForCamera(Camera *camera) override {
    Record("MoveUnitsForCamera");
    Fernmoor::MoveUnitsForCamera(camera);
  }

protected:
  void Record(const char *name) { m_Calls.push_back(name); }
  void InitSkybox() override { Record("InitSkybox"); }
  void BindFogController() override { Record("BindFogController"); }
  void InitVertexColorMaterials() override { Record("InitVertexColorMaterials"); }
  void InitMultiMaterials() override { Record("InitMultiMaterials"); }
  void InitUnits() override {
    Record("InitUnits");
    Fernmoor::InitUnits();
  }
  void InitWaterFog() override { Record("InitWaterFog"); }
  void InitWater() override { Record("InitWater"); }
  void InitGlass() override { Record("InitGlass"); }
  void InitLightGroups() override { Record("InitLightGroups"); }
  void InitBumpObjects() override { Record("InitBumpObjects"); }
  void InitHalos() override { Record("InitHalos"); }
  void InitImpostors() override { Record("InitImpostors"); }
  void BindAllColorRamps() override { Record("BindAllColorRamps"); }
  void InitRotationObjects() override { Record("InitRotationObjects"); }
  void InitLeaves() override { Record("InitLeaves"); }
  void InitFireflies() override { Record("InitFireflies"); }
  void GroupMaterials() override { Record("GroupMaterials"); }
  void ApplyMaterialGroupTuning() override { Record("ApplyMaterialGroupTuning"); }
  void InitBumpInformation() override { Record("InitBumpInformation"); }
  void InitExpHeightFog() override { Record("InitExpHeightFog"); }
  void InitFlames() override { Record("InitFlames"); }
  void InitSteam() override { Record("InitSteam"); }
  void InitFireParticles() override { Record("InitFireParticles"); }
  void InitLiquid() override { Record("InitLiquid"); }
  void InitLanterns() override { Record("InitLanterns"); }
  void ApplyExpHeightFog() override { Record("ApplyExpHeightFog"); }
  void SetFogEnabled(bool enabled) override { Record(enabled ? "SetFogEnabled(true)" : "SetFogEnabled(false)"); }

private:
  CallLog &m_Calls;
};

// A device, the environment and a show of the given kind, with a generated pack's directory and the tables a
// test writes in the main storage.
template <typename Show>
class ShowFixtureOf : public DeviceTest {
protected:
  explicit ShowFixtureOf(const char *packs) : m_PackDirectory(packs) {}
  virtual std::unique_ptr<Show> MakeShow() = 0;
  void SetUp() override {
    DeviceTest::SetUp();
    m_Environment = std::make_unique<app_testing::AppEnvironment>();
    m_Packs.SetDirectory(m_PackDirectory);
    m_Tables.SetDirectory(m_Files.Path());
    Storage::CMainStorage::Instance()->AddStorage(&m_Tables, false);
    Storage::CMainStorage::Instance()->AddStorage(&m_Packs, false);
    m_Show = MakeShow();
    m_Show->Attach(m_Device);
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
  // The settings a test starts the scene with: no sound or music unless it says so.
  void QuietSettings() {
    m_Show->m_Settings.GetNode("DisableSound") = SettingsNode(1);
    m_Show->m_Settings.GetNode("DisableMusic") = SettingsNode(1);
  }
  // Advances the test clock by whole ticks of its fixed step until `seconds` more have passed.
  static void Advance(float seconds) {
    const float until = static_cast<float>(GetGlobalTimer()->GetTime()) + seconds;
    while (static_cast<float>(GetGlobalTimer()->GetTime()) < until - 1e-4f) GetGlobalTimer()->Tick();
  }

  const char *m_PackDirectory;
  std::unique_ptr<app_testing::AppEnvironment> m_Environment;
  TempDir m_Files;
  Storage::CDiskStorage m_Packs;
  Storage::CDiskStorage m_Tables;
  std::unique_ptr<Show> m_Show;
};

// The show whose feature hooks are logged, on the generated woodland.
class ShowFixture : public ShowFixtureOf<TestShow> {
protected:
  ShowFixture() : ShowFixtureOf("packs") {}
  std::unique_ptr<TestShow> MakeShow() override { return std::make_unique<TestShow>(m_Calls); }
  // The position of `call` in the log, or -1.
  int IndexOf(const std::string &call) const {
    for (size_t i = 0; i < m_Calls.size(); ++i)
      if (m_Calls[i] == call) return static_cast<int>(i);
    return -1;
  }

  CallLog m_Calls;
};

}  // namespace showapp
