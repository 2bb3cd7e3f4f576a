// A stand-in device, a one-quad water object at z = 2 with a diffuse texture, a camera above it on the test
// clock, and the shallow water made over them as the scene makes it.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../Geometry/GeometryTestSupport.h"
#include "../Graphics/DeviceFixture.h"

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/Water/ShallowWater.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/GlobalTimer.h"

using namespace GeometryTest;

// SetUp makes no water. A test first puts its values into the tuning or limits the textures, then
// calls MakeWater, and then draws with Frame.
class ShallowWaterTest : public DeviceTest {
protected:
  void SetUp() override {
    SetTimerMode(TIMER_MODE_TEST);
    DeviceTest::SetUp();
    m_Links.scene.AddMaterial("Default");
    m_WaterObject = MakeObject("Water_01", 2.0f);
    ASSERT_EQ(m_Device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_Diffuse, nullptr), D3D_OK);
    m_Material.effect.diffuseMap.AddTexture(m_Diffuse);
    // The mesh gets the fixture's own material, so a test can look into the diffuse map that the
    // water changes.
    m_WaterObject->m_Meshes[0]->m_Material = &m_Material;
    // Ten units above the water, looking straight down.
    D3DXMatrixTranslation(&m_Camera.m_WorldMatrix, 0, 0, 12.0f);
    m_Camera.m_Near = 0.1f;
    m_Camera.m_Far = 100.0f;
    m_Camera.UpdateProjection();
    m_Camera.UpdateView();
  }
  void TearDown() override {
    // The water goes first, because it holds plain pointers to the object released after it.
    m_Water.reset();
    m_WaterObject.reset();
    SAFE_RELEASE(m_Diffuse);
    // These two settings belong to the back end and not to a test object, so they would carry over
    // into the next test.
    fernmoor::d3d9::RefuseTexturesFrom(0);
    fernmoor::d3d9::RecordPerfEvents(false);
    DeviceTest::TearDown();
  }
  std::unique_ptr<GeomObject> MakeObject(const std::string &name, float z) {
    auto object = std::make_unique<GeomObject>(ObjectRecord(name, {{0, {MeshRecord(Quad(), QuadIndices())}}}), &m_Links);
    D3DXMatrixTranslation(&object->m_WorldMatrix, 0, 0, z);
    return object;
  }
  // The mode and the objects have to be set before the clip planes and Init, which work from them.
  // Init may lower m_Mode to 0 when the targets cannot be made.
  void MakeWater(int mode) {
    m_Water = std::make_unique<ShallowWater>();
    m_Water->m_Mode = mode;
    m_Water->m_WaterObject = m_WaterObject.get();
    m_Water->m_DiffuseWaterObject = m_WaterObject.get();
    m_Water->UpdateClipPlanes();
    m_Water->Init(m_Tuning);
  }
  // One frame as the scene draws it.
  void Frame() {
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    m_Water->RenderTextures(&m_Camera);
    m_Water->RenderWater();
    ASSERT_EQ(m_Device->EndScene(), D3D_OK);
  }
  // The odd fallback makes a missing name fail a comparison with any sensible default.
  float Value(const std::string &name) { return *m_Tuning.GetValuePtr(name, -12345.0f); }
  // The value passed to GetValuePtr counts only for a missing name, hence the assignment as well.
  // Notify then tells the listeners, which a plain write does not.
  void Set(const std::string &name, float value) {
    *m_Tuning.GetValuePtr(name, value) = value;
    m_Tuning.Notify(name);
  }

  StandIns m_Links;
  std::unique_ptr<GeomObject> m_WaterObject;
  Material m_Material;
  IDirect3DTexture9 *m_Diffuse = nullptr;
  Camera m_Camera{"Eye"};
  TuningControl m_Tuning;
  std::unique_ptr<ShallowWater> m_Water;
};
