// Texts that crashed glslang's HLSL front end: a global constant whose name a global of another type, a
// type or a constant-buffer member already has. They are refused with a redefinition error instead.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "DeviceFixture.h"
#include "HlslTestSupport.h"
#include "d3dx9effect.h"

namespace fernmoor::hlsl::testing {
namespace {

struct RefusedCase {
  const char *label;
  std::string source;
  unsigned line;  // of the second declaration
};

const std::string kMain = "\nfloat4 main() : COLOR { return 0; }\n";

// The first is what the effect reader made of a pass binding one variable to a matrix and a vector.
const RefusedCase kRefused[] = {
    {"MatrixThenVector", "float4x4 EyePosition : register(c0);\nfloat4 EyePosition : register(c4);\nT", 2},
    {"ScalarThenVector", "float E;\nfloat2 E;" + kMain, 2},
    {"ArrayThenScalar", "float E[2];\nfloat E;" + kMain, 2},
    {"StaticThenConstant", "static float E;\nfloat2 E;" + kMain, 2},
    {"StructThenConstant", "struct E { float a; };\nfloat E;" + kMain, 2},
    {"NestedStructThenConstant", "struct A { struct E { float b; } m; };\nfloat E;" + kMain, 2},
    {"ParameterStructThenConstant", "float f(struct E { float a; } q) { return 0; }\nfloat E;" + kMain, 2},
    {"AnonymousStructThenConstant", "struct { float a; } E;\nfloat E;" + kMain, 2},
    {"TypedefThenConstant", "typedef float2 E;\nfloat E;" + kMain, 2},
    {"SamplerThenConstant", "sampler E;\nfloat E;" + kMain, 2},
    {"TextureThenConstant", "Texture2D E;\nfloat E;" + kMain, 2},
    {"ConstantBufferThenConstant", "cbuffer B { float2 E; };\nfloat E;" + kMain, 2},
    {"AnnotatedThenConstant", "float E < string a = \"x\"; >;\nfloat2 E;" + kMain, 2},
    {"MadeByMacros", "#define D(t) t E;\nD(float)\nD(float2)" + kMain, 3},
    // glslang reads a name after an unclosed array size as the declaration's next name.
    {"AgainAfterAnUnclosedSize", "float4x4 E[V\nE;" + kMain, 2},
    // And a name after a declared name as another one.
    {"AgainAfterAName", "float4x4 D E : register(c0);\nfloat4 E;" + kMain, 2},
    // And a name after an unclosed register list.
    {"AgainAfterAnUnclosedRegister", "float4x4 E : register(c0);\nfloat4 D : register(c4 E : register(c8);" + kMain, 2},
};

// Listings name a case by its label, not by its bytes.
void PrintTo(const RefusedCase &c, std::ostream *out) { *out << c.label; }

class HlslRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(HlslRefused, IsARedefinitionError) {
  const RefusedCase &c = GetParam();
  for (const char *profile : {"vs_2_0", "ps_2_0"}) {
    SCOPED_TRACE(profile);
    const Compiled out = Compile(c.source, profile);
    EXPECT_EQ(out.hr, E_FAIL);
    EXPECT_TRUE(out.tokens.empty());
    const std::string place = "memory(" + std::to_string(c.line) + ",";
    EXPECT_EQ(out.errors.rfind(place, 0), 0u) << out.errors;
    EXPECT_NE(out.errors.find("error X3003: redefinition 'E"), std::string::npos) << out.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HlslRefused, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase> &info) { return info.param.label; });

// An entry point that takes an unnamed parameter crashed glslang too; it is refused as an entry point error.
TEST(HlslRefusedEntry, UnnamedParameterIsAnEntryPointError) {
  const char *const refused[] = {
      "float4 main(float) : POSITION { return 0; }",
      "float4 main(in float : TEXCOORD0) : POSITION { return 0; }",
      "float4 main(float4 p : POSITION, float) : POSITION { return p; }",
      "float4 main(float[2]) : POSITION { return 0; }",
      "float4 main(float = 1) : POSITION { return 0; }",
      "float4 main(vector<float, 4>) : POSITION { return 0; }",
      "float4 main(float a);\nfloat4 main(float) : POSITION { return 0; }",
  };
  for (const char *source : refused) {
    const Compiled out = Compile(source, "vs_2_0");
    EXPECT_EQ(out.hr, E_FAIL) << source;
    EXPECT_NE(out.errors.find("error X3501: entry point parameter without a name 'main'"), std::string::npos)
        << source << "\n" << out.errors;
  }
  const char *const accepted[] = {
      "float4 main(void) : POSITION { return 0; }",
      "float f(float) { return 0; }\nfloat4 main() : POSITION { return f(1); }",
      "float4 main(float4 p[2] : TEXCOORD0, vector<float, 4> q : TEXCOORD2, uniform float4 c) : POSITION "
      "{ return p[0] + q + c; }",
  };
  for (const char *source : accepted) {
    const Compiled out = Compile(source, "vs_2_0");
    EXPECT_EQ(out.hr, D3D_OK) << source << "\n" << out.errors;
  }
}

// Shapes the checks do not know still crash glslang's parser; the compile tried in a child first refuses them
// instead of ending the program, and leaves good programs as they were.
TEST(HlslRefusedEntry, AParserCrashTheChecksMissIsRefused) {
  const char *const crashing[] = {
      "float EyePn;float4 y:_4 EyePn",
      // A byte the preprocessor drops and the parser meets: the trial must compile the very text compiled after.
      "float EyePn;float4 y:_4 EyePn\xcf\xff\xff\xff",
  };
  for (const char *source : crashing) {
    const Compiled out = Compile(source, "vs_2_0");
    EXPECT_EQ(out.hr, E_FAIL) << source;
    EXPECT_TRUE(out.tokens.empty());
    EXPECT_NE(out.errors.find("memory: error X3000: the compiler cannot read this program"), std::string::npos)
        << source << "\n" << out.errors;
  }
  const Compiled good = Compile("float4 c;\nfloat4 main() : COLOR { return c; }", "ps_2_0");
  EXPECT_EQ(good.hr, D3D_OK) << good.errors;
  EXPECT_FALSE(good.tokens.empty());
}

// A text that includes itself twice would double at every level: includes stop at 16 deep and 256 files.
TEST(HlslRefusedEntry, SelfIncludeEndsWithAnError) {
  class SelfInclude : public ID3DXInclude {
   public:
    explicit SelfInclude(const std::string &text) : m_text(text) {}
    HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR, LPCVOID, LPCVOID *data, UINT *bytes) override {
      ++opened;
      *data = m_text.data();
      *bytes = static_cast<UINT>(m_text.size());
      return S_OK;
    }
    HRESULT Close(LPCVOID) override {
      ++closed;
      return S_OK;
    }
    int opened = 0, closed = 0;

   private:
    const std::string &m_text;
  };
  const std::string text = "#include \"self\"\n#include \"self\"\nfloat4 main() : COLOR { return 0; }\n";
  SelfInclude include(text);
  LPD3DXBUFFER code = nullptr, errors = nullptr;
  EXPECT_EQ(D3DXCompileShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, &include, "main", "ps_2_0", 0,
                              &code, &errors, nullptr),
            E_FAIL);
  EXPECT_EQ(code, nullptr);
  ASSERT_NE(errors, nullptr);
  errors->Release();
  EXPECT_LE(include.opened, 2 * 256);
  EXPECT_EQ(include.opened, include.closed);
}

// Texts glslang's parser crashed on besides redefinitions: a postfix ++ or -- whose value is used on what
// cannot be written, a name right after a function's parameters, an in or out global that names nothing, a
// constant's or a parameter's array size left open and a global named like one of glslang's built-ins. Each is refused with the error D3DX gives for it.
struct CrashCase {
  const char *label;
  std::string source;
  const char *error;  // what the messages hold
};

const CrashCase kCrashes[] = {
    {"StepOnAUniformInACall", "float g;\nfloat4 main() : COLOR { return sin(g--); }",
     "memory(2,36): error X3025: l-value specifies const object 'g'"},
    {"StepOnAUniformReturned", "float g;\nfloat4 main() : COLOR { return g--; }",
     "error X3025: l-value specifies const object 'g'"},
    {"StepOnAUniformInAConstructor", "float g;\nfloat4 main() : COLOR { return float4(1, g++, 0, 0); }",
     "error X3025: l-value specifies const object 'g'"},
    {"StepInAGlobalInitializer", "float t;\nfloat s = m(1 + t--);" + kMain,
     "error X3025: l-value specifies const object 't'"},
    {"StepOnANumber", "float4 main() : COLOR { return sin((1)++); }", "error X3025: l-value specifies const object '++'"},
    {"StepOnACallsResult", "float f(float a) { return a; }\nfloat4 main() : COLOR { float x = 1; return sin(f(x)--); }",
     "error X3025: l-value specifies const object '--'"},
    {"StepOnASum", "float4 main() : COLOR { float x = 1; return sin((x + 1)--); }",
     "error X3025: l-value specifies const object '--'"},
    {"StepOnALocalConstant", "float4 main() : COLOR { const float k = 1; return 1 + k--; }",
     "error X3025: l-value specifies const object 'k'"},
    {"StepOnAUniformParameter", "float4 main(uniform float x) : COLOR { return sin(x--); }",
     "error X3025: l-value specifies const object 'x'"},
    {"StepOnAConstantBufferMember", "cbuffer B { float4 g; }\nfloat4 main() : COLOR { return sin(g.x--); }",
     "error X3025: l-value specifies const object 'g'"},
    {"StepOnAnOtherFunctionsParameter", "float f(float x) { return x; }\nfloat4 main() : COLOR { return sin(x--); }",
     "error X3004: undeclared identifier 'x'"},
    {"StepInItsOwnInitializer", "static float s = sin(s--);" + kMain, "error X3004: undeclared identifier 's'"},
    {"StepOnAnUndeclaredName", "float4 main() : COLOR { return sin(zz--); }", "error X3004: undeclared identifier 'zz'"},
    {"NameAfterAFunctionsParameters", "float f(struct E{})E", "memory(1,16): error X3000: syntax error: unexpected "
                                                              "token after a function's parameters 'E'"},
    {"NameAfterAPrototype", "struct E { float a; };\nfloat f(E q) E = 1;" + kMain,
     "error X3000: syntax error: unexpected token after a function's parameters 'E'"},
    {"OnlyAnInputQualifier", "in", "memory(1,1): error X3000: syntax error: an input or output global declares no name 'in'"},
    {"OutputTypeWithoutAName", "static out float4x4 ;" + kMain,
     "error X3000: syntax error: an input or output global declares no name 'out'"},
    {"InputAfterAFunction", "float4 main() : COLOR { return 0; }\ninout float[2];",
     "memory(2,1): error X3000: syntax error: an input or output global declares no name 'inout'"},
    {"ConstantSizeNotClosedAtTheEnd", "const float k[", "memory(1,14): error X3000: syntax error: a constant's array "
                                                         "size is not closed '['"},
    {"LocalConstantSizeNotClosed", "float4 main() : COLOR { static const float2 k[2 ; return 0; }",
     "error X3000: syntax error: a constant's array size is not closed '['"},
    {"SecondConstantSizeNotClosed", "static const float a = 1, k[a;" + kMain,
     "error X3000: syntax error: a constant's array size is not closed '['"},
    {"ParameterSizeNotClosed", "float n(float[", "memory(1,14): error X3000: syntax error: a parameter's array size "
                                                 "is not closed '['"},
    {"NamedParameterSizeNotClosed", "float n(float x, float y[2", "error X3000: syntax error: a parameter's array "
                                                                  "size is not closed '['"},
    {"GlobalWithABuiltInsName", "float gl_InstanceID", "memory(1,7): error X3000: names beginning with 'gl_' are "
                                                       "reserved 'gl_InstanceID'"},
    {"ConstantWithABuiltInsName", "float4x4 gl_VertexID : register(c1);" + kMain,
     "error X3000: names beginning with 'gl_' are reserved 'gl_VertexID'"},
};

void PrintTo(const CrashCase &c, std::ostream *out) { *out << c.label; }

class HlslRefusedCrash : public ::testing::TestWithParam<CrashCase> {};

TEST_P(HlslRefusedCrash, IsAnError) {
  const CrashCase &c = GetParam();
  for (const char *profile : {"vs_2_0", "ps_2_0", "ps_3_0"}) {
    SCOPED_TRACE(profile);
    const Compiled out = Compile(c.source, profile);
    EXPECT_EQ(out.hr, E_FAIL);
    EXPECT_TRUE(out.tokens.empty());
    EXPECT_NE(out.errors.find(c.error), std::string::npos) << out.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HlslRefusedCrash, ::testing::ValuesIn(kCrashes),
                         [](const ::testing::TestParamInfo<CrashCase> &info) { return info.param.label; });

// What those checks must let through: steps on what may be written, and the shapes around them.
struct AcceptedCase {
  const char *label;
  std::string source;
};

const AcceptedCase kAccepted[] = {
    {"StepOnALocalInACall", "float4 main() : COLOR { float x = 1; return sin(x--); }"},
    {"StepOnAParameter", "float4 main(float x : TEXCOORD0) : COLOR { return sin(x++); }"},
    {"StepOnAnInoutParameter", "float f(inout float x) { return sin(x--); }\n"
                               "float4 main() : COLOR { float y = 1; return f(y) + y; }"},
    {"StepOnAStaticGlobal", "static float g = 1;\nfloat4 main() : COLOR { return sin(g--); }"},
    {"StepOnMembersAndElements", "struct S { float a; };\nstatic S s;\nfloat4 main() : COLOR { float4 c = 0; "
                                 "float a[2] = {1, 2}; return float4(c.x--, a[1]++, (c).y--, s.a++); }"},
    {"StepOnASecondDeclarator", "float4 main() : COLOR { float a = 1, b = 2; return sin(b--) + a; }"},
    {"StepOnATemplateTypedLocal", "float4 main() : COLOR { vector<float, 4> v = 1; return sin(v.x--); }"},
    {"StepOnALocalThatHidesAUniform", "float g;\nfloat4 main() : COLOR { float g2 = g; float g = g2; "
                                      "return sin(g--); }"},
    {"StepOnALoopCounter", "float4 main() : COLOR { float4 c = 0; for (int i = 0; i < 4; i++) c += sin(i++); "
                           "return c; }"},
    {"StepsAsStatementsAndPrefixes", "float4 main() : COLOR { float x = 1; x--; return sin(--x) + sin(x - -1); }"},
    {"ConstantSizesClosed", "static const float k[2] = {1, 2};\nfloat4 main() : COLOR { const float j[1] = {3}; "
                            "return k[1] + j[0]; }"},
    {"InAndOutParameters", "void main(in float4 p : TEXCOORD0, out float4 c : COLOR) { c = p; }"},
};

void PrintTo(const AcceptedCase &c, std::ostream *out) { *out << c.label; }

class HlslAcceptedByTheChecks : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(HlslAcceptedByTheChecks, Compiles) {
  const Compiled out = Compile(GetParam().source, "ps_3_0");
  EXPECT_EQ(out.hr, D3D_OK) << out.errors;
}

INSTANTIATE_TEST_SUITE_P(Table, HlslAcceptedByTheChecks, ::testing::ValuesIn(kAccepted),
                         [](const ::testing::TestParamInfo<AcceptedCase> &info) { return info.param.label; });

// A constant array whose size is no expression crashed glslang.
TEST(HlslRefusedEntry, ArraySizeThatIsNoExpressionIsRefused) {
  for (const char *size : {":", "1:", ")", "*", "."}) {
    const std::string source = std::string("static const float k[") + size + "] = {1};" + kMain;
    const Compiled out = Compile(source, "ps_2_0");
    EXPECT_EQ(out.hr, E_FAIL) << source;
    EXPECT_NE(out.errors.find("array size or index is not an expression"), std::string::npos) << out.errors;
  }
  const Compiled ternary = Compile("static const float k[2 > 1 ? 2 : 1] = {1, 2};\n[unroll] float4 f() { return 0; }"
                                   "\nfloat4 main() : COLOR { return k[-1 + 1] * f() + k[.5]; }", "ps_2_0");
  EXPECT_EQ(ternary.errors.find("array size or index is not an expression"), std::string::npos) << ternary.errors;
}

// What the check must let through: one global declared twice alike (as the effect reader's constants and
// the text may), and names that are not globals.
TEST(HlslGlobalNames, LeavesOtherTextsToTheCompiler) {
  const std::string accepted[] = {
      "float4 Tint : register(c0);\nfloat4 Tint;" + kMain,
      "float4 E;\nvector<float, 4> F;\nstatic const float G = 1, H[2] = {1, 2};" + kMain,
      "struct S { float E; };\nfloat E;\nfloat4 f(float E) { struct T { float a; } t; return E; }\nfloat T;" + kMain,
      "namespace N { float E; }\nfloat2 E;" + kMain,
      "float E(float a) { return a; }\nfloat4 main(uniform float4 E : COLOR0) : COLOR { return E; }\n",
  };
  for (const std::string &source : accepted) {
    const Compiled out = Compile(source, "ps_2_0");
    EXPECT_EQ(out.errors.find("X3003"), std::string::npos) << source << "\n" << out.errors;
  }
  EXPECT_EQ(Compile(accepted[0], "ps_2_0").hr, D3D_OK);
}

// An effect's shaders go through the same check: creating the effect fails with the error.
class HlslRefusedEffect : public d3d9::testing::DeviceTest {};

TEST_F(HlslRefusedEffect, CreateEffectRefusesTheText) {
  const std::string text =
      "float4x4 E;\nfloat4 E;\nfloat4 PS() : COLOR { return 0; }\n"
      "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }\n";
  ID3DXEffect *effect = nullptr;
  LPD3DXBUFFER errors = nullptr;
  EXPECT_EQ(D3DXCreateEffect(device, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, nullptr,
                             &effect, &errors),
            E_FAIL);
  EXPECT_EQ(effect, nullptr);
  ASSERT_NE(errors, nullptr);
  const std::string message = static_cast<const char *>(errors->GetBufferPointer());
  errors->Release();
  EXPECT_EQ(message.rfind("memory(2,8): error X3003: redefinition 'E'", 0), 0u) << message;
}

}  // namespace
}  // namespace fernmoor::hlsl::testing
