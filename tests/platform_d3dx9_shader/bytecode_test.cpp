// Reading bytecode: size, version and comment blocks, also for programs the assembler did not make.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ShaderBytecode.h"
#include "ShaderTestUtil.h"

using fernmoor::shader::AppendComment;
using fernmoor::shader::MakeFourCC;

namespace {

TEST(ShaderBytecode, SizeWalksLengthsParametersDefinitionsAndComments) {
  // ps_1_1 keeps no lengths; a def whose constants look like an end token or a parameter must
  // not end or confuse the walk.
  std::vector<DWORD> sm1 = {0xFFFF0101, 0x00000051, 0xA00F0000, 0x0000FFFF, 0xBF800000, 0x80000000, 0x0000FFFF,
                            0x00000001, 0x800F0000, 0xA0E40000};
  AppendComment(sm1, MakeFourCC('T', 'E', 'S', 'T'), "\xFF\xFF\0\0", 4);  // payload 0x0000FFFF
  sm1.push_back(0x0000FFFF);
  EXPECT_EQ(D3DXGetShaderSize(sm1.data()), sm1.size() * sizeof(DWORD));

  // Shader model 2 lengths cover parameter tokens whatever their bits.
  std::vector<DWORD> sm2 = {0xFFFE0200, 0x05000051, 0xA00F0000, 0x0000FFFF, 0x0000FFFE, 0, 0, 0x0000FFFF};
  EXPECT_EQ(D3DXGetShaderSize(sm2.data()), sm2.size() * sizeof(DWORD));

  const DWORD notShader[] = {0x12345678, 0x0000FFFF};
  EXPECT_EQ(D3DXGetShaderSize(notShader), 0u);
  EXPECT_EQ(D3DXGetShaderSize(nullptr), 0u);
  EXPECT_EQ(D3DXGetShaderVersion(nullptr), 0u);
  EXPECT_EQ(D3DXGetShaderVersion(sm2.data()), 0xFFFE0200u);
}

TEST(ShaderBytecode, BoundedReaderStopsAtItsLimit) {
  // A truncated stream (no end token within the limit) has no size.
  const DWORD truncated[] = {0xFFFE0200, 0x02000001, 0x800F0000, 0x90E40000};
  EXPECT_EQ(fernmoor::shader::CShaderTokenReader(truncated, 4).CountTokens(), 0u);
  // A length that runs past the limit.
  const DWORD overlong[] = {0xFFFE0200, 0x0F000001, 0x0000FFFF};
  EXPECT_EQ(fernmoor::shader::CShaderTokenReader(overlong, 3).CountTokens(), 0u);
  const DWORD comment[] = {0xFFFF0200, 0x7FFFFFFE, 0x0000FFFF};
  EXPECT_EQ(fernmoor::shader::CShaderTokenReader(comment, 3).CountTokens(), 0u);
  const DWORD good[] = {0xFFFE0200, 0x02000001, 0x800F0000, 0x90E40000, 0x0000FFFF};
  EXPECT_EQ(fernmoor::shader::CShaderTokenReader(good, 5).CountTokens(), 5u);
}

TEST(ShaderBytecode, ATranslatedProgramTravelsInACommentBlock) {
  AssembleResult r = AssembleText("vs_2_0\ndcl_position v0\nm4x4 oPos, v0, c0\n");
  ASSERT_EQ(r.hr, S_OK) << r.errors;
  const std::string program = "#version 330\nvoid main() { }\n";  // 29 bytes: padded to 8 tokens
  const DWORD tag = MakeFourCC('G', 'L', 'S', 'L');
  std::vector<DWORD> code(r.tokens.begin(), r.tokens.begin() + 1);
  AppendComment(code, MakeFourCC('O', 'T', 'H', 'R'), "x", 1);
  AppendComment(code, tag, program.data(), program.size());
  code.insert(code.end(), r.tokens.begin() + 1, r.tokens.end());
  EXPECT_EQ(code[4], 0x0009FFFEu);  // comment of 9 tokens: the tag and 8 of text
  EXPECT_EQ(D3DXGetShaderSize(code.data()), code.size() * sizeof(DWORD));

  LPCVOID data = nullptr;
  UINT bytes = 0;
  ASSERT_EQ(D3DXFindShaderComment(code.data(), tag, &data, &bytes), D3D_OK);
  EXPECT_EQ(bytes, 32u);
  EXPECT_EQ(std::string(static_cast<const char *>(data), program.size()), program);
  EXPECT_EQ(static_cast<const char *>(data)[program.size()], '\0');  // padding is zero

  EXPECT_EQ(D3DXFindShaderComment(code.data(), MakeFourCC('N', 'O', 'N', 'E'), &data, &bytes), S_FALSE);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(bytes, 0u);
  const DWORD notShader[] = {0x00000001, 0x0000FFFF};
  EXPECT_EQ(D3DXFindShaderComment(notShader, tag, &data, &bytes), D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXFindShaderComment(nullptr, tag, &data, &bytes), D3DERR_INVALIDCALL);
}

}  // namespace
