// Small HLSL programs in the forms the effect reader writes: compiled, their register and semantic
// maps checked, the GLSL checked as a GL 3.3 driver would, and the code taken by the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "HlslTestSupport.h"
#include "ShaderBytecode.h"

namespace fernmoor::hlsl::testing {
namespace {

// Compiles small HLSL programs and checks what the decoded result says about them. A table of
// programs is checked for registers, samplers, semantics and valid GLSL. Separate tests link a
// vertex and a pixel program, count compilations to see when a stored result is reused, feed
// damaged token streams to the decoder, and create shaders on a device. The two named sources
// below are shared by the table and by several of those tests, so changing one affects them
// together.
struct ConstantCase {
  std::string name;
  unsigned firstRegister;
  // Counted in registers of four floats, over the whole array where the constant is one.
  unsigned registerCount;
};
struct SamplerCase {
  std::string name;
  // The number of the s register, so register(s3) is stage 3.
  unsigned stage;
};
// The name and number are kept apart: TEXCOORD2 is {"TEXCOORD", 2}.
struct SemanticCase {
  std::string usage;
  unsigned index;
};

// One program with the complete lists expected of it. The lists may be in any order, but a binding
// left out or added fails the test.
struct ProgramCase {
  const char *label;
  const char *profile;
  std::string source;
  // The high half tells the stage, 0xFFFE for vertex and 0xFFFF for pixel. The low half is the
  // model, so 0xFFFE0200 is vs_2_0.
  DWORD version;
  std::vector<ConstantCase> constants;
  std::vector<SamplerCase> samplers;
  std::vector<SemanticCase> inputs;
  std::vector<SemanticCase> outputs;
};

// The registers leave a gap between c8 and c13, which the compiler must keep rather than pack. The
// output struct has the texture coordinate before the colour, the reverse of the pixel program's
// inputs, and the link test depends on that.
const std::string kFirefliesVertex =
    "float4x4 ViewMatrix : register(c0);\n"
    "float4x4 ProjectionMatrix : register(c4);\n"
    "float4 Colour : register(c8);\n"
    "float4 Wind : register(c13);\n"
    "struct VS_OUT { float4 pos : POSITION; float2 uv : TEXCOORD0; float4 col : COLOR0; };\n"
    "VS_OUT main(float3 pos : POSITION, float2 uv : TEXCOORD0) {\n"
    "  VS_OUT o;\n"
    "  float4 view = mul(float4(pos + Wind.xyz, 1), ViewMatrix);\n"
    "  o.pos = mul(view, ProjectionMatrix);\n"
    "  o.uv = uv;\n"
    "  o.col = Colour;\n"
    "  return o;\n"
    "}\n";

// Tint sits at c2 with nothing below it, so its byte offset must be 32 and not 0.
const std::string kDiffusePixel =
    "sampler Diffuse : register(s0);\n"
    "\n"
    "float4 Tint : register(c2);\n"
    "float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR {\n"
    "  return tex2D(Diffuse, uv) * col * Tint;\n"
    "}\n";

// A float4x3 takes three registers by column, so 20 bones fill 60, c4 to c63, and Lights starts at
// c64. In the shapes program each constant starts where the one before ends: A has three columns,
// B four rows, C four columns, D three rows, E three columns, F two times four columns and G two
// times two rows. That gives the starts 0, 3, 7, 11, 14, 17 and 25, so a wrong count would overlap
// a neighbour.
std::vector<ProgramCase> Cases() {
  return {
      {"VertexMatricesAndVectors", "vs_2_0", kFirefliesVertex, 0xFFFE0200u,
       {{"ViewMatrix", 0, 4}, {"ProjectionMatrix", 4, 4}, {"Colour", 8, 1}, {"Wind", 13, 1}},
       {},
       {{"POSITION", 0}, {"TEXCOORD", 0}},
       {{"POSITION", 0}, {"TEXCOORD", 0}, {"COLOR", 0}}},
      {"VertexArraysOfMatrices", "vs_3_0",
       "float4x4 ViewProjection : register(c0);\n"
       "float4x3 Bones[20] : register(c4);\n"
       "float4 Lights[3] : register(c64);\n"
       "float4 main(float4 pos : POSITION, float4 w : BLENDWEIGHT, float3 n : NORMAL,\n"
       "            out float4 lit : TEXCOORD2) : POSITION {\n"
       "  float3 p = mul(pos, Bones[(int)w.x]);\n"
       "  lit = Lights[0] * dot(n, Lights[1].xyz) + Lights[2];\n"
       "  return mul(float4(p, 1), ViewProjection);\n"
       "}\n",
       0xFFFE0300u,
       {{"ViewProjection", 0, 4}, {"Bones", 4, 60}, {"Lights", 64, 3}},
       {},
       {{"POSITION", 0}, {"BLENDWEIGHT", 0}, {"NORMAL", 0}},
       {{"POSITION", 0}, {"TEXCOORD", 2}}},
      // Column-major (the default) takes a register per column, row_major one per row.
      {"MatrixShapesTakeDirect3DRegisterCounts", "vs_3_0",
       "float4x3 A : register(c0);\n"
       "row_major float4x3 B : register(c3);\n"
       "float3x4 C : register(c7);\n"
       "row_major float3x4 D : register(c11);\n"
       "float3x3 E : register(c14);\n"
       "float4x4 F[2] : register(c17);\n"
       "row_major float2x4 G[2] : register(c25);\n"
       "float4 main(float4 p : POSITION) : POSITION {\n"
       "  float3 a = mul(p, A) + mul(p, B) + mul(mul(C, p).xyz, E);\n"
       "  return float4(a, 1) + mul(D, p).xyzz + mul(p, F[1]) + G[1][1];\n"
       "}\n",
       0xFFFE0300u,
       {{"A", 0, 3}, {"B", 3, 4}, {"C", 7, 4}, {"D", 11, 3}, {"E", 14, 3}, {"F", 17, 8}, {"G", 25, 4}},
       {},
       {{"POSITION", 0}},
       {{"POSITION", 0}}},
      {"PixelSamplerThenConstants", "ps_2_0", kDiffusePixel, 0xFFFF0200u,
       {{"Tint", 2, 1}},
       {{"Diffuse", 0}},
       {{"COLOR", 0}, {"TEXCOORD", 0}},
       {{"COLOR", 0}}},
      {"PixelTwoSamplersModel3", "ps_3_0",
       "sampler Reflection : register(s1);\n"
       "sampler Bump : register(s3);\n"
       "\n"
       "float4 Strength : register(c0);\n"
       "float4 main(float2 uv : TEXCOORD0, float4 eye : TEXCOORD1) : COLOR0 {\n"
       "  float4 n = tex2D(Bump, uv) * 2 - 1;\n"
       "  return tex2D(Reflection, eye.xy / eye.w + n.xy * Strength.x);\n"
       "}\n",
       0xFFFF0300u,
       {{"Strength", 0, 1}},
       {{"Reflection", 1}, {"Bump", 3}},
       {{"TEXCOORD", 0}, {"TEXCOORD", 1}},
       {{"COLOR", 0}}},
      {"ModelOneProfilesKeepTheirVersion", "ps_1_4",
       "sampler Base : register(s0);\n\nfloat4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(Base, uv); }\n",
       0xFFFF0104u,
       {},
       {{"Base", 0}},
       {{"TEXCOORD", 0}},
       {{"COLOR", 0}}},
  };
}

// Makes failures name the case by its label.
void PrintTo(const ProgramCase &c, std::ostream *os) { *os << c.label; }

class HlslProgram : public ::testing::TestWithParam<ProgramCase> {};

// Goes from the outside in: first the token stream, then the maps decoded from it, and last the
// GLSL text that the maps refer to.
TEST_P(HlslProgram, KeepsRegistersSamplersAndSemantics) {
  const ProgramCase &c = GetParam();
  const Compiled out = Compile(c.source, c.profile);
  ASSERT_EQ(out.hr, D3D_OK) << out.errors;
  // The stream holds at least the version, the header of a comment and the end token.
  ASSERT_GE(out.tokens.size(), 3u);
  EXPECT_EQ(out.tokens.front(), c.version);
  EXPECT_EQ(out.tokens.back(), 0x0000FFFFu);
  // The function is given no length and has to find the end from the tokens. A match means that
  // the carried program does not confuse such a walk.
  EXPECT_EQ(D3DXGetShaderSize(out.tokens.data()), out.tokens.size() * sizeof(DWORD));
  EXPECT_EQ(out.program.version, c.version);

  // With the counts equal, and every expected name found below, there can be no extra constant.
  ASSERT_EQ(out.program.constants.size(), c.constants.size());
  for (const ConstantCase &want : c.constants) {
    auto got = std::find_if(out.program.constants.begin(), out.program.constants.end(),
                            [&](const ConstantBinding &b) { return b.name == want.name; });
    // Must stop the test before got is followed, since it may be the end iterator.
    ASSERT_NE(got, out.program.constants.end()) << want.name;
    EXPECT_EQ(got->firstRegister, want.firstRegister) << want.name;
    EXPECT_EQ(got->registerCount, want.registerCount) << want.name;
    // A register is 16 bytes, so Wind at c13 must start at byte 208.
    EXPECT_EQ(got->byteOffset, want.firstRegister * 16) << want.name;
  }
  ASSERT_EQ(out.program.samplers.size(), c.samplers.size());
  for (const SamplerCase &want : c.samplers) {
    auto got = std::find_if(out.program.samplers.begin(), out.program.samplers.end(),
                            [&](const SamplerBinding &b) { return b.name == want.name; });
    ASSERT_NE(got, out.program.samplers.end()) << want.name;
    EXPECT_EQ(got->stage, want.stage) << want.name;
    // The map is of use only if the name it gives really occurs in the GLSL.
    EXPECT_NE(out.program.glsl.find(got->glslName), std::string::npos);
  }
  // Sorted on both sides, so the order in which the compiler lists its variables does not matter.
  auto semantics = [](const std::vector<StageVariable> &vars) {
    std::vector<std::pair<std::string, unsigned>> list;
    for (const StageVariable &v : vars) list.emplace_back(v.usage, v.usageIndex);
    std::sort(list.begin(), list.end());
    return list;
  };
  auto expected = [](const std::vector<SemanticCase> &cases) {
    std::vector<std::pair<std::string, unsigned>> list;
    for (const SemanticCase &s : cases) list.emplace_back(s.usage, s.index);
    std::sort(list.begin(), list.end());
    return list;
  };
  EXPECT_EQ(semantics(out.program.inputs), expected(c.inputs));
  EXPECT_EQ(semantics(out.program.outputs), expected(c.outputs));
  // Pointers, so that the two vectors are not copied into the list.
  for (const auto *vars : {&out.program.inputs, &out.program.outputs})
    for (const StageVariable &v : *vars) EXPECT_NE(out.program.glsl.find(v.glslName), std::string::npos) << v.glslName;

  // The stage comes from the expected version, so a table row need not state it again.
  const bool pixel = (c.version & 0xFFFF0000u) == 0xFFFF0000u;
  EXPECT_EQ(GlslProblems({{pixel ? EShLangFragment : EShLangVertex, out.program.glsl}}), "");
}

INSTANTIATE_TEST_SUITE_P(Table, HlslProgram, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ProgramCase> &info) { return info.param.label; });

TEST(HlslLink, VertexOutputsMeetPixelInputsBySemanticNotOrder) {
  const Compiled vs = Compile(kFirefliesVertex, "vs_2_0");  // writes TEXCOORD0 before COLOR0
  const Compiled ps = Compile(kDiffusePixel, "ps_2_0");     // reads COLOR0 before TEXCOORD0
  ASSERT_EQ(vs.hr, D3D_OK) << vs.errors;
  ASSERT_EQ(ps.hr, D3D_OK) << ps.errors;
  EXPECT_NE(vs.program.glsl.find("gl_Position"), std::string::npos);
  // GL 3.3 joins the two stages by variable name, so linking succeeds only if both compilations
  // chose the same name for a semantic.
  EXPECT_EQ(GlslProblems({{EShLangVertex, vs.program.glsl}, {EShLangFragment, ps.program.glsl}}), "");
  for (const StageVariable &in : ps.program.inputs) {
    // The search runs from the pixel inputs. The vertex program may write more than is read, as it
    // does with POSITION.
    auto out = std::find_if(vs.program.outputs.begin(), vs.program.outputs.end(),
                            [&](const StageVariable &v) { return v.glslName == in.glslName; });
    ASSERT_NE(out, vs.program.outputs.end()) << in.glslName;
    EXPECT_EQ(out->usage, in.usage);
    EXPECT_EQ(out->usageIndex, in.usageIndex);
  }
}

TEST(HlslMacros, DefinitionsSwitchCodeAndKeyTheCache) {
  const std::string source =
      "float4 Fog : register(c3);\n"
      "float4 main(float4 c : COLOR0) : COLOR {\n"
      "#ifdef USE_FOG\n"
      "  return c * Fog * SCALE;\n"
      "#else\n"
      "  return c;\n"
      "#endif\n"
      "}\n";
  // A pair of nulls ends the list. USE_FOG has no value at all, which must still count as defined
  // for the #ifdef.
  const D3DXMACRO fog[] = {{"USE_FOG", nullptr}, {"SCALE", "2.0"}, {nullptr, nullptr}};
  const D3DXMACRO none[] = {{nullptr, nullptr}};
  // Compiled first, so the fogged request follows one that differs from it in the macros alone.
  const Compiled plain = Compile(source, "ps_2_0", "main", none);
  const Compiled fogged = Compile(source, "ps_2_0", "main", fog);
  ASSERT_EQ(plain.hr, D3D_OK) << plain.errors;
  ASSERT_EQ(fogged.hr, D3D_OK) << fogged.errors;
  // The digits occur nowhere in the source, so they can reach the GLSL only through SCALE.
  EXPECT_EQ(plain.program.glsl.find("2.0"), std::string::npos);
  ASSERT_EQ(fogged.program.constants.size(), 1u);
  EXPECT_EQ(fogged.program.constants[0].firstRegister, 3u);
  EXPECT_NE(fogged.program.glsl.find("2.0"), std::string::npos);

  // The same request again gives the same code; another entry of the same text is its own program.
  EXPECT_EQ(Compile(source, "ps_2_0", "main", fog).tokens, fogged.tokens);
  // The second entry swaps colour channels, so its GLSL has to differ from that of main.
  const std::string twoEntries = source + "float4 other(float4 c : COLOR0) : COLOR { return c.bgra; }\n";
  const Compiled first = Compile(twoEntries, "ps_2_0", "main", none);
  const Compiled second = Compile(twoEntries, "ps_2_0", "other", none);
  ASSERT_EQ(second.hr, D3D_OK) << second.errors;
  // Equal texts would mean that the entry name was left out when the stored result was looked up.
  EXPECT_NE(first.program.glsl, second.program.glsl);
}

TEST(HlslCache, EachRequestIsCompiledOncePerRun) {
  // A text no other test compiles, so the counts are this test's own.
  const std::string source =
      "float4 Gain : register(c1);\n"
      "float4 main(float4 c : COLOR0) : COLOR { return c * Gain * SCALE; } // cache count\n";
  const D3DXMACRO two[] = {{"SCALE", "2"}, {nullptr, nullptr}};
  const D3DXMACRO three[] = {{"SCALE", "3"}, {nullptr, nullptr}};
  struct Step {
    const char *label;
    const char *profile;
    const char *entry;
    const D3DXMACRO *defines;
    std::uint64_t compiled;  // how many compilations the step adds
  };
  // The order matters, because a step's count depends on those before it. The second and fifth
  // find the first step's result. A new macro value or profile costs one compilation. The missing
  // entry costs one each time, because a failure is not stored.
  const Step steps[] = {
      {"first request", "ps_2_0", "main", two, 1},
      {"the same again", "ps_2_0", "main", two, 0},
      {"other macro value", "ps_2_0", "main", three, 1},
      {"other profile", "ps_3_0", "main", two, 1},
      {"first request a third time", "ps_2_0", "main", two, 0},
      {"a missing entry fails", "ps_2_0", "missing", two, 1},
      {"and is compiled again", "ps_2_0", "missing", two, 1},
  };
  for (const Step &step : steps) {
    // The counter also includes what other tests compiled, so only the difference across a step
    // means anything.
    const std::uint64_t before = CompilationCount();
    const Compiled out = Compile(source, step.profile, step.entry, step.defines);
    // Success is expected exactly when the entry is main, the one function in the text.
    EXPECT_EQ(SUCCEEDED(out.hr), std::string(step.entry) == "main") << step.label << ": " << out.errors;
    EXPECT_EQ(CompilationCount() - before, step.compiled) << step.label;
  }
  // The text counts to its zero byte: what follows it does not make another program.
  const std::uint64_t before = CompilationCount();
  // The explicit 5 counts the zero byte and "tail". The macros, profile and entry match the first
  // step, so its stored result must serve.
  const std::string padded = source + std::string("\0tail", 5);
  LPD3DXBUFFER code = nullptr;
  ASSERT_EQ(D3DXCompileShader(padded.data(), static_cast<UINT>(padded.size()), two, nullptr, "main", "ps_2_0", 0, &code,
                              nullptr, nullptr),
            D3D_OK);
  code->Release();
  EXPECT_EQ(CompilationCount(), before);
}

TEST(HlslCarrier, DecodingRefusesStreamsWithoutAProgram) {
  const Compiled out = Compile(kDiffusePixel, "ps_2_0");
  ASSERT_EQ(out.hr, D3D_OK);
  CompiledProgram program;
  // A version and an end token make a well-formed stream, but there is no comment in it to hold a
  // program.
  const DWORD bare[] = {0xFFFF0200u, 0x0000FFFFu};
  EXPECT_FALSE(DecodeProgram(bare, 2, &program));
  // With a length of 0 the pointer must not be read.
  EXPECT_FALSE(DecodeProgram(nullptr, 0, &program));
  // Cut short: the comment runs past the end.
  EXPECT_FALSE(DecodeProgram(out.tokens.data(), 3, &program));
  // A copy, so that the untouched tokens can still be decoded at the end.
  std::vector<DWORD> spoiled = out.tokens;
  spoiled[2] ^= 0x20u;  // first payload byte: the header no longer reads as ours
  EXPECT_FALSE(DecodeProgram(spoiled.data(), spoiled.size(), &program));
  // The same program object went through the refused calls, and a good stream must still fill it
  // correctly.
  ASSERT_TRUE(DecodeProgram(out.tokens.data(), out.tokens.size(), &program));
  EXPECT_EQ(program.glsl, out.program.glsl);
}

// Takes its device from the shared fixture; the other tests in this file need none.
class HlslDevice : public fernmoor::d3d9::testing::DeviceTest {};

TEST_F(HlslDevice, CreatesShadersFromCompiledCodeAndKeepsIt) {
  const Compiled vs = Compile(kFirefliesVertex, "vs_2_0");
  const Compiled ps = Compile(kDiffusePixel, "ps_2_0");
  ASSERT_EQ(vs.hr, D3D_OK) << vs.errors;
  ASSERT_EQ(ps.hr, D3D_OK) << ps.errors;
  IDirect3DVertexShader9 *vertex = nullptr;
  IDirect3DPixelShader9 *pixel = nullptr;
  ASSERT_EQ(device->CreateVertexShader(vs.tokens.data(), &vertex), D3D_OK);
  ASSERT_EQ(device->CreatePixelShader(ps.tokens.data(), &pixel), D3D_OK);
  UINT size = 0;
  // Called without a buffer, GetFunction gives the size in bytes. The second call then fills a
  // vector of that many bytes.
  ASSERT_EQ(vertex->GetFunction(nullptr, &size), D3D_OK);
  std::vector<DWORD> kept(size / sizeof(DWORD));
  ASSERT_EQ(vertex->GetFunction(kept.data(), &size), D3D_OK);
  // The whole stream must come back, including the comment with the carried program.
  EXPECT_EQ(kept, vs.tokens);
  // A vertex program is not a pixel shader.
  IDirect3DPixelShader9 *wrong = nullptr;
  // The version token begins with 0xFFFE, which marks a vertex program. The call is refused, so
  // there is no shader to release.
  EXPECT_EQ(device->CreatePixelShader(vs.tokens.data(), &wrong), D3DERR_INVALIDCALL);
  vertex->Release();
  pixel->Release();
}

}  // namespace
}  // namespace fernmoor::hlsl::testing
