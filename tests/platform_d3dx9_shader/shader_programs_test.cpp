// Whole shader programs: the overlay conversion shader, typical vertex and pixel shaders, and the
// file and resource forms of the assembler.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../Support/ParamName.h"
#include "ShaderTestUtil.h"

namespace {

// The wallpaper overlay's conversion from the scene colour to packed Y, V, U bytes: red gets
// Y = 0.257 r + 0.504 g + 0.098 b + 0.0625, green V = 0.439 r - 0.368 g - 0.071 b + 0.5, blue
// U = -0.148 r - 0.291 g + 0.439 b + 0.5, alpha 1. ps_1_1 writes only .rgb, .a or all of a register,
// so each row goes through a one-channel mask constant.
const char kOverlayShader[] =
    "ps_1_1\n"
    "def c0, 0.257, 0.504, 0.098, 0.0\n"     // Y row
    "def c1, 0.439, -0.368, -0.071, 0.0\n"   // V row
    "def c2, -0.148, -0.291, 0.439, 0.0\n"   // U row
    "def c3, 0.0625, 0.5, 0.5, 1.0\n"        // offsets and alpha
    "def c4, 1.0, 0.0, 0.0, 0.0\n"
    "def c5, 0.0, 1.0, 0.0, 0.0\n"
    "def c6, 0.0, 0.0, 1.0, 0.0\n"
    "tex t0\n"
    "dp3 r0, t0, c0\n"
    "mul r0, r0, c4\n"
    "dp3 r1, t0, c1\n"
    "mad r0, r1, c5, r0\n"
    "dp3 r1, t0, c2\n"
    "mad r0, r1, c6, r0\n"
    "add r0.rgb, r0, c3\n"
    "+mov r0.a, c3.a\n";

TEST(ShaderPrograms, OverlayConversionShaderAssembles) {
  AssembleResult r = AssembleText(kOverlayShader);
  ASSERT_EQ(r.hr, S_OK) << r.errors;
  // version, 7 defs of 6 tokens, tex (2), 3 dp3 + mul + add (4 each), 2 mad (5), co-issued mov (3), end
  ASSERT_EQ(r.tokens.size(), 1u + 7 * 6 + 2 + 5 * 4 + 2 * 5 + 3 + 1);
  EXPECT_EQ(r.tokens[0], 0xFFFF0101u);
  // The version token and seven defs of six tokens fill places 0 to 42, so the first instruction
  // starts at 43.
  EXPECT_EQ(r.tokens[43], 0x00000042u);  // tex t0
  // These are the co-issued mov, its destination r0.a, its source c3.a and the end token. The
  // leading 4 of the first one is the co-issue flag that the plus sign in the source asks for.
  EXPECT_EQ(Hex({r.tokens.end() - 4, r.tokens.end()}), Hex({0x40000001, 0x80080000, 0xA0FF0003, 0x0000FFFF}));
  // The function gets no length and has to find the end by walking the tokens. The answer is in
  // bytes: 79 tokens give 316.
  EXPECT_EQ(D3DXGetShaderSize(r.tokens.data()), r.tokens.size() * sizeof(DWORD));
}

// Each program must begin with its version and a line break, since the test name is cut from that
// first line. A program's place in the table is part of its test name as well, so adding one at
// the end keeps the existing names.
const char *const kTypicalShaders[] = {
    // transformed, lit, textured vertex
    "vs_1_1\n"
    "dcl_position v0\ndcl_normal v1\ndcl_texcoord0 v2\n"
    "m4x4 oPos, v0, c0\n"
    "dp3 r0.x, v1, c4\n"
    "max r0.x, r0.x, c5.x\n"
    "mul oD0, r0.x, c6\n"
    "mov oT0.xy, v2\n"
    "dp4 r1.z, v0, c2\n"
    "mad oFog, r1.z, c7.x, c7.y\n",
    // skinned vertex through an address register
    "vs_1_1\n"
    "dcl_position v0\ndcl_blendindices v1\ndcl_blendweight v2\n"
    "mul r0.x, v1.x, c8.w\n"
    "mov a0.x, r0.x\n"
    "m4x3 r1.xyz, v0, c[a0.x + 10]\n"
    "mov r1.w, c8.y\n"
    "m4x4 oPos, r1, c0\n",
    // ps_2_0 diffuse times texture with an alpha test threshold
    "ps_2_0\n"
    "dcl t0.xy\ndcl v0\ndcl_2d s0\n"
    "def c0, 0.5, 0, 0, 0\n"
    "texld r0, t0, s0\n"
    "mul r0, r0, v0\n"
    "sub r1, r0.a, c0.x\n"
    "texkill r1\n"
    "mov oC0, r0\n",
    // vs_3_0 with a loop over lights and an output declaration
    "vs_3_0\n"
    "dcl_position v0\ndcl_normal v1\n"
    "dcl_position o0\ndcl_color o1\n"
    "defi i0, 4, 0, 1, 0\n"
    "def c100, 0, 0, 0, 0\n"
    "m4x4 o0, v0, c0\n"
    "mov r0, c100\n"
    "loop aL, i0\n"
    "  dp3 r1.x, v1, c[aL + 10]\n"
    "  max r1.x, r1.x, c100.x\n"
    "  mad r0, r1.x, c[aL + 20], r0\n"
    "endloop\n"
    "mov o1, r0\n",
    // ps_3_0 with predication and dynamic branches
    "ps_3_0\n"
    "dcl_texcoord0 v0.xy\ndcl vFace\ndcl_2d s0\n"
    "def c0, 0, 1, 0.5, 2\n"
    "texld_pp r0, v0, s0\n"
    "setp_lt p0, vFace, c0.x\n"
    "(p0) mul r0.rgb, r0, c0.z\n"
    "if_gt r0.a, c0.z\n"
    "  mov r0.a, c0.y\n"
    "else\n"
    "  mov r0.a, c0.x\n"
    "endif\n"
    "mov oC0, r0\n",
    // ps_1_4 with two phases
    "ps_1_4\n"
    "texld r0, t0\n"
    "texcrd r1.rgb, t1\n"
    "dp3 r1, r0_bx2, r1\n"
    "phase\n"
    "texld r2, r1\n"
    "mul r0, r2, r0.a\n",
};

// Holds no state; the parameter is a pointer to one of the string literals in the table, which
// live as long as the program.
class TypicalShader : public testing::TestWithParam<const char *> {};

// Checks no exact tokens, just that the program assembles and that the size and version functions
// agree with the assembler's output. On failure the whole source is printed with the error text,
// because the test name shows little more than the version.
TEST_P(TypicalShader, AssemblesAndItsSizeIsFound) {
  AssembleResult r = AssembleText(GetParam());
  ASSERT_EQ(r.hr, S_OK) << GetParam() << "\n" << r.errors;
  EXPECT_EQ(D3DXGetShaderSize(r.tokens.data()), r.tokens.size() * sizeof(DWORD));
  EXPECT_EQ(D3DXGetShaderVersion(r.tokens.data()), r.tokens[0]);
}

// Named by version and row: "ps_1_4_12".
INSTANTIATE_TEST_SUITE_P(Programs, TypicalShader, testing::ValuesIn(kTypicalShaders),
                         [](const testing::TestParamInfo<const char *> &info) {
                           // The index counts from 0 through the whole table, which keeps the two
                           // vs_1_1 programs apart; test names within a suite must be unique.
                           const std::string text = info.param;
                           return ParamName(text.substr(0, text.find('\n'))) + "_" + std::to_string(info.index);
                         });

// A directory of its own for each test case.
class ShaderFiles : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test processes that run at the same time out of each other's
    // directories.
    m_dir = std::filesystem::path(testing::TempDir()) /
            ("d3dx9_shader_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    // Process ids are reused, so files of an earlier run that ended before TearDown could still be
    // here.
    std::filesystem::remove_all(m_dir);
    // Creates the test's directory along with lib.
    std::filesystem::create_directories(m_dir / "lib");
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  // The name may contain a directory, but it has to exist already, as lib does, because opening a
  // stream creates none. The stream is a temporary that is flushed and closed at the end of its
  // statement, so the assembler can read the whole file once the path is returned. Binary mode
  // keeps line ends as written.
  std::string Write(const std::string &name, const std::string &text) {
    std::filesystem::path path = m_dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  std::filesystem::path m_dir;
};

TEST_F(ShaderFiles, AssemblesAFileAndFindsIncludesNextToTheIncludingFile) {
  // more.inc exists in lib and not beside Overlay.psh. The nested include therefore resolves only
  // if the search starts from the directory of colours.inc, the file that contains the directive.
  Write("lib/colours.inc", "#include \"more.inc\"\n");
  Write("lib/more.inc", "def c1, 1, 1, 1, 1\n");
  std::string path = Write("Overlay.psh", std::string(kOverlayShader) + "#include \"lib/colours.inc\"\n");
  LPD3DXBUFFER shader = nullptr;
  LPD3DXBUFFER errors = nullptr;
  ASSERT_EQ(D3DXAssembleShaderFromFileA(path.c_str(), nullptr, nullptr, 0, &shader, &errors), S_OK)
      << (errors ? static_cast<const char *>(errors->GetBufferPointer()) : "");
  // A clean run creates no error buffer, so there is none to release.
  EXPECT_EQ(errors, nullptr);
  // The same program with the included line written out in place; both ways must give identical
  // tokens.
  AssembleResult direct = AssembleText(std::string(kOverlayShader) + "def c1, 1, 1, 1, 1\n");
  ASSERT_EQ(shader->GetBufferSize(), direct.tokens.size() * sizeof(DWORD));
  EXPECT_EQ(std::memcmp(shader->GetBufferPointer(), direct.tokens.data(), shader->GetBufferSize()), 0);
  // Comes after the comparison, because GetBufferPointer points into memory that the buffer owns.
  shader->Release();
}

TEST_F(ShaderFiles, ErrorsNameTheFileAndMissingFilesFailCleanly) {
  std::string path = Write("bad.vsh", "vs_1_1\n\nmov r0, x7\n");
  LPD3DXBUFFER shader = nullptr;
  LPD3DXBUFFER errors = nullptr;
  EXPECT_EQ(D3DXAssembleShaderFromFileA(path.c_str(), nullptr, nullptr, 0, &shader, &errors), D3DXERR_INVALIDDATA);
  EXPECT_EQ(shader, nullptr);
  ASSERT_NE(errors, nullptr);
  EXPECT_EQ(std::string(static_cast<const char *>(errors->GetBufferPointer())),
            path + "(3,9): error X5202: invalid register 'x7' in vs_1_1\n");
  errors->Release();

  std::string missing = (m_dir / "missing.psh").string();
  // A main file that cannot be opened has a result code of its own, and its message has no
  // position because no line was read. A missing include, tested below, counts as invalid data and
  // is reported at the line of its directive.
  EXPECT_EQ(D3DXAssembleShaderFromFileA(missing.c_str(), nullptr, nullptr, 0, &shader, &errors), D3DERR_NOTFOUND);
  EXPECT_EQ(shader, nullptr);
  ASSERT_NE(errors, nullptr);
  EXPECT_EQ(std::string(static_cast<const char *>(errors->GetBufferPointer())),
            missing + ": error X1000: cannot open the file\n");
  errors->Release();

  Write("inc.vsh", "vs_1_1\n#include \"nowhere.inc\"\n");
  EXPECT_EQ(D3DXAssembleShaderFromFileA((m_dir / "inc.vsh").c_str(), nullptr, nullptr, 0, &shader, &errors),
            D3DXERR_INVALIDDATA);
  ASSERT_NE(errors, nullptr);
  // Searches for part of the text, so what stands before the position and after the file name is
  // left open.
  EXPECT_NE(std::string(static_cast<const char *>(errors->GetBufferPointer())).find("(2,1): error X1000: cannot open include file 'nowhere.inc'"),
            std::string::npos);
  errors->Release();
}

// Assembles a resource of the test program; the error text or an empty string.
std::string AssembleResource(LPCSTR name, std::vector<DWORD> *tokens = nullptr, HRESULT *result = nullptr) {
  LPD3DXBUFFER shader = nullptr;
  LPD3DXBUFFER errors = nullptr;
  HRESULT hr = D3DXAssembleShaderFromResourceA(nullptr, name, nullptr, nullptr, 0, &shader, &errors);
  // Both out parameters are optional. The tokens are left untouched when no shader was made, while
  // the result is stored either way.
  if (result) *result = hr;
  if (shader && tokens) {
    const DWORD *words = static_cast<const DWORD *>(shader->GetBufferPointer());
    // GetBufferSize counts bytes, so it is divided by the token size to find the end.
    tokens->assign(words, words + shader->GetBufferSize() / sizeof(DWORD));
  }
  // Copies the text before the buffer is released, since the pointer would dangle afterwards.
  std::string text = errors ? static_cast<const char *>(errors->GetBufferPointer()) : "";
  if (shader) shader->Release();
  if (errors) errors->Release();
  return text;
}

TEST(ShaderResources, ThePlayersOverlayShaderAssemblesFromItsResource) {
  std::vector<DWORD> tokens;
  // Starts as a failure, so the check for S_OK passes only if the helper stored the call's result.
  HRESULT hr = E_FAIL;
  EXPECT_EQ(AssembleResource("Overlay.psh", &tokens, &hr), "");
  ASSERT_EQ(hr, S_OK);
  // Ties the resource to the string in this file: a change to one that alters the tokens must be
  // made in the other too.
  EXPECT_EQ(Hex(tokens), Hex(AssembleText(kOverlayShader).tokens));
}

TEST(ShaderResources, IncludesAreFurtherResourcesAndErrorsNameTheResource) {
  std::vector<DWORD> tokens;
  HRESULT hr = E_FAIL;
  EXPECT_EQ(AssembleResource("transform.vsh", &tokens, &hr), "");
  ASSERT_EQ(hr, S_OK);
  // The expected tokens come from a single text without includes, so the resource must expand to
  // the same program.
  EXPECT_EQ(Hex(tokens), Hex(AssembleText("vs_1_1\ndcl_position v0\nm4x4 oPos, v0, c0\nmov oD0, c4\n").tokens));
  // MAKEINTRESOURCEA packs a number into the pointer, so the name cannot be read as a string. The
  // message writes it as #7 instead.
  EXPECT_EQ(AssembleResource(MAKEINTRESOURCEA(7), nullptr, &hr),
            "#7(3,9): error X5202: register 't9' is out of range: ps_1_1 has t0 to t3\n");
  EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
}

TEST(ShaderResources, AMissingResourceFailsWithAnErrorText) {
  // Starts as a non-null dummy, so the null check below shows that the failing call cleared it.
  LPD3DXBUFFER shader = reinterpret_cast<LPD3DXBUFFER>(1);
  LPD3DXBUFFER errors = nullptr;
  EXPECT_EQ(D3DXAssembleShaderFromResourceA(nullptr, "NoSuchShader.psh", nullptr, nullptr, 0, &shader, &errors),
            D3DXERR_INVALIDDATA);
  EXPECT_EQ(shader, nullptr);
  ASSERT_NE(errors, nullptr);
  EXPECT_EQ(std::string(static_cast<const char *>(errors->GetBufferPointer())),
            "NoSuchShader.psh: error X1000: cannot find the resource\n");
  errors->Release();
  // A null name is a wrong call, not a resource that was not found, so the code differs from the
  // one above. The error pointer is null here, which the call has to accept.
  EXPECT_EQ(D3DXAssembleShaderFromResourceA(nullptr, nullptr, nullptr, nullptr, 0, &shader, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
