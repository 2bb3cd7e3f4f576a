// The translator on programs the assembler accepts: every one becomes GLSL that the driver compiles,
// and the stage's interface (inputs, outputs, samplers, constants) is named as the back end expects.
#include <gtest/gtest.h>

#include <algorithm>

#include "../Support/ParamName.h"
#include "TranslatorTestSupport.h"

namespace fernmoor::d3d9::testing {
namespace {

// Assembles shader texts, translates them and checks both the GLSL and the interface reported with
// it. Each table row is searched for pieces it must and must not contain and is then compiled by
// the harness as the stage its version line names. The interface tests look at the reported
// variables, samplers and register count instead, where names and units must match exact values.
// The last test compares the addresses returned by CShaderTranslations to see when a stored
// translation is used again.
struct Program {
  const char *text;
  // Matched as exact substrings, spacing included, in no particular order.
  std::vector<const char *> has;     // pieces the GLSL must contain
  std::vector<const char *> hasNot;  // and must not
};

// Several pieces pin down numbers. For "defi i0, 4, 1, 2, 0" the loop adds the z value, so aL runs
// 1, 3, 5, 7 over four turns. A rep count is capped at 255. In vs_1_1 a mov to a0 floors, while
// mova adds 0.5 first: 2.7 gives 2 in the one and 3 in the other. Pixel 1.x constants are clamped
// to -1..1. The bem into r3 reads bump matrix 3, the number of its destination. The multiply
// helper fm_lmul is wanted in models 1 and 2 and ruled out for the operands named in the 3.0 rows.
const Program kPrograms[] = {
    // Vertex models.
    {"vs_1_1\ndcl_position v0\ndcl_normal v1\ndcl_texcoord0 v2\nm4x4 oPos, v0, c0\ndp3 r0.x, v1, c4\n"
     "max r0.x, r0.x, c5.x\nmul oD0, r0.x, c6\nmov oT0.xy, v2\nmad oFog, r0.x, c7.x, c7.y\nmov oPts, c8.x\n",
     {"in vec4 fm_a_POSITION0;", "in vec4 fm_a_NORMAL0;", "fm_a_TEXCOORD0", "out vec4 fm_v_COLOR0;",
      "out vec4 fm_v_TEXCOORD0;", "out float fm_v_FOG0;", "gl_PointSize", "fm_lmul", "fm_VertexConstants"},
     {}},
    {"vs_1_1\ndcl_position v0\ndcl_blendweight v1\ndcl_blendindices v2\nmov a0.x, v2.x\n"
     "m4x3 r0.xyz, v0, c[a0.x + 10]\nm3x3 r1.xyz, v0, c[a0.x + 13]\nm3x2 r2.xy, v0, c3\nm3x4 r3, v0, c20\n"
     "mul r0, r0, v1.x\nmov oPos, r0\n",
     {"fm_constant(a0.x + 10)", "int(floor(", "c[256]"},
     {}},
    {"vs_1_1\ndcl_position v0\nrcp r0.x, v0.w\nrsq r0.y, v0.z\nexp r1, v0.x\nlog r2, v0.y\nexpp r3, v0.x\n"
     "logp r4, v0.y\nlit r5, v0\ndst r6, v0, v0\nfrc r7, v0\nslt r8, v0, c0\nsge r9, v0, c0\nmin r10, v0, c1\n"
     "sub r11, v0, c2\nadd r11, r11, r10\nmov oPos, r11\n",
     {"fm_lit(", "fm_expp(", "fm_logp(", "lessThan(", "greaterThanEqual("},
     {}},
    {"vs_2_0\ndcl_position v0\ndefi i0, 3, 0, 1, 0\ndefb b0, true\nmov r0, c0\nrep i0\nadd r0, r0, c1\nendrep\n"
     "if b0\nmul r0, r0, c2\nelse\nmov r0, c3\nendif\nif b1\ncall l0\nendif\ncallnz l1, b2\nmova a0.x, c4.x\n"
     "add r0, r0, c[a0.x]\nmov oPos, r0\nret\nlabel l0\nadd r0, r0, c5\nret\nlabel l1\nsub r0, r0, c5\nret\n",
     {"fm_l0();", "void fm_l1()", "fm_VertexIntConstants", "floor(fm_t0.x + 0.5)", "min(ivec4(3, 0, 1, 0).x, 255)"},
     {}},
    {"vs_2_x\ndcl_position v0\ndefi i0, 4, 1, 2, 0\nmov r0, c0\nloop aL, i0\nadd r0, r0, c[aL]\n"
     "break_gt r0.x, c1.x\nbreakp p0.x\nendloop\nsetp_lt p0, r0, c2\n(p0) mov r0.x, c3.x\n(!p0.y) add r0.y, r0.y, c3.y\n"
     "crs r1.xyz, r0, c4\nnrm r2.xyz, r1\nsgn r3, r0, r4, r5\nabs r4, r0\npow r5.x, r0.x, c5.x\n"
     "sincos r6.xy, r0.x, c6, c7\nmov oPos, r0\n",
     {"aL += ivec4(4, 1, 2, 0).z", "if (p0.x) r0.x", "if (!p0.y) r0.y", "cross(", "sign(", "bvec4 p0"},
     {}},
    {"vs_3_0\ndcl_position v0\ndcl_texcoord2 v3\ndcl_position o0\ndcl_texcoord1 o1.xy\ndcl_color0 o2\n"
     "dcl_fog o3.x\ndcl_psize o4.x\ndcl_2d s0\ndcl_cube s1\ntexldl r0, v3, s0\ntexldl r1, v3, s1\n"
     "mul o0, v0, c0\nmov o1.xy, v3\nmov o2, r0\nmov o3.x, r1.x\nmov o4.x, c1.x\n",
     {"in vec4 fm_a_TEXCOORD2;", "out vec4 fm_v_TEXCOORD1;", "out vec4 fm_v_COLOR0;", "out float fm_v_FOG0;",
      "uniform sampler2D fm_vs0;", "uniform samplerCube fm_vs1;", "textureLod(fm_vs0", "gl_PointSize = o4.x"},
     {"fm_lmul(v0"}},
    {"vs_3_0\ndcl_position v0\ndcl_texcoord0 v1\ndcl_position o0\ndcl_texcoord0 o1\ndcl_texcoord1 o2\n"
     "defi i0, 2, 1, 1, 0\nmov o0, v0\nmov r0, c0\nloop aL, i0\nmov o[aL + 1], v[aL]\nendloop\n"
     "loop aL, i0\nif_lt r0.x, c1.x\nbreak_ge r0.x, r0.y\nendif\nendloop\n",
     {"fm_output(aL + 1", "fm_input(aL + 0)"},
     {}},
    // An address or predicate register read before any write is still declared; a predicated
    // o[aL + n] write narrows its mask by the predicate.
    {"vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_texcoord0 o1\ndefi i0, 1, 0, 1, 0\nmov o0, c[a0.x + 2]\n"
     "loop aL, i0\n(!p0) mov o[aL + 1].xy, v0\nendloop\n",
     {"ivec4 a0", "bvec4 p0", "bvec4(!p0.x, !p0.y, false, false)"},
     {}},
    // Pixel models 1.x.
    {"ps_1_1\ntex t0\ntex t1\nmul r0, t0, t1\nadd r0.rgb, r0, c0\n+mov r0.a, c1.a\n",
     {"uniform sampler2D fm_s0;", "uniform sampler2D fm_s1;", "fm_o_COLOR0 = r0;", "clamp(fm_pc.c[0], -1.0, 1.0)"},
     {}},
    {"ps_1_1\ntex t0\ntexbem t1, t0\ntexbeml t2, t0\nmov r0, t1\n", {"fm_ff.bumpMatrix[1]", "fm_ff.bumpLuminance[2]", "uniform fm_FixedFunction"}, {}},
    {"ps_1_2\ntex t0\ntexreg2ar t1, t0\ntexreg2gb t2, t0\ntexreg2rgb t3, t0\nadd r0, t1, t2\n", {"fm_s3"}, {}},
    {"ps_1_1\ntex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2\n", {"fm_row0"}, {}},
    {"ps_1_1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\nmov r0, t3\n", {"fm_row1"}, {}},
    {"ps_1_1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3spec t3, t0, c0\nmov r0, t3\n", {"fm_eye"}, {}},
    {"ps_1_1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3vspec t3, t0\nmov r0, t3\n",
     {"fm_v_TEXCOORD1.w"}, {}},
    {"ps_1_3\ntex t0\ntexm3x2pad t1, t0\ntexm3x2depth t2, t0\ntexdp3tex t3, t0\nmov r0, t3\n",
     {"gl_FragDepth"}, {}},
    {"ps_1_3\ntex t0\ntexdp3 t1, t0\ntexkill t0\nmov r0, t1\n", {"discard"}, {}},
    {"ps_1_3\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3 t3, t0\nmov r0, t3\n", {"vec3(fm_row0"}, {}},
    {"ps_1_1\ntexcoord t0\nmov r1, v0\ncnd r0, r0.a, r1, t0\nlrp r0, v1, r0, c0\nmad_x2 r0, r0_bias, 1-r1, -c0\n"
     "dp3_sat r1, r0_bx2, t0\nmul_d2 r0, r0, r1\n",
     {"fm_v_COLOR1", "0.5", " > 0.5 ?"}, {}},
    {"ps_1_4\ntexld r0, t0\ntexcrd r1.xyz, t1\ntexkill t2\ntexdepth r5\nphase\ntexld r2, r1\n"
     "bem r3.xy, r0, r1\ncmp r0, r0, r2, r3\ncnd r0, r1, r0, r2\n",
     {"gl_FragDepth", "greaterThan(", "fm_ff.bumpMatrix[3]"}, {}},
    // Pixel models 2 and 3.
    {"ps_2_0\ndcl t0.xy\ndcl_pp t1\ndcl v0\ndcl_2d s0\ndcl_cube s1\ndcl_volume s2\ntexld r0, t0, s0\n"
     "texldp r1, t1, s0\ntexldb r2, t1, s1\ntexld r3, t1, s2\ndp2add r4, r0, r1, c0.x\ntexkill t1\n"
     "mul r0, r0, v0\nmov oC0, r0\nmov oDepth, r4.x\n",
     {"textureProj(fm_s0", "uniform samplerCube fm_s1;", "uniform sampler3D fm_s2;", "gl_FragDepth", "fm_lmul"},
     {}},
    {"ps_2_x\ndcl t0\ndcl_2d s0\ndefb b0, false\nif b0\ntexld r0, t0, s0\nelse\nmov r0, c0\nendif\n"
     "dsx r1, t0\ndsy r2, t0\ntexldd r3, t0, s0, r1, r2\nmov oC0, r0\nmov oC1, r3\n",
     {"textureGrad(", "fm_o_COLOR1", "dFdx("}, {}},
    {"ps_3_0\ndcl_texcoord0 v0.xy\ndcl_color1 v1\ndcl_fog v2.x\ndcl_centroid_texcoord3 v3\ndcl vPos.xy\n"
     "dcl vFace\ndcl_2d s0\ndefi i0, 2, 0, 0, 0\ntexld r0, v0, s0\nrep i0\nadd r0, r0, v1\nendrep\n"
     "if_gt vFace, c0.x\nmul r0, r0, vPos.xyxy\nendif\nadd r0, r0, v2.x\nadd r0, r0, v3\nmov oC0, r0\n",
     {"in vec4 fm_v_TEXCOORD0;", "in vec4 fm_v_COLOR1;", "in float fm_v_FOG0;", "centroid in vec4 fm_v_TEXCOORD3;",
      "gl_FrontFacing", "gl_FragCoord"},
     {"fm_lmul(r0"}},
};

// Prints the shader text when a row fails; GoogleTest finds it through the namespace of Program.
void PrintTo(const Program &p, std::ostream *os) { *os << p.text; }

class TranslatorProgramTest : public ::testing::TestWithParam<Program> {};

// The text checks come before the compile, and both run even when a piece is missing, so one
// failure shows the whole picture. Only a refused translation or an absent harness stops a row
// early.
TEST_P(TranslatorProgramTest, TranslatesToGlslTheDriverCompiles) {
  const Program &p = GetParam();
  const GlslStage stage = Translate(p.text);
  // There is no source to search or compile after a refusal, so the test stops here with the
  // translator's reason.
  ASSERT_TRUE(stage.ok) << p.text << "\n" << stage.error;
  for (const char *piece : p.has) EXPECT_NE(stage.source.find(piece), std::string::npos) << piece << "\n" << stage.source;
  for (const char *piece : p.hasNot)
    EXPECT_EQ(stage.source.find(piece), std::string::npos) << piece << "\n" << stage.source;
  std::string error;
  CShaderHarness *harness = CShaderHarness::Get(&error);
  ASSERT_NE(harness, nullptr) << error;
  // An empty string means that the driver had nothing to report.
  EXPECT_EQ(harness->CompileProblems(stage.source, IsPixelText(p.text)), "") << stage.source;
}

// Named by version and row: "ps_1_4_17".
INSTANTIATE_TEST_SUITE_P(Programs, TranslatorProgramTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program> &info) {
                           // Copied into a std::string because the row holds a plain character
                           // pointer, which has no find or substr.
                           const std::string text = info.param.text;
                           // The version line ends at the first newline. Many rows share a
                           // version, so the index is what makes the name unique; a row inserted
                           // in the middle renames those after it.
                           return ParamName(text.substr(0, text.find('\n'))) + "_" + std::to_string(info.index);
                         });

// Returns a pointer into the caller's vector, or null when no name matches, so the vector must
// outlive the result and must not be changed while it is in use.
const GlslStage::Var *FindVar(const std::vector<GlslStage::Var> &vars, const std::string &name) {
  auto it = std::find_if(vars.begin(), vars.end(), [&](const GlslStage::Var &v) { return v.name == name; });
  return it == vars.end() ? nullptr : &*it;
}

// Register numbers and semantic indices differ on purpose: v1 carries texcoord5 and o4 carries
// texcoord3, so a name built from the register number would be caught.
TEST(TranslatorInterface, VertexInputsFollowDeclarationsAndOutputsTheirSemantics) {
  const GlslStage s = Translate(
      "vs_3_0\ndcl_position v0\ndcl_texcoord5 v1\ndcl_blendindices v7\ndcl_position o0\ndcl_texcoord3 o4\n"
      "dcl_color1 o5\nmov o0, v0\nadd o4, v1, v7\nmov o5, c0\n");
  ASSERT_TRUE(s.ok) << s.error;
  struct Expect {
    const char *name;
    BYTE usage, index;
    bool input;
  };
  // The position output is reported under GL's built-in name, while the other outputs carry the
  // fm_v_ prefix with usage and index.
  const Expect rows[] = {{"fm_a_POSITION0", D3DDECLUSAGE_POSITION, 0, true},
                         {"fm_a_TEXCOORD5", D3DDECLUSAGE_TEXCOORD, 5, true},
                         {"fm_a_BLENDINDICES0", D3DDECLUSAGE_BLENDINDICES, 0, true},
                         {"gl_Position", D3DDECLUSAGE_POSITION, 0, false},
                         {"fm_v_TEXCOORD3", D3DDECLUSAGE_TEXCOORD, 3, false},
                         {"fm_v_COLOR1", D3DDECLUSAGE_COLOR, 1, false}};
  for (const Expect &e : rows) {
    // Both branches are const lvalues of one type, so the conditional yields a reference to the
    // stage's own vector. A copy would leave v dangling after this statement.
    const GlslStage::Var *v = FindVar(e.input ? s.inputs : s.outputs, e.name);
    ASSERT_NE(v, nullptr) << e.name;
    EXPECT_EQ(v->usage, e.usage) << e.name;
    EXPECT_EQ(v->usageIndex, e.index) << e.name;
  }
  // The lookups above would not notice a surplus input, so the count is checked too.
  EXPECT_EQ(s.inputs.size(), 3u);
  // The program reads c0 alone, and the count is the highest register used plus one.
  EXPECT_EQ(s.floatRegisters, 1u);
}

// With no dcl lines the register number alone decides the semantic. The shader reads six input
// registers, and v8 must become the second texture coordinate set: 8 - 7 = 1.
TEST(TranslatorInterface, Vs11RegistersWithoutDeclarationsTakeTheFixedVertexLayout) {
  // v0 position, v3 normal, v5 diffuse, v6 specular, v7.. texture coordinates.
  const GlslStage s = Translate("vs_1_1\nmov oPos, v0\nadd oD0, v5, v6\nmad oT0, v7, v3, v8\n");
  ASSERT_TRUE(s.ok) << s.error;
  for (const char *name : {"fm_a_POSITION0", "fm_a_NORMAL0", "fm_a_COLOR0", "fm_a_COLOR1", "fm_a_TEXCOORD0",
                           "fm_a_TEXCOORD1"})
    EXPECT_NE(FindVar(s.inputs, name), nullptr) << name << "\n" << s.source;
}

// Follows where a sampler's kind comes from: the bound array for ps_1_1, which has no sampler
// declarations, and the dcl line in later models.
TEST(TranslatorInterface, SamplersNameTheirUnitsAndKinds) {
  // Value-initialised, so stage 0 keeps the zero enumerator, which the first check below expects
  // to be Texture2D.
  std::array<SamplerKind, 16> kinds{};
  kinds[1] = SamplerKind::Cube;
  kinds[2] = SamplerKind::Volume;
  const GlslStage ps1 = Translate("ps_1_1\ntex t0\ntex t1\ntex t2\nadd r0, t0, t1\nadd r0, r0, t2\n", kinds);
  ASSERT_TRUE(ps1.ok) << ps1.error;
  ASSERT_EQ(ps1.samplers.size(), 3u);
  EXPECT_EQ(ps1.samplers[0].kind, SamplerKind::Texture2D);
  EXPECT_EQ(ps1.samplers[1].kind, SamplerKind::Cube);
  EXPECT_EQ(ps1.samplers[2].kind, SamplerKind::Volume);
  // Declared kinds win over bound ones; vertex samplers have units 16 and up.
  const GlslStage ps2 = Translate("ps_2_0\ndcl t0\ndcl_2d s1\ntexld r0, t0, s1\nmov oC0, r0\n", kinds);
  ASSERT_TRUE(ps2.ok) << ps2.error;
  // Although the array covers 16 stages, just the sampler the shader uses is reported.
  ASSERT_EQ(ps2.samplers.size(), 1u);
  // The array says Cube for stage 1, but the shader declares s1 as 2D.
  EXPECT_EQ(ps2.samplers[0].kind, SamplerKind::Texture2D);
  EXPECT_EQ(ps2.samplers[0].unit, 1u);
  const GlslStage vs = Translate("vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_2d s3\ntexldl o0, v0, s3\n");
  ASSERT_TRUE(vs.ok) << vs.error;
  ASSERT_EQ(vs.samplers.size(), 1u);
  EXPECT_EQ(vs.samplers[0].name, "fm_vs3");
  // Sampler s3 of a vertex shader lands on 16 + 3 = 19, clear of the pixel units 0 to 15.
  EXPECT_EQ(vs.samplers[0].unit, 19u);
}

// Compares addresses rather than contents: equal pointers show that a stored translation was
// handed out again, which equal texts would not prove.
TEST(TranslatorInterface, TranslationsAreKeptPerShaderAndPerBoundKindsForPs1x) {
  const std::vector<DWORD> ps1 = Assemble("ps_1_1\ntex t0\nmov r0, t0\n");
  const std::vector<DWORD> ps2 = Assemble("ps_2_0\ndcl t0\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n");
  // The two arrays differ at stage 0 alone, the one the ps_1_1 program samples.
  std::array<SamplerKind, 16> flat{}, cube{};
  cube[0] = SamplerKind::Cube;
  // A separate object for the ps_2_0 program keeps its check independent of the entries made for
  // ps_1_1.
  CShaderTranslations t1, t2;
  // The returned references are kept as pointers while further translations are added, so stored
  // entries must not move when the container grows.
  const GlslStage *a = &t1.Get(ps1, true, flat), *b = &t1.Get(ps1, true, flat), *c = &t1.Get(ps1, true, cube);
  EXPECT_EQ(a, b);
  // A texture of another kind at a sampled stage changes the GLSL sampler type, so it needs a
  // translation of its own.
  EXPECT_NE(a, c);
  EXPECT_NE(c->source.find("samplerCube fm_s0"), std::string::npos);
  EXPECT_NE(a->source.find("sampler2D fm_s0"), std::string::npos);
  // Stages ps_1_x cannot read do not make another translation; the first stays where it was.
  std::array<SamplerKind, 16> far = flat;
  far[9] = SamplerKind::Volume;
  // Stage 9 lies beyond what ps_1_1 can sample, so a volume texture there must lead to the same
  // entry.
  EXPECT_EQ(&t1.Get(ps1, true, far), a);
  // Later models declare their samplers: one translation whatever is bound.
  EXPECT_EQ(&t2.Get(ps2, true, flat), &t2.Get(ps2, true, cube));
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
