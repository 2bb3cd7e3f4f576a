/*
 * Turns tokenized Direct3D 9 shader assembly into bytecode: a version token, the encoded
 * instructions and an end token. Assemble reads the version first, because m_pixel and m_version
 * steer the later checks, then calls ParseStatement until the tokens run out. A statement is
 * matched against one instruction table, its operands pass through ParseOperand and
 * ResolveRegister, and its parameter tokens are appended as one block. The methods share the
 * cursor m_pos and report through m_diag. A failed statement adds nothing to the output and
 * parsing resumes on the next source line, so one run can report several errors.
 */
#include "ShaderAssembler.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "d3d9types.h"

namespace fernmoor::shader {

namespace {

// A version is major << 8 | minor, so plain comparisons order them: 1_4 (0x104), 2_0 (0x200), 2_x
// (0x201), 3_0 (0x300). Tests such as v >= V2X rely on 2_x sitting between 2_0 and 3_0.
constexpr unsigned V11 = 0x101, V12 = 0x102, V13 = 0x103, V14 = 0x104, V20 = 0x200, V2X = 0x201, V30 = 0x300;

// The values are single bits so that they can be combined: the comparing forms of if and break
// carry both kFlagFlow and kFlagCompare.
enum InstructionFlags : unsigned {
  kFlagNone = 0,
  kFlagCompare = 1,   // takes a comparison modifier (_gt, _eq, ...)
  kFlagDef = 2,       // def/defi/defb: a register and literal values
  kFlagDcl = 4,       // dcl: usage or sampler type in the name, one register
  kFlagFlow = 8,      // flow control: no result modifiers
  kFlagTexDest = 16,  // ps_1_x texture instructions: the destination is a t register being written
};

}  // namespace

// One row of the instruction table. A name has several rows when its opcode or operand count
// depends on the version or on a comparison. Version bounds are inclusive, and the pair that
// counts is the one for the current shader type.
struct CShaderAssembler::InstructionInfo {
  // Lower case and without modifiers, because it is compared with the lowered part of the mnemonic
  // before the first '_'.
  const char *name;
  unsigned opcode;
  unsigned destinations;  // 0 or 1
  // In kFlagDef rows this counts the literal values after the register, so def has 4 and defb has
  // 1.
  unsigned sources;
  unsigned vsMin, vsMax;  // 0: not in vertex shaders
  unsigned psMin, psMax;  // 0: not in pixel shaders
  unsigned flags;
  Token control;          // instruction control bits (texld variants)
};

// One parsed register reference. ParseOperand fills it in stages: prefix, register name, bracketed
// index, number and access rules from ResolveRegister, then components and suffixes. The defaults
// describe a plain register with full mask, identity swizzle and no modifier.
struct CShaderAssembler::Operand {
  // Points at the operand's first token, a prefix such as '-' included. It points into the token
  // list given to Assemble and must not outlive it.
  const SourceToken *at = nullptr;
  std::string text;  // the register as written, for messages
  unsigned type = 0;
  // ParseRelative collects the sum of bracketed offsets here; ParseOperand moves that sum into its
  // own index, and ResolveRegister stores the final register number.
  unsigned number = 0;
  unsigned mask = 0xF;
  unsigned swizzle = kSwizzleIdentity;
  unsigned modifier = kModNone;
  // Set only when the brackets name an address register. c[5] is just another spelling of c5 and
  // leaves this false.
  bool relative = false;
  unsigned relativeType = kRegAddr;
  unsigned relativeComponent = 0;
  // Access rules of the register in this shader version.
  bool readable = false;
  bool writable = false;
  bool declarable = false;
  bool relativeAllowed = false;
};

namespace {

// Each macro fills two columns, a minimum and a maximum. A row gives the vertex shader pair first
// and the pixel shader pair second.
#define ALLVS V11, V30
#define ALLPS V11, V30
#define NOVS 0, 0
#define NOPS 0, 0
// ParseStatement takes the first row that fits, so rows sharing a name must not overlap: they
// differ in version range (texld for 1_4 and for 2_0 up, sincos for 2_x and for 3_0) or in
// kFlagCompare (if, break). A new row has to keep that, or the later one is never reached.
const CShaderAssembler::InstructionInfo kInstructions[] = {
    {"nop", kOpNop, 0, 0, ALLVS, ALLPS, kFlagNone, 0},
    {"mov", kOpMov, 1, 1, ALLVS, ALLPS, kFlagNone, 0},
    {"add", kOpAdd, 1, 2, ALLVS, ALLPS, kFlagNone, 0},
    {"sub", kOpSub, 1, 2, ALLVS, ALLPS, kFlagNone, 0},
    {"mad", kOpMad, 1, 3, ALLVS, ALLPS, kFlagNone, 0},
    {"mul", kOpMul, 1, 2, ALLVS, ALLPS, kFlagNone, 0},
    {"rcp", kOpRcp, 1, 1, ALLVS, V20, V30, kFlagNone, 0},
    {"rsq", kOpRsq, 1, 1, ALLVS, V20, V30, kFlagNone, 0},
    {"dp3", kOpDp3, 1, 2, ALLVS, ALLPS, kFlagNone, 0},
    {"dp4", kOpDp4, 1, 2, ALLVS, V12, V30, kFlagNone, 0},
    {"min", kOpMin, 1, 2, ALLVS, V20, V30, kFlagNone, 0},
    {"max", kOpMax, 1, 2, ALLVS, V20, V30, kFlagNone, 0},
    {"slt", kOpSlt, 1, 2, ALLVS, NOPS, kFlagNone, 0},
    {"sge", kOpSge, 1, 2, ALLVS, NOPS, kFlagNone, 0},
    {"exp", kOpExp, 1, 1, ALLVS, V20, V30, kFlagNone, 0},
    {"log", kOpLog, 1, 1, ALLVS, V20, V30, kFlagNone, 0},
    {"lit", kOpLit, 1, 1, ALLVS, NOPS, kFlagNone, 0},
    {"dst", kOpDst, 1, 2, ALLVS, NOPS, kFlagNone, 0},
    {"lrp", kOpLrp, 1, 3, V20, V30, ALLPS, kFlagNone, 0},
    {"frc", kOpFrc, 1, 1, ALLVS, V20, V30, kFlagNone, 0},
    {"m4x4", kOpM4x4, 1, 2, ALLVS, V20, V30, kFlagNone, 0},
    {"m4x3", kOpM4x3, 1, 2, ALLVS, V20, V30, kFlagNone, 0},
    {"m3x4", kOpM3x4, 1, 2, ALLVS, V20, V30, kFlagNone, 0},
    {"m3x3", kOpM3x3, 1, 2, ALLVS, V20, V30, kFlagNone, 0},
    {"m3x2", kOpM3x2, 1, 2, ALLVS, V20, V30, kFlagNone, 0},
    {"call", kOpCall, 0, 1, V20, V30, V2X, V30, kFlagFlow, 0},
    {"callnz", kOpCallnz, 0, 2, V20, V30, V2X, V30, kFlagFlow, 0},
    {"loop", kOpLoop, 0, 2, V20, V30, V30, V30, kFlagFlow, 0},
    {"ret", kOpRet, 0, 0, V20, V30, V2X, V30, kFlagFlow, 0},
    {"endloop", kOpEndloop, 0, 0, V20, V30, V30, V30, kFlagFlow, 0},
    {"label", kOpLabel, 0, 1, V20, V30, V2X, V30, kFlagFlow, 0},
    {"dcl", kOpDcl, 1, 0, ALLVS, V20, V30, kFlagDcl, 0},
    {"pow", kOpPow, 1, 2, V20, V30, V20, V30, kFlagNone, 0},
    {"crs", kOpCrs, 1, 2, V20, V30, V20, V30, kFlagNone, 0},
    {"sgn", kOpSgn, 1, 3, V20, V30, NOPS, kFlagNone, 0},
    {"abs", kOpAbs, 1, 1, V20, V30, V20, V30, kFlagNone, 0},
    {"nrm", kOpNrm, 1, 1, V20, V30, V20, V30, kFlagNone, 0},
    {"sincos", kOpSincos, 1, 3, V20, V2X, V20, V2X, kFlagNone, 0},
    {"sincos", kOpSincos, 1, 1, V30, V30, V30, V30, kFlagNone, 0},
    {"rep", kOpRep, 0, 1, V20, V30, V2X, V30, kFlagFlow, 0},
    {"endrep", kOpEndrep, 0, 0, V20, V30, V2X, V30, kFlagFlow, 0},
    {"if", kOpIf, 0, 1, V20, V30, V2X, V30, kFlagFlow, 0},
    {"if", kOpIfc, 0, 2, V2X, V30, V2X, V30, kFlagFlow | kFlagCompare, 0},
    {"else", kOpElse, 0, 0, V20, V30, V2X, V30, kFlagFlow, 0},
    {"endif", kOpEndif, 0, 0, V20, V30, V2X, V30, kFlagFlow, 0},
    {"break", kOpBreak, 0, 0, V2X, V30, V2X, V30, kFlagFlow, 0},
    {"break", kOpBreakc, 0, 2, V2X, V30, V2X, V30, kFlagFlow | kFlagCompare, 0},
    {"mova", kOpMova, 1, 1, V20, V30, NOPS, kFlagNone, 0},
    {"defb", kOpDefb, 1, 1, V20, V30, V2X, V30, kFlagDef, 0},
    {"defi", kOpDefi, 1, 4, V20, V30, V2X, V30, kFlagDef, 0},
    {"def", kOpDef, 1, 4, ALLVS, ALLPS, kFlagDef, 0},
    {"texcoord", kOpTexcoord, 1, 0, NOVS, V11, V13, kFlagTexDest, 0},
    {"texcrd", kOpTexcoord, 1, 1, NOVS, V14, V14, kFlagNone, 0},
    {"texkill", kOpTexkill, 1, 0, NOVS, V11, V30, kFlagTexDest, 0},
    {"tex", kOpTex, 1, 0, NOVS, V11, V13, kFlagTexDest, 0},
    {"texld", kOpTex, 1, 1, NOVS, V14, V14, kFlagNone, 0},
    {"texld", kOpTex, 1, 2, NOVS, V20, V30, kFlagNone, 0},
    {"texldp", kOpTex, 1, 2, NOVS, V20, V30, kFlagNone, kTexldProject},
    {"texldb", kOpTex, 1, 2, NOVS, V20, V30, kFlagNone, kTexldBias},
    {"texbem", kOpTexbem, 1, 1, NOVS, V11, V13, kFlagTexDest, 0},
    {"texbeml", kOpTexbeml, 1, 1, NOVS, V11, V13, kFlagTexDest, 0},
    {"texreg2ar", kOpTexreg2ar, 1, 1, NOVS, V11, V13, kFlagTexDest, 0},
    {"texreg2gb", kOpTexreg2gb, 1, 1, NOVS, V11, V13, kFlagTexDest, 0},
    {"texm3x2pad", kOpTexm3x2pad, 1, 1, NOVS, V11, V13, kFlagTexDest, 0},
    {"texm3x2tex", kOpTexm3x2tex, 1, 1, NOVS, V11, V13, kFlagTexDest, 0},
    {"texm3x3pad", kOpTexm3x3pad, 1, 1, NOVS, V11, V13, kFlagTexDest, 0},
    {"texm3x3tex", kOpTexm3x3tex, 1, 1, NOVS, V11, V13, kFlagTexDest, 0},
    {"texm3x3spec", kOpTexm3x3spec, 1, 2, NOVS, V11, V13, kFlagTexDest, 0},
    {"texm3x3vspec", kOpTexm3x3vspec, 1, 1, NOVS, V11, V13, kFlagTexDest, 0},
    {"expp", kOpExpp, 1, 1, ALLVS, NOPS, kFlagNone, 0},
    {"logp", kOpLogp, 1, 1, ALLVS, NOPS, kFlagNone, 0},
    {"cnd", kOpCnd, 1, 3, NOVS, V11, V14, kFlagNone, 0},
    {"texreg2rgb", kOpTexreg2rgb, 1, 1, NOVS, V12, V13, kFlagTexDest, 0},
    {"texdp3tex", kOpTexdp3tex, 1, 1, NOVS, V12, V13, kFlagTexDest, 0},
    {"texm3x2depth", kOpTexm3x2depth, 1, 1, NOVS, V13, V13, kFlagTexDest, 0},
    {"texdp3", kOpTexdp3, 1, 1, NOVS, V12, V13, kFlagTexDest, 0},
    {"texm3x3", kOpTexm3x3, 1, 1, NOVS, V12, V13, kFlagTexDest, 0},
    {"texdepth", kOpTexdepth, 1, 0, NOVS, V14, V14, kFlagNone, 0},
    {"cmp", kOpCmp, 1, 3, NOVS, V12, V30, kFlagNone, 0},
    {"bem", kOpBem, 1, 2, NOVS, V14, V14, kFlagNone, 0},
    {"dp2add", kOpDp2add, 1, 3, NOVS, V20, V30, kFlagNone, 0},
    {"dsx", kOpDsx, 1, 1, NOVS, V2X, V30, kFlagNone, 0},
    {"dsy", kOpDsy, 1, 1, NOVS, V2X, V30, kFlagNone, 0},
    {"texldd", kOpTexldd, 1, 4, NOVS, V2X, V30, kFlagNone, 0},
    {"setp", kOpSetp, 1, 2, V2X, V30, V2X, V30, kFlagCompare, 0},
    {"texldl", kOpTexldl, 1, 2, V30, V30, V30, V30, kFlagNone, 0},
    {"breakp", kOpBreakp, 0, 1, V2X, V30, V2X, V30, kFlagFlow, 0},
    {"phase", kOpPhase, 0, 0, NOVS, V14, V14, kFlagFlow, 0},
};
#undef ALLVS
#undef ALLPS
#undef NOVS
#undef NOPS

// The cast matters because std::tolower is undefined for negative values, which a plain char can
// hold for non-ASCII bytes.
std::string Lower(std::string text) {
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Returns at least one part, even for empty text, so callers may use element 0 unchecked. Empty
// pieces are kept: "mov__sat" gives "mov", "" and "sat", and the empty one is then refused as an
// unknown modifier.
std::vector<std::string> Split(const std::string &text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// Colour and position letters share the same slots, so .rgb and .xyz encode alike. Expects lower
// case; callers must reject -1 before using the result as a shift count.
int ComponentIndex(char c) {
  switch (c) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
  }
}

int ComparisonOf(const std::string &name) {
  // The order is part of the bytecode: position plus one is the code that ParseStatement shifts
  // into the control bits, from gt = 1 to le = 6. Zero is left free to mean "not a comparison".
  static const char *const kNames[] = {"gt", "eq", "ge", "lt", "ne", "le"};
  for (int i = 0; i < 6; ++i)
    if (name == kNames[i]) return i + 1;
  return 0;
}

// Texture-coordinate-free usages of a dcl name; the index digits follow the name.
int UsageOf(const std::string &name) {
  // The array position is the usage number written into the declaration token, so the order has to
  // follow D3DDECLUSAGE: position is 0, texcoord is 5, color is 10.
  static const char *const kUsages[] = {"position", "blendweight", "blendindices", "normal",   "psize",
                                        "texcoord", "tangent",     "binormal",     "tessfactor", "positiont",
                                        "color",    "fog",         "depth",        "sample"};
  // Catches a missing or extra name at compile time, but not two names in the wrong order.
  static_assert(std::size(kUsages) == MAXD3DDECLUSAGE + 1);
  for (int i = 0; i < int(std::size(kUsages)); ++i)
    if (name == kUsages[i]) return i;
  return -1;
}

// Lets ParseStatement tell a second instruction on the same line from stray text. Modifiers are
// cut off first, so "mov_sat" counts as "mov"; the version is not considered here.
bool IsInstructionName(const std::string &lowered) {
  std::string base = Split(lowered, '_')[0];
  for (const auto &info : kInstructions)
    if (base == info.name) return true;
  return false;
}

}  // namespace

// False at the end of the tokens. The test does not look at lineStart, so a match may be the first
// token of the next line; callers that must stay on the line check that themselves.
bool CShaderAssembler::PeekIs(const char *text) const {
  const SourceToken *t = Peek();
  return t && t->text == text;
}

// Running out of tokens counts as an end too, so the last line needs nothing after it.
bool CShaderAssembler::AtStatementEnd() const {
  const SourceToken *t = Peek();
  return !t || t->lineStart;
}

// Error recovery for ParseStatement. Some errors are reported while m_pos still stands on the
// statement's first token, which normally has lineStart set; without the step past it the loop
// below would stop at once and Assemble would parse the same token forever.
void CShaderAssembler::SkipLine() {
  // Go on with the next source line; the statement's own first token is always passed.
  m_pos = std::max(m_pos, m_statementStart + 1);
  while (m_pos < m_tokens->size() && !(*m_tokens)[m_pos].lineStart) ++m_pos;
}

// Spells the version for messages. 0x104 in a pixel shader becomes "ps_1_4"; 0x201 has to become
// "2_x", since "2_1" is a spelling that ParseVersion refuses.
std::string CShaderAssembler::VersionName() const {
  std::string name = m_pixel ? "ps_" : "vs_";
  name += std::to_string(m_version >> 8);
  name += '_';
  name += m_version == V2X ? "x" : std::to_string(m_version & 0xFF);
  return name;
}

// Sets m_pixel and m_version, and moves m_pos past the version only on success. It must run before
// any statement is parsed, because the register rules and table lookups depend on both.
bool CShaderAssembler::ParseVersion() {
  const SourceToken *first = Peek();
  if (!first) {
    CShaderDiagnostics &d = m_diag;
    d.Error(0, 1, 1, kErrVersion, "missing shader version (vs_x_y or ps_x_y)");
    return false;
  }
  // "vs_1_1" is one name; "vs.1.1" is a name, a dot and a number: join the touching tokens.
  std::string text = first->text;
  size_t next = m_pos + 1;
  int end = first->column + static_cast<int>(first->text.size());
  while (next < m_tokens->size()) {
    const SourceToken &t = (*m_tokens)[next];
    // Only tokens that touch are joined. For "vs.1.1" starting at column 1, the dot is at column 3
    // and the number at column 4, each where the previous one ended. A space, a new line or
    // another file stops the join, so a following instruction is left alone.
    if (t.lineStart || t.line != first->line || t.file != first->file || t.column != end) break;
    text += t.text;
    end += static_cast<int>(t.text.size());
    ++next;
  }
  // (vs|ps) [._] digit [._] (digit|x)
  std::string lowered = Lower(text);
  auto separator = [](char c) { return c == '_' || c == '.'; };
  // The exact length is tested first, which makes the fixed positions 2 to 5 valid to read in the
  // rest of the condition.
  if (lowered.size() != 6 || (lowered.compare(0, 2, "vs") != 0 && lowered.compare(0, 2, "ps") != 0) ||
      !separator(lowered[2]) || !std::isdigit(static_cast<unsigned char>(lowered[3])) || !separator(lowered[4]) ||
      !(std::isdigit(static_cast<unsigned char>(lowered[5])) || lowered[5] == 'x')) {
    m_diag.Error(*first, kErrVersion, "missing shader version (vs_x_y or ps_x_y) before '" + first->text + "'");
    return false;
  }
  m_pixel = lowered[0] == 'p';
  unsigned major = static_cast<unsigned>(lowered[3] - '0');
  std::string minorText(1, lowered[5]);
  // The 'x' of 2_x is stored as minor 1, giving 2 << 8 | 1 = 0x201 = V2X. The spelling "2_1"
  // yields the same number, so the check further down has to look at the text as well.
  unsigned minor = minorText == "x" ? 1 : static_cast<unsigned>(minorText[0] - '0');
  m_version = major << 8 | minor;
  // The sets differ by shader type: 1_2, 1_3 and 1_4 exist for pixel shaders only.
  static const unsigned kVertex[] = {V11, V20, V2X, V30};
  static const unsigned kPixel[] = {V11, V12, V13, V14, V20, V2X, V30};
  bool known = m_pixel ? std::count(std::begin(kPixel), std::end(kPixel), m_version) > 0
                       : std::count(std::begin(kVertex), std::end(kVertex), m_version) > 0;
  // "2_1" is not a name of 2_x.
  if (!known || (minorText != "x" && m_version == V2X)) {
    m_diag.Error(*first, kErrVersion, "unsupported shader version '" + text + "'");
    return false;
  }
  m_pos = next;
  return true;
}

bool CShaderAssembler::ResolveRegister(const SourceToken &at, const std::string &name, bool hasIndex,
                                       unsigned index, Operand &op) {
  const unsigned v = m_version;
  struct Rule {
    unsigned type;
    // Also the bound for the index: valid numbers run from 0 to count - 1.
    unsigned count;      // 0: not in this version
    bool read, write, declarable;
    // For names that carry no digits, such as oPos or vFace; this is the number that goes into the
    // token.
    int fixedNumber;     // >= 0: a named register without an index
    bool relative;       // may be indexed by an address register
  };
  // A name that matches none of the branches keeps count 0 and so ends in the same error as a
  // register that this version lacks.
  Rule r{0, 0, false, false, false, -1, false};
  if (!m_pixel) {
    // Vertex shader registers. a0 is not readable here: it may be loaded, but its value is used
    // only inside brackets, and ParseRelative handles that without these access rules. oPos, oFog
    // and oPts share one register type and differ by number; 3_0 replaces them, and oD and oT, by
    // the declared o registers.
    if (name == "r") r = {kRegTemp, v >= V2X ? 32u : 12u, true, true, false, -1, false};
    else if (name == "v") r = {kRegInput, 16, true, false, true, -1, v >= V30};
    else if (name == "c") r = {kRegConst, v == V11 ? 96u : 256u, true, false, false, -1, true};
    else if (name == "a") r = {kRegAddr, 1, false, true, false, -1, false};
    else if (name == "i") r = {kRegConstInt, v >= V20 ? 16u : 0u, true, false, false, -1, false};
    else if (name == "b") r = {kRegConstBool, v >= V20 ? 16u : 0u, true, false, false, -1, false};
    else if (name == "al") r = {kRegLoop, v >= V20 ? 1u : 0u, true, false, false, 0, false};
    else if (name == "p") r = {kRegPredicate, v >= V2X ? 1u : 0u, true, true, false, -1, false};
    else if (name == "s") r = {kRegSampler, v >= V30 ? 4u : 0u, true, false, true, -1, false};
    else if (name == "l") r = {kRegLabel, v >= V20 ? 2048u : 0u, true, false, false, -1, false};
    else if (name == "opos") r = {kRegRastOut, v < V30 ? 1u : 0u, false, true, false, 0, false};
    else if (name == "ofog") r = {kRegRastOut, v < V30 ? 1u : 0u, false, true, false, 1, false};
    else if (name == "opts") r = {kRegRastOut, v < V30 ? 1u : 0u, false, true, false, 2, false};
    else if (name == "od") r = {kRegAttrOut, v < V30 ? 2u : 0u, false, true, false, -1, false};
    else if (name == "ot") r = {kRegTexCrdOut, v < V30 ? 8u : 0u, false, true, false, -1, false};
    else if (name == "o") r = {kRegOutput, v >= V30 ? 12u : 0u, false, true, true, -1, true};
  } else {
    // Pixel shader registers. The same letter can change its role with the version: t is writable
    // up to 1_3, read-only from 1_4, declarable from 2_0 and gone in 3_0, where v takes over with
    // ten registers.
    if (name == "r") r = {kRegTemp, v <= V13 ? 2u : v == V14 ? 6u : v == V20 ? 12u : 32u, true, true, false, -1, false};
    else if (name == "v") r = {kRegInput, v >= V30 ? 10u : 2u, true, false, v >= V20, -1, v >= V30};
    else if (name == "c") r = {kRegConst, v < V20 ? 8u : v < V30 ? 32u : 224u, true, false, false, -1, v >= V30};
    else if (name == "t")
      r = {kRegTexture, v <= V13 ? 4u : v == V14 ? 6u : v < V30 ? 8u : 0u, true, v <= V13, v >= V20, -1, false};
    else if (name == "s") r = {kRegSampler, v >= V20 ? 16u : 0u, true, false, true, -1, false};
    else if (name == "oc") r = {kRegColorOut, v >= V20 ? 4u : 0u, false, true, false, -1, false};
    else if (name == "odepth") r = {kRegDepthOut, v >= V20 ? 1u : 0u, false, true, false, 0, false};
    else if (name == "i") r = {kRegConstInt, v >= V2X ? 16u : 0u, true, false, false, -1, false};
    else if (name == "b") r = {kRegConstBool, v >= V2X ? 16u : 0u, true, false, false, -1, false};
    else if (name == "p") r = {kRegPredicate, v >= V2X ? 1u : 0u, true, true, false, -1, false};
    else if (name == "al") r = {kRegLoop, v >= V30 ? 1u : 0u, true, false, false, 0, false};
    else if (name == "l") r = {kRegLabel, v >= V2X ? 2048u : 0u, true, false, false, -1, false};
    else if (name == "vpos") r = {kRegMiscType, v >= V30 ? 1u : 0u, true, false, true, 0, false};
    else if (name == "vface") r = {kRegMiscType, v >= V30 ? 1u : 0u, true, false, true, 1, false};
  }
  if (r.count == 0) {
    m_diag.Error(at, kErrRegister, "invalid register '" + op.text + "' in " + VersionName());
    return false;
  }
  if (r.fixedNumber >= 0) {
    if (hasIndex) {
      m_diag.Error(at, kErrRegister, "invalid register '" + op.text + "'");
      return false;
    }
    index = static_cast<unsigned>(r.fixedNumber);
  } else {
    // "c" alone is an error, but "c[a0.x]" is fine: with an address register the base simply
    // defaults to 0.
    if (!hasIndex && !op.relative) {
      m_diag.Error(at, kErrRegister, "register '" + op.text + "' needs a number");
      return false;
    }
    // For relative operands this checks only the constant part. In vs_1_1, c[a0.x + 96] is refused
    // because 96 is past c95, while the value a0 holds at run time is not known here.
    if (index >= r.count) {
      m_diag.Error(at, kErrRegister,
                   "register '" + op.text + "' is out of range: " + VersionName() + " has " + name + "0 to " + name +
                       std::to_string(r.count - 1));
      return false;
    }
  }
  op.type = r.type;
  op.number = index;
  op.readable = r.read;
  op.writable = r.write;
  op.declarable = r.declarable;
  op.relativeAllowed = r.relative;
  return true;
}

// Called with the cursor on '['. Adds up the numbers into op.number and records the address
// register; ParseOperand combines the sum with any number before the bracket. Range checks on the
// total are left to ResolveRegister.
bool CShaderAssembler::ParseRelative(Operand &op) {
  // "[a0.x + 5]", "[5 + a0.x]", "[aL]": whole numbers and one address register, joined by "+".
  const SourceToken &open = *Peek();
  ++m_pos;
  bool haveRegister = false;
  unsigned offset = 0;
  // Alternates between wanting a term and wanting '+' or ']'. That makes "[]", "[5 +]" and "[5
  // a0.x]" all fall through to the error at the end of the loop.
  bool expectTerm = true;
  for (;;) {
    const SourceToken *t = Peek();
    if (!t || t->lineStart) {
      m_diag.Error(open, kErrSyntax, "missing ']' in '" + op.text + "'");
      return false;
    }
    if (t->text == "]" && !expectTerm) {
      ++m_pos;
      break;
    }
    if (expectTerm && t->kind == SourceToken::kNumber) {
      char *end = nullptr;
      // Base 0 also accepts hexadecimal, so 0x10 is 16. Anything left at *end, such as the
      // fraction in "1.5", makes the offset invalid, and the cap on each term keeps the sum small.
      unsigned long value = std::strtoul(t->text.c_str(), &end, 0);
      if (*end || value > 8191) {
        m_diag.Error(*t, kErrRegister, "invalid register offset '" + t->text + "'");
        return false;
      }
      offset += static_cast<unsigned>(value);
      ++m_pos;
      expectTerm = false;
      continue;
    }
    // A second address register fails this test and is reported as unexpected.
    if (expectTerm && t->kind == SourceToken::kIdent && !haveRegister) {
      std::string name = Lower(t->text);
      ++m_pos;
      if (name == "a0") {
        op.relativeType = kRegAddr;
        op.relativeComponent = 0;
        if (PeekIs(".")) {
          ++m_pos;
          const SourceToken *c = Peek();
          std::string comp = c && c->kind == SourceToken::kIdent ? Lower(c->text) : "";
          if (comp.size() != 1 || ComponentIndex(comp[0]) < 0) {
            m_diag.Error(c ? *c : *t, kErrSyntax, "invalid address register component in '" + op.text + "'");
            return false;
          }
          op.relativeComponent = static_cast<unsigned>(ComponentIndex(comp[0]));
          ++m_pos;
        }
        // Pixel shaders have no a0. In vs_1_1 only the x component passes, because EncodeOperand
        // writes no address token for that version and another component would be lost without
        // notice.
        if (m_pixel || (m_version == V11 && op.relativeComponent != 0)) {
          m_diag.Error(*t, kErrRegister, "relative addressing through '" + t->text + "' is not allowed in " + VersionName());
          return false;
        }
      } else if (name == "al") {
        if (m_version < (m_pixel ? V30 : V20)) {
          m_diag.Error(*t, kErrRegister, "relative addressing through 'aL' is not allowed in " + VersionName());
          return false;
        }
        op.relativeType = kRegLoop;
        op.relativeComponent = 0;
      } else {
        m_diag.Error(*t, kErrRegister, "invalid address register '" + t->text + "'");
        return false;
      }
      haveRegister = true;
      expectTerm = false;
      continue;
    }
    if (!expectTerm && t->text == "+") {
      ++m_pos;
      expectTerm = true;
      continue;
    }
    m_diag.Error(*t, kErrSyntax, "unexpected '" + t->text + "' in register index");
    return false;
  }
  // "[2 + 3]" contains no register, so the operand stays an ordinary one with number 5.
  if (haveRegister) op.relative = true;
  op.number += offset;
  return true;
}

// Handles the letters after the dot, as a write mask for a destination or a swizzle for a source.
// The result goes to op.mask or op.swizzle; the other one keeps its default.
bool CShaderAssembler::ParseComponents(const SourceToken &at, const std::string &letters, bool destination,
                                       Operand &op) {
  std::string l = Lower(letters);
  if (l.empty() || l.size() > 4) {
    m_diag.Error(at, kErrModifier, std::string("invalid ") + (destination ? "write mask" : "swizzle") + " '." + letters + "'");
    return false;
  }
  if (destination) {
    unsigned mask = 0;
    int last = -1;
    for (char c : l) {
      int i = ComponentIndex(c);
      // One test covers three errors. Letters must rise, so ".zx" (2, then 0) and ".xx" fail, and
      // an unknown letter gives -1, which is never above last. That also guarantees a non-negative
      // shift below: ".xz" becomes 1 | 4 = 5.
      if (i <= last) {
        m_diag.Error(at, kErrModifier, "invalid write mask '." + letters + "'");
        return false;
      }
      mask |= 1u << i;
      last = i;
    }
    op.mask = mask;
    return true;
  }
  unsigned swizzle = 0;
  int component = 0;
  for (int i = 0; i < 4; ++i) {
    if (i < static_cast<int>(l.size())) {
      component = ComponentIndex(l[static_cast<size_t>(i)]);
      if (component < 0) {
        m_diag.Error(at, kErrModifier, "invalid swizzle '." + letters + "'");
        return false;
      }
    }
    // Two bits per slot, slot 0 lowest. ".xy" fills the slots with 0, 1, 1, 1 and gives 0x54; ".x"
    // gives 0, that is x in all four.
    swizzle |= static_cast<unsigned>(component) << (2 * i);  // the last letter repeats
  }
  op.swizzle = swizzle;
  return true;
}

// Merges a suffix with the '-' prefix that ParseOperand may already have stored, since the
// bytecode has one modifier field for both: "-r0_bx2" goes from kModNeg to kModSignNeg. The prefix
// therefore has to be parsed before the suffixes.
bool CShaderAssembler::ApplySourceModifier(const SourceToken &at, const std::string &name, Operand &op) {
  std::string m = Lower(name);
  unsigned mod = op.modifier;
  bool neg = mod == kModNeg;
  unsigned result = kModNone;
  // Anything but a plain negation already fills the field, so "r0_bias_bx2" and "1-r0_bias" are
  // refused. 0xFF and 0xFE are local markers for failure and are never stored.
  if (mod != kModNone && mod != kModNeg) result = 0xFF;  // a second suffix
  else if (m == "bias") result = neg ? kModBiasNeg : kModBias;
  else if (m == "bx2") result = neg ? kModSignNeg : kModSign;
  else if (m == "x2") result = neg ? kModX2Neg : kModX2;
  else if (m == "abs") result = neg ? kModAbsNeg : kModAbs;
  else if ((m == "dz" || m == "db") && !neg) result = kModDz;
  else if ((m == "dw" || m == "da") && !neg) result = kModDw;
  else result = 0xFE;
  if (result == 0xFF || result == 0xFE) {
    m_diag.Error(at, kErrModifier, "invalid source modifier '_" + name + "' on '" + op.text + "'");
    return false;
  }
  bool allowed = true;
  // The spelling is valid at this point; what remains is whether this shader type and version know
  // the modifier.
  if (result == kModAbs || result == kModAbsNeg) allowed = m_version >= V30;
  else if (result == kModBias || result == kModBiasNeg || result == kModSign || result == kModSignNeg)
    allowed = m_pixel && m_version < V20;
  else if (result == kModX2 || result == kModX2Neg) allowed = m_pixel && m_version == V14;
  else if (result == kModDz || result == kModDw) allowed = m_pixel && m_version == V14;
  if (!allowed) {
    m_diag.Error(at, kErrModifier, "source modifier '_" + name + "' is not allowed in " + VersionName());
    return false;
  }
  op.modifier = result;
  return true;
}

// Reads one operand from prefix to last suffix and advances m_pos past it. It checks that the
// register exists and may be indexed, but not whether it may be read or written: that is up to
// CheckAccess or the caller, because declarations and some texture instructions follow other
// rules.
bool CShaderAssembler::ParseOperand(bool destination, Operand &op) {
  const SourceToken *t = Peek();
  if (!t || t->lineStart) {
    // Stepping back one token is valid because ParseVersion has consumed at least one before any
    // operand is parsed.
    const SourceToken &last = (*m_tokens)[m_pos - 1];
    m_diag.Error(last, kErrOperands, "missing operand after '" + last.text + "'");
    return false;
  }
  op.at = t;
  // Prefixes: "-" negates, "1-" complements, "!" inverts a boolean or predicate.
  if (t->text == "-" || t->text == "!" || (t->kind == SourceToken::kNumber && t->text == "1" && m_pos + 1 < m_tokens->size() &&
                                             (*m_tokens)[m_pos + 1].text == "-")) {
    if (destination) {
      m_diag.Error(*t, kErrModifier, "a destination register takes no source modifier");
      return false;
    }
    if (t->text == "-") {
      op.modifier = kModNeg;
      ++m_pos;
    } else if (t->text == "!") {
      op.modifier = kModNot;
      ++m_pos;
    } else {
      // "1-" arrives as two tokens, the number 1 and a minus, hence the step of two below.
      if (!(m_pixel && m_version < V20)) {
        m_diag.Error(*t, kErrModifier, "the complement modifier '1-' is not allowed in " + VersionName());
        return false;
      }
      op.modifier = kModComp;
      m_pos += 2;
    }
    t = Peek();
    if (!t || t->lineStart) {
      m_diag.Error(*op.at, kErrOperands, "missing register after '" + op.at->text + "'");
      return false;
    }
  }
  if (t->kind != SourceToken::kIdent) {
    m_diag.Error(*t, kErrSyntax, "unexpected '" + t->text + "', expected a register");
    return false;
  }
  ++m_pos;
  // An underscore is part of a name token, so "r0_bx2" comes as one token: the register is the
  // first part and the rest are kept as suffixes for later.
  std::vector<std::string> parts = Split(t->text, '_');
  std::string reg = Lower(parts[0]);
  op.text = parts[0];
  size_t digits = reg.find_first_of("0123456789");
  std::string name = reg.substr(0, digits);
  bool hasIndex = digits != std::string::npos;
  unsigned index = 0;
  if (hasIndex) {
    std::string number = reg.substr(digits);
    // Five digits at most keep std::stoul and the later addition of the bracketed offset far from
    // overflow. The real limit for the register is applied in ResolveRegister.
    if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 5) {
      m_diag.Error(*t, kErrRegister, "invalid register '" + parts[0] + "'");
      return false;
    }
    index = static_cast<unsigned>(std::stoul(number));
  }
  if (PeekIs("[")) {
    if (!ParseRelative(op)) return false;
    // "c2[a0.x + 5]" becomes base 7 plus a0.x. op.number is cleared because ResolveRegister
    // receives the sum as index and sets the field itself.
    index += op.number;
    op.number = 0;
    // "c[5]" now counts as numbered. "c[a0.x]" does not, and passes only because op.relative is
    // set.
    hasIndex = hasIndex || !op.relative;
  }
  if (!ResolveRegister(*t, name, hasIndex, index, op)) return false;
  if (op.relative && !op.relativeAllowed) {
    m_diag.Error(*t, kErrRegister, "relative addressing is not allowed for '" + op.text + "' in " + VersionName());
    return false;
  }
  // The one indexed destination allowed is a 3_0 vertex output addressed through aL, as in o[aL].
  if (op.relative && destination && !(op.type == kRegOutput && op.relativeType == kRegLoop)) {
    m_diag.Error(*t, kErrRegister, "relative addressing is not allowed for destination '" + op.text + "'");
    return false;
  }
  // Suffixes in any order: "_mod" and ".components" ("r0_bx2.a", "r0.a_bias").
  std::vector<std::pair<const SourceToken *, std::string>> suffixes;
  // Suffixes are only collected here and applied after the loop, so that their order relative to
  // the components makes no difference.
  for (size_t i = 1; i < parts.size(); ++i) suffixes.emplace_back(t, parts[i]);
  bool haveComponents = false;
  for (;;) {
    const SourceToken *s = Peek();
    if (!s || s->lineStart) break;
    if (s->text == "." ) {
      ++m_pos;
      const SourceToken *c = Peek();
      if (!c || c->lineStart || c->kind != SourceToken::kIdent) {
        m_diag.Error(*s, kErrSyntax, "missing components after '.' on '" + op.text + "'");
        return false;
      }
      ++m_pos;
      std::vector<std::string> cparts = Split(c->text, '_');
      if (haveComponents) {
        m_diag.Error(*c, kErrModifier, "second component selection on '" + op.text + "'");
        return false;
      }
      if (!ParseComponents(*c, cparts[0], destination, op)) return false;
      haveComponents = true;
      for (size_t i = 1; i < cparts.size(); ++i) suffixes.emplace_back(c, cparts[i]);
      continue;
    }
    if (s->kind == SourceToken::kIdent && s->text[0] == '_') {
      ++m_pos;
      // Drops the leading underscore first; splitting "_bias" as it stands would produce an empty
      // extra suffix.
      std::vector<std::string> mparts = Split(s->text.substr(1), '_');
      for (const std::string &m : mparts) suffixes.emplace_back(s, m);
      continue;
    }
    break;
  }
  for (const auto &[at, m] : suffixes) {
    if (destination) {
      m_diag.Error(*at, kErrModifier, "invalid modifier '_" + m + "' on destination '" + op.text + "'");
      return false;
    }
    if (!ApplySourceModifier(*at, m, op)) return false;
  }
  return true;
}

// Applies the access flags that ResolveRegister stored. Kept apart from ParseOperand so that
// callers with exceptions, such as texkill, can skip it.
bool CShaderAssembler::CheckAccess(const Operand &op, bool destination) {
  if (destination && !op.writable) {
    m_diag.Error(*op.at, kErrRegister, "register '" + op.text + "' cannot be written in " + VersionName());
    return false;
  }
  if (!destination && !op.readable) {
    m_diag.Error(*op.at, kErrRegister, "register '" + op.text + "' cannot be read in " + VersionName());
    return false;
  }
  return true;
}

// Appends one token, or two for an indexed register from shader model 2 on. The factor 0x55
// repeats the component number in all four swizzle slots: y (1) gives 0x55 and w (3) gives 0xFF.
// The instruction length must count the extra token, which works because it is taken from the size
// of the list.
void CShaderAssembler::EncodeOperand(const Operand &op, bool destination, std::vector<Token> &out) const {
  Token token = destination ? DestToken(op.type, op.number, op.mask) : SrcToken(op.type, op.number, op.swizzle, op.modifier);
  if (op.relative) token |= kRelativeAddressing;
  out.push_back(token);
  // From shader model 2 on, the address register follows as a token of its own; vs_1_1 always
  // means a0.x.
  if (op.relative && Sm2()) out.push_back(SrcToken(op.relativeType, 0, op.relativeComponent * 0x55u));
}

// Parses the ", value" list of def, defi and defb after the register has been read, and writes the
// register followed by one raw token per value. The number of values comes from info.sources.
bool CShaderAssembler::ParseDefinition(const InstructionInfo &info, const Operand &dest, std::vector<Token> &params) {
  unsigned wantType = info.opcode == kOpDef ? kRegConst : info.opcode == kOpDefi ? kRegConstInt : kRegConstBool;
  // A definition always sets the whole register, so an indexed register or a partial write mask is
  // refused along with the wrong register type.
  if (dest.type != wantType || dest.relative || dest.mask != 0xF) {
    m_diag.Error(*dest.at, kErrOperands, std::string("'") + info.name + "' defines a " +
                                             (wantType == kRegConst ? "c" : wantType == kRegConstInt ? "i" : "b") +
                                             " register, not '" + dest.text + "'");
    return false;
  }
  params.push_back(DestToken(dest.type, dest.number, 0xF));
  for (unsigned i = 0; i < info.sources; ++i) {
    const SourceToken *comma = Peek();
    if (!comma || comma->lineStart || comma->text != ",") {
      m_diag.Error(comma && !comma->lineStart ? *comma : *dest.at, kErrOperands,
                   std::string("'") + info.name + "' needs " + std::to_string(info.sources) + " value" +
                       (info.sources > 1 ? "s" : ""));
      return false;
    }
    ++m_pos;
    const SourceToken *v = Peek();
    // The sign is a token of its own, so it is remembered here and applied once the number has
    // been converted.
    bool negative = false;
    if (v && !v->lineStart && (v->text == "-" || v->text == "+")) {
      negative = v->text == "-";
      ++m_pos;
      v = Peek();
    }
    if (!v || v->lineStart) {
      m_diag.Error(*comma, kErrOperands, "missing value after ','");
      return false;
    }
    ++m_pos;
    if (info.opcode == kOpDefb) {
      std::string b = Lower(v->text);
      if (negative || (b != "true" && b != "false")) {
        m_diag.Error(*v, kErrOperands, "'defb' takes true or false, not '" + v->text + "'");
        return false;
      }
      params.push_back(b == "true" ? 1u : 0u);
      continue;
    }
    if (v->kind != SourceToken::kNumber) {
      m_diag.Error(*v, kErrOperands, "invalid number '" + v->text + "'");
      return false;
    }
    const char *text = v->text.c_str();
    char *end = nullptr;
    // strtol sets errno only on failure, so a leftover ERANGE from an earlier call would otherwise
    // look like an error.
    errno = 0;
    if (info.opcode == kOpDefi) {
      long value = std::strtol(text, &end, 0);
      // Both range tests are needed: where long has 64 bits, a value above 32 bits converts
      // without ERANGE. The limit also keeps the negation below from overflowing.
      if (*end || errno == ERANGE || value > 0x7FFFFFFFL) {
        m_diag.Error(*v, kErrOperands, "invalid integer '" + v->text + "'");
        return false;
      }
      params.push_back(static_cast<Token>(static_cast<std::int32_t>(negative ? -value : value)));
    } else {
      // A trailing f or F is accepted, as in "1.5f", but nothing after it. Numbers too large for a
      // float come back as infinity and are refused.
      float value = std::strtof(text, &end);
      if ((*end && !((*end == 'f' || *end == 'F') && end[1] == 0)) || std::isinf(value)) {
        m_diag.Error(*v, kErrOperands, "invalid number '" + v->text + "'");
        return false;
      }
      if (negative) value = -value;
      Token bits;
      // Copies the bit pattern instead of converting the value: 1.0 is stored as 0x3F800000, not
      // as the integer 1.
      std::memcpy(&bits, &value, sizeof bits);
      params.push_back(bits);
    }
  }
  return true;
}

// Parses a dcl, whose meaning sits in the name's suffixes: dcl_texcoord3 v1 or dcl_2d s0. It
// writes two tokens, first the usage or texture type and then the register. Which suffixes are
// required depends on the register, so they are collected first and judged once the operand is
// known.
bool CShaderAssembler::ParseDeclaration(const std::vector<std::string> &modifiers, const SourceToken &at,
                                        std::vector<Token> &params) {
  int usage = -1;
  unsigned usageIndex = 0;
  int sampler = -1;
  Token resultMods = 0;
  for (const std::string &m : modifiers) {
    // The texture types are matched before the usage names, because "2d" starts with a digit and
    // would otherwise be split into an empty name and an index.
    if (m == "2d") sampler = kSampler2D;
    else if (m == "cube") sampler = kSamplerCube;
    else if (m == "volume") sampler = kSamplerVolume;
    else if (m == "centroid") resultMods |= kResultCentroid;
    else if (m == "pp") resultMods |= kResultPartialPrecision;
    else {
      size_t digits = m.find_first_of("0123456789");
      int u = UsageOf(m.substr(0, digits));
      // usage >= 0 means that a usage was already given, so a second one is refused. The length
      // limit on the index keeps the conversion below in range.
      if (u < 0 || usage >= 0 || (digits != std::string::npos && m.size() - digits > 2)) {
        m_diag.Error(at, kErrModifier, "invalid declaration '_" + m + "'");
        return false;
      }
      usage = u;
      usageIndex = digits == std::string::npos ? 0 : static_cast<unsigned>(std::stoul(m.substr(digits)));
      if (usageIndex > 15) {
        m_diag.Error(at, kErrModifier, "usage index of '_" + m + "' is above 15");
        return false;
      }
    }
  }
  Operand op;
  // Parsed as a destination so that a write mask is accepted. Writability is not checked, since
  // inputs and samplers are declared but read-only; op.declarable decides instead.
  if (!ParseOperand(true, op)) return false;
  if (!op.declarable) {
    m_diag.Error(*op.at, kErrRegister, "register '" + op.text + "' cannot be declared in " + VersionName());
    return false;
  }
  bool isSampler = op.type == kRegSampler;
  // Vertex inputs, 3_0 vertex outputs and 3_0 pixel inputs are matched by usage and must name one.
  // The t and v registers of ps_2_0 and 2_x, and vPos and vFace, are fixed by their register and
  // must not.
  bool needsUsage = !isSampler && ((!m_pixel && (op.type == kRegInput || op.type == kRegOutput)) ||
                                   (m_pixel && m_version >= V30 && op.type == kRegInput));
  if (isSampler && (sampler < 0 || usage >= 0)) {
    m_diag.Error(*op.at, kErrModifier, "a sampler declaration needs one texture type (_2d, _cube or _volume)");
    return false;
  }
  if (!isSampler && sampler >= 0) {
    m_diag.Error(*op.at, kErrModifier, "a texture type is only declared for a sampler, not '" + op.text + "'");
    return false;
  }
  if (needsUsage && usage < 0) {
    m_diag.Error(*op.at, kErrModifier, "the declaration of '" + op.text + "' needs a usage (such as _texcoord0)");
    return false;
  }
  if (!needsUsage && usage >= 0) {
    m_diag.Error(*op.at, kErrModifier, "'" + op.text + "' takes no usage in " + VersionName());
    return false;
  }
  if ((resultMods & kResultPartialPrecision) && !m_pixel) {
    m_diag.Error(at, kErrModifier, "'_pp' is only allowed in pixel shaders");
    return false;
  }
  if ((resultMods & kResultCentroid) && !(m_pixel && (op.type == kRegInput || op.type == kRegTexture))) {
    m_diag.Error(at, kErrModifier, "'_centroid' is only allowed on pixel shader inputs");
    return false;
  }
  Token info = kParamBit;
  if (isSampler) info |= static_cast<Token>(sampler) << 27;
  // The usage sits in the low bits and its index from bit 16: texcoord3 adds 5 | 3 << 16 =
  // 0x30005.
  if (usage >= 0) info |= static_cast<Token>(usage) | (usageIndex << 16);
  params.push_back(info);
  Token dest = DestToken(op.type, op.number, op.mask, resultMods);
  if (op.relative) dest |= kRelativeAddressing;
  params.push_back(dest);
  return true;
}

// Parses one instruction and appends it to code. The order is fixed: co-issue sign, predicate,
// mnemonic with modifiers, table row, operands. Tokens are gathered in params and copied to code
// only after the last check, so an error leaves code unchanged; each error path calls SkipLine.
void CShaderAssembler::ParseStatement(std::vector<Token> &code) {
  const SourceToken *start = Peek();
  // Must be set before anything can fail, because SkipLine measures its progress from here.
  m_statementStart = m_pos;
  bool coissue = false;
  if (start->text == "+") {
    if (!(m_pixel && m_version < V20)) {
      m_diag.Error(*start, kErrSyntax, "co-issue '+' is only allowed in ps_1_1 to ps_1_4");
      SkipLine();
      return;
    }
    coissue = true;
    ++m_pos;
  }
  // Predicate: "(p0)", "(!p0.x)".
  bool predicated = false;
  Token predicate = 0;
  if (PeekIs("(")) {
    const SourceToken &open = *Peek();
    ++m_pos;
    Operand p;
    if (!ParseOperand(false, p)) {
      SkipLine();
      return;
    }
    // ParseOperand also accepts other registers and modifiers such as a minus sign, so the
    // predicate is narrowed here to p0, plain or inverted.
    if (p.type != kRegPredicate || (p.modifier != kModNone && p.modifier != kModNot)) {
      m_diag.Error(*p.at, kErrOperands, "an instruction is predicated by p0, not '" + p.text + "'");
      SkipLine();
      return;
    }
    if (!PeekIs(")")) {
      m_diag.Error(open, kErrSyntax, "missing ')' after the predicate");
      SkipLine();
      return;
    }
    ++m_pos;
    predicated = true;
    predicate = SrcToken(kRegPredicate, 0, p.swizzle, p.modifier);
  }
  const SourceToken *mnemonic = Peek();
  if (!mnemonic || mnemonic->kind != SourceToken::kIdent) {
    const SourceToken &at = mnemonic ? *mnemonic : *start;
    m_diag.Error(at, kErrSyntax, "unexpected '" + at.text + "', expected an instruction");
    SkipLine();
    return;
  }
  ++m_pos;
  std::string lowered = Lower(mnemonic->text);
  std::vector<std::string> parts = Split(lowered, '_');
  const std::string &base = parts[0];
  // "vs_1_1" splits into three parts, while "vs.1.1" leaves a dot as the next token; both
  // spellings are caught.
  if ((base == "vs" || base == "ps") && (parts.size() == 3 || PeekIs("."))) {
    m_diag.Error(*mnemonic, kErrVersion, "the shader version may only be given once, at the start");
    SkipLine();
    return;
  }
  std::vector<std::string> modifiers(parts.begin() + 1, parts.end());
  int comparison = 0;
  // The suffixes of a dcl are usages and texture types, which ParseDeclaration interprets.
  if (base != "dcl")
    for (const std::string &m : modifiers)
      if (ComparisonOf(m)) comparison = ComparisonOf(m);

  // Find the table entry: the name, the comparison form, then the version.
  const InstructionInfo *info = nullptr;
  bool nameKnown = false;
  bool nameCompares = false;
  for (const auto &entry : kInstructions)
    if (base == entry.name && (entry.flags & kFlagCompare)) nameCompares = true;
  // For "add_gt" the comparison is dropped, so the row for add is still found and the modifier
  // loop then names _gt as the problem instead of the whole instruction.
  if (comparison && !nameCompares) comparison = 0;  // reported below as an unknown modifier
  for (const auto &entry : kInstructions) {
    if (base != entry.name) continue;
    nameKnown = true;
    // Picks between rows of the same name: "if_gt" skips the plain row and lands on kOpIfc, while
    // "if b0" does the opposite.
    if (((entry.flags & kFlagCompare) != 0) != (comparison != 0)) continue;
    unsigned lo = m_pixel ? entry.psMin : entry.vsMin, hi = m_pixel ? entry.psMax : entry.vsMax;
    if (lo && m_version >= lo && m_version <= hi) {
      info = &entry;
      break;
    }
  }
  if (!info) {
    // Only chooses the message. "setp" without a suffix exists in this version but needs a
    // comparison, which is more useful to say than "not supported".
    bool inVersionOtherwise = false;
    for (const auto &entry : kInstructions) {
      unsigned lo = m_pixel ? entry.psMin : entry.vsMin, hi = m_pixel ? entry.psMax : entry.vsMax;
      if (base == entry.name && lo && m_version >= lo && m_version <= hi) inVersionOtherwise = true;
    }
    if (inVersionOtherwise && !comparison)
      m_diag.Error(*mnemonic, kErrModifier,
                   "instruction '" + mnemonic->text + "' needs a comparison (_gt, _ge, _eq, _ne, _lt or _le)");
    else if (nameKnown)
      m_diag.Error(*mnemonic, kErrVersion, "instruction '" + mnemonic->text + "' is not supported in " + VersionName());
    else
      m_diag.Error(*mnemonic, kErrUnknownInstruction, "unknown instruction '" + mnemonic->text + "'");
    SkipLine();
    return;
  }
  // Refusing def and dcl also matters further down, where their branches replace the contents of
  // params and would lose a predicate.
  if (predicated && (m_version < V2X || (info->flags & (kFlagDef | kFlagDcl)))) {
    m_diag.Error(*start, kErrSyntax, "instruction '" + mnemonic->text + "' cannot be predicated in " + VersionName());
    SkipLine();
    return;
  }

  std::vector<Token> params;
  if (predicated) params.push_back(predicate);  // placed after the destination below
  bool ok = true;
  Token resultMods = 0;
  int shift = 0;
  if (info->flags & kFlagDcl) {
    params.clear();
    ok = ParseDeclaration(modifiers, *mnemonic, params);
  } else {
    for (const std::string &m : modifiers) {
      if (comparison && ComparisonOf(m)) continue;
      // Zero means that m is not a scale suffix. If several scales are given, the last one wins.
      int newShift = m == "x2" ? 1 : m == "x4" ? 2 : m == "x8" ? 3 : m == "d2" ? -1 : m == "d4" ? -2 : m == "d8" ? -3 : 0;
      bool valid = true;
      if (m == "sat") {
        resultMods |= kResultSaturate;
        valid = info->destinations && !(info->flags & kFlagDef);
      } else if (m == "pp") {
        resultMods |= kResultPartialPrecision;
        // Result modifiers are stored in the destination token, so an instruction without a
        // destination cannot carry one.
        valid = m_pixel && m_version >= V20 && info->destinations;
      } else if (m == "centroid") {
        resultMods |= kResultCentroid;
        valid = m_pixel && m_version >= V20 && info->opcode == kOpTex;
      } else if (newShift) {
        shift = newShift;
        valid = m_pixel && m_version < V20 && info->destinations;
      } else {
        m_diag.Error(*mnemonic, kErrModifier, "unknown instruction modifier '_" + m + "' on '" + mnemonic->text + "'");
        SkipLine();
        return;
      }
      if (!valid) {
        m_diag.Error(*mnemonic, kErrModifier,
                     "modifier '_" + m + "' is not allowed on '" + base + "' in " + VersionName());
        SkipLine();
        return;
      }
    }
    std::vector<Operand> operands;
    // True while no operand has been read. It lets the first source of an instruction without
    // destination, as in "call l0", come without a comma before it.
    bool first = true;
    // Operands are separated by commas; the statement ends at the first token that is not one.
    if (info->destinations || info->sources) {
      if (AtStatementEnd()) {
        m_diag.Error(*mnemonic, kErrOperands, "instruction '" + mnemonic->text + "' needs operands");
        SkipLine();
        return;
      }
      Operand dest;
      if (info->destinations) {
        ok = ParseOperand(true, dest);
        if (ok && (info->flags & kFlagDef)) {
          std::vector<Token> def;
          ok = ParseDefinition(*info, dest, def);
          params = def;
        } else if (ok) {
          // The ps_1_x texture instructions write a t register, def writes a constant.
          bool writable = dest.writable || ((info->flags & kFlagTexDest) && dest.type == kRegTexture);
          if (info->opcode == kOpTexkill) writable = true;  // texkill reads its "destination"
          if (!writable) ok = CheckAccess(dest, true);
          // ps_1_1 to ps_1_3 write the colour part, the alpha part or both.
          if (ok && m_pixel && m_version <= V13 && dest.mask != 0x7 && dest.mask != 0x8 && dest.mask != 0xF) {
            m_diag.Error(*dest.at, kErrModifier,
                         "write mask of '" + dest.text + "' must be .rgb, .a or none in " + VersionName());
            ok = false;
          }
          if (ok) {
            std::vector<Token> d;
            Operand scaled = dest;
            EncodeOperand(scaled, true, d);
            // The scale is a signed 4-bit field at bit 24: _x4 (2) gives 0x02000000, and _d2 (-1)
            // is cut to 0xF and gives 0x0F000000. Only the destination token takes these bits, not
            // an address token behind it.
            d[0] |= resultMods | ((static_cast<unsigned>(shift) & 0xFu) << 24);
            // Inserted at the front because a predicate may already be in params. The final order
            // is destination, its address token if any, predicate, then the sources.
            params.insert(params.begin(), d.begin(), d.end());
          }
        }
        first = false;
      }
      if (ok && !(info->flags & kFlagDef)) {
        while (ok && (first || PeekIs(",")) && !(first && AtStatementEnd())) {
          if (!first) ++m_pos;
          first = false;
          Operand src;
          ok = ParseOperand(false, src) && CheckAccess(src, false);
          if (ok) {
            operands.push_back(src);
            EncodeOperand(src, false, params);
          }
        }
        // Too many operands are parsed as well and counted here, so "add r0, r1" reports 1 instead
        // of 2 and a surplus one is reported the same way.
        if (ok && operands.size() != info->sources) {
          // sincos and sgn take either form depending on the version; say what this one needs.
          m_diag.Error(*mnemonic, kErrOperands,
                       "instruction '" + mnemonic->text + "' takes " + std::to_string(info->destinations) +
                           " destination and " + std::to_string(info->sources) + " source operand" +
                           (info->sources == 1 ? "" : "s") + " in " + VersionName() + ", not " +
                           std::to_string(operands.size()));
          ok = false;
        }
      }
    }
  }
  if (!ok) {
    SkipLine();
    return;
  }
  // Several instructions may share a line, as in "mov r0, c0 mov r1, c1", and '+' may start a
  // co-issued one. Anything else left on the line is an error.
  const SourceToken *after = Peek();
  if (after && !after->lineStart && after->text != "+" &&
      !(after->kind == SourceToken::kIdent && IsInstructionName(Lower(after->text)))) {
    m_diag.Error(*after, kErrSyntax, "unexpected '" + after->text + "' after '" + mnemonic->text + "'");
    SkipLine();
    return;
  }
  // Starts from the bits of the table row, such as projection for texldp, and adds the rest. The
  // comparison code goes in from bit 16: _gt adds 0x10000.
  Token control = info->control;
  if (comparison) control |= static_cast<Token>(comparison) << 16;
  if (coissue) control |= kCoIssue;
  if (predicated) control |= kPredicated;
  // Counts the parameter tokens, not the operands: add r0, r1, r2 gives 3, and each indexed
  // register adds one more. Before shader model 2 the field stays 0.
  unsigned length = Sm2() ? static_cast<unsigned>(params.size()) : 0;
  // phase has no operands and is written as a bare opcode, without length or control bits.
  if (info->opcode == kOpPhase) {
    code.push_back(kOpPhase);
    return;
  }
  code.push_back(InstructionToken(info->opcode, length, control));
  code.insert(code.end(), params.begin(), params.end());
}

// Entry point. Returns true only if this run added no errors. A bad version leaves code empty;
// after errors in statements code still holds the version, the good instructions and the end
// token, so callers have to go by the return value.
bool CShaderAssembler::Assemble(const std::vector<SourceToken> &tokens, std::vector<Token> &code) {
  // Only the address is kept, so the caller's list must stay unchanged while the assembler is
  // working on it.
  m_tokens = &tokens;
  m_pos = 0;
  // The diagnostics object may already hold errors from earlier work, so success is judged by the
  // difference and not by the total.
  int before = m_diag.ErrorCount();
  code.clear();
  if (!ParseVersion()) return false;
  code.push_back(VersionToken(m_pixel, m_version >> 8, m_version & 0xFF));
  while (m_pos < tokens.size()) ParseStatement(code);
  code.push_back(kEndToken);
  return m_diag.ErrorCount() == before;
}

}  // namespace fernmoor::shader
