/*
 * Takes Material along its whole path: built from a scene record or copied from another material,
 * given an effect pattern, compiled into a technique by GetTechnique and sent to the device by
 * Apply. The effect texts carry small Lua prints, so a technique's name or a texture stage value
 * shows which variable values went into the compiled text. The dirty flag ties the steps together:
 * changing a value the text has read sets it, and the next GetTechnique compiles again. Results
 * are read back from the material, the effect manager's counters, the log and the render device's
 * stored states.
 */
#include <gtest/gtest.h>

#include "MaterialTestSupport.h"

using materials_test::EffectText;
using materials_test::LogCapture;
using materials_test::TechniqueText;

namespace {

// A meta effect whose text reads both diffuse-mix values, so every distinct pair compiles on its own.
const char *const kMixTechnique =
    "  <Technique>\n    <Name>Mix<lua>print(Variable.MatDiffMixType)</lua></Name>\n    <Pass>\n      <Stage>\n"
    "        <TextureStageState State=\"ColorOp\" Value=\"Modulate\"/>\n"
    "        <TextureStageState State=\"TexCoordIndex\" Value=\"<lua>print(Variable.MatDiffMixIndex)</lua>\"/>\n"
    "      </Stage>\n    </Pass>\n  </Technique>\n";

// Builds a record with colours and power but no alpha reference, two-sided flag or metadata, so a
// test that needs those sets them itself and the others see the defaults. The diffuse channels
// 0.5, 0.25, 1 and the ambient ones 0.1, 0.2, 0.3 differ from one another, so a swapped channel
// shows up.
ScenePack::Material Record(const std::string &name) {
  ScenePack::Material record;
  record.set_name(name);
  auto colour = [](ScenePack::Color *c, float r, float g, float b, float a) {
    c->set_r(r);
    c->set_g(g);
    c->set_b(b);
    c->set_a(a);
  };
  colour(record.mutable_diffuse(), 0.5f, 0.25f, 1, 1);
  colour(record.mutable_ambient(), 0.1f, 0.2f, 0.3f, 0);
  colour(record.mutable_specular(), 1, 1, 1, 0);
  colour(record.mutable_emissive(), 0, 0, 0, 0);
  record.set_power(8);
  return record;
}

// Fixture for the tests below. googletest builds a new one for each test, so the texture table and
// the loading context start out default-constructed every time.
class MaterialCore : public materials_test::MaterialTest {
protected:
  // Both effects are registered with an empty map list, which is what a material without loaded
  // maps fits. TestMix reacts to the diffuse-mix variables, while TestPlain reads no variable and
  // serves where just some working effect is needed.
  void SetUp() override {
    MaterialTest::SetUp();
    effects.Put("TESTMIX.XML", EffectText("TestMix_Empty", {}, kMixTechnique));
    effects.Put("TESTPLAIN.XML", EffectText("TestPlain_Empty", {}, TechniqueText("Plain", 1)));
  }
  // Builds the material by the scene-loading constructor. It has no usable pattern for these tests
  // yet, so callers set effect.pattern before the first GetTechnique or Apply, except where the
  // automatic mix mode picks the family.
  std::unique_ptr<Material> FromRecord(const ScenePack::Material &record) {
    return std::make_unique<Material>(record, images, context);
  }
  TextureFileTable images;
  TextureLoadingContext context;
};

TEST_F(MaterialCore, WithoutAnyEffectNothingIsDrawn) {
  Material material;
  material.effect.pattern = "NoSuchFamily.*";
  LogCapture log;
  EXPECT_EQ(material.GetTechnique(), nullptr);
  EXPECT_EQ(material.GetPassCount(), 0);
  // 0x80004005 is E_FAIL: a material that finds no effect reports failure through the return
  // value, after GetTechnique gave null and the pass count was 0.
  EXPECT_EQ(material.Apply(device, 0), HRESULT(0x80004005));
  EXPECT_TRUE(log.Has(": FAILED to find suitable effect \"NoSuchFamily.*\" with maps:\n")) << log.Text();
}

// Row one leaves both optional fields unset and expects alpha reference 0 and counter-clockwise
// culling. Row three sets the two-sided flag explicitly to false, which must cull just as an
// absent flag does.
TEST_F(MaterialCore, RecordGivesColoursAndRenderSettings) {
  struct Case {
    bool hasAlphaRef, hasTwoSided, twoSided;
    int alphaRef;
    DWORD cull;
  } cases[] = {
      {false, false, false, 0, D3DCULL_CCW},
      {true, true, true, 77, D3DCULL_NONE},
      {true, true, false, 128, D3DCULL_CCW},
  };
  for (const Case &c : cases) {
    ScenePack::Material record = Record("Bark");
    if (c.hasAlphaRef) record.set_alpharef(c.alphaRef);
    if (c.hasTwoSided) record.set_twosided(c.twoSided);
    auto material = FromRecord(record);
    material->effect.pattern = "TestPlain.*";
    EXPECT_EQ(material->name, "Bark");
    EXPECT_FLOAT_EQ(material->colours.Diffuse.g, 0.25f);
    EXPECT_FLOAT_EQ(material->colours.Ambient.b, 0.3f);
    EXPECT_FLOAT_EQ(material->colours.Power, 8);
    // No GetTechnique comes first here, so Apply has to find and compile the effect of a fresh
    // material by itself.
    ASSERT_EQ(material->Apply(device, 0), S_OK);
    EXPECT_EQ(CRenderDevice::Instance()->m_RenderStates[D3DRS_ALPHAREF], DWORD(c.alphaRef));
    EXPECT_EQ(CRenderDevice::Instance()->m_RenderStates[D3DRS_CULLMODE], c.cull);
    // Reads the material back from the device, which proves that the colours were sent and not
    // merely stored in the object.
    D3DMATERIAL9 sent{};
    device->GetMaterial(&sent);
    EXPECT_FLOAT_EQ(sent.Diffuse.r, 0.5f);
  }
}

// Each row gives metadata text and the mix type and index it must become. Mode names are
// case-sensitive: "SCREEN" gives 5, but "screen" is logged and falls back to 1. Index numbers are
// cut to integers: 1.9 becomes 1, true becomes 1, and 1e300 stops at 2147483647, the largest int.
TEST_F(MaterialCore, DiffuseMixFromMetadata) {
  struct Case {
    const char *metadata;
    int autoMix;
    int type, index;
    const char *logged;  // a line the log must hold, or empty
  } cases[] = {
      {R"({"diffuseMixMode": "SCREEN", "diffuseMixIndex": 2})", 0, 5, 2, ""},
      {R"({"diffuseMixMode": "OVERLAY", "diffuseMixIndex": 1.9})", 0, 2, 1, ""},
      {R"({"diffuseMixMode": "ADD", "diffuseMixIndex": true})", 0, 3, 1, ""},
      {R"({"diffuseMixMode": "screen"})", 0, 1, 0, "Error: Unknown color mix mode: screen in material Moss.\n"},
      {R"({"other": 1})", 0, 1, 0, ""},
      // Bad input is reported and read as the default, never thrown.
      {R"({"diffuseMixMode": "COLOR", "diffuseMixIndex": "two"})", 0, 4, 0, "diffuseMixIndex"},
      {R"({"diffuseMixMode": "COLOR", "diffuseMixIndex": 1e300})", 0, 4, 2147483647, ""},
      {R"({"diffuseMixMode": 7})", 0, 1, 0, "diffuseMixMode"},
      {R"({"diffuseMixMode": )", 0, -1, -1, "Moss"},
      {R"([1, 2])", 0, -1, -1, "Moss"},
  };
  for (const Case &c : cases) {
    AutoDiffuseMixEffects = c.autoMix;
    ScenePack::Material record = Record("Moss");
    record.set_metadata(c.metadata);
    LogCapture log;
    std::unique_ptr<Material> material;
    ASSERT_NO_THROW(material = FromRecord(record)) << c.metadata;
    material->effect.pattern = "TestMix.*";
    ASSERT_NO_THROW(material->Rebuild()) << c.metadata;
    ASSERT_NE(material->GetTechnique(), nullptr) << c.metadata;
    // A type of -1 marks rows whose text does not parse or is not an object. They end at Mix0,
    // while an object without a mode, such as {"other": 1}, ends at Mix1.
    if (c.type < 0) {
      // Not a JSON object: no metadata, the text reads its defaults.
      EXPECT_TRUE(material->metadata.is_null()) << c.metadata;
      EXPECT_EQ(material->GetTechnique()->GetName(), "Mix0") << c.metadata;
    } else {
      // The count is asserted before the lookups because operator[] would insert a default entry
      // for a missing key and hide its absence.
      ASSERT_EQ(material->staticVariables.count("MatDiffMixType"), 1u) << c.metadata;
      EXPECT_EQ(material->staticVariables["MatDiffMixType"].value, c.type) << c.metadata;
      EXPECT_EQ(material->staticVariables["MatDiffMixIndex"].value, c.index) << c.metadata;
      EXPECT_TRUE(material->staticVariables["MatDiffMixType"].drivesMetaText) << c.metadata;
      EXPECT_TRUE(material->staticVariables["MatDiffMixIndex"].drivesMetaText) << c.metadata;
      // The compiled text took the value.
      EXPECT_EQ(material->GetTechnique()->GetName(), "Mix" + std::to_string(c.type)) << c.metadata;
    }
    // An empty string means the row makes no claim about the log.
    if (*c.logged) {
      EXPECT_TRUE(log.Has(c.logged)) << c.metadata << "\n" << log.Text();
    }
  }
}

// The test sets no pattern on the first material: with the automatic mode on, the mix word in the
// metadata must replace the pattern by the mix family's own, and the effect registered here is the
// one found.
TEST_F(MaterialCore, AutomaticMixSwitchesToTheMixFamily) {
  effects.Put("MATDIFFMIXTEST.XML", EffectText("MatDiffMixTest_Empty", {}, kMixTechnique));
  AutoDiffuseMixEffects = 1;
  ScenePack::Material record = Record("Moss");
  record.set_metadata(R"({"diffuseMixMode": "SCREEN", "diffuseMixIndex": 2})");
  auto material = FromRecord(record);
  ASSERT_NE(material->GetTechnique(), nullptr);
  EXPECT_EQ(material->effect.pattern, "MatDiffMix.*");
  EXPECT_EQ(material->effect.GetName().find("MatDiffMix"), 0u);
  EXPECT_EQ(material->staticVariables["MatDiffMixType"].value, 5);
  EXPECT_EQ(material->staticVariables["MatDiffMixIndex"].value, 2);

  // Without a mix word the automatic mode leaves the material alone.
  ScenePack::Material plain = Record("Stone");
  plain.set_metadata(R"({"other": 1})");
  auto stone = FromRecord(plain);
  stone->effect.pattern = "TestPlain.*";
  ASSERT_NE(stone->GetTechnique(), nullptr);
  // Uses count, not operator[], so the check itself cannot create the entry it looks for.
  EXPECT_EQ(stone->staticVariables.count("MatDiffMixType"), 0u);
}

// The first GetTechnique has to run before the setter calls, since running the effect text is what
// marks MatDiffMixType as driving it. Afterwards writing the same 0 or a name the text never reads
// leaves the material clean, while 0 to 4 makes it dirty and yields Mix4. SetStaticVariable
// returns 0 in all three cases, so its result does not tell whether anything changed.
TEST_F(MaterialCore, OnlyChangedValuesThatDriveTheTextMakeTheMaterialDirty) {
  auto material = FromRecord(Record("Moss"));
  material->effect.pattern = "TestMix.*";
  ASSERT_NE(material->GetTechnique(), nullptr);
  EXPECT_EQ(material->GetTechnique()->GetName(), "Mix0");
  ASSERT_FALSE(material->dirty);
  EXPECT_TRUE(material->staticVariables["MatDiffMixType"].drivesMetaText);
  EXPECT_EQ(material->SetStaticVariable("MatDiffMixType", 0), 0);
  EXPECT_FALSE(material->dirty);
  EXPECT_EQ(material->SetStaticVariable("Unrelated", 9), 0);
  EXPECT_FALSE(material->dirty);
  EXPECT_EQ(material->SetStaticVariable("MatDiffMixType", 4), 0);
  EXPECT_TRUE(material->dirty);
  ASSERT_NE(material->GetTechnique(), nullptr);
  EXPECT_EQ(material->GetTechnique()->GetName(), "Mix4");
}

// Compiled effects are shared between materials whose text-driving values agree. With (type,
// index) pairs, (0, 0) for both copies adds one entry and one hit, (2, 0) for both adds another of
// each, and (2, 1) for the second copy alone adds a third entry.
TEST_F(MaterialCore, EqualStaticValuesCompileOnce) {
  auto scene = FromRecord(Record("Moss"));
  scene->effect.pattern = "TestMix.*";
  Material first(*scene, "Moss#1");
  Material second(*scene, "Moss#2");
  // Totals are taken before the first compile and compared by difference, so entries already in
  // the manager do not matter.
  const std::size_t entries = Manager().compiledEffects.size();
  const std::uint64_t hits = Manager().compiledEffectHits;
  ASSERT_NE(first.GetTechnique(), nullptr);
  ASSERT_NE(second.GetTechnique(), nullptr);
  EXPECT_EQ(first.GetTechnique()->GetName(), "Mix0");
  EXPECT_EQ(Manager().compiledEffects.size(), entries + 1);
  EXPECT_EQ(Manager().compiledEffectHits, hits + 1);

  // Another value of one copy is an entry of its own; the other copy keeps its effect.
  first.SetStaticVariable("MatDiffMixType", 2);
  second.SetStaticVariable("MatDiffMixType", 2);
  ASSERT_NE(first.GetTechnique(), nullptr);
  ASSERT_NE(second.GetTechnique(), nullptr);
  EXPECT_EQ(Manager().compiledEffects.size(), entries + 2);
  EXPECT_EQ(Manager().compiledEffectHits, hits + 2);
  second.SetStaticVariable("MatDiffMixIndex", 1);
  ASSERT_NE(second.GetTechnique(), nullptr);
  EXPECT_EQ(Manager().compiledEffects.size(), entries + 3);
  EXPECT_EQ(second.GetTechnique()->GetName(), "Mix2");
  EXPECT_EQ(first.GetTechnique()->GetName(), "Mix2");
  ASSERT_EQ(second.Apply(device, 0), S_OK);
  // Both techniques are now called Mix2, so the name cannot tell them apart. The stage state can:
  // the compiled index is 1 for the second copy and still 0 for the first.
  EXPECT_EQ(CRenderDevice::Instance()->m_TextureStageStates[D3DTSS_TEXCOORDINDEX], 1u);
  ASSERT_EQ(first.Apply(device, 0), S_OK);
  EXPECT_EQ(CRenderDevice::Instance()->m_TextureStageStates[D3DTSS_TEXCOORDINDEX], 0u);
}

TEST_F(MaterialCore, CopyOwnsItsStaticVariables) {
  auto source = FromRecord(Record("Moss"));
  source->effect.pattern = "TestMix.*";
  ASSERT_NE(source->GetTechnique(), nullptr);
  source->SetStaticVariable("MatDiffMixType", 2);
  ASSERT_NE(source->GetTechnique(), nullptr);
  // Apply fills the pointers into the variable table. Without this step the comparisons below
  // would have no source pointers that a copy could wrongly have taken over.
  ASSERT_EQ(source->Apply(device, 0), S_OK);
  ASSERT_NE(source->staticVariablePointers["MatDiffMixType"], nullptr);

  auto copy = std::make_unique<Material>(*source, "Moss copy");
  EXPECT_EQ(copy->name, "Moss copy");
  EXPECT_TRUE(copy->dirty);
  EXPECT_EQ(copy->effect.owner, copy.get());
  // The map table holds pointers to map members of the effect itself. A plain memberwise copy
  // would keep pointing into the source, so every slot must lie within the bytes of the copy's own
  // effect.
  for (const MapSlot &slot : copy->effect.mapTable) {
    const char *begin = reinterpret_cast<const char *>(&copy->effect);
    const char *at = reinterpret_cast<const char *>(slot.map);
    EXPECT_TRUE(at >= begin && at < begin + sizeof(MaterialEffect)) << slot.name;
  }
  // Nothing of the copy leads into the source.
  for (const auto &[key, pointer] : copy->staticVariablePointers) {
    // Null pointers are allowed, as the copy has not been applied yet and is still dirty.
    if (!pointer) continue;
    for (const auto &[name, entry] : source->staticVariables) EXPECT_NE(pointer, &entry.value) << key;
  }
  for (const auto &[key, entry] : copy->staticVariables)
    if (entry.variable) {
      EXPECT_NE(entry.variable, source->staticVariables[key].variable) << key;
    }

  // The copy works on after the source is gone, and changes only itself.
  EXPECT_EQ(copy->staticVariables["MatDiffMixType"].value, 2);
  source->SetStaticVariable("MatDiffMixType", 3);
  EXPECT_EQ(copy->staticVariables["MatDiffMixType"].value, 2);
  // The source is destroyed before the copy compiles for the first time, so anything still
  // borrowed from it would be used after its end.
  source.reset();
  ASSERT_NE(copy->GetTechnique(), nullptr);
  EXPECT_EQ(copy->GetTechnique()->GetName(), "Mix2");
  copy->SetStaticVariable("MatDiffMixType", 4);
  ASSERT_NE(copy->GetTechnique(), nullptr);
  EXPECT_EQ(copy->GetTechnique()->GetName(), "Mix4");
  EXPECT_EQ(copy->Apply(device, 0), S_OK);
}

// The effects passed in are bare objects with just a name, so the name alone decides whether an
// update concerns the material. A match makes it dirty and drops the bound variable, which
// belonged to the replaced effect, but keeps the value 3 that came from ADD.
TEST_F(MaterialCore, EffectUpdatesOfOtherEffectsChangeNothing) {
  AutoDiffuseMixEffects = 0;
  ScenePack::Material record = Record("Moss");
  record.set_metadata(R"({"diffuseMixMode": "ADD"})");
  auto material = FromRecord(record);
  material->effect.pattern = "TestMix.*";
  ASSERT_NE(material->GetTechnique(), nullptr);
  ASSERT_EQ(material->Apply(device, 0), S_OK);
  ASSERT_TRUE(material->staticVariables["MatDiffMixType"].variable);

  auto other = std::make_shared<Effect>();
  other->name = "TestPlain_Empty";
  material->OnEffectUpdate(other);
  EXPECT_FALSE(material->dirty);
  EXPECT_TRUE(material->staticVariables["MatDiffMixType"].variable);

  auto same = std::make_shared<Effect>();
  same->name = material->effect.GetName();
  material->OnEffectUpdate(same);
  EXPECT_TRUE(material->dirty);
  EXPECT_FALSE(material->staticVariables["MatDiffMixType"].variable);
  EXPECT_EQ(material->staticVariables["MatDiffMixType"].value, 3);
}

}  // namespace

namespace {

TEST_F(MaterialCore, ANewMapChannelIsCompiledIntoTheText) {
  effects.Put("TESTUV.XML",
              EffectText("TestUV_Diffuse", {"Diffuse"},
                         TechniqueText("UV<lua>print(Variable.DiffuseTexCoordIndex)</lua>", 1)));
  Material material;
  material.effect.pattern = "TestUV.*";
  LoadRow(material, MaterialEffect::RowDiffuse);
  ASSERT_NE(material.GetTechnique(), nullptr);
  EXPECT_EQ(material.GetTechnique()->GetName(), "UV0");
  ASSERT_EQ(material.Apply(device, 0), S_OK);
  EXPECT_FALSE(material.dirty);

  // The channel is written straight into the map, with no setter to notice it. The next Apply
  // detects the difference: it still succeeds with the old technique and marks the material dirty,
  // and GetTechnique then compiles UV1.
  material.effect.diffuseMap.m_TexCoordChannel = 1;
  ASSERT_EQ(material.Apply(device, 0), S_OK);
  EXPECT_TRUE(material.dirty);
  ASSERT_NE(material.GetTechnique(), nullptr);
  EXPECT_EQ(material.GetTechnique()->GetName(), "UV1");
}

}  // namespace

namespace {

// A pass whose vertex declaration reads the given inputs.
std::string DeclaringPass(const std::vector<std::string> &semantics) {
  // Register numbers follow the order of the list, so {"Position", "Binormal"} declares registers
  // 0 and 1. The shader code uses v0 alone whatever is declared, so the tangent test depends on
  // the declaration and not on the code.
  std::string registers;
  for (std::size_t i = 0; i < semantics.size(); ++i)
    registers += "<Register Number=\"" + std::to_string(i) + "\" Type=\"Float3\" Semantics=\"" + semantics[i] + "\"/>";
  return "    <Pass>\n      <VertexShader><Declaration><Stream>" + registers +
         "</Stream></Declaration><Code><![CDATA[vs_1_1\ndcl_position v0\nmov oPos, v0\n]]></Code></VertexShader>\n"
         "    </Pass>\n";
}

// Wraps the passes in one technique with a fixed name. As all tangent effects share that name, the
// test identifies the chosen one by effect name.
std::string LitTechnique(const std::string &passes) {
  return "  <Technique>\n    <Name>Lit</Name>\n" + passes + "  </Technique>\n";
}

// The pattern is the same for all rows, so the loaded maps pick the effect, and the declarations
// in its technique then decide about tangents. The set must match exactly: Diffuse, Bump and Light
// together find nothing, although effects for its pairs exist.
TEST_F(MaterialCore, TangentsAreNeededWhenAPassOfTheTechniqueReadsThem) {
  const std::string plain = DeclaringPass({"Position", "Normal", "TexCoord"});
  const std::string tangents = DeclaringPass({"Position", "Normal", "TexCoord", "Tangent", "Binormal"});
  effects.Put("TESTTAN_D.XML", EffectText("TestTan_D", {"Diffuse"}, LitTechnique(plain)));
  // The tangent frame is read by a later pass only.
  effects.Put("TESTTAN_DB.XML", EffectText("TestTan_DB", {"Diffuse", "Bump"}, LitTechnique(plain + tangents)));
  effects.Put("TESTTAN_B.XML", EffectText("TestTan_B", {"Bump"}, LitTechnique(tangents)));
  // A bump map whose effect reads no tangents: the map set alone decides nothing.
  effects.Put("TESTTAN_BL.XML", EffectText("TestTan_BL", {"Bump", "Light"}, LitTechnique(plain)));
  // Binormals without tangents are no tangent frame to build.
  effects.Put("TESTTAN_DL.XML",
              EffectText("TestTan_DL", {"Diffuse", "Light"}, LitTechnique(DeclaringPass({"Position", "Binormal"}))));
  using R = MaterialEffect::MapRow;
  struct Case {
    std::vector<int> rows;
    const char *effect;  // null: none fits
    bool needsTangents;
  } cases[] = {
      {{R::RowDiffuse}, "TestTan_D", false},
      {{R::RowDiffuse, R::RowBump}, "TestTan_DB", true},
      {{R::RowBump}, "TestTan_B", true},
      {{R::RowBump, R::RowLight}, "TestTan_BL", false},
      {{R::RowDiffuse, R::RowLight}, "TestTan_DL", false},
      {{R::RowDiffuse, R::RowBump, R::RowLight}, nullptr, false},
  };
  for (const Case &c : cases) {
    Material material;
    material.effect.pattern = "TestTan.*";
    for (int row : c.rows) LoadRow(material, row);
    std::string what = c.effect ? c.effect : "(none)";
    // Asking does not choose the effect.
    EXPECT_FALSE(material.NeedsTangents()) << what;
    // Still dirty, so the query above compiled nothing. Until an effect is chosen the answer is
    // false even for rows that later need tangents.
    EXPECT_TRUE(material.dirty) << what;
    LogCapture log;
    Technique *technique = material.GetTechnique();
    if (c.effect) {
      ASSERT_NE(technique, nullptr) << what << "\n" << log.Text();
      EXPECT_EQ(material.effect.GetName(), c.effect);
    } else {
      EXPECT_EQ(technique, nullptr) << what;
    }
    // Asked again after GetTechnique, when the technique's passes are known. The row without a
    // fitting effect stays at false.
    EXPECT_EQ(material.NeedsTangents(), c.needsTangents) << what;
  }
}

}  // namespace
