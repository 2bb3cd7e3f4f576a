/*
 * Feeds Direct3D 9 shader text to the assembler and compares the tokens that come back with words
 * written out by hand. A table of statements drives one parameterised test, which wraps a row in a
 * version line and strips the version and end tokens from the result before comparing. The
 * separate tests cover what the table does not: version spellings, layout, the preprocessor,
 * include handlers, refused arguments and where the text ends. Most go through AssembleText, whose
 * result carries an HRESULT, the tokens and the error text; those about raw pointers and lengths
 * call the D3DX functions directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Support/ParamName.h"
#include "ShaderTestUtil.h"

namespace {

// One row of the table. In "mov r0, r1.yzxw" the swizzle byte is 0xC9: read from the low end, two
// bits per component, it is 1, 2, 0, 3, so y, z, x, w. A short swizzle repeats its last component,
// so .xy becomes x, y, y, y, which is 0x54.
struct InstructionCase {
  const char *version;
  // Statements are separated by a newline; the test adds the one after the version and the one at
  // the end.
  const char *text;                 // one or more statements after the version line
  // From shader model 2 on, the length counts the tokens after the instruction token. "mov r0,
  // c[a0.y + 10]" has 3: destination, source and the address register's own token. vs_1_1 has no
  // such extra token; there bit 13 of the source alone marks relative addressing. Register types
  // from 8 up spill into bits 11-12: s0 is 0xA00F0800, 2 from the high bits plus 8 from bit 11, so
  // type 10. Bit 28 of an instruction marks a predicate, bit 30 a co-issued ps_1_x instruction,
  // and a comparison such as _lt sits from bit 16.
  std::vector<DWORD> expected;      // the tokens between the version token and the end token
};

// Expected words written from the Direct3D 9 token layout: opcode in bits 0-15, length in 24-27
// (shader model 2 and later), parameter tokens with bit 31 set, register type in bits 28-30 and
// 11-12, write mask 16-19, result modifier 20-23, shift 24-27, swizzle 16-23, source modifier 24-27.
const InstructionCase kInstructionCases[] = {
    // vs_1_1: no instruction lengths
    {"vs_1_1", "mov oPos, v0", {0x00000001, 0xC00F0000, 0x90E40000}},
    {"vs_1_1", "m4x4 oPos, v0, c0", {0x00000014, 0xC00F0000, 0x90E40000, 0xA0E40000}},
    {"vs_1_1", "dcl_position v0", {0x0000001F, 0x80000000, 0x900F0000}},
    {"vs_1_1", "dcl_texcoord1 v3", {0x0000001F, 0x80010005, 0x900F0003}},
    {"vs_1_1", "mov oT0.xy, v2", {0x00000001, 0xE0030000, 0x90E40002}},
    {"vs_1_1", "mov oD0, c[a0.x + 4]", {0x00000001, 0xD00F0000, 0xA0E42004}},
    {"vs_1_1", "mov oD1, c[12 + a0.x]", {0x00000001, 0xD00F0001, 0xA0E4200C}},
    {"vs_1_1", "mov oFog, r0.x", {0x00000001, 0xC00F0001, 0x80000000}},
    {"vs_1_1", "mov oPts.x, r1.w", {0x00000001, 0xC0010002, 0x80FF0001}},
    {"vs_1_1", "mov a0.x, c0.x", {0x00000001, 0xB0010000, 0xA0000000}},
    {"vs_1_1", "mov r0, r1.yzxw", {0x00000001, 0x800F0000, 0x80C90001}},
    {"vs_1_1", "mov r0, r1.xy", {0x00000001, 0x800F0000, 0x80540001}},
    {"vs_1_1", "mov r0, -r1.zw", {0x00000001, 0x800F0000, 0x81FE0001}},
    {"vs_1_1", "mad r0.xyz, v1, c4.x, -c5", {0x00000004, 0x80070000, 0x90E40001, 0xA0000004, 0xA1E40005}},
    {"vs_1_1", "def c95, 1, -0.5, 2.5e1, .25",
     {0x00000051, 0xA00F005F, 0x3F800000, 0xBF000000, 0x41C80000, 0x3E800000}},
    {"vs_1_1", "expp r0.y, r1.x", {0x0000004E, 0x80020000, 0x80000001}},
    {"vs_1_1", "nop", {0x00000000}},
    // vs_2_0 and vs_2_x: lengths, relative address tokens, flow control
    {"vs_2_0", "dcl_normal v1", {0x0200001F, 0x80000003, 0x900F0001}},
    {"vs_2_0", "mov r0, c[a0.y + 10]", {0x03000001, 0x800F0000, 0xA0E4200A, 0xB0550000}},
    {"vs_2_0", "mov r0, c[aL + 2]", {0x03000001, 0x800F0000, 0xA0E42002, 0xF0000800}},
    {"vs_2_0", "mova a0.x, r0.x", {0x0200002E, 0xB0010000, 0x80000000}},
    {"vs_2_0", "defi i0, 3, 0, -1, 0x10", {0x05000030, 0xF00F0000, 3, 0, 0xFFFFFFFF, 16}},
    {"vs_2_0", "defb b1, true", {0x0200002F, 0xE00F0801, 1}},
    {"vs_2_0", "loop aL, i0\nendloop", {0x0200001B, 0xF0E40800, 0xF0E40000, 0x0000001D}},
    {"vs_2_0", "rep i1\nendrep", {0x01000026, 0xF0E40001, 0x00000027}},
    {"vs_2_0", "if b0\nelse\nendif", {0x01000028, 0xE0E40800, 0x0000002A, 0x0000002B}},
    {"vs_2_0", "if !b2\nendif", {0x01000028, 0xEDE40802, 0x0000002B}},
    {"vs_2_0", "call l0\nret\nlabel l0\nret", {0x01000019, 0xA0E41000, 0x0000001C, 0x0100001E, 0xA0E41000, 0x0000001C}},
    {"vs_2_0", "callnz l1, b3", {0x0200001A, 0xA0E41001, 0xE0E40803}},
    {"vs_2_0", "sincos r0.xy, r1.x, c0, c1", {0x04000025, 0x80030000, 0x80000001, 0xA0E40000, 0xA0E40001}},
    {"vs_2_0", "sgn r0, r1, r2, r3", {0x04000022, 0x800F0000, 0x80E40001, 0x80E40002, 0x80E40003}},
    {"vs_2_0", "nrm r0.xyz, r1\npow r2.x, r1.x, c0.y",
     {0x02000024, 0x80070000, 0x80E40001, 0x03000020, 0x80010002, 0x80000001, 0xA0550000}},
    {"vs_2_x", "if_lt r0.x, c0.y\nendif", {0x02040029, 0x80000000, 0xA0550000, 0x0000002B}},
    {"vs_2_x", "rep i0\nbreak_ge r1.x, r2.x\nbreak\nendrep",
     {0x01000026, 0xF0E40000, 0x0203002D, 0x80000001, 0x80000002, 0x0000002C, 0x00000027}},
    {"vs_2_x", "setp_ne p0, r0, c1", {0x0305005E, 0xB00F1000, 0x80E40000, 0xA0E40001}},
    {"vs_2_x", "(p0) add r0, r1, r2", {0x14000002, 0x800F0000, 0xB0E41000, 0x80E40001, 0x80E40002}},
    {"vs_2_x", "(!p0.x) mov r0, r1", {0x13000001, 0x800F0000, 0xBD001000, 0x80E40001}},
    {"vs_2_x", "breakp p0.y", {0x01000060, 0xB0551000}},
    // vs_3_0: output registers, relative outputs and inputs, vertex texture fetch
    {"vs_3_0", "dcl_texcoord2 o3.xy", {0x0200001F, 0x80020005, 0xE0030003}},
    {"vs_3_0", "dcl_position o0\ndcl_psize o1.x", {0x0200001F, 0x80000000, 0xE00F0000, 0x0200001F, 0x80000004, 0xE0010001}},
    {"vs_3_0", "dcl_2d s0\ntexldl r0, r1, s0",
     {0x0200001F, 0x90000000, 0xA00F0800, 0x0300005F, 0x800F0000, 0x80E40001, 0xA0E40800}},
    {"vs_3_0", "mov o[aL].xy, v[aL]", {0x04000001, 0xE0032000, 0xF0000800, 0x90E42000, 0xF0000800}},
    {"vs_3_0", "sincos r0.xy, r1.w", {0x02000025, 0x80030000, 0x80FF0001}},
    {"vs_3_0", "mov_sat r0, -r1_abs", {0x02000001, 0x801F0000, 0x8CE40001}},
    // ps_1_1 .. ps_1_3: texture instructions, modifiers, co-issue
    {"ps_1_1", "tex t0", {0x00000042, 0xB00F0000}},
    {"ps_1_1", "texcoord t1", {0x00000040, 0xB00F0001}},
    {"ps_1_1", "tex t0\ntexbem t1, t0", {0x00000042, 0xB00F0000, 0x00000043, 0xB00F0001, 0xB0E40000}},
    {"ps_1_1", "texm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3spec t3, t0, c0",
     {0x00000049, 0xB00F0001, 0xB0E40000, 0x00000049, 0xB00F0002, 0xB0E40000, 0x0000004C, 0xB00F0003, 0xB0E40000,
      0xA0E40000}},
    {"ps_1_1", "texkill t2", {0x00000041, 0xB00F0002}},
    {"ps_1_1", "mul r0, t0, v0", {0x00000005, 0x800F0000, 0xB0E40000, 0x90E40000}},
    {"ps_1_1", "mul r0.rgb, t0, v0\n+mov r0.a, v0.a",
     {0x00000005, 0x80070000, 0xB0E40000, 0x90E40000, 0x40000001, 0x80080000, 0x90FF0000}},
    {"ps_1_1", "add_x2_sat r0, -r0_bx2, t0_bias", {0x00000002, 0x811F0000, 0x85E40000, 0xB2E40000}},
    {"ps_1_1", "mul_d2 r0, 1-r1, c2.b", {0x00000005, 0x8F0F0000, 0x86E40001, 0xA0AA0002}},
    {"ps_1_1", "mul_x4 r0, -t0_bias, c1.a", {0x00000005, 0x820F0000, 0xB3E40000, 0xA0FF0001}},
    {"ps_1_1", "cnd r0, r0.a, t0, t1", {0x00000050, 0x800F0000, 0x80FF0000, 0xB0E40000, 0xB0E40001}},
    {"ps_1_1", "lrp r0, v0, t0, t1", {0x00000012, 0x800F0000, 0x90E40000, 0xB0E40000, 0xB0E40001}},
    {"ps_1_1", "def c0, 1.0, 0.5, -2, 0", {0x00000051, 0xA00F0000, 0x3F800000, 0x3F000000, 0xC0000000, 0x00000000}},
    {"ps_1_2", "cmp r0, r1, t0, c0\ndp4 r1, t0, c1",
     {0x00000058, 0x800F0000, 0x80E40001, 0xB0E40000, 0xA0E40000, 0x00000009, 0x800F0001, 0xB0E40000, 0xA0E40001}},
    {"ps_1_3", "texm3x2pad t1, t0_bx2\ntexm3x2depth t2, t0",
     {0x00000047, 0xB00F0001, 0xB4E40000, 0x00000054, 0xB00F0002, 0xB0E40000}},
    // ps_1_4: texld and texcrd with sources, phases
    {"ps_1_4", "texld r0, t0", {0x00000042, 0x800F0000, 0xB0E40000}},
    {"ps_1_4", "texld r1, t1_dz", {0x00000042, 0x800F0001, 0xB9E40001}},
    {"ps_1_4", "texcrd r1.rgb, t1", {0x00000040, 0x80070001, 0xB0E40001}},
    {"ps_1_4", "texcrd r2.rg, t2_dw.xyw", {0x00000040, 0x80030002, 0xBAF40002}},
    {"ps_1_4", "texld r0, t0\nphase\ntexld r1, r0", {0x00000042, 0x800F0000, 0xB0E40000, 0x0000FFFD, 0x00000042, 0x800F0001, 0x80E40000}},
    {"ps_1_4", "bem r0.rg, r1, r2", {0x00000059, 0x80030000, 0x80E40001, 0x80E40002}},
    {"ps_1_4", "add_x8 r0, r1_x2, -r2_x2", {0x00000002, 0x830F0000, 0x87E40001, 0x88E40002}},
    {"ps_1_4", "texdepth r5", {0x00000057, 0x800F0005}},
    // ps_2_0 and ps_2_x
    {"ps_2_0", "dcl_2d s0", {0x0200001F, 0x90000000, 0xA00F0800}},
    {"ps_2_0", "dcl_cube s3\ndcl_volume s15", {0x0200001F, 0x98000000, 0xA00F0803, 0x0200001F, 0xA0000000, 0xA00F080F}},
    {"ps_2_0", "dcl t0.xy", {0x0200001F, 0x80000000, 0xB0030000}},
    {"ps_2_0", "dcl v1.rgb", {0x0200001F, 0x80000000, 0x90070001}},
    {"ps_2_0", "dcl_centroid t2", {0x0200001F, 0x80000000, 0xB04F0002}},
    {"ps_2_0", "texld r0, t0, s0", {0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40800}},
    {"ps_2_0", "texldp_pp r1, t1, s2", {0x03010042, 0x802F0001, 0xB0E40001, 0xA0E40802}},
    {"ps_2_0", "texldb r1, r2, s1", {0x03020042, 0x800F0001, 0x80E40002, 0xA0E40801}},
    {"ps_2_0", "texkill t0", {0x01000041, 0xB00F0000}},
    {"ps_2_0", "mov oC0, r0", {0x02000001, 0x800F0800, 0x80E40000}},
    {"ps_2_0", "mov oDepth, r0.x", {0x02000001, 0x900F0800, 0x80000000}},
    {"ps_2_0", "dp2add r0, r1, c0, c1.x", {0x0400005A, 0x800F0000, 0x80E40001, 0xA0E40000, 0xA0000001}},
    {"ps_2_0", "def c31, 0, 0, 0, 1", {0x05000051, 0xA00F001F, 0, 0, 0, 0x3F800000}},
    {"ps_2_0", "rcp_pp r0.x, r1.y\nrsq r0.y, r1.x",
     {0x02000006, 0x80210000, 0x80550001, 0x02000007, 0x80020000, 0x80000001}},
    {"ps_2_x", "dsx r0, r1\ndsy r2, r1", {0x0200005B, 0x800F0000, 0x80E40001, 0x0200005C, 0x800F0002, 0x80E40001}},
    {"ps_2_x", "texldd r0, r1, s0, r2, r3",
     {0x0500005D, 0x800F0000, 0x80E40001, 0xA0E40800, 0x80E40002, 0x80E40003}},
    // ps_3_0
    {"ps_3_0", "dcl vPos.xy", {0x0200001F, 0x80000000, 0x90031000}},
    {"ps_3_0", "dcl vFace", {0x0200001F, 0x80000000, 0x900F1001}},
    {"ps_3_0", "dcl_texcoord0_centroid v0.xy", {0x0200001F, 0x80000005, 0x90430000}},
    {"ps_3_0", "dcl_color1 v9", {0x0200001F, 0x8001000A, 0x900F0009}},
    {"ps_3_0", "mov r0, c223", {0x02000001, 0x800F0000, 0xA0E400DF}},
    {"ps_3_0", "loop aL, i0\nadd r0, r0, v[aL]\nendloop",
     {0x0200001B, 0xF0E40800, 0xF0E40000, 0x04000002, 0x800F0000, 0x80E40000, 0x90E42000, 0xF0000800, 0x0000001D}},
};

class InstructionEncoding : public testing::TestWithParam<InstructionCase> {};

// Runs once per table row. The version token is left out of the comparison here;
// VersionTokensInBothSpellings checks it.
TEST_P(InstructionEncoding, GivesTheDocumentedTokens) {
  const InstructionCase &c = GetParam();
  AssembleResult r = AssembleText(std::string(c.version) + "\n" + c.text + "\n");
  ASSERT_EQ(r.hr, S_OK) << c.text << "\n" << r.errors;
  // Without two tokens the range built next, from begin() + 1 to end() - 1, would be invalid.
  // ASSERT leaves the test here, where EXPECT would carry on into it.
  ASSERT_GE(r.tokens.size(), 2u);
  // For the "nop" row the tokens are 0xFFFE0101, 0x00000000, 0x0000FFFF, which leaves the single
  // zero word that the row expects.
  std::vector<DWORD> body(r.tokens.begin() + 1, r.tokens.end() - 1);
  EXPECT_EQ(Hex(body), Hex(c.expected)) << c.version << ": " << c.text;
  EXPECT_EQ(r.tokens.back(), 0x0000FFFFu);
  // Success must also be silent: a message alongside S_OK fails the row.
  EXPECT_TRUE(r.errors.empty());
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// InstructionCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const InstructionCase &c, std::ostream *os) { *os << c.version << ": " << c.text; }

// Named by version and statement: "vs_1_1_mov_oPos_v0".
INSTANTIATE_TEST_SUITE_P(Table, InstructionEncoding, testing::ValuesIn(kInstructionCases),
                         [](const testing::TestParamInfo<InstructionCase> &info) {
                           // GoogleTest requires these names to be unique and made of letters,
                           // digits and underscores, so a row repeated with the same version and
                           // text would clash.
                           return ParamName(std::string(info.param.version) + " " + info.param.text);
                         });

// The high half of the token tells vertex (0xFFFE) from pixel (0xFFFF) shaders; the low half is
// major and minor version, a byte each. The 2_x profiles are encoded as minor version 1, so vs_2_x
// gives 0xFFFE0201.
TEST(ShaderAssembler, VersionTokensInBothSpellings) {
  const struct {
    const char *text;
    DWORD token;
  } cases[] = {
      {"vs_1_1", 0xFFFE0101}, {"vs.1.1", 0xFFFE0101}, {"VS_2_0", 0xFFFE0200}, {"vs_2_x", 0xFFFE0201},
      {"vs.2.x", 0xFFFE0201}, {"vs_3_0", 0xFFFE0300}, {"ps_1_1", 0xFFFF0101}, {"ps.1.2", 0xFFFF0102},
      {"ps_1_3", 0xFFFF0103}, {"ps.1.4", 0xFFFF0104}, {"ps_2_0", 0xFFFF0200}, {"ps_2_x", 0xFFFF0201},
      {"ps_3_0", 0xFFFF0300},
  };
  for (const auto &c : cases) {
    // The leading comment shows that the version statement need not be on the first line of the
    // text.
    AssembleResult r = AssembleText(std::string("; a comment first\n") + c.text + "\n");
    ASSERT_EQ(r.hr, S_OK) << c.text << r.errors;
    // With no instructions the program is just the version token and the end token.
    EXPECT_EQ(Hex(r.tokens), Hex({c.token, 0x0000FFFF})) << c.text;
  }
}

// Compares the results with each other instead of with fixed words. The noisy text mixes CRLF line
// ends, tabs, upper case, both line comment styles, a block comment across two lines and a last
// line without a newline.
TEST(ShaderAssembler, CommentsCaseAndLayoutDoNotChangeTheCode) {
  AssembleResult plain = AssembleText("vs_1_1\ndcl_position v0\nm4x4 oPos, v0, c0\nmov oD0, c4\n");
  AssembleResult noisy = AssembleText(
      "// header\r\n  VS_1_1 ; version\r\n/* a block\n   comment */ DCL_POSITION V0\r\n"
      "\tM4X4 OPOS , V0 , C0 // transform\r\n\r\nmov oD0, c4 ; colour\n; trailing");
  // Success is asserted for both before comparing, since two failed runs could have equal token
  // lists and pass for the wrong reason.
  ASSERT_EQ(plain.hr, S_OK) << plain.errors;
  ASSERT_EQ(noisy.hr, S_OK) << noisy.errors;
  EXPECT_EQ(Hex(plain.tokens), Hex(noisy.tokens));
  // Several statements on one line assemble as on separate lines.
  AssembleResult oneLine = AssembleText("vs_1_1 dcl_position v0 m4x4 oPos, v0, c0 mov oD0, c4");
  // No comma follows "v0", so "m4x4" has to be recognised as the start of a new statement rather
  // than as another operand.
  ASSERT_EQ(oneLine.hr, S_OK) << oneLine.errors;
  EXPECT_EQ(Hex(plain.tokens), Hex(oneLine.tokens));
}

// The lines in skipped branches are not valid statements, so assembling one of them would make the
// whole call fail.
TEST(ShaderAssembler, MacrosFromTheTextAndFromTheCaller) {
  // The entry with a null name ends the list. USE_FOG has a null definition and yet must satisfy
  // "USE_FOG == 1" in the #elif below, so a macro without a value counts as 1.
  const D3DXMACRO defines[] = {{"LIGHT_DIR", "c8"}, {"USE_FOG", nullptr}, {nullptr, nullptr}};
  AssembleResult r = AssembleText(
      "#define WORLDVIEWPROJ c0\n"
      "vs_1_1\n"
      "dcl_position v0\n"
      "m4x4 oPos, v0, WORLDVIEWPROJ\n"
      "dp3 oD0, v0, LIGHT_DIR\n"
      "#ifdef USE_FOG\n"
      "mov oFog, v0.z\n"
      "#else\n"
      "this line is not assembled\n"
      "#endif\n"
      "#if defined(NOT_SET) || 0\n"
      "neither is this one\n"
      "#elif USE_FOG == 1 && !defined NOT_SET\n"
      "mov oT0, v0\n"
      "#endif\n"
      "#undef LIGHT_DIR\n"
      "#ifndef LIGHT_DIR\n"
      "mov oT1, v0\n"
      "#endif\n",
      defines);
  ASSERT_EQ(r.hr, S_OK) << r.errors;
  // LIGHT_DIR shows up as c8 in 0xA0E40008, and v0.z as 0x90AA0000 with z in all four swizzle
  // slots. The last two movs, to oT0 and oT1, prove that the #elif branch was taken and that
  // #undef also removes a macro passed in by the caller.
  std::vector<DWORD> expected = {0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000, 0x00000014, 0xC00F0000, 0x90E40000,
                                 0xA0E40000, 0x00000008, 0xD00F0000, 0x90E40000, 0xA0E40008, 0x00000001, 0xC00F0001,
                                 0x90AA0000, 0x00000001, 0xE00F0000, 0x90E40000, 0x00000001, 0xE00F0001, 0x90E40000,
                                 0x0000FFFF};
  EXPECT_EQ(Hex(r.tokens), Hex(expected));
}

// Conditions compute in 64-bit two's complement: what overflows wraps, never undefined.
TEST(ShaderAssembler, ConditionsThatOverflowWrap) {
  // The reference: the same mov with no condition around it, which is what a true condition must
  // leave.
  const AssembleResult with = AssembleText("vs_1_1\nmov oT0, v0\n");
  ASSERT_EQ(with.hr, S_OK) << with.errors;
  // These hold only if the arithmetic wraps: 4611686018427387904 is 2^62, and doubling it gives
  // 2^63, which wraps to -2^63. That minimum is written as -9223372036854775807 - 1 because its
  // magnitude does not fit in a signed 64-bit number. Dividing it by -1 overflows too and raises a
  // processor exception on x86 if done with the plain instruction, hence the / and % cases.
  const char *const conditions[] = {
      "9223372036854775807 + 1 < 0",
      "1 - -9223372036854775807 < 0",
      "4611686018427387904 * 2 < 0",
      "-(-9223372036854775807 - 1) < 0",
      "(-9223372036854775807 - 1) / -1 < 0",
      "(-9223372036854775807 - 1) % -1 == 0",
  };
  for (const char *condition : conditions) {
    const AssembleResult r = AssembleText(std::string("vs_1_1\n#if ") + condition + "\nmov oT0, v0\n#endif\n");
    ASSERT_EQ(r.hr, S_OK) << condition << "\n" << r.errors;
    // A false condition would still assemble with S_OK but lose the mov, so the tokens have to be
    // compared as well.
    EXPECT_EQ(Hex(r.tokens), Hex(with.tokens)) << condition;
  }
}

// An include handler that serves named texts and records what it was asked.
class CMapInclude : public ID3DXInclude {
 public:
  // Pairs of include name and text. Open hands out pointers into these strings, so the list must
  // not change while an assembly is using it.
  std::vector<std::pair<std::string, std::string>> files;
  // Names in the order they were requested, including those that were not found.
  std::vector<std::string> opened;
  int openCount = 0;
  int closeCount = 0;
  // The parent pointer of each request, at the same index as its name in opened.
  std::vector<LPCVOID> parents;

  // Records the request before searching, so failed lookups count too. Names must match exactly
  // and the first match wins. The text is lent without copying, and its length leaves out the
  // terminating zero. For an unknown name *data and *bytes are left untouched.
  HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID parent, LPCVOID *data, UINT *bytes) override {
    ++openCount;
    opened.push_back(name);
    parents.push_back(parent);
    for (const auto &f : files) {
      if (f.first == name) {
        *data = f.second.data();
        *bytes = static_cast<UINT>(f.second.size());
        return S_OK;
      }
    }
    return E_FAIL;
  }
  // Nothing to free, because the text still belongs to files; only the call is counted.
  HRESULT Close(LPCVOID) override {
    ++closeCount;
    return S_OK;
  }
};

TEST(ShaderAssembler, IncludesGoThroughTheHandler) {
  CMapInclude include;
  // OUT is defined two levels down and used in the main text, so a macro must outlive the include
  // that defined it.
  include.files = {{"consts.inc", "def c7, 0, 0.5, 1, 2\n#include \"nested.inc\"\n"},
                   {"nested.inc", "#define OUT oC0\n"}};
  AssembleResult r = AssembleText("ps_2_0\n#include \"consts.inc\"\nmov OUT, c7\n", nullptr, &include);
  ASSERT_EQ(r.hr, S_OK) << r.errors;
  // The def has length 5, its register plus four floats, and the mov writes 0x800F0800, which is
  // oC0 after OUT is replaced.
  EXPECT_EQ(Hex(r.tokens), Hex({0xFFFF0200, 0x05000051, 0xA00F0007, 0, 0x3F000000, 0x3F800000, 0x40000000, 0x02000001,
                                0x800F0800, 0xA0E40007, 0x0000FFFF}));
  EXPECT_EQ(include.opened, (std::vector<std::string>{"consts.inc", "nested.inc"}));
  // Both lookups succeed here, so equal counts mean that an opened include is also closed.
  EXPECT_EQ(include.openCount, include.closeCount);
  ASSERT_EQ(include.parents.size(), 2u);
  EXPECT_EQ(include.parents[0], nullptr);
  // A nested include is identified by the very pointer that Open returned for the text containing
  // it; the top-level text has a null parent.
  EXPECT_EQ(include.parents[1], include.files[0].second.data());
}

TEST(ShaderAssembler, NullArgumentsAreRefused) {
  // A non-null start value, never dereferenced, so that finding null afterwards proves the failing
  // call cleared it.
  LPD3DXBUFFER shader = reinterpret_cast<LPD3DXBUFFER>(1);
  EXPECT_EQ(D3DXAssembleShader(nullptr, 0, nullptr, nullptr, 0, &shader, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(shader, nullptr);
  // The text and its length are valid here, which leaves the null output pointer as the reason for
  // the refusal.
  EXPECT_EQ(D3DXAssembleShader("vs_1_1", 6, nullptr, nullptr, 0, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXAssembleShaderFromFileA(nullptr, nullptr, nullptr, 0, &shader, nullptr), D3DERR_INVALIDCALL);
}

TEST(ShaderAssembler, TextEndsAtItsLengthOrAtAZeroByte) {
  // The first 17 characters are "ps_1_1", a newline and "mov r0, v0": 6 + 1 + 10. The mov
  // therefore ends exactly at the limit, with no newline after it.
  std::string text = "ps_1_1\nmov r0, v0\ngarbage that is not shader code";
  LPD3DXBUFFER shader = nullptr;
  // The length cuts the garbage off.
  ASSERT_EQ(D3DXAssembleShader(text.c_str(), 17, nullptr, nullptr, 0, &shader, nullptr), S_OK);
  // Five tokens: version, mov, destination, source and end.
  EXPECT_EQ(shader->GetBufferSize(), 5 * sizeof(DWORD));
  shader->Release();
  // The zero is appended as a char because a string literal converted to std::string would stop at
  // it. The size passed below still covers the garbage, so only the zero byte can end the text.
  std::string zero = std::string("ps_1_1\nmov r0, v0\n") + '\0' + "garbage";
  ASSERT_EQ(D3DXAssembleShader(zero.data(), static_cast<UINT>(zero.size()), nullptr, nullptr, 0, &shader, nullptr), S_OK);
  EXPECT_EQ(shader->GetBufferSize(), 5 * sizeof(DWORD));
  shader->Release();
}

}  // namespace
