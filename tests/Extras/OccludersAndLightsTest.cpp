// The scene's occluder list and light tuning over a loaded pack, and its small accessors.
#include "SceneExtrasFixture.h"

#include "Engine/Graphics/Light.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/OccluderList.h"
#include "Engine/Tuning/TuningControl.h"

namespace {

D3DXVECTOR3 V(float x, float y, float z) { return D3DXVECTOR3(x, y, z); }

// A frustum that takes in everything within 1000 units.
void SetWideFrustum(Camera& camera) {
  const float r = 1000.0f;
  const D3DXPLANE planes[6] = {D3DXPLANE(1, 0, 0, r), D3DXPLANE(-1, 0, 0, r), D3DXPLANE(0, 1, 0, r),
                               D3DXPLANE(0, -1, 0, r), D3DXPLANE(0, 0, 1, r), D3DXPLANE(0, 0, -1, r)};
  for (int i = 0; i < 6; ++i) camera.m_Frustum[i] = planes[i];
}

// A box is hidden by a volume when all eight corners lie on or behind its five planes.
bool Hidden(const OccluderRecord& volume, const D3DXVECTOR3& lo, const D3DXVECTOR3& hi) {
  for (int i = 0; i < 8; ++i) {
    const D3DXVECTOR3 p((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    for (const D3DXPLANE& plane : volume.planes)
      if (D3DXPlaneDotCoord(&plane, &p) > 0.0f) return false;
  }
  return true;
}

// As the tuning panel does: the new value into the tree, then the bindings told.
void Change(TuningControl& tuning, const std::string& name, float value) {
  *tuning.GetValuePtr(name, 0.0f) = value;
  tuning.NotifyChanged(name, value);
}

Light* FindLight(Scene& scene, const std::string& name) {
  return static_cast<Light*>(scene.FindObject(name, Object::TypeLight));
}

}  // namespace

TEST(OccluderList, StaysOffWithoutOccludersOrACamera) {
  OccluderList list;
  Camera camera("Eye");
  SetWideFrustum(camera);
  EXPECT_FALSE(list.IsActive());
  list.Update(&camera);
  EXPECT_FALSE(list.IsActive());
  list.Enable();
  EXPECT_FALSE(list.IsActive());
  list.Update(&camera);
  EXPECT_TRUE(list.IsActive());
  EXPECT_EQ(list.GetCamera(), &camera);
}

TEST_F(SceneExtrasTest, AnOccluderHidesABoxFromEitherSide) {
  // The quad lies in the plane z = 0 around (0, 0): 4 wide along x, 2 along y.
  OccluderList& list = *m_Scene->m_OccluderSet;
  ASSERT_EQ(list.GetOccluders().size(), 1u);
  Camera camera("Eye");
  SetWideFrustum(camera);
  m_Scene->m_ActiveCamera = &camera;

  for (float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side);
    D3DXMatrixTranslation(&camera.m_WorldMatrix, 0, 0, 10 * side);
    list.Update(&camera);
    ASSERT_EQ(list.GetVolumes().size(), 1u);
    const OccluderRecord& volume = list.GetVolumes()[0];
    // The eye is on the positive side of the quad's own plane.
    EXPECT_GT(D3DXPlaneDotCoord(&volume.planes[0], camera.GetPosition()), 0.0f);
    EXPECT_TRUE(Hidden(volume, V(-0.5f, -0.5f, -3 * side), V(0.5f, 0.5f, -2 * side)));
    EXPECT_FALSE(Hidden(volume, V(-0.5f, -0.5f, 2 * side), V(0.5f, 0.5f, 3 * side)));  // in front of it
    EXPECT_FALSE(Hidden(volume, V(1.5f, -0.5f, -3 * side), V(5.0f, 0.5f, -2 * side)));  // reaching past an edge
  }

  // An occluder outside one frustum plane makes no volume.
  const D3DXPLANE farAway(0, 0, -1, -100);
  camera.m_Frustum[5] = farAway;
  list.Update(&camera);
  EXPECT_TRUE(list.GetVolumes().empty());
  m_Scene->m_ActiveCamera = nullptr;
}

TEST_F(SceneExtrasTest, TurningTheOccludersOffDropsTheirVolumes) {
  Camera camera("Eye");
  SetWideFrustum(camera);
  D3DXMatrixTranslation(&camera.m_WorldMatrix, 0, 0, 10);
  OccluderList& list = *m_Scene->m_OccluderSet;
  list.Update(&camera);
  ASSERT_EQ(list.GetVolumes().size(), 1u);
  m_Scene->DisableOccluders();
  // Stale volumes would keep hiding meshes behind a quad that no longer counts.
  EXPECT_TRUE(list.GetVolumes().empty());
  list.Update(&camera);
  EXPECT_TRUE(list.GetVolumes().empty());
  m_Scene->EnableOccluders();
  list.Update(&camera);
  EXPECT_EQ(list.GetVolumes().size(), 1u);
}

TEST_F(SceneExtrasTest, LightsBecomeTuningParametersWithTheirOwnValues) {
  TuningControl tuning;
  Light* lamp = FindLight(*m_Scene, "Lamp 1.a");
  ASSERT_NE(lamp, nullptr);
  lamp->m_ShaderRangeA = 0.75f;
  const D3DLIGHT9 before = lamp->m_Light;
  m_Scene->BindLightTuning("Scene.", &tuning);

  // Spaces and full stops of the name become underscores.
  for (const char* key : {"AttenuationConst", "AttenuationLinear", "AttenuationQuadratic", "Range", "Enable",
                          "ShaderAttenuationSmooth", "Color.r", "Color.g", "Color.b"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(tuning.Exists(std::string("Scene.Lamp_1_a.") + key));
  }
  EXPECT_TRUE(tuning.Exists("Scene.Moon.Enable"));
  // Unchanged, but the specular colour now follows the diffuse one; the smoothing value is kept.
  EXPECT_EQ(lamp->m_Light.Attenuation0, before.Attenuation0);
  EXPECT_EQ(lamp->m_Light.Attenuation1, 0.5f);
  EXPECT_EQ(lamp->m_Light.Attenuation2, 0.25f);
  EXPECT_TRUE(lamp->m_On);
  EXPECT_EQ(lamp->m_ShaderRangeA, 0.75f);
  EXPECT_EQ(lamp->m_Light.Diffuse.r, 1.0f);
  EXPECT_EQ(lamp->m_Light.Diffuse.a, 1.0f);
  EXPECT_EQ(lamp->m_Light.Specular.r, 1.0f);
  EXPECT_EQ(lamp->m_Light.Specular.g, 0.5f);
  EXPECT_EQ(lamp->m_Light.Specular.b, 0.25f);

  struct Case {
    float value;
    bool on;
  };
  for (const Case c : {Case{0.5f, false}, Case{0.51f, true}, Case{0.0f, false}}) {
    Change(tuning, "Scene.Lamp_1_a.Enable", c.value);
    EXPECT_EQ(lamp->m_On, c.on) << c.value;
  }
  Change(tuning, "Scene.Lamp_1_a.Range", 42.0f);
  EXPECT_EQ(lamp->m_RecordRange, 42.0f);
  Change(tuning, "Scene.Lamp_1_a.AttenuationQuadratic", 2.0f);
  EXPECT_EQ(lamp->m_Light.Attenuation2, 2.0f);
  EXPECT_EQ(lamp->m_Light.Attenuation1, 0.5f);
  Change(tuning, "Scene.Lamp_1_a.Color.g", 0.125f);
  EXPECT_EQ(lamp->m_Light.Diffuse.g, 0.125f);
  EXPECT_EQ(lamp->m_Light.Specular.g, 0.125f);
}

TEST_F(SceneExtrasTest, TuningHandlersDoNotReachALightThatHasGone) {
  TuningControl tuning;
  Light* lamp = FindLight(*m_Scene, "Lamp 1.a");
  m_Scene->BindLightTuning("Scene.", &tuning);
  m_Scene->RemoveObject(lamp);
  delete lamp;
  Change(tuning, "Scene.Lamp_1_a.Enable", 0.0f);  // would write into freed memory
  Change(tuning, "Scene.Lamp_1_a.Color.r", 0.0f);
  m_Scene.reset();
  Change(tuning, "Scene.Moon.Range", 1.0f);
  tuning.NotifyAll();
}

TEST(SceneLightTuning, ASceneWithoutLightsRegistersNothing) {
  TuningControl tuning;
  Scene scene(nullptr);
  scene.BindLightTuning("Scene.", &tuning);
  EXPECT_TRUE(tuning.ToText().find("Scene.") == std::string::npos);
}

TEST_F(SceneExtrasTest, PackNameAndMaterialsInNameOrder) {
  EXPECT_EQ(m_Scene->GetPackName(), "packs/EXTRAS.SSS");
  m_Scene->SetPackName(m_Scene->GetPackName());
  EXPECT_EQ(m_Scene->GetPackName(), "packs/EXTRAS.SSS");
  m_Scene->SetPackName("other");
  EXPECT_EQ(m_Scene->GetPackName(), "other");
  ASSERT_GE(m_Scene->GetMaterialCount(), 2u);
  std::string previous;
  for (unsigned i = 0; i < m_Scene->GetMaterialCount(); ++i) {
    Material* material = m_Scene->GetMaterialByIndex(i);
    ASSERT_NE(material, nullptr);
    EXPECT_LT(previous, material->name);
    previous = material->name;
  }
  EXPECT_EQ(m_Scene->GetMaterialByIndex(m_Scene->GetMaterialCount()), nullptr);
  m_Scene->AddNamePattern("Box_.*");
  EXPECT_TRUE(m_Scene->MatchesPattern("Box_A"));
  EXPECT_FALSE(m_Scene->MatchesPattern("Tail"));
}
