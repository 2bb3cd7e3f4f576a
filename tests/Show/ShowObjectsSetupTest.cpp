// The show's sky, water, halos, glass, impostors and leaves set up on the generated clearing: what leaves the
// main render list for which list, the materials' effects, the tuning each step binds, and the far projection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Scene/ObjectModifier.h"
#include "ObjectsShowSupport.h"
#include "Show/Scene/SceneObjectsSetup.h"

namespace {

using showobjects::ObjectsFixture;

// The first mesh speaks for the whole object; at() throws if the object has no mesh.
Material *MaterialOf(GeomObject *object) { return object->m_Meshes.at(0)->m_Material; }

// A queue holds parts, not objects, so the parts are compared by address. One part in the queue is
// enough to count, and an object without parts is never found.
bool Queued(const RenderQueue &queue, GeomObject *object) {
  for (RenderQueueObjectPart *part : queue.GetParts())
    for (int i = 0; i < object->GetPartCount(); ++i)
      if (object->GetPart(i) == part) return true;
  return false;
}

// A render-queue entry that notes the projection it was drawn with.
class ProjectionProbe : public RenderQueueObject, public RenderQueueObjectPart {
public:
  int GetPartCount() override { return 1; }
  // The probe is its own single part, so adding it to a queue leads straight back to Render below.
  RenderQueueObjectPart *GetPart(int) override { return this; }
  void PrepareSort() override {}
  void Render() override {
    // Copied at the moment of drawing, because RenderFarObjects puts the camera's projection back
    // before it returns and the test could not see the other one afterwards.
    projection = CRenderDevice::Instance()->m_Projection;
    ++draws;
  }
  D3DXMATRIX projection;
  int draws = 0;
};

// Notes when the object it is on is freed.
class FreedFlag : public ObjectModifier {
public:
  explicit FreedFlag(bool *freed) : m_Freed(freed) {}
  // Writes through the pointer when the last owner lets the modifier go, so the flag has to
  // outlive the object it watches.
  ~FreedFlag() override { *m_Freed = true; }
  void Apply(Object &) override {}

private:
  bool *m_Freed;
};

class ShowSetup : public ObjectsFixture {
protected:
  // InitSkybox loads its pieces into this scene, so call this first.
  void LoadSky() { m_Show->m_pSkyScene = std::make_unique<Scene>(CRenderDevice::Instance()); }
};

TEST_F(ShowSetup, TheSkyboxTheGradientAndTheMoonBecomeFarObjectsWithoutDepthWritesOrFog) {
  LoadClearing();
  LoadSky();
  GeomObject *gradient = Geometry("Sky_gradient_01");
  // Put into the blended list by hand, to show below that InitSkybox takes it out of there as well
  // as out of the main render list.
  m_Show->m_BlendedObjects.push_back(gradient);
  m_Show->InitSkybox();
  EXPECT_TRUE(m_Log.Has("Loading Skybox.sss\n"));
  Scene &sky = *m_Show->m_pSkyScene;
  auto *dome = static_cast<GeomObject *>(sky.FindObject("Skybox_dome", Object::TypeGeomObject));
  auto *band = static_cast<GeomObject *>(sky.FindObject("Skybox_band", Object::TypeGeomObject));
  auto *moon = static_cast<GeomObject *>(sky.FindObject("Moon_01", Object::TypeGeomObject));
  ASSERT_TRUE(dome && band && moon);
  for (GeomObject *piece : {dome, band, gradient, moon}) {
    EXPECT_TRUE(Queued(m_Show->m_FarObjects, piece)) << piece->m_Name;
    // Far objects are drawn with a projection that squeezes their depth, so a depth written by
    // them could hide nearer geometry drawn later.
    EXPECT_EQ(piece->m_ZWriteEnable, 0u) << piece->m_Name;
  }
  for (GeomObject *piece : {dome, band}) {
    // Left in the sky scene's own list as well, a piece could be drawn a second time from there.
    EXPECT_FALSE(Queued(sky.m_RenderList, piece));
    EXPECT_TRUE(piece->m_FogDensitySet);
    EXPECT_EQ(piece->m_FogDensity, 0u);
    const Material *material = MaterialOf(piece);
    EXPECT_EQ(material->effect.pattern, "Skybox");
    // Clamping keeps texture filtering at an edge from blending in the opposite edge, which would
    // show as a seam in the sky.
    EXPECT_EQ(material->effect.diffuseMap.m_AddressU, static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(material->effect.diffuseMap.m_AddressV, static_cast<DWORD>(D3DTADDRESS_CLAMP));
  }
  EXPECT_FALSE(InRenderList(gradient));
  EXPECT_TRUE(m_Show->m_BlendedObjects.empty());
  EXPECT_TRUE(moon->m_AlphaBlendSet && moon->m_AlphaBlend);
  // The moon covers what is behind it according to its alpha; the glow further down has a
  // destination factor of ONE and so adds its light.
  EXPECT_EQ(moon->m_DestBlend, static_cast<uint32_t>(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(MaterialOf(moon)->alphaRef, 0);
  EXPECT_FALSE(moon->m_Meshes[0]->m_FrustumTestEnabled);
  // The glow's tuning, with its defaults.
  GeomObject *glow = Geometry("Moon_glow_01");
  EXPECT_EQ(glow->m_DestBlend, static_cast<uint32_t>(D3DBLEND_ONE));
  EXPECT_FLOAT_EQ(Get("Moon.Glow.scale"), 10.0f);
  EXPECT_FLOAT_EQ(Get("Moon.Glow.alpha"), 0.14f);
  EXPECT_EQ(glow->m_LocalMatrix._11, 10.0f);
  // The scale of 10 enlarges the glow in place: the translation is still 0.
  EXPECT_EQ(glow->m_LocalMatrix._41, 0.0f);
  Change("Moon.Glow.alpha", 0.5f);
  // Alpha is cut, not rounded: 0.5 * 255 = 127.5 becomes 127.
  EXPECT_EQ(MaterialOf(glow)->effect.diffuseAlphaMap.GetAlpha(), 127);
  Change("Moon.Glow.color.r", 0.5f);
  Change("Moon.Glow.color.g", -1.0f);
  Change("Moon.Glow.color.b", 1.5f);
  EXPECT_TRUE(glow->m_AmbientOverride);
  // The channels are clamped to 0..1 and then rounded: red 0.5 gives 0x80, green -1 gives 0x00 and
  // blue 1.5 gives 0xFF. The same 0.5 gave 127 for the alpha above.
  EXPECT_EQ(glow->m_AmbientColour, 0xFF8000FFu);
}

TEST_F(ShowSetup, WithoutTheGlowNoGlowTuningIsMade) {
  LoadClearing();
  LoadSky();
  GeomObject *glow = Geometry("Moon_glow_01");
  // Removing an object from the scene does not free it, so the test deletes it itself.
  m_Show->m_pMainScene->RemoveObject(glow);
  delete glow;
  m_Show->InitSkybox();
  EXPECT_FALSE(m_Show->m_Tuning.Exists("Moon.Glow.scale"));
  // No expectation follows: the call only has to return when there is no glow to draw.
  m_Show->RenderMoonGlow();
}

TEST_F(ShowSetup, FarObjectsAreDrawnWithTheDepthClampedProjectionAndTheCamerasComesBack) {
  LoadClearing();
  ProjectionProbe probe;
  m_Show->m_FarObjects.AddObject(probe);
  CRenderDevice::Instance()->SetRenderState(D3DRS_FOGENABLE, TRUE);
  m_Show->RenderFarObjects();
  ASSERT_EQ(probe.draws, 1);
  const D3DXMATRIX &camera = m_Show->m_pMainScene->GetActiveCamera()->m_Projection;
  // With _33 at 0 and _43 just under 1, clip-space z is the same small constant at every distance,
  // so distant vertices stay inside the far plane. At w = 100 the depth is about 0.01. The x scale
  // and the w term stay the camera's, so the objects keep their place on screen.
  EXPECT_EQ(probe.projection._33, 0.0f);
  EXPECT_EQ(probe.projection._43, 0.99999899f);
  EXPECT_EQ(probe.projection._11, camera._11);
  EXPECT_EQ(probe.projection._34, camera._34);
  const D3DXMATRIX &after = CRenderDevice::Instance()->m_Projection;
  // The scene drawn afterwards needs the camera's own depth terms back.
  EXPECT_EQ(after._33, camera._33);
  EXPECT_EQ(after._43, camera._43);
}

TEST_F(ShowSetup, TheWaterTakesItsSurfaceOutOfTheSceneAndFreesItWithTheScene) {
  LoadClearing();
  LoadSky();
  m_Show->InitSkybox();
  GeomObject *water = Geometry("Water_01");
  bool freed = false;
  // The flag tells when the surface is really destroyed, which a failed lookup by name cannot
  // show.
  water->AddModifier(std::make_shared<FreedFlag>(&freed));
  // The table names the surface itself on purpose, to show that InitWater leaves it out of its own
  // reflection.
  WriteTable("AbovewaterObjects.txt", "Signal_post\nWater_01\n");
  m_Show->InitWaterFog();
  m_Show->InitWater();

  EXPECT_EQ(Geometry("Water_01"), nullptr);
  // Out of the scene but still alive: from here on the water holds the pointer.
  EXPECT_EQ(m_Show->m_Water.m_WaterObject, water);
  // The fog clone: in the scene, out of its render list, drawn with its own material.
  ASSERT_NE(m_Show->m_pWaterFog, nullptr);
  EXPECT_EQ(m_Show->m_pWaterFog->m_Name, "Water_01Fog");
  EXPECT_EQ(Geometry("Water_01Fog"), m_Show->m_pWaterFog);
  EXPECT_FALSE(InRenderList(m_Show->m_pWaterFog));
  EXPECT_EQ(MaterialOf(m_Show->m_pWaterFog)->effect.pattern, "WaterFog");
  // The clone needs a material of its own, as giving a shared one the WaterFog effect would change
  // the surface too.
  EXPECT_NE(MaterialOf(m_Show->m_pWaterFog), MaterialOf(water));
  // Under the water: the rock leaves the main list for the refraction.
  GeomObject *rock = Geometry("Underwater_rock");
  EXPECT_FALSE(InRenderList(rock));
  ASSERT_EQ(m_Show->m_Water.m_RefractionList.size(), 1u);
  EXPECT_EQ(m_Show->m_Water.m_RefractionList[0].object, rock);
  // Above it: the listed post, once, and never the surface itself.
  EXPECT_TRUE(Queued(m_Show->m_Water.m_ReflectionQueue, Geometry("Signal_post")));
  EXPECT_FALSE(Queued(m_Show->m_Water.m_ReflectionQueue, water));
  // Two names in the table, one part in the queue: the post went in once and Water_01 added
  // nothing.
  EXPECT_EQ(m_Show->m_Water.m_ReflectionQueue.GetParts().size(), 1u);
  EXPECT_EQ(m_Show->m_Water.m_BeforeReflection.size(), 1u);
  EXPECT_EQ(m_Show->m_Water.m_AfterReflection.size(), 1u);
  // The reflected sky from the skybox scene, fog off.
  auto *reflected = static_cast<GeomObject *>(m_Show->m_pSkyScene->FindObject("Reflection_Skybox01", 0));
  ASSERT_NE(reflected, nullptr);
  // The reflected sky has a queue of its own, apart from the reflected objects counted above.
  EXPECT_EQ(m_Show->m_ReflectedSky.GetParts().size(), 1u);
  EXPECT_TRUE(reflected->m_FogEnableSet);
  EXPECT_FALSE(reflected->m_FogEnable);

  EXPECT_FALSE(freed);
  // Deleting the scene has to destroy the surface too, although it is no longer listed there.
  // After this line neither water nor m_WaterObject may be followed.
  delete m_Show->m_pMainScene;
  // Cleared so that m_Show is not left with a pointer to the deleted scene.
  m_Show->m_pMainScene = nullptr;
  EXPECT_TRUE(freed);
}

TEST_F(ShowSetup, WithoutWaterTheWaterIsOffAndNothingIsSetUp) {
  LoadClearing();
  GeomObject *water = Geometry("Water_01");
  m_Show->m_pMainScene->RemoveObject(water);
  delete water;
  m_Show->InitWaterFog();
  m_Show->InitWater();
  EXPECT_TRUE(m_Log.Has("FAILED to find water object: Water_01\n"));
  // Mode 0 is the water switched off. As nothing gathers objects for a refraction, the rock below
  // stays in the main list and is drawn as ordinary geometry.
  EXPECT_EQ(m_Show->m_Water.m_Mode, 0);
  EXPECT_EQ(m_Show->m_pWaterFog, nullptr);
  EXPECT_EQ(m_Show->m_UnderwaterObjects, nullptr);
  EXPECT_TRUE(InRenderList(Geometry("Underwater_rock")));
}

TEST_F(ShowSetup, HalosMoveToTheHaloListAndFormTheirGroups) {
  LoadClearing();
  m_Show->InitHalos();
  GeomObject *lamp = Geometry("bb_lamp_halo01");
  GeomObject *traffic = Geometry("bb2_traffic_01");
  // The lamp's name has "halo"; the traffic light's does not.
  EXPECT_TRUE(Queued(m_Show->m_Halos, lamp));
  EXPECT_FALSE(InRenderList(lamp));
  EXPECT_TRUE(lamp->m_AmbientOverride);
  // White with zero alpha: the override starts with the halo's colour at full and its alpha byte
  // at 0.
  EXPECT_EQ(lamp->m_AmbientColour, 0x00FFFFFFu);
  EXPECT_EQ(MaterialOf(lamp)->effect.pattern, "Halo_MatDiffMix");
  EXPECT_FALSE(Queued(m_Show->m_Halos, traffic));
  ASSERT_EQ(m_Show->m_HaloGroups.m_Groups.count("TrafficLights"), 1u);
  // The Train group and its tuning exist even though the clearing has no halo for it, so an empty
  // member list is a normal state.
  ASSERT_EQ(m_Show->m_HaloGroups.m_Groups.count("Train"), 1u);
  const auto &members = m_Show->m_HaloGroups.m_Groups.at("TrafficLights").members;
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].first, traffic);
  // Each member pairs a halo with the object it belongs to, here the signal post.
  EXPECT_EQ(members[0].second, Geometry("Signal_post"));
  EXPECT_TRUE(m_Show->m_HaloGroups.m_Groups.at("Train").members.empty());
  EXPECT_TRUE(m_Show->m_Tuning.Exists("Halo.Train.EndDisappearAngle"));

  // regex_match has to cover the whole name, hence the closing ".*". The 2 is optional but the
  // underscore is not: "bb3_halo" fails on the 3, "bbhalo" on the missing underscore.
  const std::regex halos("bb2?_.*[Hh]alo.*", std::regex::ECMAScript);
  for (const char *name : {"bb_halo", "bb2_Halo_x"}) EXPECT_TRUE(std::regex_match(name, halos)) << name;
  for (const char *name : {"bb3_halo", "bbhalo"}) EXPECT_FALSE(std::regex_match(name, halos)) << name;
}

TEST_F(ShowSetup, GlassGetsTheGlassEffectAndTheEnvironmentCubeOnce) {
  LoadClearing();
  GeomObject *jar = Geometry("Jar_glass");
  m_Show->InitGlass();
  EXPECT_TRUE(Queued(m_Show->m_Glass, jar));
  EXPECT_FALSE(InRenderList(jar));
  const Material *material = MaterialOf(jar);
  EXPECT_EQ(material->effect.pattern, ".*Glass");
  EXPECT_TRUE(material->effect.IsLoaded(MaterialEffect::RowEnvironment));
  // The material points at the show's one environment cube, not at a copy.
  EXPECT_EQ(material->effect.environmentMap.m_CubeTexture, m_Show->m_pEnvironmentCube);
}

TEST_F(ShowSetup, ImpostorCardsBecomeOneBatchPerMaterialThatFollowsTheFogMode) {
  LoadClearing();
  // Set before InitImpostors, to show that a new batch starts with the current mode; the change to
  // 3 further down tests the binding made there.
  Set("Fog.Mode", 2);
  m_Show->InitImpostors();
  ASSERT_EQ(m_Show->m_Impostors.size(), 1u);
  // The card has gone into the batch, so it can no longer be found by name in the scene.
  EXPECT_EQ(Geometry("Bush_01_Imposter"), nullptr);
  EXPECT_FLOAT_EQ(m_Show->m_Impostors[0]->m_FogMode, 2.0f);
  Change("Fog.Mode", 3);
  EXPECT_FLOAT_EQ(m_Show->m_Impostors[0]->m_FogMode, 3.0f);
}

TEST_F(ShowSetup, TheLeavesTableMakesGroupsAndEachGroupsEntriesFollowItsTuning) {
  LoadClearing();
  // Lines before the first heading go to a group with an empty name. "[]" has no entries and
  // leaves no group. The last two patterns both match Oak_leaves, which puts it into its group
  // twice.
  WriteTable("Leaves.txt",
             "Fern_01\n\n[Ferns]\nFern_0[12]\n[]\n[Empty]\nNothing\n[Oak\nOak_.*\nOak_leaves\n");
  // The double dot is the empty group name between "Leaves." and ".WaveSpeed".
  Set("Leaves..WaveSpeed.X", 0.5f);
  Set("Leaves.Ferns.WaveSpeed.Y", 2);
  Set("Leaves.Ferns.Wind.MaxScale", 3);
  // The key uses the group's name as parsed, "Oa", not the "Oak" in the table.
  Set("Leaves.Oa.EnableLighting", 1);
  Set("Fog.ColorR", 1.0f);
  // Green 0.5 is cut to 127, or 0x7F, and blue is not set and counts as 0, which gives the fog
  // colour 0xFFFF7F00 expected below.
  Set("Fog.ColorG", 0.5f);
  Set("Fog.Mode", 1);
  Set("Fog.Density", 0.02f);
  GeomObject *fern1 = Geometry("Fern_01");
  GeomObject *oak = Geometry("Oak_leaves");
  m_Show->InitLeaves();

  const auto &groups = m_Show->m_LeavesGroups;
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].name, "");
  EXPECT_EQ(groups[0].objects, std::vector<GeomObject *>{fern1});
  EXPECT_EQ(groups[1].name, "Ferns");
  EXPECT_EQ(groups[1].objects.size(), 2u);
  // "[Empty]" matched nothing and went; "[Oak" loses its last character.
  EXPECT_EQ(groups[2].name, "Oa");
  EXPECT_EQ(groups[2].objects, (std::vector<GeomObject *>{oak, oak}));

  // Fern_01 is in two groups, the oak twice in one: each second registration finds the object gone.
  const auto &entries = m_Show->m_Leaves->m_Leaves;
  // The groups hold 1 + 2 + 2 objects, and the two repeats fail, which leaves three entries in
  // group order: Fern_01, Fern_02 and the oak. Fern_01 therefore follows the tuning of the unnamed
  // group, its first, and not that of Ferns.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(m_Log.Has("Error while adding leaves. No object with name \"Fern_01\"\n"));
  EXPECT_EQ(entries[0]->m_Object, fern1);
  EXPECT_FLOAT_EQ(entries[0]->m_WaveSpeed.x, 0.5f);
  EXPECT_FLOAT_EQ(entries[1]->m_WaveSpeed.y, 2.0f);
  EXPECT_FLOAT_EQ(entries[1]->m_WindMaxScale, 3.0f);
  EXPECT_TRUE(entries[2]->m_Lighting);
  EXPECT_TRUE(entries[2]->m_LightingChanged);
  EXPECT_FALSE(entries[1]->m_Lighting);
  EXPECT_TRUE(InRenderList(fern1) == false);
  EXPECT_EQ(MaterialOf(fern1)->effect.pattern, "Leaves");
  EXPECT_TRUE(fern1->m_AlphaBlendSet);
  // The leaves' fog from the scene fog.
  EXPECT_EQ(m_Show->m_Leaves->m_Fog.colour, 0xFFFF7F00u);
  EXPECT_EQ(m_Show->m_Leaves->m_Fog.mode, 1u);
  EXPECT_FLOAT_EQ(m_Show->m_Leaves->m_Fog.density, 0.02f);
  // Changed after InitLeaves, so the new density can reach the leaves only through the binding
  // made there.
  Change("Fog.Density", 0.05f);
  EXPECT_FLOAT_EQ(m_Show->m_Leaves->m_Fog.density, 0.05f);
}

TEST_F(ShowSetup, WithTheLeavesSwitchOffTheFoliageIsPlainGeometry) {
  LoadClearing();
  WriteTable("Leaves.txt", "[Ferns]\nFern_0[12]\n");
  // Has to be switched off before InitLeaves, which decides there whether to register the foliage.
  m_Show->m_bLeavesAnimated = false;
  m_Show->InitLeaves();
  EXPECT_TRUE(m_Show->m_Leaves->m_Leaves.empty());
  GeomObject *fern = Geometry("Fern_01");
  ASSERT_NE(fern, nullptr);
  EXPECT_TRUE(fern->m_AlphaBlendSet);
  // Blending is set explicitly to off, which differs from not being set at all: the fern is drawn
  // as an opaque object from the main list.
  EXPECT_FALSE(fern->m_AlphaBlend);
  EXPECT_TRUE(InRenderList(fern));
}

// No clearing is loaded, so this checks the value the show is created with.
TEST_F(ShowSetup, TheLeavesSwitchStartsOn) { EXPECT_TRUE(m_Show->m_bLeavesAnimated); }

}  // namespace
