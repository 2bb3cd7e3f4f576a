/*
 * Checks the messages the shader assembler gives for bad source text, down to line, column and
 * wording. A table pairs short sources with the first line of their error text, and one
 * parameterised test runs each pair through AssembleText. The separate tests that follow cover
 * what a single line cannot show: several errors in one source, places inside include files and
 * macros, failing include handlers, and limits on nesting, expansion and output. Exact texts are
 * compared on purpose, so a reworded message has to be changed here too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "../Support/ParamName.h"
#include "ShaderTestUtil.h"

namespace {

// A row compares only the first error, so its source may go on to cause others without affecting
// the result.
struct ErrorCase {
  const char *source;
  const char *message;  // the whole first error line
};

// Lines and columns count from 1, and "memory" stands where a file name would for text passed in
// directly. Faults of a whole instruction point at its first character, those of an operand at the
// operand, and those of a mask at the letter after the dot. In "mov r0.yx, r1" that is column 8. A
// missing #endif is reported where the text ends.
const ErrorCase kErrorCases[] = {
    // versions
    {"", "memory(1,1): error X5201: missing shader version (vs_x_y or ps_x_y)"},
    {"mov r0, r1\n", "memory(1,1): error X5201: missing shader version (vs_x_y or ps_x_y) before 'mov'"},
    {"\n\n  vs_4_0\n", "memory(3,3): error X5201: unsupported shader version 'vs_4_0'"},
    {"ps_1_0\n", "memory(1,1): error X5201: unsupported shader version 'ps_1_0'"},
    {"vs_2_1\n", "memory(1,1): error X5201: unsupported shader version 'vs_2_1'"},
    {"vs_1_1\nvs_1_1\n", "memory(2,1): error X5201: the shader version may only be given once, at the start"},
    // instructions
    {"vs_1_1\nmov oPos, v0\nfoo r0, r1\n", "memory(3,1): error X5200: unknown instruction 'foo'"},
    {"ps_1_1\nnrm r0, r1\n", "memory(2,1): error X5201: instruction 'nrm' is not supported in ps_1_1"},
    {"ps_2_0\ntex t0\n", "memory(2,1): error X5201: instruction 'tex' is not supported in ps_2_0"},
    {"vs_2_0\nif_gt r0.x, r1.x\n", "memory(2,1): error X5201: instruction 'if_gt' is not supported in vs_2_0"},
    {"vs_2_x\nsetp p0, r0, r1\n",
     "memory(2,1): error X5204: instruction 'setp' needs a comparison (_gt, _ge, _eq, _ne, _lt or _le)"},
    {"vs_1_1\nmov_gt r0, r1\n", "memory(2,1): error X5204: unknown instruction modifier '_gt' on 'mov_gt'"},
    {"vs_1_1\nmov_pp r0, r1\n", "memory(2,1): error X5204: modifier '_pp' is not allowed on 'mov' in vs_1_1"},
    {"ps_2_0\nmul_x2 r0, r1, r2\n", "memory(2,1): error X5204: modifier '_x2' is not allowed on 'mul' in ps_2_0"},
    {"vs_2_0\n+mov r0, r1\n", "memory(2,1): error X2000: co-issue '+' is only allowed in ps_1_1 to ps_1_4"},
    {"vs_2_0\n(p0) mov r0, r1\n", "memory(2,2): error X5202: invalid register 'p0' in vs_2_0"},
    // operands
    {"vs_1_1\nmov r0\n", "memory(2,1): error X5203: instruction 'mov' takes 1 destination and 1 source operand in vs_1_1, not 0"},
    {"vs_1_1\nadd r0, r1, r2, r3\n",
     "memory(2,1): error X5203: instruction 'add' takes 1 destination and 2 source operands in vs_1_1, not 3"},
    {"vs_1_1\nmov r0, r1 ]\n", "memory(2,12): error X2000: unexpected ']' after 'mov'"},
    {"vs_1_1\nmov\n", "memory(2,1): error X5203: instruction 'mov' needs operands"},
    {"vs_3_0\nsincos r0.xy, r1.x, c0, c1\n",
     "memory(2,1): error X5203: instruction 'sincos' takes 1 destination and 1 source operand in vs_3_0, not 3"},
    {"ps_1_1\ndef c0, 1, 2, 3\n", "memory(2,5): error X5203: 'def' needs 4 values"},
    {"ps_1_1\ndef c0, 1, 2, 3, x\n", "memory(2,18): error X5203: invalid number 'x'"},
    {"ps_1_1\ndef r0, 1, 2, 3, 4\n", "memory(2,5): error X5203: 'def' defines a c register, not 'r0'"},
    {"vs_2_0\ndefb b0, 2\n", "memory(2,10): error X5203: 'defb' takes true or false, not '2'"},
    // registers
    {"ps_2_0\nmov r99, c0\n", "memory(2,5): error X5202: register 'r99' is out of range: ps_2_0 has r0 to r11"},
    {"ps_1_1\nmov r2, c0\n", "memory(2,5): error X5202: register 'r2' is out of range: ps_1_1 has r0 to r1"},
    {"vs_1_1\nmov r0, c96\n", "memory(2,9): error X5202: register 'c96' is out of range: vs_1_1 has c0 to c95"},
    {"ps_1_1\nmov r0, q0\n", "memory(2,9): error X5202: invalid register 'q0' in ps_1_1"},
    {"ps_2_0\nmov oPos, r0\n", "memory(2,5): error X5202: invalid register 'oPos' in ps_2_0"},
    {"vs_3_0\nmov oPos, r0\n", "memory(2,5): error X5202: invalid register 'oPos' in vs_3_0"},
    {"ps_2_0\nmov v0, r0\n", "memory(2,5): error X5202: register 'v0' cannot be written in ps_2_0"},
    {"vs_1_1\nmov r0, oPos\n", "memory(2,9): error X5202: register 'oPos' cannot be read in vs_1_1"},
    {"vs_1_1\nmov r0, r\n", "memory(2,9): error X5202: register 'r' needs a number"},
    {"vs_1_1\nmov r0, c[a0.y]\n", "memory(2,11): error X5202: relative addressing through 'a0' is not allowed in vs_1_1"},
    {"vs_1_1\nmov r0, r[a0.x]\n", "memory(2,9): error X5202: relative addressing is not allowed for 'r' in vs_1_1"},
    {"vs_1_1\nmov r0, c[a0.x\n", "memory(2,10): error X2000: missing ']' in 'c'"},
    // masks, swizzles and modifiers
    {"vs_1_1\nmov r0.yx, r1\n", "memory(2,8): error X5204: invalid write mask '.yx'"},
    {"vs_1_1\nmov r0.xx, r1\n", "memory(2,8): error X5204: invalid write mask '.xx'"},
    {"ps_1_1\nmov r0.r, v0\n", "memory(2,5): error X5204: write mask of 'r0' must be .rgb, .a or none in ps_1_1"},
    {"ps_1_3\ndp3 r1.rg, t0, c0\n", "memory(2,5): error X5204: write mask of 'r1' must be .rgb, .a or none in ps_1_3"},
    {"vs_1_1\nmov r0, r1.xq\n", "memory(2,12): error X5204: invalid swizzle '.xq'"},
    {"vs_1_1\nmov r0, r1.xyzwx\n", "memory(2,12): error X5204: invalid swizzle '.xyzwx'"},
    {"vs_1_1\nmov -r0, r1\n", "memory(2,5): error X5204: a destination register takes no source modifier"},
    {"vs_1_1\nmov r0, r1_bx2\n", "memory(2,9): error X5204: source modifier '_bx2' is not allowed in vs_1_1"},
    {"ps_1_1\nmov r0, v0_foo\n", "memory(2,9): error X5204: invalid source modifier '_foo' on 'v0'"},
    {"ps_2_0\nmov r0, 1-r1\n", "memory(2,9): error X5204: the complement modifier '1-' is not allowed in ps_2_0"},
    // declarations
    {"ps_2_0\ndcl s0\n", "memory(2,5): error X5204: a sampler declaration needs one texture type (_2d, _cube or _volume)"},
    {"vs_1_1\ndcl v0\n", "memory(2,5): error X5204: the declaration of 'v0' needs a usage (such as _texcoord0)"},
    {"ps_2_0\ndcl_texcoord0 t0\n", "memory(2,15): error X5204: 't0' takes no usage in ps_2_0"},
    {"ps_2_0\ndcl r0\n", "memory(2,5): error X5202: register 'r0' cannot be declared in ps_2_0"},
    {"vs_1_1\ndcl_foo v0\n", "memory(2,1): error X5204: invalid declaration '_foo'"},
    {"vs_1_1\ndcl_texcoord16 v0\n", "memory(2,1): error X5204: usage index of '_texcoord16' is above 15"},
    // preprocessor
    {"vs_1_1\n#include \"missing.inc\"\n", "memory(2,1): error X1000: cannot open include file 'missing.inc': no include handler"},
    {"vs_1_1\n#ifdef A\n", "memory(3,1): error X1000: missing #endif"},
    {"vs_1_1\n#endif\n", "memory(2,1): error X1000: #endif without #if"},
    {"vs_1_1\n#frobnicate\n", "memory(2,1): error X1000: unknown preprocessor directive '#frobnicate'"},
    {"vs_1_1\n#define F(x) x\n", "memory(2,9): error X1000: macros with parameters are not supported"},
    {"vs_1_1\n#if 1 +\n#endif\n", "memory(2,1): error X1000: invalid #if expression: missing expression"},
    {"vs_1_1\n#error stop here\n", "memory(2,1): error X1000: #error stop here"},
    {"vs_1_1\n/* never closed\nmov r0, r1\n", "memory(2,1): error X2000: unterminated comment"},
};

// Whether the text holds "(digits,digits):".
bool HasLineAndColumn(const std::string &text) {
  // Tries every opening bracket in turn, because a message may hold others. In "memory(1,1): error
  // X5201: missing shader version (vs_x_y or ps_x_y)" the first bracket already matches, while the
  // second would be rejected for having no digit after it.
  for (size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
    size_t i = open + 1, start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    // Rejects an empty number, and tests the end of the text before reading the character that
    // should be the comma.
    if (i == start || i >= text.size() || text[i] != ',') continue;
    start = ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    // The second number needs at least one digit too, and the closing bracket must be followed
    // directly by a colon. At the end of the text compare sees an empty piece, which is simply
    // unequal.
    if (i > start && text.compare(i, 2, "):") == 0) return true;
  }
  return false;
}

// Carries no state of its own; it exists to tie the table's row type to the test below.
class AssemblerErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(AssemblerErrors, AreReportedWithLineAndColumn) {
  const ErrorCase &c = GetParam();
  AssembleResult r = AssembleText(c.source);
  EXPECT_EQ(r.hr, D3DXERR_INVALIDDATA) << c.source;
  // A failed assembly must not hand back a partial shader along with the errors.
  EXPECT_TRUE(r.tokens.empty());
  // If there is no line break, find returns npos and substr keeps the whole text, so an empty or
  // unterminated error text still reaches the comparison.
  std::string first = r.errors.substr(0, r.errors.find('\n'));
  EXPECT_EQ(first, c.message) << c.source;
  // The effect reader keeps only lines with "(line,column):"; every assembler error has it.
  EXPECT_TRUE(HasLineAndColumn(first)) << first;
}

// gtest finds this overload through the namespace of ErrorCase. Without it the row would be
// printed as raw bytes, which here are pointer values and tell the reader nothing.
void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.message; }

// Named by the message after its place and code: "missing_shader_version_vs_x_y_or_ps_x_y".
INSTANTIATE_TEST_SUITE_P(Table, AssemblerErrors, testing::ValuesIn(kErrorCases),
                         [](const testing::TestParamInfo<ErrorCase> &info) {
                           // gtest requires unique test names within a suite. Rows whose messages
                           // differ only in place or code pass the same text to ParamName, so a
                           // new row should differ in its wording.
                           const std::string message = info.param.message;
                           const std::size_t code = message.find(": error X");
                           // Starting two characters past the match skips its own colon, so the
                           // next ": " is the one after the error number. From "memory(3,1): error
                           // X5200: unknown instruction 'foo'" this leaves "unknown instruction
                           // 'foo'".
                           const std::size_t text = code == std::string::npos ? 0 : message.find(": ", code + 2);
                           return ParamName(text == std::string::npos ? message : message.substr(text + 2), 96);
                         });

TEST(AssemblerErrorsAll, EveryBadLineIsReportedAndTheGoodOnesAreNot) {
  AssembleResult r = AssembleText(
      "vs_1_1\n"
      "dcl_position v0\n"
      "mov r0, q1\n"
      "m4x4 oPos, v0, c0\n"
      "bogus\n"
      "mov oD0, c[a0.x + 1]\n"
      "mov oT0, r0.yxzz.x\n");
  EXPECT_EQ(r.hr, D3DXERR_INVALIDDATA);
  EXPECT_EQ(r.errors,
            "memory(3,9): error X5202: invalid register 'q1' in vs_1_1\n"
            "memory(5,1): error X5200: unknown instruction 'bogus'\n"
            "memory(7,18): error X5204: second component selection on 'r0'\n");
}

TEST(AssemblerErrorsAll, ErrorsPointIntoIncludedFilesAndAtMacroUses) {
  CTextInclude include("; header\nmov r0, q0\n");
  AssembleResult r = AssembleText("ps_2_0\n#define BAD r77\n#include \"lib.inc\"\n  mov BAD, c0\n", nullptr, &include);
  EXPECT_EQ(r.errors,
            "lib.inc(2,9): error X5202: invalid register 'q0' in ps_2_0\n"
            "memory(4,7): error X5202: register 'r77' is out of range: ps_2_0 has r0 to r11\n");
}

TEST(AssemblerErrorsAll, AFailingIncludeHandlerIsAnError) {
  // Refuses every request and leaves the output pointers unset, so the assembler must check the
  // result before using them.
  struct CNoInclude : ID3DXInclude {
    HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR, LPCVOID, LPCVOID *, UINT *) override { return E_FAIL; }
    HRESULT Close(LPCVOID) override { return S_OK; }
  } include;
  AssembleResult r = AssembleText("vs_1_1\n#include <system.inc>\n", nullptr, &include);
  EXPECT_EQ(r.hr, D3DXERR_INVALIDDATA);
  // The place is that of the #include line itself, and the name appears without its angle
  // brackets.
  EXPECT_EQ(r.errors, "memory(2,1): error X1000: cannot open include file 'system.inc': the include handler failed\n");
}

TEST(AssemblerErrorsAll, SelfReferencingMacrosAndDeepIncludesStop) {
  AssembleResult loop = AssembleText("#define A B\n#define B A\nvs_1_1\nmov r0, A\n");
  EXPECT_EQ(loop.hr, D3DXERR_INVALIDDATA);
  EXPECT_NE(loop.errors.find("memory(4,9)"), std::string::npos) << loop.errors;
  // The handler returns this same line for any name, so every opened file asks for another one
  // until the depth limit ends it.
  CTextInclude include("#include \"self.inc\"\n");
  AssembleResult deep = AssembleText("vs_1_1\n#include \"self.inc\"\n", nullptr, &include);
  EXPECT_EQ(deep.hr, D3DXERR_INVALIDDATA);
  EXPECT_NE(deep.errors.find("error X1000: #include nested too deeply at 'self.inc'"), std::string::npos) << deep.errors;
}

TEST(AssemblerErrorsAll, RunawayIncludesAndMacrosAreStopped) {
  // A file that includes itself twice would open 2^16 files before reaching the depth limit.
  struct CCountingInclude : CTextInclude {
    CCountingInclude() : CTextInclude("#include \"a\"\n#include \"a\"\n") {}
    HRESULT Open(D3DXINCLUDE_TYPE type, LPCSTR name, LPCVOID parent, LPCVOID *data, UINT *bytes) override {
      // Counts before delegating, so the number covers all calls to the handler whatever becomes
      // of them.
      ++opens;
      return CTextInclude::Open(type, name, parent, data, bytes);
    }
    int opens = 0;
  } twice;
  AssembleResult includes = AssembleText("vs_1_1\n#include \"a\"\n", nullptr, &twice);
  EXPECT_EQ(includes.hr, D3DXERR_INVALIDDATA);
  EXPECT_EQ(includes.errors.substr(0, includes.errors.find('\n')),
            "a(1,1): error X1000: #include nested too deeply at 'a'");
  // A depth limit alone would still let the doubling run through all its branches. This bound
  // shows that the work stops soon after the first error.
  EXPECT_LE(twice.opens, 256);  // attempts past the depth limit count too
  // Each macro doubles the one before: 2^30 tokens unless stopped.
  std::string doubling = "#define M0 r0\n";
  for (int i = 1; i <= 30; ++i)
    doubling += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " M" + std::to_string(i - 1) + "\n";
  AssembleResult wide = AssembleText(doubling + "vs_1_1\nmov r0, M30\n");
  EXPECT_EQ(wide.errors, "memory(" + std::to_string(33) +
                             ",9): error X1000: the source is too large after macro expansion and includes\n");
  // A chain of a thousand macros, each naming the next.
  std::string chain;
  // Grows by one name per step, so the amount of text stays small and only the nesting can stop
  // it. The loop above tests the opposite case, little nesting but huge growth.
  for (int i = 0; i < 1000; ++i) chain += "#define N" + std::to_string(i) + " N" + std::to_string(i + 1) + "\n";
  AssembleResult deep = AssembleText(chain + "vs_1_1\nmov r0, N0\n");
  EXPECT_EQ(deep.errors, "memory(1002,9): error X1000: macro 'N256' is nested too deeply\n");
}

TEST(AssemblerErrorsAll, ManyErrorsAreCappedAndTheTextStaysBounded) {
  std::string source = "vs_1_1\n";
  for (int i = 0; i < 1000; ++i) source += "nonsense r0\n";
  AssembleResult r = AssembleText(source);
  EXPECT_EQ(r.hr, D3DXERR_INVALIDDATA);
  // Each error line ends with a line break, so counting them gives the number of lines. A thousand
  // bad instructions must yield exactly 100, which keeps the error text from growing with the
  // source.
  EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 100);
}

}  // namespace
