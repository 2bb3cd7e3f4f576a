// Drawing meshes through the stand-in device: passes, streams, the clip-plane draw, lights and states.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Graphics/DeviceFixture.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/GeomObjectPart.h"
#include "Engine/Graphics/Light.h"
#include "Engine/Graphics/LightManager.h"
#include "Engine/Graphics/OccluderSet.h"
#include "Engine/Scene/Camera.h"
#include "GeometryTestSupport.h"

using namespace GeometryTest;

namespace {

// Renders a two-triangle quad through a test device and compares what reached that device with the
// engine's own counters and flags. The fixture puts one object in front of a camera and gives the
// render device a light manager; the tests then change the fake material, the mesh or the object
// and call Render or SelectLights. The fake material records the passes applied to it, can refuse
// some of them and runs a callback while a pass is applied, which is how states that hold only
// during a draw are seen. The draw counters are static, so they must be zeroed before counting.
ScenePack::Light LightRecord(const std::string &name) {
  ScenePack::Light record;
  record.mutable_object()->set_name(name);
  ScenePack::MatrixFrame *key = record.mutable_object()->add_matrixframe();
  key->set_time(0);
  // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, so the key is the identity and the
  // light starts at the origin.
  for (int i = 0; i < 16; ++i) key->mutable_matrix()->add_values(i % 5 == 0 ? 1.0f : 0.0f);
  record.set_type(ScenePack::Light::POINT);
  record.set_range(10);
  for (ScenePack::Color *c : {record.mutable_diffuse(), record.mutable_specular(), record.mutable_ambient()}) {
    c->set_r(1);
    c->set_g(1);
    c->set_b(1);
    c->set_a(1);
  }
  return record;
}

// Holds one object, its fake material, a camera and a light manager, with a scene already begun on
// the device. The counts start at zero after the object is built, so a test sees only its own
// draws.
class RenderFixture : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    m_Material = m_Links.scene.AddMaterial("Stone");
    // The object 10 in front of a camera at the origin that looks along +z.
    m_Object = std::make_unique<GeomObject>(ObjectRecord("Rock", {{0, {MeshRecord(Quad(), QuadIndices(), "Stone")}}}),
                                            m_Links.SceneLink());
    D3DXMatrixTranslation(&m_Object->m_WorldMatrix, 0, 0, 10);
    // The third row turns the camera's own z axis to world -z. The view runs against that axis, so
    // the camera looks along +z and the object at z = 10 is in sight.
    m_Camera.m_WorldMatrix = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);
    m_Camera.m_Near = 1.0f;
    m_Camera.m_Far = 100.0f;
    // The near and far distances go into the projection, so they have to be set before this call,
    // and the projection before the camera is applied.
    m_Camera.UpdateProjection();
    m_Camera.Apply(nullptr);
    m_RD->m_LightManager = &m_Lights;
    // These two counters belong to the class, not to the object, and would otherwise still hold
    // the draws of an earlier test.
    GeomObject::g_drawCallCount = 0;
    GeomObject::g_triangleCount = 0;
    fernmoor::d3d9::ResetBackendStats(m_Device);
    m_Device->BeginScene();
  }
  void TearDown() override {
    m_Device->EndScene();
    // The render device outlives this fixture's light manager as a user of it, so the pointer is
    // taken back before the member goes away.
    m_RD->m_LightManager = nullptr;
    // The object goes while the device is still up; the base class's TearDown comes after it.
    m_Object.reset();
    DeviceTest::TearDown();
  }
  // A light on in device slot `slot`.
  std::unique_ptr<Light> OnLight(const std::string &name, int slot) {
    auto light = std::make_unique<Light>(LightRecord(name));
    light->m_On = true;
    light->m_DeviceIndex = slot;
    light->m_RecordRange = 10;
    // A slot outside 0 to 7 gets a light that says it is on but touches neither the device nor the
    // render device's table. Slot 9 is used for this below: the light count stays as it was.
    if (slot >= 0 && slot < 8) {
      m_Device->LightEnable(static_cast<DWORD>(slot), TRUE);
      // The device, the table entry and the count are changed together, because the tests compare
      // all three after a draw.
      m_RD->m_Lights[slot].enabled = 1;
      ++m_RD->m_EnabledLightCount;
    }
    return light;
  }
  // Asks the device itself instead of the render device's table, so a light that is switched off
  // in only one of the two shows up.
  BOOL DeviceLightOn(int slot) {
    BOOL on = FALSE;
    m_Device->GetLightEnable(static_cast<DWORD>(slot), &on);
    return on;
  }

  StandIns m_Links;
  FakeMaterial *m_Material = nullptr;
  std::unique_ptr<GeomObject> m_Object;
  Camera m_Camera{std::string("Eye")};
  LightManager m_Lights{CRenderDevice::Instance()};
};

// A pass count of 0 or below draws nothing. With 3 passes the quad's 2 triangles go out three
// times: 3 calls and 6 primitives, both in the device's statistics and in the static counters.
TEST_F(RenderFixture, EveryPassOfTheMaterialDrawsOnce) {
  for (const int passes : {3, 1, 0, -1}) {
    SCOPED_TRACE(passes);
    m_Material->passes = passes;
    m_Material->applied.clear();
    fernmoor::d3d9::ResetBackendStats(m_Device);
    GeomObject::g_drawCallCount = GeomObject::g_triangleCount = 0;
    m_Object->GetPart(0)->Render();
    const int drawn = std::max(passes, 0);
    EXPECT_EQ(Stats().drawCalls, static_cast<uint64_t>(drawn));
    EXPECT_EQ(Stats().primitives, static_cast<uint64_t>(2 * drawn));
    EXPECT_EQ(GeomObject::g_drawCallCount, static_cast<uint32_t>(drawn));
    EXPECT_EQ(GeomObject::g_triangleCount, static_cast<uint32_t>(2 * drawn));
    std::vector<int> expected;
    for (int i = 0; i < drawn; ++i) expected.push_back(i);
    EXPECT_EQ(m_Material->applied, expected);
    EXPECT_EQ(CRenderDevice::Instance()->m_CurrentRenderObject, static_cast<Object *>(m_Object.get()));
  }
}

// A pass that fails costs only its own draw. In the first case passes 0, 1 and 2 are all tried, 1
// fails, and 2 calls with 4 triangles remain.
TEST_F(RenderFixture, PassTheMaterialCannotApplyIsNotDrawn) {
  m_RD->SetRenderState(D3DRS_ALPHAREF, 7);
  m_Object->m_Meshes[0]->m_CullMode = D3DCULL_CW;
  struct Case {
    int passes;
    std::set<int> failing;
    uint32_t drawn;
  };
  const Case cases[] = {{3, {1}, 2}, {2, {0, 1}, 0}, {1, {0}, 0}, {3, {2}, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.passes << " passes, " << c.failing.size() << " failing");
    m_Material->passes = c.passes;
    m_Material->failingPasses = c.failing;
    m_Material->applied.clear();
    // What the material set before it failed is undone with the pass.
    m_Material->onApply = [&](IDirect3DDevice9 *, int pass) { m_RD->SetRenderState(D3DRS_ALPHAREF, 100u + pass); };
    fernmoor::d3d9::ResetBackendStats(m_Device);
    GeomObject::g_drawCallCount = GeomObject::g_triangleCount = 0;
    m_Object->GetPart(0)->Render();
    EXPECT_EQ(Stats().drawCalls, uint64_t{c.drawn});
    EXPECT_EQ(Stats().primitives, uint64_t{2 * c.drawn});
    EXPECT_EQ(GeomObject::g_drawCallCount, c.drawn);
    EXPECT_EQ(GeomObject::g_triangleCount, 2 * c.drawn);
    std::vector<int> every;
    for (int i = 0; i < c.passes; ++i) every.push_back(i);
    EXPECT_EQ(m_Material->applied, every);  // later passes are still tried
    // The callback wrote 100, 101 and so on for the passes, yet 7 is back after Render, whether
    // the passes drew or failed.
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHAREF), 7u);
    // The mesh asks for clockwise culling; counter-clockwise, the Direct3D default, has to be in
    // force again afterwards.
    EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), DWORD{D3DCULL_CCW});
  }
}

// With m_OwnMaterial off the mesh never consults its material: three passes that would all fail
// and a wish for tangents have no effect, and exactly one draw goes out.
TEST_F(RenderFixture, WithoutItsOwnMaterialAMeshDrawsOnceWithWhatTheCallerApplied) {
  Mesh &mesh = *m_Object->m_Meshes[0];
  m_Material->passes = 3;
  m_Material->needsTangents = true;
  m_Material->failingPasses = {0, 1, 2};
  mesh.m_OwnMaterial = false;
  m_Object->GetPart(0)->Render();
  EXPECT_EQ(Stats().drawCalls, 1u);
  EXPECT_EQ(GeomObject::g_drawCallCount, 1u);
  EXPECT_TRUE(m_Material->applied.empty());
  EXPECT_FALSE(mesh.m_TangentsComputed);

  mesh.m_OwnMaterial = true;
  m_Material->failingPasses.clear();
  m_Object->GetPart(0)->Render();
  // The count goes on from the first Render: 1 draw without the material plus 3 passes with it.
  EXPECT_EQ(Stats().drawCalls, 4u);
  EXPECT_EQ(m_Material->applied, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(mesh.m_TangentsComputed);
}

// The extra triangle is seen only by the device, which counts 3 calls and 5 triangles. The object
// counters leave it out and stay at the 2 passes with 2 triangles each.
TEST_F(RenderFixture, ClipPlaneJustSwitchedToShaderFormDrawsOneTriangleFirst) {
  const DWORD tokens[] = {0xFFFE0101, 0x0000FFFF};
  IDirect3DVertexShader9 *shader = nullptr;
  ASSERT_EQ(m_Device->CreateVertexShader(tokens, &shader), D3D_OK);
  m_Device->SetVertexShader(shader);
  m_Object->m_Meshes[0]->m_FixedFunctionSetup = false;
  m_Device->SetFVF(kPosNormalTex);
  m_RD->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
  m_RD->m_WorldClipPlaneLoaded = true;
  m_Material->passes = 2;
  m_Object->GetPart(0)->Render();
  // Pass 0: one triangle, then the full draw; pass 1 finds the plane in shader form already.
  EXPECT_EQ(Stats().drawCalls, 3u);
  EXPECT_EQ(Stats().primitives, 1u + 2u + 2u);
  EXPECT_EQ(GeomObject::g_drawCallCount, 2u);
  EXPECT_EQ(GeomObject::g_triangleCount, 4u);
  m_RD->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  // The device holds its own reference to a bound shader, so it is unbound before the test gives
  // up the one it got from CreateVertexShader.
  m_Device->SetVertexShader(nullptr);
  shader->Release();
}

// Stream 0 holds the vertices, and the optional streams fill up from 1 without gaps: tangents
// first, then bone data. Bone data is therefore on stream 1 by itself and on stream 2 behind
// tangents.
TEST_F(RenderFixture, StreamsFollowWhatTheTechniqueReads) {
  Technique technique;
  // The bone stream is bound only if the technique has this variable, so the skinned cases depend
  // on it.
  technique.RegisterVariable("BoneMatrices", 0);
  m_Material->technique = &technique;
  Mesh &mesh = *m_Object->m_Meshes[0];
  struct Case {
    bool tangents, skinned;
    UINT boneStream;  // 0: none
  };
  const Case cases[] = {{false, false, 0}, {true, false, 0}, {false, true, 1}, {true, true, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "tangents " << c.tangents << " skinned " << c.skinned);
    m_Material->needsTangents = c.tangents;
    mesh.m_Skinned = c.skinned;
    // The buffer is built for the first skinned case and used again by the second.
    if (c.skinned && !mesh.m_BoneInfoBuffer) {
      // Full weight on bone slot 0 for every vertex; 255 marks a slot without a bone.
      mesh.m_SkinWeights.assign(mesh.m_VertexCount, ScenePack::SkinVertex{{1, 0, 0}, {0, 255, 255, 255}});
      mesh.CreateBoneInfoBuffer();
    }
    IDirect3DVertexBuffer9 *seen[3] = {};
    UINT strides[3] = {};
    // This runs while Render applies the pass, so streams 1 and 2 must be bound by then to be seen
    // here.
    m_Material->onApply = [&](IDirect3DDevice9 *device, int) {
      for (UINT s = 0; s < 3; ++s) {
        UINT offset = 0;
        device->GetStreamSource(s, &seen[s], &offset, &strides[s]);
        // GetStreamSource adds a reference, which is given back at once. The pointers are kept
        // only to compare addresses; the mesh still owns the buffers.
        if (seen[s]) seen[s]->Release();
      }
    };
    m_Object->GetPart(0)->Render();
    // This demands something only when the case reads tangents; otherwise both sides are equal
    // whatever the flag holds.
    EXPECT_EQ(mesh.m_TangentsComputed, c.tangents || mesh.m_TangentsComputed);
    if (c.tangents) {
      ASSERT_TRUE(mesh.m_TangentStream);
      EXPECT_EQ(seen[1], mesh.m_TangentStream->GetBuffer());
      EXPECT_EQ(strides[1], 32u);
    } else if (c.boneStream != 1) {
      EXPECT_EQ(seen[1], nullptr);
    }
    if (c.boneStream) {
      EXPECT_EQ(seen[c.boneStream], mesh.m_BoneInfoBuffer->GetBuffer());
      EXPECT_EQ(strides[c.boneStream], 16u);
    }
    if (c.boneStream != 2) {
      EXPECT_EQ(seen[2], nullptr);
    }
    // Stream 0 is bound after the material, at the draw.
    IDirect3DVertexBuffer9 *zero = nullptr;
    UINT offset = 0, stride = 0;
    m_Device->GetStreamSource(0, &zero, &offset, &stride);
    EXPECT_EQ(zero, mesh.m_VertexBuffer->GetBuffer());
    EXPECT_EQ(offset, mesh.m_VertexBuffer->GetOffset());
    EXPECT_EQ(stride, 32u);
    if (zero) zero->Release();
  }
  // A technique without tangent passes never built them before the tangent case.
}

// Drawing several passes is not enough to start the tangent work; it depends on the material's
// needsTangents, which this test does not set.
TEST_F(RenderFixture, TechniqueWithoutTangentPassesNeverBuildsTangents) {
  m_Material->passes = 2;
  m_Object->GetPart(0)->Render();
  EXPECT_FALSE(m_Object->m_Meshes[0]->m_TangentsComputed);
  EXPECT_FALSE(m_Object->m_Meshes[0]->m_TangentStream);
}

// Overrides of the object hold while the material is applied and are gone after Render. The
// callback writes them into one string, so a single comparison covers lights, depth writes, fog,
// ambient and source blend.
TEST_F(RenderFixture, ExcludedLightsAreOffForTheDrawOnlyAndStatesAreRestored) {
  auto excluded = OnLight("Moon", 0);
  auto other = OnLight("Lamp", 1);
  // Slot 9 is beyond the eight slots that OnLight switches, so this light tests an exclusion that
  // has nothing to turn off.
  auto high = OnLight("Far", 9);
  m_Object->m_ExcludedLights = {excluded.get(), high.get()};
  m_Object->m_HasExcludedLights = true;
  m_Object->m_ZWriteEnable = 0;
  m_Object->m_AmbientOverride = true;
  m_Object->m_AmbientColour = 0xFF102030;
  m_Object->m_FogColourSet = true;
  m_Object->m_FogColour = 0xFF0000FF;
  m_Object->m_FogEnableSet = true;
  m_Object->m_FogEnable = false;
  m_Object->m_SrcBlendSet = true;
  m_Object->m_SrcBlend = D3DBLEND_ONE;
  m_RD->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  m_RD->SetRenderState(D3DRS_FOGENABLE, TRUE);
  m_RD->SetRenderState(D3DRS_AMBIENT, 0);
  std::vector<std::string> during;
  m_Material->onApply = [&](IDirect3DDevice9 *, int) {
    during.push_back(std::to_string(DeviceLightOn(0)) + std::to_string(DeviceLightOn(1)) + " z" +
                     std::to_string(DeviceRenderState(D3DRS_ZWRITEENABLE)) + " fog" +
                     std::to_string(DeviceRenderState(D3DRS_FOGENABLE)) + " amb" +
                     std::to_string(DeviceRenderState(D3DRS_AMBIENT)) + " src" +
                     std::to_string(DeviceRenderState(D3DRS_SRCBLEND)));
  };
  // Taken after the lights are set up, so that the calls made by OnLight do not count.
  const uint64_t enables = Stats().sends(fernmoor::d3d9::StateKind::LightEnable);
  m_Object->GetPart(0)->Render();
  // "01" means slot 0 off and slot 1 on; "src2" is the numeric value of D3DBLEND_ONE.
  EXPECT_EQ(during, (std::vector<std::string>{"01 z0 fog0 amb" + std::to_string(0xFF102030u) + " src2"}));
  EXPECT_EQ(DeviceLightOn(0), TRUE);
  EXPECT_EQ(m_RD->m_Lights[0].enabled, 1u);
  // Lights 0 and 1 count; the one in slot 9 was never added.
  EXPECT_EQ(m_RD->m_EnabledLightCount, 2);
  EXPECT_EQ(Stats().sends(fernmoor::d3d9::StateKind::LightEnable) - enables, 2u);  // off and on again, slot 0 only
  EXPECT_EQ(DeviceRenderState(D3DRS_ZWRITEENABLE), DWORD{TRUE});
  EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), DWORD{TRUE});
  EXPECT_EQ(DeviceRenderState(D3DRS_AMBIENT), 0u);
  // The part's own blend states stay in force after it.
  EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), DWORD{FALSE});

  std::set<Light *> switched;
  // Called by itself, SelectLights leaves the lights off and reports them in the set. Turning them
  // on again is the work of the draw around it.
  m_Object->SelectLights(switched);
  EXPECT_EQ(switched, (std::set<Light *>{excluded.get(), high.get()}));  // slot 9 is recorded, never switched
  EXPECT_EQ(DeviceLightOn(0), FALSE);
}

// A light is switched off when the object's box lies beyond its range, but only if the material
// uses advanced lighting. The ranges 3.9 and 4.1 sit on both sides of the true distance of 4.
TEST_F(RenderFixture, LightsOutOfRangeAreCulledOnlyForAdvancedLighting) {
  auto nearLight = OnLight("Near", 0);
  auto farLight = OnLight("Distant", 1);
  D3DXMatrixTranslation(&nearLight->m_WorldMatrix, 0, 5, 10);   // 4 above the unit square's top edge
  D3DXMatrixTranslation(&farLight->m_WorldMatrix, 0, 0, 30);    // 20 behind it
  m_Lights.m_Lights = {nearLight.get(), farLight.get()};
  struct Case {
    bool advanced;
    float nearRange;
    std::set<std::string> off;
  };
  const Case cases[] = {
      {true, 10.0f, {"Distant"}},        // the near light is 4 from the box
      {false, 10.0f, {}},                // a material without advanced lighting keeps every light
      {true, 3.9f, {"Distant", "Near"}},
      {true, 4.1f, {"Distant"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "advanced " << c.advanced << " near range " << c.nearRange);
    m_Material->advancedLighting = c.advanced;
    nearLight->m_RecordRange = c.nearRange;
    // Scaled by 2: the ranges and the distances scale alike in object space.
    D3DXMATRIX scale, move;
    D3DXMatrixScaling(&scale, 0.5f, 0.5f, 0.5f);
    D3DXMatrixTranslation(&move, 0, 0, 10);
    // Scaling comes first, so the offset of 10 is not halved. In object space the near light is at
    // y = 10 and the box ends at y = 2, a distance of 8; a range of 3.9 becomes 7.8 and falls
    // short, while 4.1 becomes 8.2 and reaches.
    m_Object->m_WorldMatrix = scale * move;
    m_Object->m_LocalBoundsMax = D3DXVECTOR3(2, 2, 0);  // the square at half size is still 1 wide in the world
    std::set<Light *> switched;
    m_Object->SelectLights(switched);
    std::set<std::string> names;
    for (Light *l : switched) names.insert(l->m_Name);
    EXPECT_EQ(names, c.off);
    EXPECT_EQ(DeviceLightOn(0), c.off.count("Near") ? FALSE : TRUE);
    EXPECT_EQ(DeviceLightOn(1), c.off.count("Distant") ? FALSE : TRUE);
    // Put them back as the draw would.
    for (int slot : {0, 1})
      if (!m_RD->m_Lights[slot].enabled) {
        // SelectLights leaves its lights off, so without this the next case would start with fewer
        // lights on than it expects.
        m_Device->LightEnable(static_cast<DWORD>(slot), TRUE);
        m_RD->m_Lights[slot].enabled = 1;
        ++m_RD->m_EnabledLightCount;
      }
  }
}

// Visibility stops the mesh draw but not the debug output: three axis lines in red, green and
// blue, the object's name, then the applied lights.
TEST_F(RenderFixture, HiddenObjectStillDrawsItsDebugOverlay) {
  auto lamp = OnLight("Lamp", 0);
  // The console list is taken from the applied lights, so the lamp has to be entered here as well
  // as being on.
  m_Lights.m_AppliedLights = {lamp.get()};
  m_Object->m_Visible = false;
  m_Object->m_DebugFlags = ObjectDebugAxes | ObjectDebugName;
  m_Object->GetPart(0)->Render();
  EXPECT_EQ(Stats().drawCalls, 0u);
  EXPECT_EQ(DebugCalls(), (std::vector<std::string>{"line FFFF0000", "line FF00FF00", "line FF0000FF",
                                                     "text 128,128 Rock", "console Enabled lights:", "console \tLamp"}));
  // The record grows with every call, so it is emptied before checking that cleared flags print
  // nothing.
  DebugCalls().clear();
  m_Object->m_DebugFlags = 0;
  m_Object->GetPart(0)->Render();
  EXPECT_TRUE(DebugCalls().empty());
}

TEST_F(RenderFixture, MeshOutsideTheFrustumIsNotDrawn) {
  m_Object->GetPart(0)->Render();
  EXPECT_EQ(Stats().drawCalls, 1u);
  EXPECT_TRUE(m_Object->IsInFrustum());
  D3DXMatrixTranslation(&m_Object->m_WorldMatrix, 0, 0, -10);  // behind the camera
  m_Object->GetPart(0)->Render();
  // Still 1: the second Render added no draw.
  EXPECT_EQ(Stats().drawCalls, 1u);
  EXPECT_FALSE(m_Object->m_Meshes[0]->m_InFrustum);
  EXPECT_FALSE(m_Object->IsInFrustum());
  m_Object->m_Meshes[0]->m_FrustumTestEnabled = false;  // skinned meshes are never culled
  // The object is still behind the camera; only the test was turned off, and the draw goes out.
  m_Object->GetPart(0)->Render();
  EXPECT_EQ(Stats().drawCalls, 2u);
}

TEST_F(RenderFixture, MeshBehindAnOccluderIsNotDrawn) {
  // A wall of 10 x 10 at z = 5 between the camera and the rock at z = 10.
  GeomObject wall(ObjectRecord("WallOccluder", {{0, {MeshRecord({{-5, -5, 0, 0, 0, -1, 0, 0}, {-5, 5, 0, 0, 0, -1, 0, 0},
                                                                 {5, 5, 0, 0, 0, -1, 0, 0}, {5, -5, 0, 0, 0, -1, 0, 0}},
                                                                QuadIndices())}}}),
                  m_Links.SceneLink());
  D3DXMatrixTranslation(&wall.m_WorldMatrix, 0, 0, 5);
  OccluderSet occluders;
  const Mesh &wallMesh = *wall.m_Meshes[0];
  // The occluder is made from the mesh's vertex copy in system memory, with its count and stride.
  occluders.AddOccluder(&wall, wallMesh.m_VertexData->data(), wallMesh.m_VertexCount, wallMesh.m_Stride);
  // The volumes depend on the wall's place and the camera's view, so both are set before this.
  occluders.BuildVolumes(&m_Camera, Camera::GetFrustumPlanes());
  ASSERT_EQ(occluders.GetVolumes().size(), 1u);
  // The mesh keeps just a pointer, so the set must stay alive through the Render calls below.
  m_Object->m_Meshes[0]->m_OccluderSet = &occluders;

  m_Object->GetPart(0)->Render();
  EXPECT_TRUE(m_Object->m_Meshes[0]->m_Occluded);
  EXPECT_EQ(Stats().drawCalls, 0u);

  m_Object->m_OcclusionTestEnabled = false;  // the object does not take part in the occluder test
  m_Object->GetPart(0)->Render();
  // The flag is worked out anew by Render: the earlier true does not stay once the test is turned
  // off.
  EXPECT_FALSE(m_Object->m_Meshes[0]->m_Occluded);
  EXPECT_EQ(Stats().drawCalls, 1u);

  m_Object->m_OcclusionTestEnabled = true;
  // The wall hides x up to 10 at z = 10: the square from 9.5 to 10.5 reaches past its shadow.
  D3DXMatrixTranslation(&m_Object->m_WorldMatrix, 9.5f, 0, 10);
  m_Object->GetPart(0)->Render();
  EXPECT_FALSE(m_Object->m_Meshes[0]->m_Occluded);
  // The second draw also shows that the square, moved sideways, is still inside the frustum.
  EXPECT_EQ(Stats().drawCalls, 2u);
}

}  // namespace
