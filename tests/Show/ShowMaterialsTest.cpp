// The show's materials on the generated glade: vertex-coloured meshes and two-texture materials move to their
// effect families, colour ramps are tuned per material, materials are grouped by the first word of their names,
// and the height fog's vectors reach every fogged effect and are switched off around the water's passes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/Technique.h"
#include "FeatureShowSupport.h"

namespace {

using showapp::FeatureFixture;

class ShowMaterials : public FeatureFixture {
protected:
  Material *MaterialNamed(const char *name) { return m_Show->m_pMainScene->FindMaterial(name); }
  // The four floats of the material's effect variable; zeros when it lacks the variable.
  D3DXVECTOR4 Variable(Material *material, const char *name) {
    Technique *technique = material->GetTechnique();
    if (technique == nullptr || technique->variables.count(name) == 0) return D3DXVECTOR4(0, 0, 0, 0);
    return technique->GetVariable(name)->float4;
  }
  // The glade's materials moved to their families, as the scene start does.
  void LoadAndChooseEffects() {
    LoadGlade();
    m_Show->InitVertexColorMaterials();
    m_Show->InitMultiMaterials();
  }
};

TEST_F(ShowMaterials, VertexColouredMeshesTakeTheVertexColourEffectsOnce) {
  LoadGlade();
  const std::string kept = MaterialNamed("Pebbles Kept")->effect.pattern;
  m_Show->InitVertexColorMaterials();
  // Used by three vertex-coloured meshes: changed and rebuilt, and clean afterwards.
  Material *pebbles = MaterialNamed("Pebbles");
  EXPECT_EQ(pebbles->effect.pattern, "VertexColor.*");
  EXPECT_FALSE(pebbles->dirty);
  ASSERT_NE(pebbles->GetTechnique(), nullptr);
  EXPECT_EQ(pebbles->GetTechnique()->effectName, "FM.VertexColor");
  // The factor word counts only as written; a material on meshes without colours keeps its effect.
  EXPECT_EQ(MaterialNamed("Pebbles Factor")->effect.pattern, "VertexColor.*");
  EXPECT_EQ(MaterialNamed("Pebbles Kept")->effect.pattern, kept);
  EXPECT_NE(MaterialNamed("Moss")->effect.pattern, "VertexColor.*");
  EXPECT_NE(MaterialNamed("Stone  Double")->effect.pattern, "VertexColor.*");
}

TEST_F(ShowMaterials, TwoTextureMaterialsChooseTheirMultiMaterialFamily) {
  LoadAndChooseEffects();
  EXPECT_EQ(MaterialNamed("Ground Mixed")->effect.pattern, "MultiMaterial_NormalZMask.*");
  // An alpha map wins over the mix mode.
  EXPECT_EQ(MaterialNamed("Ground Masked")->effect.pattern, "MultiMaterial.*");
  EXPECT_EQ(MaterialNamed("Ground Painted")->effect.pattern, "MultiMaterial_VertexColor.*");
  for (const char *name : {"Ground Mixed", "Ground Masked", "Ground Painted"}) {
    EXPECT_FALSE(MaterialNamed(name)->dirty) << name;
    EXPECT_NE(MaterialNamed(name)->GetTechnique(), nullptr) << name;
  }
}

TEST_F(ShowMaterials, AMaterialAlreadyOfTheFamilyKeepsItsEffect) {
  LoadGlade();
  Material *mixed = MaterialNamed("Ground Mixed");
  mixed->effect.pattern = "MultiMaterial_VertexColor.*";
  mixed->Rebuild();
  m_Show->InitMultiMaterials();
  EXPECT_EQ(mixed->effect.pattern, "MultiMaterial_VertexColor.*");
  // It still takes part in the colour ramps.
  EXPECT_TRUE(m_Show->m_ColorRampTuning.Exists("MultiMaterials.Ground Mixed.ColorRamp.Min"));
}

TEST_F(ShowMaterials, ColourRampsAreTunedPerMaterialWithDefaultsZeroAndOne) {
  LoadAndChooseEffects();
  TuningControl &ramps = m_Show->m_ColorRampTuning;
  EXPECT_EQ(Variable(MaterialNamed("Ground Mixed"), "ColorRamp"), D3DXVECTOR4(0, 1, 1, 1));
  EXPECT_FLOAT_EQ(ramps.Use("MultiMaterials.Ground Painted.ColorRamp.Max").value, 1.0f);
  // Without a ramp variable a material gets no parameters.
  EXPECT_FALSE(ramps.Exists("MultiMaterials.Ground Masked.ColorRamp.Min"));

  ramps.FindOrCreate("MultiMaterials.Ground Mixed.ColorRamp.Min").Value(0).Set(0.25f);
  ramps.Notify("MultiMaterials.Ground Mixed.ColorRamp.Min");
  EXPECT_EQ(Variable(MaterialNamed("Ground Mixed"), "ColorRamp"), D3DXVECTOR4(0.25f, 1, 1, 1));
  EXPECT_EQ(Variable(MaterialNamed("Ground Painted"), "ColorRamp"), D3DXVECTOR4(0, 1, 1, 1));

  // Bound again after the impostors: both bindings write the same values.
  m_Show->BindAllColorRamps();
  ramps.FindOrCreate("MultiMaterials.Ground Mixed.ColorRamp.Max").Value(0).Set(0.75f);
  ramps.Notify("MultiMaterials.Ground Mixed.ColorRamp.Max");
  EXPECT_EQ(Variable(MaterialNamed("Ground Mixed"), "ColorRamp"), D3DXVECTOR4(0.25f, 0.75f, 1, 1));
}

TEST_F(ShowMaterials, ARampFromTheRampFileIsKept) {
  LoadGlade();
  m_Show->m_ColorRampTuning.FindOrCreate("MultiMaterials.Ground Mixed.ColorRamp.Max").Value(0).Set(0.5f);
  m_Show->InitVertexColorMaterials();
  m_Show->InitMultiMaterials();
  EXPECT_EQ(Variable(MaterialNamed("Ground Mixed"), "ColorRamp"), D3DXVECTOR4(0, 0.5f, 1, 1));
}

TEST_F(ShowMaterials, MaterialsGroupByTheirFirstWord) {
  LoadGlade();
  m_Show->GroupMaterials();
  const auto &groups = m_Show->m_MaterialGroups;
  EXPECT_EQ(groups.count("Moss"), 0u);
  EXPECT_EQ(groups.at("Stone"), (std::set<Material *>{MaterialNamed("Stone Wall 01"), MaterialNamed("Stone  Double")}));
  EXPECT_EQ(groups.at("Ground").size(), 3u);
  EXPECT_EQ(groups.at("Pebbles"), (std::set<Material *>{MaterialNamed("Pebbles Factor"), MaterialNamed("Pebbles Kept")}));
  EXPECT_EQ(groups.count("Pebbles Factor"), 0u);
}

TEST_F(ShowMaterials, GroupTuningReachesTheEffectsAndFollowsChangesBelowMaterials) {
  LoadAndChooseEffects();
  Set("Materials.Pebbles.SpecularPower", 8.0f);
  m_Show->GroupMaterials();
  m_Show->ApplyMaterialGroupTuning();
  Material *factor = MaterialNamed("Pebbles Factor");
  EXPECT_FLOAT_EQ(Variable(factor, "SpecularParams").x, 8.0f);
  // A parameter the tuning lacks is made, holding 0.
  EXPECT_TRUE(m_Show->m_Tuning.Exists("Materials.Pebbles.BumpFactor"));
  EXPECT_FLOAT_EQ(Variable(factor, "SpecularParams").y, 0.0f);

  Set("Materials.Pebbles.SpecularPower", 16.0f);
  m_Show->OnTuningChanged("Material.Pebbles.SpecularPower", nullptr);
  EXPECT_FLOAT_EQ(Variable(factor, "SpecularParams").x, 8.0f);
  m_Show->OnTuningChanged("Materials.Pebbles.SpecularPower", nullptr);
  EXPECT_FLOAT_EQ(Variable(factor, "SpecularParams").x, 16.0f);
}

TEST_F(ShowMaterials, HeightFogDefaultsOnlyFillWhatTheTuningLacks) {
  LoadAndChooseEffects();
  Set("Fog.ExpHeightFog.Density", 0.2f);
  m_Show->InitExpHeightFog();
  EXPECT_FLOAT_EQ(Get("Fog.ExpHeightFog.Density"), 0.2f);
  EXPECT_FLOAT_EQ(Get("Fog.ExpHeightFog.HeightMax"), 10.0f);
  EXPECT_FLOAT_EQ(Get("Fog.ExpHeightFog.Opacity"), 1.0f);
  EXPECT_FLOAT_EQ(Get("Fog.ExpHeightFog.FogFalloff"), 0.3f);
  // Each fogged material once, whatever number of meshes shows it.
  EXPECT_EQ(m_Show->m_FogMaterials, (std::set<Material *>{MaterialNamed("Pebbles"), MaterialNamed("Pebbles Factor"),
                                                          MaterialNamed("Ground Mixed")}));
}

TEST_F(ShowMaterials, HeightFogVectorsReachEveryFoggedEffect) {
  LoadAndChooseEffects();
  for (const auto &[name, value] : std::initializer_list<std::pair<const char *, float>>{
           {"HeightMin", 0.5f}, {"UseFogMapHeight", 1.0f}, {"UseFogMapColor", 1.0f}, {"Wave1.Speed.x", 0.1f},
           {"Wave1.Speed.y", 0.2f}, {"Wave1.Height", 0.3f}, {"Wave1.Scale", 0.4f}, {"Wave2.Scale", 0.8f},
           {"SceneSize.x", 20.0f}, {"SceneSize.y", 40.0f}, {"SceneDispl.x", 1.0f}, {"SceneDispl.y", 2.0f}})
    Set(std::string("Fog.ExpHeightFog.") + name, value);
  IDirect3DTexture9 *fogMap = nullptr;
  ASSERT_EQ(m_Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &fogMap, nullptr), D3D_OK);
  m_Show->m_pFogMap = fogMap;
  m_Log.Reset();
  m_Show->InitExpHeightFog();
  Material *ground = MaterialNamed("Ground Mixed");
  EXPECT_EQ(Variable(ground, "FogParams2"), D3DXVECTOR4(1.0f, 0.01f, 0.5f, 10.0f));
  EXPECT_EQ(Variable(ground, "FogParams3"), D3DXVECTOR4(1.0f, 0.3f, 1.0f, 0.0f));
  EXPECT_EQ(Variable(ground, "Wave1Params"), D3DXVECTOR4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(Variable(ground, "Wave2Params"), D3DXVECTOR4(0, 0, 0, 0.8f));
  EXPECT_EQ(Variable(ground, "SceneSizeFog"), D3DXVECTOR4(20.0f, -40.0f, 1.0f, 2.0f));
  EXPECT_EQ(ground->GetTechnique()->GetVariable("FogMap")->texture, static_cast<IDirect3DBaseTexture9 *>(fogMap));
  // The vertex-colour effect lacks the second wave: logged on every application, the rest still written.
  Material *pebbles = MaterialNamed("Pebbles");
  EXPECT_EQ(Variable(pebbles, "SceneSizeFog"), D3DXVECTOR4(20.0f, -40.0f, 1.0f, 2.0f));
  const std::string missing = "Error: Can't find variable \"Wave2Params\" in effect \"FM.VertexColor\"\n";
  EXPECT_TRUE(m_Log.Has(missing));
  m_Log.Reset();
  m_Show->OnTuningChanged("Fog.ExpHeightFog.SceneSize.x", nullptr);
  EXPECT_TRUE(m_Log.Has(missing));
  m_Show->m_pFogMap = nullptr;
  fogMap->Release();
}

TEST_F(ShowMaterials, TheFogSwitchClearsAndRestoresTheHeightFogAndDensity) {
  LoadAndChooseEffects();
  Set("Fog.RadialDensity", 0.5f);
  Set("Fog.Density", 0.03f);
  m_Show->InitExpHeightFog();
  Material *ground = MaterialNamed("Ground Mixed");
  CRenderDevice *device = CRenderDevice::Instance();
  auto density = [device] {
    float value = 0.0f;
    const DWORD bits = device->m_RenderStates[D3DRS_FOGDENSITY];
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  };

  m_Show->SetFogEnabled(false);
  EXPECT_EQ(density(), 0.0f);
  EXPECT_EQ(Variable(ground, "FogParams2"), D3DXVECTOR4(0, 0, 0, 0));
  EXPECT_EQ(Variable(MaterialNamed("Pebbles"), "FogParams2"), D3DXVECTOR4(0, 0, 0, 0));
  m_Show->SetFogEnabled(true);
  // At 0.5 the radial density is off: the density is the tuning's.
  EXPECT_FLOAT_EQ(density(), 0.03f);
  EXPECT_EQ(Variable(ground, "FogParams2"), D3DXVECTOR4(1.0f, 0.01f, 0.0f, 10.0f));

  // A change made while the show runs stays: the switch writes the live values, not the first ones.
  Set("Fog.ExpHeightFog.Opacity", 0.5f);
  m_Show->OnTuningChanged("Fog.ExpHeightFog.Opacity", nullptr);
  m_Show->SetFogEnabled(false);
  m_Show->SetFogEnabled(true);
  EXPECT_EQ(Variable(ground, "FogParams2"), D3DXVECTOR4(0.5f, 0.01f, 0.0f, 10.0f));
  // The density is the frame's fog state, read once.
  Set("Fog.Density", 0.09f);
  m_Show->SetFogEnabled(true);
  EXPECT_FLOAT_EQ(density(), 0.03f);
}

}  // namespace
