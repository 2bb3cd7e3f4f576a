// Compiler messages in the D3DX form, with lines and columns that point into the text as given.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "HlslTestSupport.h"

namespace fernmoor::hlsl::testing {
namespace {

// What the effect reader keeps: lines with "(line,col):", whose line it then quotes.
std::vector<std::pair<unsigned, unsigned>> Locations(const std::string &errors) {
  std::vector<std::pair<unsigned, unsigned>> out;
  std::size_t start = 0;
  while (start < errors.size()) {
    std::size_t end = errors.find('\n', start);
    // A last line without a newline still counts.
    if (end == std::string::npos) end = errors.size();
    const std::string line = errors.substr(start, end - start);
    unsigned l = 0, c = 0;
    char tail[3] = {};
    const std::size_t open = line.find('(');
    // All three conversions must succeed, and the two characters after the column must be "):".
    // For example "memory(5,31): error" gives 5 and 31. A line whose first parenthesis opens
    // anything else is passed over.
    if (open != std::string::npos && std::sscanf(line.c_str() + open, "(%u,%u%2c", &l, &c, tail) == 3 &&
        tail[0] == ')' && tail[1] == ':')
      out.emplace_back(l, c);
    // After a last line without a newline this lands one past the end, which also stops the loop.
    start = end + 1;
  }
  return out;
}

std::string SourceLine(const std::string &source, unsigned number) {
  std::size_t start = 0;
  for (unsigned i = 1; i < number; ++i) start = source.find('\n', start) + 1;
  return source.substr(start, source.find('\n', start) - start);
}

// One broken program and the place where its first error must be reported.
struct ErrorCase {
  const char *label;
  const char *profile;
  std::string source;
  // Counted from 1 in the source as given, without the macros put in front of it.
  unsigned line;
  std::string quoted;  // text found at (line, column)
  // The error number that must appear in the messages. The test skips that check when this is
  // empty.
  const char *code;
  const D3DXMACRO *defines = nullptr;
};

// Macros go in front of the text without moving its lines.
const D3DXMACRO kMacros[] = {{"USE_FOG", ""}, {"SCALE", "2.0\n* 3"}, {nullptr, nullptr}};

const std::string kPrologue = "sampler Diffuse : register(s0);\n\nfloat4 Tint : register(c0);\n";

std::vector<ErrorCase> Cases() {
  return {
      {"UndeclaredIdentifierAfterPrologue", "ps_2_0",
       kPrologue + "float4 main(float2 uv : TEXCOORD0) : COLOR {\n  return tex2D(Diffuse, uv) * Tnit;\n}\n", 5, "Tnit",
       "X3004"},
      {"SyntaxErrorInVertexCode", "vs_2_0",
       "float4x4 World : register(c0);\nfloat4 main(float4 p : POSITION) : POSITION {\n  return mul(p, World)\n}\n", 4,
       "}", "X3000"},
      {"UnknownFunction", "vs_3_0", "float4 main(float4 p : POSITION) : POSITION {\n\n  return frobnicate(p);\n}\n", 3,
       "frobnicate", ""},
      {"MacrosKeepTheLines", "ps_2_0",
       kPrologue + "float4 main(float2 uv : TEXCOORD0) : COLOR {\n#ifdef USE_FOG\n  return SCALE * Fgo;\n#endif\n}\n", 6,
       "Fgo", "X3004", kMacros},
  };
}

// GoogleTest finds this by argument type and prints the label in failure messages instead of the
// struct's bytes.
void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.label; }

class HlslError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(HlslError, ReportsLineAndColumnOfTheTextAsGiven) {
  const ErrorCase &c = GetParam();
  const Compiled out = Compile(c.source, c.profile, "main", c.defines);
  EXPECT_TRUE(FAILED(out.hr));
  EXPECT_TRUE(out.tokens.empty());
  ASSERT_FALSE(out.errors.empty());
  // Searching backwards from position 0 can match only at the very start, so this demands that the
  // messages begin with "memory(".
  EXPECT_EQ(out.errors.rfind("memory(", 0), 0u) << out.errors;
  EXPECT_NE(out.errors.find("): error X"), std::string::npos) << out.errors;
  if (*c.code) {
    EXPECT_NE(out.errors.find(std::string("error ") + c.code + ":"), std::string::npos) << out.errors;
  }
  const auto locations = Locations(out.errors);
  // Must stop the test here, because front() on an empty list is undefined.
  ASSERT_FALSE(locations.empty()) << out.errors;
  // Just the first location is compared, so further errors caused by the same mistake do no harm.
  const auto [line, column] = locations.front();
  EXPECT_EQ(line, c.line) << out.errors;
  const std::string quoted = SourceLine(c.source, line);
  // A column of 0 would wrap around in the subtraction below and make substr throw.
  ASSERT_GE(column, 1u);
  // The column counts from 1 and the string from 0. In the first case Tnit stands at column 31 of
  // its line, so the four characters from index 30 must spell it. In the macro case Fgo must be
  // found at column 18, its place before SCALE is expanded.
  EXPECT_EQ(quoted.substr(column - 1, c.quoted.size()), c.quoted) << out.errors;
}

// The label becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, HlslError, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ErrorCase> &info) { return info.param.label; });

TEST(HlslRequest, BadProfilesAndEntriesAreClearErrors) {
  const std::string source = "float4 main(float4 c : COLOR0) : COLOR { return c; }\n";
  struct Case {
    const char *profile;
    const char *entry;
    const char *expect;
  };
  // The first three fail on the profile while the entry is good, and the last two on the entry
  // while the profile is good. vs_1_4 is among them because version 1.4 exists for pixel shaders
  // alone.
  for (const Case &c : {Case{"ps_4_0", "main", "unknown profile 'ps_4_0'"}, Case{"gs_2_0", "main", "unknown profile"},
                        Case{"vs_1_4", "main", "unknown profile"}, Case{"ps_2_0", "missing", "X3501"},
                        Case{"ps_2_0", "", "no entry point"}}) {
    const Compiled out = Compile(source, c.profile, c.entry);
    EXPECT_TRUE(FAILED(out.hr)) << c.profile << " " << c.entry;
    EXPECT_TRUE(out.tokens.empty());
    EXPECT_NE(out.errors.find(c.expect), std::string::npos) << c.profile << " " << c.entry << ": " << out.errors;
  }
  // The source must suit the stage: the pixel text returns a COLOR, while a vertex program has to
  // write a POSITION.
  for (const char *profile : {"vs_1_1", "vs_2_a", "ps_2_b", "ps_1_1"}) {
    const bool pixel = profile[0] == 'p';
    const std::string body = pixel ? source : "float4 main(float4 p : POSITION) : POSITION { return p; }\n";
    EXPECT_EQ(Compile(body, profile).hr, D3D_OK) << profile;
  }
}

TEST(HlslRequest, NullArgumentsAreRefusedAndOutputsCleared) {
  // Values that are not null and are never followed. They show that the refused call itself
  // cleared the outputs.
  LPD3DXBUFFER code = reinterpret_cast<LPD3DXBUFFER>(0x1), errors = reinterpret_cast<LPD3DXBUFFER>(0x1);
  LPD3DXCONSTANTTABLE table = reinterpret_cast<LPD3DXCONSTANTTABLE>(0x1);
  EXPECT_EQ(D3DXCompileShader(nullptr, 10, nullptr, nullptr, "main", "ps_2_0", 0, &code, &errors, &table),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(code, nullptr);
  EXPECT_EQ(errors, nullptr);
  EXPECT_EQ(table, nullptr);
  // There is nowhere to put the code here. The text "x" would not compile either, so INVALIDCALL
  // instead of E_FAIL shows that the arguments are checked first.
  EXPECT_EQ(D3DXCompileShader("x", 1, nullptr, nullptr, "main", "ps_2_0", 0, nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  // Without an error buffer a failure still fails.
  EXPECT_EQ(D3DXCompileShader("float4 main(", 12, nullptr, nullptr, "main", "ps_2_0", 0, &code, nullptr, nullptr),
            E_FAIL);
  EXPECT_EQ(code, nullptr);
}

TEST(HlslRequest, AZeroByteEndsTheTextAndAFailureIsNotCached) {
  const std::string good = "float4 main(float4 c : COLOR0) : COLOR { return c; }\n";
  // The length is passed because a plain C string would end at the zero. It counts that zero and
  // the 24 characters after it.
  std::string padded = good + std::string("\0garbage that is not HLSL", 25);
  LPD3DXBUFFER code = nullptr;
  ASSERT_EQ(D3DXCompileShader(padded.data(), static_cast<UINT>(padded.size()), nullptr, nullptr, "main", "ps_2_0", 0,
                              &code, nullptr, nullptr),
            D3D_OK);
  code->Release();
  const std::string broken = "float4 main(float4 c : COLOR0) : COLOR { return c }\n";
  // The semicolon after "return c" is missing. Repeating the request must give the same failure
  // with its messages, not an empty result remembered from the first time.
  EXPECT_EQ(Compile(broken, "ps_2_0").hr, E_FAIL);
  EXPECT_EQ(Compile(broken, "ps_2_0").hr, E_FAIL);
  EXPECT_FALSE(Compile(broken, "ps_2_0").errors.empty());
}

// Serves one named file and counts what is open.
struct OneFileInclude final : ID3DXInclude {
  std::string name, text;
  // Goes up with a successful Open and down with Close, so 0 after a compile means the two were
  // paired.
  int open = 0;
  HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR file, LPCVOID, LPCVOID *data, UINT *bytes) override {
    // A refused name leaves the count and both outputs as they were, and no Close is owed for it.
    if (name != file) return E_FAIL;
    ++open;
    *data = text.data();
    *bytes = static_cast<UINT>(text.size());
    return D3D_OK;
  }
  // Open lent a pointer into text and made no copy, so there is nothing to free. In return, text
  // must not change while the file is open.
  HRESULT Close(LPCVOID) override {
    --open;
    return D3D_OK;
  }
};

TEST(HlslRequest, IncludesComeFromTheHandler) {
  OneFileInclude include;
  include.name = "common.h";
  include.text = "float4 Tint : register(c5);\n";
  const std::string source = "#include \"common.h\"\nfloat4 main(float4 c : COLOR0) : COLOR { return c * Tint; }\n";
  LPD3DXBUFFER code = nullptr, errors = nullptr;
  // The messages are streamed only if the assertion fails, and the buffer may be null then.
  ASSERT_EQ(D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, &include, "main", "ps_2_0", 0,
                              &code, &errors, nullptr),
            D3D_OK)
      << (errors ? static_cast<const char *>(errors->GetBufferPointer()) : "");
  EXPECT_EQ(include.open, 0);
  CompiledProgram program;
  ASSERT_TRUE(DecodeProgram(static_cast<const DWORD *>(code->GetBufferPointer()), code->GetBufferSize() / 4, &program));
  ASSERT_EQ(program.constants.size(), 1u);
  // Tint is declared nowhere but in the included file, so register 5 can only have come from
  // there.
  EXPECT_EQ(program.constants[0].firstRegister, 5u);
  code->Release();
  // The handler is asked again: what it serves may have changed.
  include.text = "float4 Tint : register(c7);\n";
  // The main text, profile and entry are the same as before. A result stored under those alone
  // would still say register 5.
  ASSERT_EQ(D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, &include, "main", "ps_2_0", 0,
                              &code, nullptr, nullptr),
            D3D_OK);
  ASSERT_TRUE(DecodeProgram(static_cast<const DWORD *>(code->GetBufferPointer()), code->GetBufferSize() / 4, &program));
  EXPECT_EQ(program.constants.at(0).firstRegister, 7u);
  code->Release();
  // A file the handler does not know is an error.
  include.name = "other.h";
  // The source still asks for common.h, which Open now refuses.
  EXPECT_TRUE(FAILED(D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, &include, "main",
                                       "ps_2_0", 0, &code, nullptr, nullptr)));
  // The variable still held the buffer released above, so null shows that the failing call cleared
  // it.
  EXPECT_EQ(code, nullptr);
}

TEST(HlslRequest, AnErrorInAnIncludedFileNamesThatFile) {
  OneFileInclude include;
  include.name = "common.h";
  include.text = "float4 Tint : register(c5);\n\nfloat4 Shade(float4 c) { return c * Tnit; }\n";
  const std::string source =
      "// shading\n#include \"common.h\"\nfloat4 main(float4 c : COLOR0) : COLOR { return Shade(c) + Glow; }\n";
  LPD3DXBUFFER code = nullptr, errors = nullptr;
  // Both mistakes must come out of one call, so the compiler has to go on after the error in the
  // included file.
  EXPECT_TRUE(FAILED(D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, &include, "main",
                                       "ps_2_0", 0, &code, &errors, nullptr)));
  EXPECT_EQ(code, nullptr);
  ASSERT_NE(errors, nullptr);
  const std::string text = static_cast<const char *>(errors->GetBufferPointer());
  errors->Release();
  // The file must be closed on the failing path too.
  EXPECT_EQ(include.open, 0);
  // The included file's line and column are its own; the main text's error keeps its place.
  EXPECT_NE(text.find("common.h(3,37): error X3004:"), std::string::npos) << text;
  EXPECT_NE(text.find("memory(3,60): error X3004:"), std::string::npos) << text;
}

TEST(HlslRequest, IncludesAreReportedNotRead) {
  // Compile passes no include handler, so the #include has nothing to answer it and must end in a
  // message.
  const Compiled out = Compile("#include \"common.h\"\nfloat4 main(float4 c : COLOR0) : COLOR { return c; }\n",
                               "ps_2_0");
  EXPECT_TRUE(FAILED(out.hr));
  EXPECT_FALSE(out.errors.empty());
}

}  // namespace
}  // namespace fernmoor::hlsl::testing
