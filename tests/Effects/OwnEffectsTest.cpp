/*
 * Loads the effect descriptions through EffectManager and checks that they compile, register the
 * expected variables and can have their passes applied. Shader byte code is decoded back into
 * tables of constants, samplers and inputs, which are compared with the entries of the Pass, so a
 * register that differs between HLSL and description shows up here. Plain effects are ready once
 * FindEffect or GetEffect returns. The meta effects first go through a metaText update with static
 * variables and then Compile, before their techniques are examined. A LogCapture opened ahead of
 * the step under examination holds the messages that the helpers search.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EffectTestSupport.h"
#include "HlslProgram.h"
#include "Engine/Graphics/EffectManager.h"
#include "Engine/Storage/ResourceStorage.h"

using effects_test::LogCapture;

namespace {
// The managers in the test bodies keep a pointer to this storage. As a fixture member it is
// destroyed after the locals of the body, so it outlives them, and each test starts with a new
// one.
class OwnEffects : public effects_test::DeviceTest {
protected:
  Storage::CResourceStorage storage;
};

// Our descriptions log nothing that points at a fault of theirs; their HLSL compiles.
void ExpectOnlyCompilerMessages(const LogCapture &log, const std::string &what) {
  // The checks search for message fragments, and a failure prints the whole captured log. "Failed
  // to create" is not among them; the test that cares about it looks for it separately.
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

// Gives false for a null shader, for byte code that can't be fetched and for a program the decoder
// does not take. Callers skip such shaders without a failure, which is how an assembled shader
// stays out of their counts.
template <class Shader> bool DecodeHlsl(Shader *shader, fernmoor::hlsl::CompiledProgram *program) {
  UINT size = 0;
  // The first call passes no buffer and gets the size in bytes, hence the division by
  // sizeof(DWORD) for the token vector that the second call fills.
  if (!shader || FAILED(shader->GetFunction(nullptr, &size))) return false;
  std::vector<DWORD> tokens(size / sizeof(DWORD));
  if (FAILED(shader->GetFunction(tokens.data(), &size))) return false;
  return fernmoor::hlsl::DecodeProgram(tokens.data(), tokens.size(), program);
}

// Every global of a compiled program is a constant its pass declares, at the declared register and
// as many registers as its type takes, and every declared constant is in the program.
void ExpectConstantsAsDeclared(const fernmoor::hlsl::CompiledProgram &program,
                               const std::vector<Pass::ShaderConstantEntry> &declared, const std::string &what) {
  for (const auto &c : program.constants) {
    // Constants are matched by name, so the HLSL global and the effect variable must be spelled
    // alike. Entries without a variable have no name to compare and are passed over here and in
    // the second loop.
    auto entry = std::find_if(declared.begin(), declared.end(),
                              [&](const Pass::ShaderConstantEntry &e) { return e.variable && e.variable->name == c.name; });
    // The assertion also guards the dereferences of entry below. It leaves just this function, so
    // the caller goes on with the samplers and inputs of the same program.
    ASSERT_NE(entry, declared.end()) << what << ": " << c.name << " is not declared by the pass";
    EXPECT_EQ(c.firstRegister, unsigned(entry->reg)) << what << ": " << c.name;
    // A matrix takes four float4 registers and a Float4 one. The array types depend on their
    // declared size, so for them the first register is compared but not the count.
    if (entry->type == SCT_MATRIX || entry->type == SCT_FLOAT4) {
      EXPECT_EQ(c.registerCount, entry->type == SCT_MATRIX ? 4u : 1u) << what << ": " << c.name;
    }
  }
  for (const auto &e : declared) {
    if (!e.variable) continue;
    EXPECT_TRUE(std::any_of(program.constants.begin(), program.constants.end(),
                            [&](const fernmoor::hlsl::ConstantBinding &c) { return c.name == e.variable->name; }))
        << what << ": " << e.variable->name << " is not in the program";
  }
}

// The register and semantic maps of every HLSL shader of an effect agree with its passes: constants
// at their declared registers, samplers at the stage that binds their texture, vertex inputs in the
// declaration, pixel inputs written by the vertex program. Gives how many HLSL shaders it saw.
int ExpectHlslMapsAsDeclared(const Effect &effect, const std::string &name) {
  int seen = 0;
  for (const Technique &technique : effect.techniques)
    for (std::size_t p = 0; p < technique.passes.size(); ++p) {
      const Pass &pass = technique.passes[p];
      const std::string what = name + "/" + technique.GetName() + "/" + std::to_string(p);
      // Collected afresh for each pass, because a pixel program can only be fed by a vertex
      // program of the same pass.
      std::vector<fernmoor::hlsl::CompiledProgram> vertexPrograms;
      for (const auto &entry : pass.vertexShaders) {
        fernmoor::hlsl::CompiledProgram program;
        if (!DecodeHlsl(entry.shader.get(), &program)) continue;
        // Counted before the declaration check, so a shader with a missing declaration still adds
        // to the result while reporting its failure.
        ++seen;
        ExpectConstantsAsDeclared(program, pass.vertexShaderConstants, what + " vertex");
        // MAXD3DDECLLENGTH leaves out the closing D3DDECL_END element, which GetDeclaration writes
        // too, hence the extra slot.
        D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH + 1];
        UINT count = MAXD3DDECLLENGTH + 1;
        if (!entry.declaration.get() || FAILED(entry.declaration.get()->GetDeclaration(elements, &count))) {
          ADD_FAILURE() << what << ": no declaration";
          // Skips the push_back below as well, so the pixel inputs of this pass are not compared
          // with a vertex program that has no declaration.
          continue;
        }
        for (const auto &input : program.inputs) {
          const bool declared = std::any_of(elements, elements + count, [&](const D3DVERTEXELEMENT9 &e) {
            // Stream 0xFF marks the end element and must not count as a match. The usage index has
            // to agree too: TEXCOORD1 in the program is not satisfied by a TEXCOORD0 element. A
            // semantic outside the six listed here is reported as not declared, so a description
            // that uses a new one needs another line.
            return e.Stream != 0xFF && e.UsageIndex == input.usageIndex &&
                   ((input.usage == "POSITION" && e.Usage == D3DDECLUSAGE_POSITION) ||
                    (input.usage == "NORMAL" && e.Usage == D3DDECLUSAGE_NORMAL) ||
                    (input.usage == "TEXCOORD" && e.Usage == D3DDECLUSAGE_TEXCOORD) ||
                    (input.usage == "TANGENT" && e.Usage == D3DDECLUSAGE_TANGENT) ||
                    (input.usage == "BINORMAL" && e.Usage == D3DDECLUSAGE_BINORMAL) ||
                    (input.usage == "COLOR" && e.Usage == D3DDECLUSAGE_COLOR));
          });
          EXPECT_TRUE(declared) << what << ": vertex input " << input.usage << input.usageIndex << " not declared";
        }
        vertexPrograms.push_back(std::move(program));
      }
      for (const auto &entry : pass.pixelShaders) {
        fernmoor::hlsl::CompiledProgram program;
        if (!DecodeHlsl(entry.shader.get(), &program)) continue;
        ++seen;
        ExpectConstantsAsDeclared(program, pass.pixelShaderConstants, what + " pixel");
        for (const auto &sampler : program.samplers) {
          // A texture belongs to a sampler when its variable has the sampler's name. A sampler
          // called Diffuse in register s1 therefore needs the texture variable Diffuse on stage 1.
          auto bound = std::find_if(pass.textures.begin(), pass.textures.end(), [&](const Pass::TextureEntry &t) {
            return t.variable && t.variable->name == sampler.name;
          });
          if (bound == pass.textures.end()) {
            ADD_FAILURE() << what << ": sampler " << sampler.name << " is bound by no stage";
            continue;
          }
          EXPECT_EQ(sampler.stage, unsigned(bound->stage)) << what << ": sampler " << sampler.name;
        }
        // Every decoded vertex program is paired with this pixel program, since the choice between
        // shader entries is made when the pass is applied. In a pass without a decoded vertex
        // program the loop checks nothing.
        for (const auto &vertex : vertexPrograms)
          for (const auto &input : program.inputs)
            EXPECT_TRUE(std::any_of(vertex.outputs.begin(), vertex.outputs.end(),
                                    [&](const fernmoor::hlsl::StageVariable &o) { return o.glslName == input.glslName; }))
                << what << ": pixel input " << input.glslName << " not written";
      }
    }
  return seen;
}

// Runs each pass through the render device without expectations of its own. The push and pop
// around it keep the states of one pass from leaking into the next one or into a later case.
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
    // Opened before FindEffect because a plain description is loaded and compiled inside that
    // call; a capture made afterwards would miss its messages.
    LogCapture log;
    Effect *effect = manager.FindEffect(c.textures, "Basic.*");
    ASSERT_NE(effect, nullptr) << c.name;
    EXPECT_EQ(effect->GetName(), c.name);
    EXPECT_FALSE(effect->isMeta);
    EXPECT_EQ(effect->techniques.size(), c.techniques) << c.name;
    ExpectOnlyCompilerMessages(log, c.name);
    ExpectHlslMapsAsDeclared(*effect, c.name);
    ApplyEveryPass(*effect);
  }
  Effect *diffuse = manager.GetEffect("BasicDiffuse");
  // The first technique gives one vertex and one pixel shader. The pixel shader of the second
  // technique is assembled, does not decode as HLSL and so is not part of the 2.
  EXPECT_EQ(ExpectHlslMapsAsDeclared(*diffuse, "BasicDiffuse"), 2);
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
  // The set name shows up as the prefix of the two Basic names expected below, but not in
  // MatDiffMix_Diffuse.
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
    // The map holds pointers into values, so values has to outlive it. Nodes of a std::map don't
    // move, which keeps the pointers good while further names are looked up.
    StaticVariableMap map;
    LogCapture log;
    CLuaMetaText::CurrentEffectFileName() = effect->fileName;
    // Update returns the names a script read that the map does not have yet. Supplying one can
    // lead the script into a branch that reads another, hence several rounds, with four as the
    // limit.
    for (int round = 0; round < 4; ++round) {
      std::set<std::string> asked = effect->metaText.Update(&map);
      if (asked.empty()) break;
      for (const std::string &name : asked) {
        // Without this check values[name] would insert a 0 for a name the table does not know, and
        // the script would run on with it.
        ASSERT_TRUE(values.count(name)) << name;
        map[name] = &values[name];
      }
    }
    effect->Compile();
    ExpectOnlyCompilerMessages(log, c.name);
    ASSERT_FALSE(effect->techniques.empty()) << c.name;
    // The fixed-function technique comes last. Its texture stage states make the static variable
    // visible as a plain number, with no shader to decode.
    const Technique &last = effect->techniques.back();
    EXPECT_EQ(last.GetName(), "Without shaders");
    // The coordinate index came from the static variables.
    bool sawIndex = false;
    for (const auto &entry : last.passes.at(0).textureStageStates)
      if (entry.type == D3DTSS_TEXCOORDINDEX && entry.stage == (c.textures.size() == 1 ? 0 : 1)) {
        sawIndex = true;
        // Diffuse alone is looked up on stage 0 and expects DiffuseTexCoordIndex, 1. With Light
        // the second stage expects LightTexCoordIndex, 2, and with Diffuse2 it expects
        // MatDiffMixIndex, 1. The size test comes first so that textures[1] is not read from a
        // list of one.
        EXPECT_EQ(entry.variable->dword, c.textures.size() == 1 || c.textures[1] == "Diffuse2" ? 1u : 2u) << c.name;
      }
    // If no entry matched the stage, the loop above would have compared nothing and passed
    // silently.
    EXPECT_TRUE(sawIndex) << c.name;
    ApplyEveryPass(*effect);
  }
}

// Every value a material may give the scripts makes HLSL that compiles for the profiles the
// descriptions name, keeps the shader technique first and reads its registers as declared.
TEST_F(OwnEffects, MetaEffectsCompileForEveryStaticValue) {
  EffectManager manager(&storage);
  manager.SetMaterialSetName("FM");
  struct Case {
    std::vector<std::string> textures;
    const char *pattern;
    std::map<std::string, int> values;
  };
  // Two indices times two powers give 4 Basic cases, and seven types times two indices give 14 for
  // MatDiffMix, 18 in total.
  std::vector<Case> cases;
  for (int index : {0, 1})
    for (int power : {0, 16}) cases.push_back({{"Diffuse"}, "Basic.*", {{"DiffuseTexCoordIndex", index}, {"SpecularPow", power}}});
  for (int type = 0; type < 7; ++type)  // 6 is not a mode: it multiplies
    for (int index : {0, 1})
      cases.push_back({{"Diffuse", "Diffuse2"}, "MatDiffMix.*", {{"MatDiffMixType", type}, {"MatDiffMixIndex", index}}});
  for (Case &c : cases) {
    std::string label = c.pattern;
    for (const auto &[name, value] : c.values) label += " " + name + "=" + std::to_string(value);
    // Adds the pattern and its values to each failure in this round, including those raised inside
    // the helpers.
    SCOPED_TRACE(label);
    Effect *effect = manager.FindEffect(c.textures, c.pattern);
    ASSERT_NE(effect, nullptr);
    StaticVariableMap map;
    // The bindings are references, so the addresses point into c.values itself. Binding by value
    // would leave the map with pointers to a copy that is gone after each step.
    for (auto &[name, value] : c.values) map[name] = &value;
    LogCapture log;
    CLuaMetaText::CurrentEffectFileName() = effect->fileName;
    // The full set of values is given up front, so one update is enough. A name returned here
    // means the script reads a variable that the case table lacks.
    EXPECT_TRUE(effect->metaText.Update(&map).empty());
    effect->Compile();
    ExpectOnlyCompilerMessages(log, label);
    EXPECT_FALSE(log.Has("Failed to create")) << log.Text();
    ASSERT_EQ(effect->techniques.size(), 2u);
    EXPECT_EQ(effect->techniques[0].GetName(), "Pixel shader 2.0");
    const int shaders = ExpectHlslMapsAsDeclared(*effect, label);
    // Basic has an HLSL vertex and pixel shader, while MatDiffMix is expected to have a single
    // HLSL shader.
    EXPECT_EQ(shaders, c.values.count("MatDiffMixType") ? 1 : 2);
  }
}

TEST_F(OwnEffects, MetaEffectWithoutStaticVariablesCompiles) {
  EffectManager manager(&storage);
  manager.SetMaterialSetName("FM");
  Effect *effect = manager.GetEffect("Basic_D");
  ASSERT_NE(effect, nullptr);
  LogCapture log;
  Effect::MakeMetaEffectWithoutStaticVariables(effect);
  // Here the scripts ask for variables nobody supplies, and exactly one such message is expected.
  // ExpectOnlyCompilerMessages would fail on it, so it is not used in this test.
  EXPECT_EQ(log.Count("pNewAccessedVariables exist"), 1u);
  EXPECT_TRUE(effect->compiled);
  EXPECT_EQ(effect->techniques.size(), 2u);
  // The generated text names the fog function and a specular power of at least 1.
  EXPECT_NE(effect->metaText.output.find("float ExpHeightFog(float3 worldPosition"), std::string::npos);
  EXPECT_NE(effect->metaText.output.find("pow(saturate(dot(n, h)), 1.000000)"), std::string::npos);
}

// The effect objects' descriptions: one HLSL technique each whose programs read their registers as declared, and
// every variable the objects set by name.
TEST_F(OwnEffects, EffectObjectDescriptionsCompileWithTheVariablesTheirObjectsSet) {
  EffectManager manager(&storage);
  // The names are repeated here as plain strings, so renaming a variable in a description means
  // changing this table along with the object that sets it.
  const struct {
    const char *name;
    std::vector<std::string> variables;
  } cases[] = {
      {"Particle", {"Diffuse", "ViewMatrix", "ProjectionMatrix", "ColorHeight1", "ColorHeight2", "NoiseParams", "EyePosition"}},
      {"Fireflies", {"Diffuse", "ViewMatrix", "ProjectionMatrix", "EyePosition", "Time", "FireflyParams", "Strength", "Color",
                     "BlinkParams"}},
      {"InstImpostor", {"Diffuse", "ViewMatrix", "ProjectionMatrix", "EyePosition", "FogColor", "FogParams", "Time"}},
      {"InstHalos", {"Diffuse", "ViewMatrix", "ProjectionMatrix", "EyePosition", "FogParams"}},
      {"Leaves", {"Diffuse", "waveDistortx", "waveDistorty", "waveDistortz", "waveDirx", "waveDiry", "waveSpeed", "Time"}}};
  for (const auto &c : cases) {
    LogCapture log;
    Effect *effect = manager.GetEffect(c.name);
    ASSERT_NE(effect, nullptr) << c.name;
    ExpectOnlyCompilerMessages(log, c.name);
    // Fatal, because the checks below index techniques[0].
    ASSERT_EQ(effect->techniques.size(), 1u) << c.name;
    // One vertex and one pixel shader, both HLSL.
    EXPECT_EQ(ExpectHlslMapsAsDeclared(*effect, c.name), 2) << c.name;
    for (const std::string &variable : c.variables)
      EXPECT_TRUE(effect->techniques[0].variables.count(variable)) << c.name << ": " << variable;
    ApplyEveryPass(*effect);
  }
}
