/*
 * Follows a material from its loaded maps to the effect that draws it. The maps come either from
 * LoadRow or from pack records turned into a Material; GetTechnique then looks for an effect whose
 * name matches the pattern and whose maps fit the loaded rows, and Apply sets the states of a pass
 * on the device. The tests compare the chosen name, the cached states in CRenderDevice and the
 * textures bound on the device, and capture the log because several failures show up there as
 * messages.
 */
#include <gtest/gtest.h>

#include "Engine/Graphics/GeomObject.h"
#include "../TexMap/DdsFiles.h"
#include "Engine/Graphics/TexMap/CubeRegistry.h"
#include "MaterialTestSupport.h"
#include "ScenePackBuilder.h"

using materials_test::LogCapture;

namespace {

// Every message of an effect description that points at a fault of ours.
void ExpectNoEffectFaults(const LogCapture &log, const std::string &what) {
  for (const char *fault : {"Error", "ERROR", "FAILED", "Warning:", "Can't find valid technique"})
    EXPECT_FALSE(log.Has(fault)) << what << "\n" << log.Text();
}

class EffectSelection : public materials_test::MaterialTest {};

TEST_F(EffectSelection, LoadedMapsChooseTheEffect) {
  using R = MaterialEffect::MapRow;
  // The number in a BasicFixed or MatDiffMixFixed name is the sum of the bits of the loaded maps.
  // Rows 0 to 6 give bits 0 to 6 and RowEnvironmentAlpha, row 8, gives bit 7: RowDiffuse and
  // RowAlpha make 1 + 32 = 033, and bump, environment and environment alpha make 8 + 16 + 128 =
  // 152. Row 7 shares the name and the bit of row 0.
  struct Case {
    std::vector<int> rows;
    const char *pattern;
    const char *effect;  // null: none fits
  } cases[] = {
      {{}, "Basic.*", "BasicEmpty"},
      {{R::RowDiffuse}, "Basic.*", "BasicDiffuse"},
      // The diffuse map with its own alpha answers to "Diffuse" too.
      {{R::RowDiffuseAlpha}, "Basic.*", "BasicDiffuse"},
      {{R::RowDiffuse, R::RowLight}, "Basic.*", "BasicDiffuseLight"},
      {{R::RowDiffuse, R::RowAlpha}, "Basic.*", "BasicFixed_033"},
      {{R::RowBump, R::RowEnvironment, R::RowEnvironmentAlpha}, "Basic.*", "BasicFixed_152"},
      {{0, 1, 2, 3, 4, 5, 6, 8}, "Basic.*", "BasicFixed_255"},
      {{R::RowDiffuse, R::RowDiffuse2}, "MatDiffMix.*", "MatDiffMix_Diffuse"},
      {{R::RowDiffuse, R::RowLight}, "MatDiffMix.*", "MatDiffMixFixed_065"},
      {{R::RowProjection}, "Basic.*", nullptr},
      {{R::RowDiffuse}, "NoSuchFamily.*", nullptr},
  };
  for (const Case &c : cases) {
    Material material;
    material.name = "Case";
    material.effect.pattern = c.pattern;
    for (int row : c.rows) LoadRow(material, row);
    // Started after the maps are loaded, so that it holds the messages of the selection and not
    // those of loading.
    LogCapture log;
    Technique *technique = material.GetTechnique();
    std::string what = std::string(c.pattern) + " " + (c.effect ? c.effect : "(none)");
    if (!c.effect) {
      EXPECT_EQ(technique, nullptr) << what;
      EXPECT_EQ(material.GetPassCount(), 0) << what;
      // GetTechnique and GetPassCount have both run by now, yet the message is expected once.
      EXPECT_EQ(log.Count("Case: FAILED to find suitable effect \"" + std::string(c.pattern) + "\" with maps:"), 1u)
          << what;
      continue;
    }
    ASSERT_NE(technique, nullptr) << what;
    EXPECT_EQ(material.effect.GetName(), c.effect);
    ASSERT_GE(material.GetPassCount(), 1) << what;
    for (int pass = 0; pass < material.GetPassCount(); ++pass) EXPECT_EQ(material.Apply(device, pass), S_OK) << what;
    ExpectNoEffectFaults(log, what);
  }
}

TEST_F(EffectSelection, EveryLoadableMapSetHasAnEffectInBothFamilies) {
  for (const char *pattern : {"Basic.*", "MatDiffMix.*"})
    for (int set = 0; set < 256; ++set) {
      Material material;
      material.effect.pattern = pattern;
      // Bit 7 stands for RowEnvironmentAlpha, because row 7 answers to the same name as row 0 and
      // would add no new set. Set 145, for example, is 128 + 16 + 1 and loads rows 8, 4 and 0.
      for (int bit = 0; bit < 8; ++bit)
        if (set & (1 << bit)) LoadRow(material, bit < 7 ? bit : MaterialEffect::RowEnvironmentAlpha);
      LogCapture log;
      std::string what = std::string(pattern) + " set " + std::to_string(set);
      ASSERT_NE(material.GetTechnique(), nullptr) << what << "\n" << log.Text();
      for (int pass = 0; pass < material.GetPassCount(); ++pass) EXPECT_EQ(material.Apply(device, pass), S_OK) << what;
      ExpectNoEffectFaults(log, what);
    }
}

TEST_F(EffectSelection, TheMaterialSetIsPreferred) {
  // With a material set chosen, the effect carrying its prefix wins; a lone diffuse map otherwise
  // gets BasicDiffuse from the Basic family. The pattern is left at the material's default here.
  Manager().SetMaterialSetName("FM");
  Material material;
  LoadRow(material, MaterialEffect::RowDiffuse);
  ASSERT_NE(material.GetTechnique(), nullptr);
  EXPECT_EQ(material.effect.GetName(), "FM.Basic_D");
}

TEST_F(EffectSelection, WithoutEffectTheFixedPipelineDrawsTheVertexColour) {
  Material material;
  material.name = "Lonely";
  material.effect.pattern = "NoSuchFamily.*";
  LoadRow(material, MaterialEffect::RowDiffuse);
  GeomObject drawn("Stump");
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->m_CurrentRenderObject = &drawn;
  // Both stages start from another operation, so the values checked at the end must come from
  // Apply.
  rd->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  rd->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  LogCapture log;
  EXPECT_EQ(material.GetPassCount(), 0);
  EXPECT_EQ(material.Apply(device, 0), HRESULT(0x80004005));
  // Applied twice to show that the complaint is not repeated: the log has the line once under the
  // material's name and once under that of the object being drawn.
  EXPECT_EQ(material.Apply(device, 0), HRESULT(0x80004005));
  // The object is a local, so the shared render device must not keep pointing at it after the
  // test.
  rd->m_CurrentRenderObject = nullptr;
  const std::string line = ": FAILED to find suitable effect \"NoSuchFamily.*\" with maps: Diffuse\n";
  EXPECT_EQ(log.Count("Lonely" + line), 1u) << log.Text();
  EXPECT_EQ(log.Count("Stump" + line), 1u) << log.Text();
  // The cache is one flat array with STAGE_STATE_COUNT entries per stage, so stage 1 starts at
  // index STAGE_STATE_COUNT.
  auto stage = [&](DWORD s, D3DTEXTURESTAGESTATETYPE type) {
    return rd->m_TextureStageStates[s * CRenderDevice::STAGE_STATE_COUNT + type];
  };
  EXPECT_EQ(stage(0, D3DTSS_COLORARG1), DWORD(D3DTA_DIFFUSE));
  EXPECT_EQ(stage(0, D3DTSS_COLOROP), DWORD(D3DTOP_SELECTARG1));
  EXPECT_EQ(stage(0, D3DTSS_ALPHAARG1), DWORD(D3DTA_DIFFUSE));
  EXPECT_EQ(stage(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_SELECTARG1));
  EXPECT_EQ(stage(1, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
  EXPECT_EQ(stage(1, D3DTSS_ALPHAOP), DWORD(D3DTOP_DISABLE));
}

// Materials from the records of a pack that the project's own builder makes.
class PackMaterials : public materials_test::MaterialTest {
protected:
  // Fills scene first and then maps image names to pointers into it, so scene has to keep those
  // images for as long as context is used. The ASSERT returns from Build alone, not from the
  // calling test.
  void Build(const std::string &text) {
    ScenePackTool::CScenePackBuilder builder;
    ASSERT_TRUE(builder.BuildFromText(text, std::filesystem::path(), scene)) << builder.GetError();
    for (const ScenePack::TextureImage &image : scene.textureimage()) context.images[image.name()] = &image;
  }
  std::unique_ptr<Material> Make(int index) {
    return std::make_unique<Material>(scene.material(index), context.images, context);
  }
  // Being declared before context, it is destroyed after it, which matters because context.images
  // points into it.
  ScenePack::Scene scene;
  TextureLoadingContext context;
};

// Moss and Bark differ in bit 1 of the diffuse address modes: 2 has it set, 20 (binary 10100) does
// not. That bit decides whether the Alpha record is joined to the diffuse map or kept as a map of
// its own. Bark also carries a Specular record, a type that is refused, and Fur puts its
// environment alpha on channel 2.
const char *const kPack = R"(
scene {
  material {
    name: "Moss" power: 4 twoSided: true alphaRef: 100
    diffuse { r: 1 g: 0.5 b: 0.25 a: 1 } ambient { r: 0.1 g: 0.1 b: 0.1 a: 0 }
    specular { r: 0 g: 0 b: 0 a: 0 } emissive { r: 0 g: 0 b: 0 a: 0 }
    textureMap { typeName: "Diffuse" texCoordChannel: 0 width: 16 height: 16 addressModes: 2 texture: "moss.tga" }
    textureMap { typeName: "Alpha" texCoordChannel: 0 width: 16 height: 16 texture: "mask.tga" }
  }
  material {
    name: "Bark" power: 4 twoSided: false
    diffuse { r: 1 g: 1 b: 1 a: 1 } ambient { r: 0 g: 0 b: 0 a: 0 }
    specular { r: 0 g: 0 b: 0 a: 0 } emissive { r: 0 g: 0 b: 0 a: 0 }
    textureMap { typeName: "Diffuse" texCoordChannel: 0 width: 16 height: 16 addressModes: 20 texture: "moss.tga" }
    textureMap { typeName: "Alpha" texCoordChannel: 1 width: 16 height: 16 texture: "mask.tga" }
    textureMap { typeName: "Specular" texCoordChannel: 0 width: 16 height: 16 texture: "moss.tga" }
  }
  material {
    name: "Fur" power: 1 twoSided: false
    diffuse { r: 1 g: 1 b: 1 a: 1 } ambient { r: 0 g: 0 b: 0 a: 0 }
    specular { r: 0 g: 0 b: 0 a: 0 } emissive { r: 0 g: 0 b: 0 a: 0 }
    textureMap { typeName: "DiffuseAlpha" texCoordChannel: 0 width: 16 height: 16 texture: "moss.tga" }
    textureMap { typeName: "Environment" texCoordChannel: 0 width: 16 height: 16 texture: "moss.tga" }
    textureMap { typeName: "EnvAlpha" texCoordChannel: 2 width: 16 height: 16 texture: "mask.tga" }
  }
}
image { name: "moss.tga" width: 16 height: 16 checker { cell: 4 color0: 0xFF40A040 color1: 0xFF204020 } }
image { name: "mask.tga" width: 16 height: 16 solid { color: 0xFF808080 } }
)";

TEST_F(PackMaterials, RecordMapsChooseAndApplyTheirEffect) {
  Build(kPack);
  auto moss = Make(0);
  // Address-mode bit 1 on the diffuse map: the alpha record joins it into one map with alpha.
  EXPECT_FALSE(moss->effect.IsLoaded(MaterialEffect::RowDiffuse));
  EXPECT_TRUE(moss->effect.IsLoaded(MaterialEffect::RowDiffuseAlpha));
  EXPECT_FALSE(moss->effect.IsLoaded(MaterialEffect::RowAlpha));
  // The joined map is reported as Diffuse, the name effects ask for, so Moss gets the same effect
  // as a plain diffuse map.
  EXPECT_EQ(moss->effect.LoadedMapNames(), std::vector<std::string>{"Diffuse"});
  ASSERT_NE(moss->GetTechnique(), nullptr);
  EXPECT_EQ(moss->effect.GetName(), "BasicDiffuse");
  ASSERT_EQ(moss->Apply(device, 0), S_OK);
  CRenderDevice *rd = CRenderDevice::Instance();
  EXPECT_EQ(rd->m_RenderStates[D3DRS_CULLMODE], DWORD(D3DCULL_NONE));
  EXPECT_EQ(rd->m_RenderStates[D3DRS_ALPHAREF], 100u);
  IDirect3DBaseTexture9 *bound = nullptr;
  // GetTexture adds a reference that the test has to give back. The null check is needed because a
  // failed EXPECT lets the test run on.
  ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, moss->effect.diffuseAlphaMap.m_Textures.at(0));
  if (bound) bound->Release();

  // A file that neither the pack nor the storage holds.
  ScenePack::TextureMap *light = scene.mutable_material(1)->add_texturemap();
  // The record is completed in scene before Make(1), since the maps are loaded in the Material
  // constructor.
  light->set_typename_("Light");
  light->set_texcoordchannel(1);
  light->add_texture("missing.tga");
  LogCapture log;
  auto bark = Make(1);
  // Bit 1 clear: two maps. Specular records are not loaded; a missing file leaves its row empty.
  EXPECT_TRUE(bark->effect.IsLoaded(MaterialEffect::RowDiffuse));
  EXPECT_TRUE(bark->effect.IsLoaded(MaterialEffect::RowAlpha));
  EXPECT_FALSE(bark->effect.IsLoaded(MaterialEffect::RowLight));
  EXPECT_FALSE(bark->effect.IsLoaded(MaterialEffect::RowSpecular));
  EXPECT_TRUE(log.Has("ERROR: material Bark, unknown map id Specular\n")) << log.Text();
  EXPECT_TRUE(log.Has("FAILED to find and load texture: missing.tga\n")) << log.Text();
  EXPECT_EQ(bark->effect.diffuseMap.m_AddressU, DWORD(D3DTADDRESS_MIRROR));
  EXPECT_EQ(bark->effect.diffuseMap.m_AddressV, DWORD(D3DTADDRESS_MIRROR));
  ASSERT_NE(bark->GetTechnique(), nullptr);
  EXPECT_EQ(bark->effect.GetName(), "BasicFixed_033");
  ASSERT_EQ(bark->Apply(device, 0), S_OK);
  EXPECT_EQ(rd->m_RenderStates[D3DRS_CULLMODE], DWORD(D3DCULL_CCW));
  // The generated description feeds the map's channel and address modes through its variables.
  EXPECT_EQ(rd->m_TextureStageStates[1 * CRenderDevice::STAGE_STATE_COUNT + D3DTSS_TEXCOORDINDEX], 1u);
  DWORD address = 0;
  device->GetSamplerState(0, D3DSAMP_ADDRESSU, &address);
  EXPECT_EQ(address, DWORD(D3DTADDRESS_MIRROR));

  // A diffuse map with alpha of its own, and an environment weighed by its alpha map.
  auto fur = Make(2);
  // Names come in row order: environment is row 4, diffuse with alpha row 7, environment alpha row
  // 8. As bits these are 16 + 1 + 128 = 145, with the diffuse map counted at bit 0.
  EXPECT_EQ(fur->effect.LoadedMapNames(), (std::vector<std::string>{"Environment", "Diffuse", "EnvironmentAlpha"}));
  ASSERT_NE(fur->GetTechnique(), nullptr);
  EXPECT_EQ(fur->effect.GetName(), "BasicFixed_145");
  EXPECT_EQ(fur->Apply(device, 0), S_OK);
  EXPECT_EQ(fur->effect.environmentAlphaMap.m_TexCoordChannel, 2);
}

// Rows 0 and 7 answer to one name; a material with both records asks for "Diffuse" once and draws the map that
// carries its own alpha, whatever the order of the records.
TEST_F(PackMaterials, DiffuseWithAlphaStandsForTheDiffuseMap) {
  Build(kPack);
  struct Case {
    const char *what;
    std::vector<std::pair<const char *, const char *>> maps;  // typeName, file
    bool withAlpha;                                             // row 7 is the one loaded
  } cases[] = {
      {"diffuse first", {{"Diffuse", "moss.tga"}, {"DiffuseAlpha", "mask.tga"}}, true},
      {"diffuse with alpha first", {{"DiffuseAlpha", "mask.tga"}, {"Diffuse", "moss.tga"}}, true},
      {"diffuse with alpha missing", {{"Diffuse", "moss.tga"}, {"DiffuseAlpha", "missing.tga"}}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ScenePack::Material record;
    record.set_name("Leaf");
    for (const auto &[type, file] : c.maps) {
      ScenePack::TextureMap *map = record.add_texturemap();
      map->set_typename_(type);
      map->set_width(16);
      map->set_height(16);
      map->add_texture(file);
    }
    LogCapture log;
    Material material(record, context.images, context);
    EXPECT_EQ(material.effect.IsLoaded(MaterialEffect::RowDiffuse), !c.withAlpha);
    // Exactly one of the two rows is loaded in each case. With missing.tga there is no alpha map
    // to take over, so the plain diffuse map stays in use.
    EXPECT_EQ(material.effect.IsLoaded(MaterialEffect::RowDiffuseAlpha), c.withAlpha);
    // The diffuse map keeps its texture for those that read the map itself.
    EXPECT_EQ(material.effect.diffuseMap.m_Textures.size(), 1u);
    EXPECT_EQ(material.effect.LoadedMapNames(), std::vector<std::string>{"Diffuse"});
    ASSERT_NE(material.GetTechnique(), nullptr) << log.Text();
    EXPECT_EQ(material.effect.GetName(), "BasicDiffuse");
    ASSERT_EQ(material.Apply(device, 0), S_OK);
    IDirect3DBaseTexture9 *bound = nullptr;
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    // Both branches are cast to the common base Map, as the conditional operator needs one type
    // for the reference.
    const Map &drawn = c.withAlpha ? static_cast<const Map &>(material.effect.diffuseAlphaMap)
                                   : static_cast<const Map &>(material.effect.diffuseMap);
    ASSERT_EQ(drawn.m_Textures.size(), 1u);
    EXPECT_EQ(bound, drawn.m_Textures[0]);
    if (bound) bound->Release();
    // The diffuse map, animated, still does not take the stage over.
    material.effect.diffuseMap.m_FramesPerSecond = 10;
    ASSERT_EQ(material.Apply(device, 0), S_OK);
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, drawn.m_Textures[0]);
    if (bound) bound->Release();
    // The case with missing.tga logs a FAILED line for the file, so the fault check would not hold
    // there.
    if (c.withAlpha) ExpectNoEffectFaults(log, c.what);
  }
}

// An environment record whose one file is a cube: no plain texture, yet the map counts as loaded and the
// stage reads the cube through the reflection vector in three coordinates.
TEST_F(PackMaterials, AnEnvironmentOfACubeAloneIsLoaded) {
  Build(kPack);
  ScenePack::TextureImage cube;
  cube.set_name("materials_sky.dds");
  const std::vector<uint32_t> faces = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
  cube.set_data(DdsFiles::Cube(4, faces));
  // The map stores the address of this local, so the entry must not be read after the test body
  // ends.
  context.images[cube.name()] = &cube;
  ScenePack::Material record;
  record.set_name("Pond");
  ScenePack::TextureMap *map = record.add_texturemap();
  map->set_typename_("Environment");
  map->set_width(4);
  map->set_height(4);
  map->add_texture(cube.name());

  LogCapture log;
  Material material(record, context.images, context);
  const EnvironmentMap &environment = material.effect.environmentMap;
  ASSERT_NE(environment.m_CubeTexture, nullptr) << log.Text();
  EXPECT_TRUE(environment.m_Textures.empty());
  EXPECT_EQ(CubeRegistry::Find(cube.name()), environment.m_CubeTexture);
  EXPECT_TRUE(material.effect.IsLoaded(MaterialEffect::RowEnvironment));
  EXPECT_EQ(material.effect.LoadedMapNames(), std::vector<std::string>{"Environment"});
  ASSERT_NE(material.GetTechnique(), nullptr) << log.Text();
  // Environment alone is bit 4, hence 016.
  EXPECT_EQ(material.effect.GetName(), "BasicFixed_016");
  ASSERT_EQ(material.Apply(device, 0), S_OK);
  IDirect3DBaseTexture9 *bound = nullptr;
  ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, environment.m_CubeTexture);
  if (bound) bound->Release();
  CRenderDevice *rd = CRenderDevice::Instance();
  // Stage 0 begins at index 0, so the state type is itself the index. The reflection vector has
  // three components, and a cube lookup needs all three.
  EXPECT_EQ(rd->m_TextureStageStates[D3DTSS_TEXCOORDINDEX], DWORD(D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR));
  EXPECT_EQ(rd->m_TextureStageStates[D3DTSS_TEXTURETRANSFORMFLAGS], DWORD(D3DTTFF_COUNT3));
  ExpectNoEffectFaults(log, "cube environment");

  // A copy shares the cube and still counts the map as loaded.
  Material copy(material, "Pond copy");
  // The copy holds the same cube pointer as the original and must still find its effect through a
  // GetTechnique call of its own.
  EXPECT_TRUE(copy.effect.IsLoaded(MaterialEffect::RowEnvironment));
  EXPECT_EQ(copy.effect.environmentMap.m_CubeTexture, environment.m_CubeTexture);
  ASSERT_NE(copy.GetTechnique(), nullptr);
  EXPECT_EQ(copy.effect.GetName(), "BasicFixed_016");
}

}  // namespace
