// Reading effect text: parameters, techniques, macros, includes and the errors of bad text.
#include <cstdint>
#include <cstring>

#include "EffectTestSupport.h"
#include "HlslCompiler.h"
#include "PondEffect.h"

namespace fernmoor::effect::testing {
namespace {

// Builds effects from source text and checks what the effect interface reports about them:
// descriptions, handles, macros, includes, error text and technique validation. Tests that expect
// success mostly call Make and query the effect it returns. Tests that need the HRESULT or the
// message call CreateEffect, or D3DXCreateEffect itself, and release what they get back. They all
// work on the fixture's device, so a test that wants other capabilities replaces the device before
// it makes its effect.
TEST_F(EffectTest, ReadsParametersTechniquesAndAnnotations) {
  ID3DXEffect *effect = Make(kWaterLike);
  ASSERT_NE(effect, nullptr);
  D3DXEFFECT_DESC desc{};
  ASSERT_EQ(effect->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Parameters, 5u);  // Extra only exists with USE_TINT
  EXPECT_EQ(desc.Techniques, 2u);
  EXPECT_EQ(desc.Functions, 2u);

  struct Expected {
    const char *name;
    const char *semantic;
    D3DXPARAMETER_CLASS cls;
    D3DXPARAMETER_TYPE type;
    UINT rows, columns, bytes, annotations;
  };
  // Rows stand in declaration order, because the same index picks the row and the parameter. Bytes
  // follow from the shape: 4 x 4 floats of 4 bytes give 64, 1 x 4 give 16. Textures and samplers
  // report the size of a pointer, which depends on the build.
  const Expected table[] = {
      {"WorldViewProj", "MatrixWorldViewProjection", D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4, 64, 0},
      {"Tint", "MaterialTint", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 16, 2},
      {"Scale", "ScaleFactor", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 4, 0},
      {"DiffuseMap", "TextureDiffuse", D3DXPC_OBJECT, D3DXPT_TEXTURE, 0, 0, sizeof(void *), 0},
      {"DiffuseSampler", nullptr, D3DXPC_OBJECT, D3DXPT_SAMPLER2D, 0, 0, sizeof(void *), 0},
  };
  for (UINT i = 0; i < 5; ++i) {
    const Expected &e = table[i];
    SCOPED_TRACE(e.name);
    D3DXHANDLE handle = effect->GetParameter(nullptr, i);
    ASSERT_NE(handle, nullptr);
    // Lookup by index and by name must give the identical handle, not just two handles to equal
    // descriptions.
    EXPECT_EQ(effect->GetParameterByName(nullptr, e.name), handle);
    D3DXPARAMETER_DESC p{};
    ASSERT_EQ(effect->GetParameterDesc(handle, &p), D3D_OK);
    EXPECT_STREQ(p.Name, e.name);
    // A parameter declared without a semantic must report null here, not an empty string.
    if (e.semantic) EXPECT_STREQ(p.Semantic, e.semantic);
    else EXPECT_EQ(p.Semantic, nullptr);
    EXPECT_EQ(p.Class, e.cls);
    EXPECT_EQ(p.Type, e.type);
    EXPECT_EQ(p.Rows, e.rows);
    EXPECT_EQ(p.Columns, e.columns);
    EXPECT_EQ(p.Bytes, e.bytes);
    EXPECT_EQ(p.Annotations, e.annotations);
  }
  // Valid indices are 0 to 4, so 5 is the first one past the end and must give null.
  EXPECT_EQ(effect->GetParameter(nullptr, 5), nullptr);

  // Annotations of a parameter and of a technique.
  LPCSTR text = nullptr;
  // A plain name is passed where a handle is expected; the interface takes both, and this test
  // mixes them on purpose.
  ASSERT_EQ(effect->GetString(effect->GetAnnotationByName("Tint", "UIName"), &text), D3D_OK);
  EXPECT_STREQ(text, "Tint");
  // Starts at a value other than the expected 0, so a call that writes nothing cannot pass.
  float minimum = -1;
  ASSERT_EQ(effect->GetFloat(effect->GetAnnotation("Tint", 1), &minimum), D3D_OK);
  EXPECT_EQ(minimum, 0.0f);
  D3DXHANDLE full = effect->GetTechniqueByName("Full");
  ASSERT_NE(full, nullptr);
  ASSERT_EQ(effect->GetString(effect->GetAnnotationByName(full, "Description"), &text), D3D_OK);
  EXPECT_STREQ(text, "full");

  // Techniques and passes.
  D3DXTECHNIQUE_DESC technique{};
  ASSERT_EQ(effect->GetTechniqueDesc("Simple", &technique), D3D_OK);
  EXPECT_EQ(technique.Passes, 2u);
  D3DXHANDLE p1 = effect->GetPassByName("Simple", "P1");
  // The index counts passes from 0 in declaration order, so 1 is the second pass, P1.
  ASSERT_EQ(effect->GetPass("Simple", 1), p1);
  D3DXPASS_DESC pass{};
  ASSERT_EQ(effect->GetPassDesc(effect->GetPass(full, 0), &pass), D3D_OK);
  EXPECT_STREQ(pass.Name, "P0");
  ASSERT_NE(pass.pVertexShaderFunction, nullptr);
  ASSERT_NE(pass.pPixelShaderFunction, nullptr);
  // The first DWORD of shader bytecode is its version token, which shows that the pass holds a
  // program compiled for the profile it named.
  EXPECT_EQ(pass.pVertexShaderFunction[0], D3DVS_VERSION(2, 0));
  EXPECT_EQ(pass.pPixelShaderFunction[0], D3DPS_VERSION(2, 0));
  ASSERT_EQ(effect->GetPassDesc(p1, &pass), D3D_OK);
  // The same pass structure is used again, so the null must be written over the pointer left there
  // by the pass before.
  EXPECT_EQ(pass.pPixelShaderFunction, nullptr);
  // The first technique the device runs is current.
  EXPECT_EQ(effect->GetCurrentTechnique(), full);
}

TEST_F(EffectTest, FindsParametersBySemanticWithoutLetterCase) {
  ID3DXEffect *effect = Make(kWaterLike);
  ASSERT_NE(effect, nullptr);
  // Each name comes back from the semantic in whatever letter case it is asked for. ExtraValue is
  // missing because this effect is made without USE_TINT.
  const struct {
    const char *semantic;
    const char *name;  // null: not found
  } table[] = {
      {"MatrixWorldViewProjection", "WorldViewProj"},
      {"matrixworldviewprojection", "WorldViewProj"},
      {"TEXTUREDIFFUSE", "DiffuseMap"},
      {"ScaleFactor", "Scale"},
      {"TextureBump", nullptr},
      {"", nullptr},
      {"ExtraValue", nullptr},
  };
  for (const auto &row : table) {
    SCOPED_TRACE(row.semantic);
    D3DXHANDLE handle = effect->GetParameterBySemantic(nullptr, row.semantic);
    if (!row.name) {
      EXPECT_EQ(handle, nullptr);
      continue;
    }
    D3DXPARAMETER_DESC desc{};
    ASSERT_EQ(effect->GetParameterDesc(handle, &desc), D3D_OK);
    EXPECT_STREQ(desc.Name, row.name);
  }
  EXPECT_EQ(effect->GetParameterBySemantic(nullptr, nullptr), nullptr);
}

TEST_F(EffectTest, MacrosSwitchDeclarationsAndCode) {
  const D3DXMACRO tint[] = {{"USE_TINT", ""}, {nullptr, nullptr}};
  // Both effects come from the same text and are alive together, so the macro set of one must not
  // show in the other.
  ID3DXEffect *with = Make(kWaterLike, tint);
  ID3DXEffect *without = Make(kWaterLike);
  ASSERT_NE(with, nullptr);
  ASSERT_NE(without, nullptr);
  EXPECT_NE(with->GetParameterBySemantic(nullptr, "ExtraValue"), nullptr);
  EXPECT_EQ(without->GetParameterBySemantic(nullptr, "ExtraValue"), nullptr);
  // The tint code reads Tint only where the macro is defined and the pass passes true.
  EXPECT_TRUE(with->IsParameterUsed("Tint", "Full"));
  EXPECT_FALSE(without->IsParameterUsed("Tint", "Full"));
  EXPECT_TRUE(with->IsParameterUsed("WorldViewProj", "Simple"));
  EXPECT_TRUE(with->IsParameterUsed("DiffuseMap", "Simple"));  // through the sampler's Texture state
  // Starts at 0, so the 3 below can only come from the initial value in the effect text.
  float extra = 0;
  ASSERT_EQ(with->GetFloat("Extra", &extra), D3D_OK);
  EXPECT_EQ(extra, 3.0f);
}

TEST_F(EffectTest, IncludesComeThroughTheHandler) {
  TableInclude include;
  // The included text supplies both a parameter and the shader's entry point, so the effect parser
  // and the shader compiler both depend on it.
  include.files["common.fxh"] = "float4 Shared : SharedColor = {0, 1, 0, 1};\n"
                                "float4 SharedPS() : COLOR { return Shared; }\n";
  const std::string text = "#include \"common.fxh\"\n"
                           "technique T { pass P { PixelShader = compile ps_2_0 SharedPS(); } }\n";
  Created created = CreateEffect(device, text, nullptr, &include);
  ASSERT_EQ(created.hr, D3D_OK) << created.errors;
  // Although parser and compiler both need the included text, the handler is asked for it once,
  // and the file is closed again.
  EXPECT_EQ(include.opened, 1);
  EXPECT_EQ(include.closed, 1);
  EXPECT_NE(created.effect->GetParameterBySemantic(nullptr, "SharedColor"), nullptr);
  EXPECT_TRUE(created.effect->IsParameterUsed("Shared", "T"));
  // Release returns the references left. Zero shows that nothing else still holds the effect.
  EXPECT_EQ(created.effect->Release(), 0u);
}

TEST_F(EffectTest, AsmBlocksGoThroughTheAssembler) {
  // The assembly reads c0, and the PixelShaderConstantF state names Color as the source of that
  // register. The block carries a comment of its own and ends at its closing brace, after which
  // ordinary pass states go on.
  const std::string text = "float4 Color = {1, 0, 0, 1};\n"
                           "technique T {\n"
                           "  pass P {\n"
                           "    PixelShader = asm {\n"
                           "      ps_2_0\n"
                           "      mov oC0, c0  // the colour\n"
                           "    };\n"
                           "    PixelShaderConstantF[0] = <Color>;\n"
                           "  }\n"
                           "}\n";
  ID3DXEffect *effect = Make(text);
  ASSERT_NE(effect, nullptr);
  D3DXPASS_DESC pass{};
  ASSERT_EQ(effect->GetPassDesc(effect->GetPass("T", 0), &pass), D3D_OK);
  ASSERT_NE(pass.pPixelShaderFunction, nullptr);
  EXPECT_EQ(pass.pPixelShaderFunction[0], D3DPS_VERSION(2, 0));
  // The pass names no vertex shader, so its description must give null for it.
  EXPECT_EQ(pass.pVertexShaderFunction, nullptr);
}

// Bad text: no effect, E_FAIL, and the message names the file, line and column that the author wrote.
TEST_F(EffectTest, BadTextGivesItsErrorWithLine) {
  TableInclude include;
  include.files["broken.fxh"] = "\n\nfloat4 Broken() : COLOR { return undefinedThing; }\n";
  const struct {
    const char *name;
    std::string text;
    const char *expected;  // start of the message
    bool useInclude;
  } table[] = {
      {"unknown state", "float f;\ntechnique T {\n  pass P {\n    NoSuchState = 1;\n  }\n}\n",
       "memory(4,5): error X3001: unknown state 'NoSuchState'", false},
      {"missing brace", "technique T {\n  pass P {\n    ZEnable = TRUE;\n", "memory(3,1): error X3000: syntax error: expected a state name, found '<EOF>'", false},
      {"unknown parameter", "technique T {\n  pass P { Texture[0] = <Missing>; }\n}\n",
       "memory(2,26): error X3001: unknown parameter 'Missing'", false},
      {"hlsl error", "float4 PS() : COLOR {\n  return 1;\n}\nfloat4 Bad() : COLOR {\n  return nothing;\n}\n"
                     "technique T { pass P { PixelShader = compile ps_2_0 Bad(); } }\n",
       "memory(5,10): error X3004", false},
      {"missing entry", "technique T { pass P { VertexShader = compile vs_2_0 Nowhere(); } }\n",
       "memory(1,39): error X3501: 'Nowhere': entrypoint not found", false},
      {"wrong profile", "float4 PS() : COLOR { return 1; }\ntechnique T { pass P { VertexShader = compile ps_2_0 PS(); } }\n",
       "memory(2,39): error X3001: 'ps_2_0' is not a vertex shader profile", false},
      {"error in include", "// first\n#include \"broken.fxh\"\ntechnique T { pass P { PixelShader = compile ps_2_0 Broken(); } }\n",
       "broken.fxh(3,34): error X3004", true},
      {"missing include", "#include \"absent.fxh\"\n", "memory(1,1): error X1507: failed to open source file: 'absent.fxh'",
       true},
      {"preprocessor", "#if\n#endif\n", "memory(1,1): error X1000", false},
      {"unclosed shader reference", "VertexShader vs;\ntechnique T { pass P { VertexShader = <vs; } }\n",
       "memory(2,42): error X3000: syntax error: expected '>'", false},
      {"bad asm", "technique T {\n  pass P {\n    PixelShader = asm {\n      ps_2_0\n      bogus r0\n    };\n  }\n}\n",
       "memory(5,", false},
  };
  for (const auto &row : table) {
    SCOPED_TRACE(row.name);
    Created created = CreateEffect(device, row.text, nullptr, row.useInclude ? &include : nullptr);
    EXPECT_EQ(created.hr, E_FAIL);
    EXPECT_EQ(created.effect, nullptr);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: the result is 0 on a match and npos otherwise.
    EXPECT_EQ(created.errors.rfind(row.expected, 0), 0u) << created.errors;
    // Only reached with an effect when the check above has already failed; releasing it keeps that
    // failure from leaving a reference behind.
    if (created.effect) created.effect->Release();
  }
  // One handler serves all the rows, so the totals cover them together: a file that was opened
  // must be closed even when its text does not compile.
  EXPECT_EQ(include.opened, include.closed);
}

TEST_F(EffectTest, RefusesMissingArgumentsAndCompiledEffects) {
  // A pointer that is not null, and is never followed, shows that a refused call clears the output
  // instead of leaving it alone.
  ID3DXEffect *effect = reinterpret_cast<ID3DXEffect *>(1);
  EXPECT_EQ(D3DXCreateEffect(nullptr, kWaterLike, 10, nullptr, nullptr, 0, nullptr, &effect, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(effect, nullptr);
  // Each of these calls spoils one argument and keeps the others usable: here the text, then its
  // length, then the place for the result.
  EXPECT_EQ(D3DXCreateEffect(device, nullptr, 10, nullptr, nullptr, 0, nullptr, &effect, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateEffect(device, kWaterLike, 0, nullptr, nullptr, 0, nullptr, &effect, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateEffect(device, kWaterLike, 10, nullptr, nullptr, 0, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  const unsigned char binary[] = {0x01, 0x09, 0xFF, 0xFE, 0, 0, 0, 0};
  LPD3DXBUFFER errors = nullptr;
  // Bad content is told apart from bad arguments: it has its own result code and also comes with
  // an error buffer.
  EXPECT_EQ(D3DXCreateEffect(device, binary, sizeof(binary), nullptr, nullptr, 0, nullptr, &effect, &errors),
            D3DXERR_INVALIDDATA);
  EXPECT_EQ(effect, nullptr);
  ASSERT_NE(errors, nullptr);
  // The buffer belongs to the caller, who has to release it even though no effect was made.
  errors->Release();
}

// The pond compiles its effect again whenever its macros change: a set of macros seen before
// costs no compilation, and a shader the techniques share is compiled once.
TEST_F(EffectTest, ShadersAreCompiledOncePerRun) {
  // The extra comment makes this text differ from the kWaterLike that other tests compile, so work
  // already done for them cannot lower the count of the first step.
  const std::string text = std::string(kWaterLike) + "// compiled once\n";
  const D3DXMACRO tint[] = {{"USE_TINT", ""}, {nullptr, nullptr}};
  struct Step {
    const char *label;
    const D3DXMACRO *defines;
    // Compilations the step must add. A new macro set costs 3, one vertex program and two pixel
    // programs; a set seen before costs 0. The order of the steps therefore matters.
    std::uint64_t compiled;
  };
  // MainVS() serves both techniques; MainPS(true) and MainPS(false) are two programs.
  const Step steps[] = {{"first", nullptr, 3}, {"again", nullptr, 0}, {"tinted", tint, 3}, {"tinted again", tint, 0}};
  for (const Step &step : steps) {
    // The counter keeps running across tests, so only the difference over one step means anything.
    const std::uint64_t before = fernmoor::hlsl::CompilationCount();
    ASSERT_NE(Make(text, step.defines), nullptr) << step.label;
    EXPECT_EQ(fernmoor::hlsl::CompilationCount() - before, step.compiled) << step.label;
  }
}

// A technique needing shader model 3 is skipped on a shader model 2 device.
TEST_F(EffectTest, ValidatesTechniquesAgainstTheDevice) {
  // Only the two shader versions are lowered. The device has to be replaced before Make, because
  // the effect is checked against the device it was made on.
  d3d9::AdapterDesc adapter = d3d9::StandardAdapter();
  adapter.caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
  adapter.caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
  MakeDevice({adapter});
  const std::string text = "float4 PS() : COLOR { return 1; }\n"
                           "technique High { pass P { PixelShader = compile ps_3_0 PS(); } }\n"
                           "technique Low { pass P { PixelShader = compile ps_2_0 PS(); } }\n";
  ID3DXEffect *effect = Make(text);
  // Creation succeeds although High cannot run here; an unusable technique is no error in the
  // text.
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->ValidateTechnique("High"), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->ValidateTechnique("Low"), D3D_OK);
  D3DXHANDLE next = nullptr;
  // A null start searches from the first technique. High is declared first, so getting Low shows
  // that it was passed over.
  ASSERT_EQ(effect->FindNextValidTechnique(nullptr, &next), D3D_OK);
  EXPECT_EQ(next, effect->GetTechniqueByName("Low"));
  // The same variable is the start and the result. With nothing valid after Low, the call returns
  // S_FALSE and sets it to null.
  EXPECT_EQ(effect->FindNextValidTechnique(next, &next), S_FALSE);
  EXPECT_EQ(next, nullptr);
  EXPECT_EQ(effect->GetCurrentTechnique(), effect->GetTechniqueByName("Low"));
}

}  // namespace
}  // namespace fernmoor::effect::testing

namespace fernmoor::effect::testing {
namespace {

// The pond compiles its effect with any set of its three macros, each with an empty definition,
// and finds every parameter by semantic.
TEST_F(EffectTest, PondLikeEffectCompilesUnderEveryMacroSet) {
  const char *const names[] = {"USE_SPECULAR_PLANAR_TEXTURE", "USE_SPECULAR_LIGHTSOURCE", "USE_REFRACTION_TEXTURE"};
  // Three macros give 2 x 2 x 2 = 8 sets. Bit n of the number stands for names[n], so set 5
  // defines the first and the third.
  for (int set = 0; set < 8; ++set) {
    SCOPED_TRACE(set);
    std::vector<D3DXMACRO> macros;
    for (int bit = 0; bit < 3; ++bit)
      if (set & (1 << bit)) macros.push_back({names[bit], ""});
    // The terminator is added last, after the chosen macros. For set 0 it is the only entry, so an
    // empty list is still a valid one.
    macros.push_back({nullptr, nullptr});
    ID3DXEffect *effect = Make(kPond, macros.data());
    ASSERT_NE(effect, nullptr);
    // Value 2 is the bit of names[1] and 4 that of names[2]. Set 6 has both, so it expects two
    // passes and both optional parameters. The bit of names[0] changes none of the expectations
    // below.
    const bool specular = set & 2, refraction = set & 4;
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, specular ? 2u : 1u);
    // Begin is used only to learn the number of passes, but it still has to be paired with End
    // before the effect is queried further.
    ASSERT_EQ(effect->End(), D3D_OK);
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "TextureDepth") != nullptr, refraction);
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "LightColor") != nullptr, specular);
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "TextureBump1"), nullptr);
    for (const char *semantic : {"MatrixWorld", "BumpTexCoordDispl2", "ProjectionScale", "FogColor", "TextureEnvironment"})
      EXPECT_TRUE(effect->IsParameterUsed(effect->GetParameterBySemantic(nullptr, semantic), "main")) << semantic;
    // Declared but never sampled.
    EXPECT_FALSE(effect->IsParameterUsed(effect->GetParameterBySemantic(nullptr, "TextureDiffuse"), "main"));
  }
}

}  // namespace
}  // namespace fernmoor::effect::testing
