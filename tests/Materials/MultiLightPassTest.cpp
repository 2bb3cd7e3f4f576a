/*
 * Checks how a material draws under several lights: one ambient pass, then a group of passes for
 * each enabled light. The fixture puts small effect descriptions into the in-memory storage, and
 * Lit builds a material whose patterns pick among them. Tests enable light slots first, then ask
 * for the pass count or the technique, which makes the material choose its effects. After that
 * they apply passes by number and read back the render device's recorded states and the
 * technique's light variables. With one ambient pass and two passes per light, n lights give 1 +
 * 2n passes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "LightFixtures.h"
#include "MaterialTestSupport.h"

using materials_test::EffectText;
using materials_test::LogCapture;
using materials_test::TechniqueText;

namespace {

// Float-valued render states are stored as raw DWORD bits, so the bits are copied rather than
// converted: 0x3F000000 reads back as 0.5, where a cast would give 1056964608.
float FloatOf(DWORD bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Each pass of the lit technique reads these variables, which is what lets the tests look them up
// on the chosen technique afterwards.
const std::vector<std::string> kLightWords = {"LightPosition", "LightRangeValues", "LightMaterialDiffuse"};

// An ambient technique of one pass whose coordinate channel comes from the material's light map.
const char *const kAmbientTechnique =
    "  <Technique>\n    <Name>Ambient</Name>\n    <Pass>\n      <Stage>\n"
    "        <TextureStageState State=\"ColorOp\" Value=\"SelectArg1\"/>\n"
    "        <TextureStageState State=\"TexCoordIndex\" Value=\"<lua>print(Variable.LightTexCoordIndex)</lua>\"/>\n"
    "        <Texture Value=\"Variable:Diffuse\"/>\n"
    "      </Stage>\n    </Pass>\n  </Technique>\n";

class MultiLight : public materials_test::MaterialTest {
protected:
  void SetUp() override {
    MaterialTest::SetUp();
    // Lit families for the map sets used here, each with a two-pass "OmniPass" technique.
    for (const auto &[file, name, maps] : std::vector<std::tuple<std::string, std::string, std::vector<std::string>>>{
             {"TESTOMNI_D.XML", "TestOmni_D", {"Diffuse"}},
             {"TESTOMNI_DL.XML", "TestOmni_DL", {"Diffuse", "Light"}},
             {"TESTOMNI_DB.XML", "TestOmni_DB", {"Diffuse", "Bump"}},
             {"TESTOMNI_EBA.XML", "TestOmni_EBA", {"Environment", "Bump", "EnvironmentAlpha"}}})
      effects.Put(file, EffectText(name, maps, TechniqueText("OmniPass", 2, kLightWords)));
    effects.Put("TESTAMBIENT_D.XML", EffectText("TestAmbient_D", {"Diffuse"}, TechniqueText("Ambient", 1)));
    // The channel in this description is a Lua expression over the material's light map, so its
    // result differs from material to material, unlike the plain TestAmbient_D.
    effects.Put("TESTAMBIENT_DL.XML", EffectText("TestAmbient_DL", {"Diffuse", "Light"}, kAmbientTechnique));
  }
  // Builds a material with the given map rows loaded but chooses nothing yet. LoadRow leaves it
  // dirty, and the first GetTechnique or GetPassCount matches the patterns against the loaded
  // maps.
  std::unique_ptr<Material> Lit(const std::string &name, const std::vector<int> &rows) {
    auto material = std::make_unique<Material>();
    material->name = name;
    material->effect.pattern = "TestOmni.*";
    material->effect.ambientPattern = "TestAmbient.*";
    for (int row : rows) LoadRow(*material, row);
    return material;
  }
  // The variable is dereferenced unchecked, so a technique must already be chosen and must use the
  // word.
  D3DXVECTOR4 Float4(Material &material, const char *word) {
    return material.effect.technique->GetVariable(word)->float4;
  }
  materials_test::LightSlotsGuard lights;
  CRenderDevice *rd = CRenderDevice::Instance();
};

// Three lights give 1 + 3 * 2 = 7 passes. For a pass above 0 the light is (pass - 1) / 2 in whole
// numbers, so passes 3 and 4 belong to light 1.
TEST_F(MultiLight, AmbientPassThenOnePassGroupPerLight) {
  lights.EnableSlots({0, 1, 2});
  auto material = Lit("Fern", {MaterialEffect::RowDiffuse});
  ASSERT_NE(material->GetTechnique(), nullptr);
  EXPECT_TRUE(material->effect.multiLight);
  EXPECT_EQ(material->effect.ambientEffectName, "TestAmbient_D");
  ASSERT_EQ(material->GetPassCount(), 7);
  const float lightOfPass[7] = {-1, 0, 0, 1, 1, 2, 2};
  for (int pass = 0; pass < 7; ++pass) {
    ASSERT_EQ(material->Apply(device, pass), S_OK) << pass;
    // Pass 0 lays down depth without a bias. The light passes draw the same surface again, so they
    // leave depth unwritten and carry the bias instead.
    EXPECT_EQ(rd->m_RenderStates[D3DRS_ZWRITEENABLE], DWORD(pass == 0)) << pass;
    EXPECT_FLOAT_EQ(FloatOf(rd->m_RenderStates[D3DRS_DEPTHBIAS]), pass == 0 ? 0.0f : 0.001f) << pass;
    if (pass == 0) {
      EXPECT_EQ(rd->m_RenderStates[D3DRS_LIGHTING], DWORD(FALSE));
      // The Ambient description sets just the colour operation, so this argument does not come
      // from its text.
      EXPECT_EQ(rd->m_TextureStageStates[D3DTSS_COLORARG2], DWORD(D3DTA_TFACTOR));
      continue;
    }
    EXPECT_EQ(material->effect.LightForPass(pass), int(lightOfPass[pass])) << pass;
    // The light variables hold the pass's own light (slot n sits at x = n).
    EXPECT_FLOAT_EQ(Float4(*material, "LightPosition").x, lightOfPass[pass]) << pass;
  }
  EXPECT_EQ(Float4(*material, "LightRangeValues"), D3DXVECTOR4(1, 0.5f, 0, 0.08f));

  // The bias is a static setting shared by all materials, so it is put back to 0.001, the value
  // the loop above expects.
  MaterialEffect::SetLightPassDepthBias(0.5f);
  ASSERT_EQ(material->Apply(device, 3), S_OK);
  EXPECT_FLOAT_EQ(FloatOf(rd->m_RenderStates[D3DRS_DEPTHBIAS]), 0.5f);
  MaterialEffect::SetLightPassDepthBias(0.001f);
}

// Groups follow the slot numbers, not a running count: slot 2 owns passes 1 and 2, slot 5 owns
// passes 3 and 4. Pass 5 lies past the last group and yields -1.
TEST_F(MultiLight, PassGroupsFollowTheEnabledSlots) {
  lights.EnableSlots({2, 5});
  auto material = Lit("Fern", {MaterialEffect::RowDiffuse});
  ASSERT_EQ(material->GetPassCount(), 5);
  EXPECT_EQ(material->effect.LightForPass(1), 2);
  EXPECT_EQ(material->effect.LightForPass(3), 5);
  EXPECT_EQ(material->effect.LightForPass(4), 5);
  EXPECT_EQ(material->effect.LightForPass(5), -1);
  ASSERT_EQ(material->Apply(device, 3), S_OK);
  EXPECT_FLOAT_EQ(Float4(*material, "LightPosition").x, 5);
}

TEST_F(MultiLight, LightPassWithoutLightDrawsNothing) {
  lights.EnableSlots({0, 1});
  auto material = Lit("Fern", {MaterialEffect::RowDiffuse});
  ASSERT_EQ(material->GetPassCount(), 5);
  // Passes 1 and 3 open the groups of the first and second light. Both succeed while both lights
  // are on, so the later failure of pass 3 can be put down to the missing light.
  ASSERT_EQ(material->Apply(device, 1), S_OK);
  ASSERT_EQ(material->Apply(device, 3), S_OK);
  // The second light goes out between counting and drawing.
  lights.EnableSlots({0});
  // Pass 3 left depth writing off. Turning it on here makes a stray change by the failing pass
  // visible, and the send count is taken afterwards so that this call is not part of it.
  rd->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  const auto sent = Stats().sends(fernmoor::d3d9::StateKind::Render);
  LogCapture log;
  EXPECT_EQ(material->Apply(device, 3), HRESULT(0x80004005));
  EXPECT_TRUE(log.Has("FAILED to setup advanced lighting technique: can't find any light source for material Fern.\n"))
      << log.Text();
  // Nothing of the pass reached the device: neither its states nor the light pass's depth settings.
  EXPECT_EQ(rd->m_RenderStates[D3DRS_ZWRITEENABLE], DWORD(TRUE));
  EXPECT_EQ(Stats().sends(fernmoor::d3d9::StateKind::Render), sent);
  EXPECT_EQ(material->Apply(device, 1), S_OK);
}

// The pattern NoAmbient.* matches none of the descriptions, so the search fails and its log line
// reveals which maps were asked for. A bump map beside a diffuse map is dropped, while the
// environment set keeps its bump map.
TEST_F(MultiLight, AmbientEffectIsAskedForWithTheReducedMaps) {
  lights.EnableSlots({0});
  using R = MaterialEffect::MapRow;
  struct Case {
    std::vector<int> rows;
    const char *names;  // as the failure line lists them
  } cases[] = {
      {{R::RowDiffuse}, " Diffuse\n"},
      {{R::RowDiffuse, R::RowBump}, " Diffuse\n"},
      {{R::RowDiffuse, R::RowLight}, " Diffuse Light\n"},
      {{R::RowEnvironment, R::RowBump, R::RowEnvironmentAlpha}, " Environment Bump EnvironmentAlpha\n"},
  };
  for (const Case &c : cases) {
    auto material = Lit("Fern", c.rows);
    material->effect.ambientPattern = "NoAmbient.*";
    LogCapture log;
    ASSERT_NE(material->GetTechnique(), nullptr) << c.names;
    EXPECT_TRUE(log.Has("Fern: FAILED to find suitable ambient effect \"NoAmbient.*\" with maps:" +
                        std::string(c.names)))
        << log.Text();
    // Without an ambient technique only the light passes remain.
    EXPECT_EQ(material->GetPassCount(), 2) << c.names;
  }
}

TEST_F(MultiLight, AmbientMetaEffectCompilesPerMaterialWithoutTouchingTheSharedOne) {
  lights.EnableSlots({0});
  auto first = Lit("Fern", {MaterialEffect::RowDiffuse, MaterialEffect::RowLight});
  auto second = Lit("Moss", {MaterialEffect::RowDiffuse, MaterialEffect::RowLight});
  first->effect.lightMap.m_TexCoordChannel = 1;
  second->effect.lightMap.m_TexCoordChannel = 2;
  // Copied before any technique is chosen, so the copy makes its own choice, with the same channel
  // 1 as its source.
  auto third = std::make_unique<Material>(*first, "Fern copy");
  const std::uint64_t hits = Manager().compiledEffectHits;
  for (Material *m : {first.get(), second.get(), third.get()}) ASSERT_NE(m->GetTechnique(), nullptr) << m->name;
  // Channel 1 and channel 2 each need a compilation of their own; the third request, channel 1
  // again, is the single hit.
  EXPECT_EQ(Manager().compiledEffectHits, hits + 1);  // the copy shares the first material's compilation

  auto ambientChannel = [&](Material &m) {
    EXPECT_EQ(m.Apply(device, 0), S_OK) << m.name;
    return rd->m_TextureStageStates[D3DTSS_TEXCOORDINDEX];
  };
  // Going back to the first material after the second shows that channel 2 did not overwrite the
  // compilation holding channel 1.
  EXPECT_EQ(ambientChannel(*first), 1u);
  EXPECT_EQ(ambientChannel(*second), 2u);
  EXPECT_EQ(ambientChannel(*first), 1u);
  // The manager's own effect is still the uncompiled description.
  Effect *shared = Manager().GetEffect("TestAmbient_DL");
  ASSERT_NE(shared, nullptr);
  EXPECT_FALSE(shared->compiled);
  EXPECT_NE(first->effect.ambientEffect, shared);
}

}  // namespace

namespace {

TEST_F(MultiLight, ACopyDrawsOnAfterItsSourceIsGone) {
  lights.EnableSlots({0, 4});
  auto source = Lit("Fern", {MaterialEffect::RowDiffuse, MaterialEffect::RowLight});
  source->effect.lightMap.m_TexCoordChannel = 1;
  ASSERT_EQ(source->GetPassCount(), 5);
  // Applying each pass first means the copy is taken from a material that has already chosen its
  // effects and drawn with them.
  for (int pass = 0; pass < 5; ++pass) ASSERT_EQ(source->Apply(device, pass), S_OK);
  auto copy = std::make_unique<Material>(*source, "Fern copy");
  source.reset();
  ASSERT_EQ(copy->GetPassCount(), 5);
  for (int pass = 0; pass < 5; ++pass) EXPECT_EQ(copy->Apply(device, pass), S_OK) << pass;
  // The last pass applied, number 4, belongs to the second enabled light, slot 4, hence x = 4.
  EXPECT_FLOAT_EQ(Float4(*copy, "LightPosition").x, 4);

  // A new description of its ambient effect makes the copy choose again.
  auto updated = std::make_shared<Effect>();
  // The name alone ties the update to the ambient effect in use. The material turns dirty, and the
  // next GetPassCount chooses afresh and reaches 1 + 2 * 2 = 5 again.
  updated->name = "TestAmbient_DL";
  copy->OnEffectUpdate(updated);
  EXPECT_TRUE(copy->dirty);
  EXPECT_EQ(copy->GetPassCount(), 5);
}

}  // namespace
