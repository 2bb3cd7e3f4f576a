#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "Engine/Graphics/EffectManager.h"
#include "Engine/Storage/ResourceStorage.h"

using effects_test::LogCapture;

namespace {
class OwnEffects : public effects_test::DeviceTest {
protected:
  Storage::CResourceStorage storage;
};

// Our descriptions log nothing that points at a fault of theirs; their HLSL compiles.
void ExpectOnlyCompilerMessages(const LogCapture &log, const std::string &what) {
  EXPECT_FALSE(log.Has("Error in vertex shader")) << what << "\n" << log.Text();
  EXPECT_FALSE(log.Has("Error in pixel shader")) << what << "\n" << log.Text();
  EXPECT_FALSE(log.Has("Error CLuaMetaText")) << what << "\n" << log.Text();
  EXPECT_FALSE(log.Has("Error LoadLuaLibraries")) << what << "\n" << log.Text();
  EXPECT_FALSE(log.Has("Error: Find")) << what << "\n" << log.Text();
  EXPECT_FALSE(log.Has("Error in VertexShaderConstant")) << what << "\n" << log.Text();
  EXPECT_FALSE(log.Has("Error in PixelShaderConstant")) << what << "\n" << log.Text();
  EXPECT_FALSE(log.Has("Error in Declaration")) << what << "\n" << log.Text();
  EXPECT_FALSE(log.Has("Warning:")) << what << "\n" << log.Text();
  EXPECT_FALSE(log.Has("pNewAccessedVariables")) << what << "\n" << log.Text();
}

void ApplyEveryPass(Effect &effect) {
  for (Technique &technique : effect.techniques)
    for (int i = 0; i < int(technique.GetPassCount()); ++i) {
      CRenderDevice::Instance()->PushStates();
      technique.ApplyPass(i);
      CRenderDevice::Instance()->PopStates();
    }
}
}  // namespace

TEST_F(OwnEffects, PlainDescriptionsLoadAndApply) {
  EffectManager manager(&storage);
  struct Case {
    std::vector<std::string> textures;
    const char *name;
    std::size_t techniques;
  } cases[] = {{{}, "BasicEmpty", 1}, {{"Diffuse"}, "BasicDiffuse", 3}, {{"Light", "Diffuse"}, "BasicDiffuseLight", 1}};
  for (const Case &c : cases) {
    LogCapture log;
    Effect *effect = manager.FindEffect(c.textures, "Basic.*");
    ASSERT_NE(effect, nullptr) << c.name;
    EXPECT_EQ(effect->GetName(), c.name);
    EXPECT_FALSE(effect->isMeta);
    EXPECT_EQ(effect->techniques.size(), c.techniques) << c.name;
    ExpectOnlyCompilerMessages(log, c.name);
    ApplyEveryPass(*effect);
  }
  Effect *diffuse = manager.GetEffect("BasicDiffuse");
  // The HLSL technique has both of its compiled shaders.
  EXPECT_EQ(diffuse->techniques[0].passes.at(0).vertexShaders.size(), 1u);
  EXPECT_EQ(diffuse->techniques[0].passes.at(0).pixelShaders.size(), 1u);
  // The assembly fallback has its pixel shader; the fixed-function one sets the texture transform.
  EXPECT_EQ(diffuse->techniques[1].passes.at(0).pixelShaders.size(), 1u);
  EXPECT_EQ(diffuse->techniques[2].passes.at(0).transforms.size(), 1u);
  EXPECT_EQ(diffuse->techniques[0].variables.at("MaterialDiffuse").paramW, "Diffuse.a");
}

TEST_F(OwnEffects, MaterialSetMetaEffectsExpandWithStaticVariables) {
  EffectManager manager(&storage);
  manager.SetMaterialSetName("FM");
  struct Case {
    std::vector<std::string> textures;
    const char *pattern;
    const char *name;
  } cases[] = {{{"Diffuse"}, "Basic.*", "FM.Basic_D"},
               {{"Diffuse", "Light"}, "Basic.*", "FM.Basic_DL"},
               {{"Diffuse", "Diffuse2"}, "MatDiffMix.*", "MatDiffMix_Diffuse"}};
  for (const Case &c : cases) {
    Effect *effect = manager.FindEffect(c.textures, c.pattern);
    ASSERT_NE(effect, nullptr) << c.name;
    EXPECT_EQ(effect->GetName(), c.name);
    ASSERT_TRUE(effect->isMeta);
    EXPECT_EQ(effect->conditions.size(), c.textures.size());
    // What a material does: add every name the scripts asked for, until none is new.
    std::map<std::string, int> values{{"DiffuseTexCoordIndex", 1}, {"LightTexCoordIndex", 2}, {"SpecularPow", 16},
                                      {"MatDiffMixType", 2}, {"MatDiffMixIndex", 1}};
    StaticVariableMap map;
    LogCapture log;
    CLuaMetaText::CurrentEffectFileName() = effect->fileName;
    for (int round = 0; round < 4; ++round) {
      std::set<std::string> asked = effect->metaText.Update(&map);
      if (asked.empty()) break;
      for (const std::string &name : asked) {
        ASSERT_TRUE(values.count(name)) << name;
        map[name] = &values[name];
      }
    }
    effect->Compile();
    ExpectOnlyCompilerMessages(log, c.name);
    ASSERT_FALSE(effect->techniques.empty()) << c.name;
    const Technique &last = effect->techniques.back();
    EXPECT_EQ(last.GetName(), "Without shaders");
    // The coordinate index came from the static variables.
    bool sawIndex = false;
    for (const auto &entry : last.passes.at(0).textureStageStates)
      if (entry.type == D3DTSS_TEXCOORDINDEX && entry.stage == (c.textures.size() == 1 ? 0 : 1)) {
        sawIndex = true;
        EXPECT_EQ(entry.variable->dword, c.textures.size() == 1 || c.textures[1] == "Diffuse2" ? 1u : 2u) << c.name;
      }
    EXPECT_TRUE(sawIndex) << c.name;
    ApplyEveryPass(*effect);
  }
}

TEST_F(OwnEffects, MetaEffectWithoutStaticVariablesCompiles) {
  EffectManager manager(&storage);
  manager.SetMaterialSetName("FM");
  Effect *effect = manager.GetEffect("Basic_D");
  ASSERT_NE(effect, nullptr);
  LogCapture log;
  Effect::MakeMetaEffectWithoutStaticVariables(effect);
  EXPECT_EQ(log.Count("pNewAccessedVariables exist"), 1u);
  EXPECT_TRUE(effect->compiled);
  EXPECT_EQ(effect->techniques.size(), 2u);
  // The generated text names the fog function and a specular power of at least 1.
  EXPECT_NE(effect->metaText.output.find("float ExpHeightFog(float3 worldPosition"), std::string::npos);
  EXPECT_NE(effect->metaText.output.find("pow(saturate(dot(n, h)), 1.000000)"), std::string::npos);
}
