/*
 * Checks how lights are built from scene records, follow their transforms and reach the device.
 * Record makes a fully filled record, from which the constructor takes what the light's type uses.
 * Transform updates then place a light while it is on, and ApplyLights hands the lit ones to
 * device slots in list order. The manager tests compare three views of a slot: the light's own
 * index, the render device's copy and the device itself.
 */
#include "Engine/Graphics/Light.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Graphics/LightManager.h"
#include "Engine/Graphics/RenderDevice.h"

namespace {

ScenePack::Light Record(const std::string& name, ScenePack::Light::Type type) {
  ScenePack::Light record;
  record.mutable_object()->set_name(name);
  ScenePack::MatrixFrame* key = record.mutable_object()->add_matrixframe();
  key->set_time(0);
  // Indices 0, 5, 10 and 15 are the diagonal, which makes an identity matrix.
  for (int i = 0; i < 16; ++i) key->mutable_matrix()->add_values(i % 5 == 0 ? 1.0f : 0.0f);
  record.set_type(type);
  // Green and blue are a half and a quarter of red, so mixed-up channels would show. Dividing by
  // powers of two is exact here, which allows exact comparisons later.
  auto color = [](ScenePack::Color* c, float v) {
    c->set_r(v);
    c->set_g(v / 2);
    c->set_b(v / 4);
    c->set_a(0);
  };
  color(record.mutable_diffuse(), 1.0f);
  color(record.mutable_specular(), 0.8f);
  color(record.mutable_ambient(), 0.1f);
  // The fields below are set for any type, so a value that stays zero in a light shows that its
  // type ignores it.
  record.set_range(160);
  record.set_falloff(1);
  record.set_attenconst(0.01f);
  record.set_attenlinear(0.00025f);
  record.set_attenquad(0.0003125f);
  record.set_theta(0.5f);
  record.set_phi(0.9f);
  record.add_excludedobject("Ground");
  record.add_excludedobject("Water");
  return record;
}

// A headless device behind the render device, as the application sets it up.
class LightDeviceTest : public testing::Test {
protected:
  void SetUp() override {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 64;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
              D3D_OK);
    CRenderDevice::Instance()->SetDevice(device);
  }
  void TearDown() override {
    // The shared render device outlives the test, so it drops its pointer before the device goes.
    // The null checks cover a SetUp that stopped halfway.
    CRenderDevice::Instance()->SetDevice(nullptr);
    if (device) device->Release();
    if (d3d) d3d->Release();
  }

  BOOL Enabled(DWORD slot) {
    BOOL enabled = FALSE;
    device->GetLightEnable(slot, &enabled);
    return enabled;
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

}  // namespace

TEST(Light, TakesWhatItsTypeNeedsFromTheRecord) {
  const Light point(Record("Lamp", ScenePack::Light::POINT));
  const Light spot(Record("Spot", ScenePack::Light::SPOT));
  const Light sun(Record("Sun", ScenePack::Light::DIRECTIONAL));

  EXPECT_EQ(point.m_Light.Type, D3DLIGHT_POINT);
  EXPECT_EQ(point.m_Light.Range, 160.0f);
  EXPECT_EQ(point.m_Light.Attenuation2, 0.0003125f);
  // The record holds 0.5, but a cone angle has no meaning for a point light.
  EXPECT_EQ(point.m_Light.Theta, 0.0f);
  EXPECT_EQ(point.m_RecordRange, 160.0f);

  EXPECT_EQ(spot.m_Light.Type, D3DLIGHT_SPOT);
  EXPECT_EQ(spot.m_Light.Range, 160.0f);
  EXPECT_EQ(spot.m_Light.Attenuation0, 0.01f);
  EXPECT_EQ(spot.m_Light.Falloff, 1.0f);
  EXPECT_EQ(spot.m_Light.Phi, 0.9f);

  EXPECT_EQ(sun.m_Light.Type, D3DLIGHT_DIRECTIONAL);
  // A directional light has no position to measure from, so range and attenuation stay zero
  // despite the record's 160 and 0.00025.
  EXPECT_EQ(sun.m_Light.Range, 0.0f);
  EXPECT_EQ(sun.m_Light.Attenuation1, 0.0f);
  EXPECT_EQ(sun.m_RecordRange, 0.0f);

  for (const Light* light : {&point, &spot, &sun}) {
    // The cast is needed because GetType is not const.
    EXPECT_EQ(const_cast<Light*>(light)->GetType(), Object::TypeLight);
    EXPECT_EQ(light->m_Light.Diffuse.g, 0.5f);
    EXPECT_EQ(light->m_Light.Specular.r, 0.8f);
    EXPECT_EQ(light->m_Light.Ambient.b, 0.025f);
    EXPECT_FALSE(light->m_On);
    EXPECT_EQ(light->m_ExcludedObjects, (std::vector<std::string>{"Ground", "Water"}));
    EXPECT_EQ(light->m_RenderDevice, CRenderDevice::Instance());
  }
}

TEST(Light, FollowsItsWorldTransformWhileOn) {
  Object parent("Arm");
  Light spot(Record("Spot", ScenePack::Light::SPOT));
  Object::AttachTo(&parent, &spot);
  D3DXMATRIX move;
  D3DXMatrixTranslation(&move, 1, 2, 3);
  spot.m_LocalMatrix = move;

  // Off: the transform is not even computed.
  parent.Update();
  EXPECT_EQ(spot.m_WorldMatrix._41, 0.0f);

  spot.m_On = true;
  parent.Update();
  EXPECT_EQ(spot.m_Light.Position.x, 1.0f);
  EXPECT_EQ(spot.m_Light.Position.z, 3.0f);
  EXPECT_EQ(spot.m_Light.Direction.z, -1.0f);  // along the negative local z axis

  // A quarter turn of the parent about y turns the beam with it.
  D3DXMatrixRotationY(&parent.m_WorldMatrix, D3DX_PI / 2);
  parent.Update();
  EXPECT_NEAR(spot.m_Light.Direction.x, -1.0f, 1e-6f);
  EXPECT_NEAR(spot.m_Light.Direction.z, 0.0f, 1e-6f);
}

TEST_F(LightDeviceTest, AtMostEightLightsThatAreOnInListOrder) {
  CRenderDevice* renderDevice = CRenderDevice::Instance();
  LightManager manager(renderDevice);
  std::vector<std::unique_ptr<Light>> lights;
  for (int i = 0; i < 10; ++i) {
    lights.push_back(std::make_unique<Light>(Record("Lamp" + std::to_string(i), ScenePack::Light::POINT)));
    lights.back()->m_On = true;
    // The x position doubles as the light's number, which lets the checks below tell which light
    // sits in which slot. No transform update runs, so the position has to come from this matrix
    // when the lights are applied.
    lights.back()->m_WorldMatrix._41 = static_cast<float>(i);
    // The manager's list holds plain pointers; the vector of unique pointers owns the lights and
    // must outlive their use.
    manager.m_Lights.push_back(lights.back().get());
  }
  manager.ApplyLights();
  EXPECT_EQ(renderDevice->m_LightManager, &manager);
  ASSERT_EQ(manager.m_AppliedLights.size(), 8u);
  EXPECT_EQ(renderDevice->m_EnabledLightCount, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(lights[i]->m_DeviceIndex, i);
    EXPECT_TRUE(Enabled(i)) << i;
    D3DLIGHT9 set{};
    device->GetLight(i, &set);
    EXPECT_EQ(set.Position.x, static_cast<float>(i));
    // The render device's copy must match what the device was given.
    EXPECT_EQ(renderDevice->m_Lights[i].light.Position.x, static_cast<float>(i));
  }
  // -1 marks a light without a slot: two of the ten are left over after the eighth.
  EXPECT_EQ(lights[8]->m_DeviceIndex, -1);
  EXPECT_EQ(lights[9]->m_DeviceIndex, -1);
  EXPECT_FALSE(Enabled(8));
}

TEST_F(LightDeviceTest, LightsThatAreOffTakeNoSlotAndGoDarkOnTheNextApply) {
  CRenderDevice* renderDevice = CRenderDevice::Instance();
  LightManager manager(renderDevice);
  Light a(Record("A", ScenePack::Light::POINT)), b(Record("B", ScenePack::Light::POINT)),
      c(Record("C", ScenePack::Light::SPOT));
  b.m_On = c.m_On = true;
  // A spot light needs its direction, which its transform update gives.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  c.UpdateTransform(identity);
  manager.m_Lights = {&a, &b, &c};
  manager.ApplyLights();
  EXPECT_EQ(a.m_DeviceIndex, -1);
  // Slots are packed: A is off and leaves no gap, so B takes slot 0 and C slot 1.
  EXPECT_EQ(b.m_DeviceIndex, 0);
  EXPECT_EQ(c.m_DeviceIndex, 1);
  EXPECT_EQ(manager.m_AppliedLights, (std::vector<Light*>{&b, &c}));

  // Applied again with B off: every slot is turned off first, so nothing of B stays lit.
  b.m_On = false;
  manager.ApplyLights();
  // C moves from slot 1 to slot 0, so an index kept from an earlier apply is no longer valid.
  EXPECT_EQ(c.m_DeviceIndex, 0);
  EXPECT_TRUE(Enabled(0));
  EXPECT_FALSE(Enabled(1));
  EXPECT_EQ(renderDevice->m_EnabledLightCount, 1);
  EXPECT_FALSE(renderDevice->m_Lights[1].enabled);
  D3DLIGHT9 set{};
  device->GetLight(0, &set);
  // Slot 0 held B's point light before; the spot type proves its contents were replaced and not
  // merely enabled again.
  EXPECT_EQ(set.Type, D3DLIGHT_SPOT);
}
