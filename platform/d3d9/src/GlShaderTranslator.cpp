/*
 * Turns Direct3D 9 shader tokens into GLSL 330 source, together with the lists of inputs, outputs
 * and samplers the program uses. A program carried in the tokens as HLSL takes precedence;
 * otherwise a translator object reads the instructions in two passes, declarations and constants
 * first, then code. While it writes the code it records which registers are touched, and the GLSL
 * declarations are built from those records afterwards, so they cannot be written any earlier.
 * Errors do not unwind: the first message is kept, helpers return a harmless expression, and the
 * result then carries the message instead of source. The finished stages are cached by the outside
 * settings that can change them.
 */
#include "GlShaderTranslator.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

#include "GlFixedFunction.h"
#include "GlShaderTranslatorReader.h"
#include "HlslProgram.h"
#include "ShaderBytecode.h"

namespace fernmoor::d3d9 {

namespace {

using shaderreader::Instruction;
using shaderreader::Operand;

// These sizes bound direct constant reads and definitions, and they set the length of the uniform
// array once a shader indexes constants relatively.
constexpr unsigned kVertexFloatRegisters = 256;
constexpr unsigned kPixelFloatRegisters = 224;
// Direct3D stops a loop after 255 iterations; so do we, so a bad constant cannot hang the GPU.
constexpr int kMaxLoopCount = 255;
// Must match the scratch variables fm_t0 to fm_t3 that Run declares; a higher limit would name
// variables that do not exist.
constexpr unsigned kMaxCoIssue = 4;

const char *const kComponents = "xyzw";

// to_chars gives the shortest text that reads back to the same float, whatever the locale. "1"
// becomes "1.0" because GLSL would take it for an int, while "1e+10" is already a float. Values
// must be finite: infinity has no literal, and Run handles it separately.
std::string Float(float value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  std::string s(text, end);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string Int(std::int32_t value) {
  // GLSL reads -2147483648 as a minus sign before 2147483648, which does not fit a signed int, so
  // the value is built by subtraction.
  if (value == INT32_MIN) return "(-2147483647 - 1)";
  return std::to_string(value);
}

// Bit 0 stands for x: mask 0b1010 gives "yw".
std::string MaskText(unsigned mask) {
  std::string s;
  for (unsigned c = 0; c < 4; ++c)
    if (mask & (1u << c)) s += kComponents[c];
  return s;
}

// Indexed by the D3DDECLUSAGE value. The names become part of the GLSL interface names, so both
// stages have to get them from here to match. Null marks an unknown usage, which Declare rejects.
const char *UsageName(unsigned usage) {
  static const char *const kNames[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",   "PSIZE",
                                       "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR", "POSITIONT",
                                       "COLOR",    "FOG",         "DEPTH",        "SAMPLE"};
  static_assert(std::size(kNames) == MAXD3DDECLUSAGE + 1);
  return usage < std::size(kNames) ? kNames[usage] : nullptr;
}

// For the scalar tests of if and break. Null means an encoding with no comparison, and the caller
// reports it.
const char *ComparisonOperator(unsigned comparison) {
  switch (comparison) {
    case D3DSPC_GT: return ">";
    case D3DSPC_EQ: return "==";
    case D3DSPC_GE: return ">=";
    case D3DSPC_LT: return "<";
    case D3DSPC_NE: return "!=";
    case D3DSPC_LE: return "<=";
    default: return nullptr;
  }
}

// The component-wise counterpart for setp: GLSL's operators do not compare vectors per component,
// but these functions return a bvec4.
const char *ComparisonFunction(unsigned comparison) {
  switch (comparison) {
    case D3DSPC_GT: return "greaterThan";
    case D3DSPC_EQ: return "equal";
    case D3DSPC_GE: return "greaterThanEqual";
    case D3DSPC_LT: return "lessThan";
    case D3DSPC_NE: return "notEqual";
    case D3DSPC_LE: return "lessThanEqual";
    default: return nullptr;
  }
}

// Helpers the translated code calls; the GLSL compiler drops the ones a program does not use.
const char *const kHelpers = R"(vec4 fm_lmul(vec4 a, vec4 b) {
  // Shader models below 3: zero times anything is zero, even infinity.
  return mix(a * b, vec4(0.0), bvec4(vec4(equal(a, vec4(0.0))) + vec4(equal(b, vec4(0.0)))));
}
float fm_ldp3(vec4 a, vec4 b) { vec4 m = fm_lmul(a, b); return m.x + m.y + m.z; }
float fm_ldp4(vec4 a, vec4 b) { vec4 m = fm_lmul(a, b); return m.x + m.y + m.z + m.w; }
vec4 fm_lit(vec4 s) {
  float power = clamp(s.w, -127.9961, 127.9961);
  return vec4(1.0, max(s.x, 0.0), (s.x > 0.0 && s.y > 0.0) ? pow(s.y, power) : 0.0, 1.0);
}
vec4 fm_expp(float w) { float f = floor(w); return vec4(exp2(f), w - f, exp2(w), 1.0); }
vec4 fm_logp(float w) {
  float a = abs(w);
  if (a == 0.0) return vec4(-uintBitsToFloat(0x7F800000u), 1.0, -uintBitsToFloat(0x7F800000u), 1.0);
  float e = floor(log2(a));
  return vec4(e, a / exp2(e), log2(a), 1.0);
}
vec4 fm_dz(vec4 v) { return vec4(v.xy / v.z, v.z, v.w); }
vec4 fm_dw(vec4 v) { return vec4(v.xy / v.w, v.z, v.w); }
)";

// Translates one shader. The sets and flags only ever grow and nothing resets them, so a new
// object is needed for each program.
class CTranslator {
 public:
  CTranslator(bool pixel, const std::array<SamplerKind, 16> &boundKinds, const ProjectedStages &projected)
      : m_pixel(pixel), m_boundKinds(boundKinds), m_projected(projected) {}
  GlslStage Run(const std::vector<DWORD> &tokens);

 private:
  // --- reading registers
  bool Sm1() const { return m_major == 1; }
  bool Ps1x() const { return m_pixel && m_major == 1; }
  // Selects the fm_l* helpers, in which zero times anything is zero.
  bool Legacy() const { return m_major < 3; }
  unsigned FloatFileSize() const { return m_pixel ? kPixelFloatRegisters : kVertexFloatRegisters; }
  std::string RelativeIndex(const Operand &o);
  std::string Register(const Operand &o, unsigned offset = 0);
  std::string Constant(unsigned number);
  std::string Source(const Operand &o, unsigned offset = 0);
  // Reads the last component after the swizzle. A replicated swizzle such as .x has already put x
  // into all four, as in (r1.xxxx).w, while a source without a swizzle yields its w.
  std::string Scalar(const Operand &o) {
    std::string s("(");  // appended, not "(" + ...: GCC 12 warns falsely
    s += Source(o);
    s += ").w";
    return s;
  }
  std::string BoolSource(const Operand &o);
  std::string IntRegister(unsigned number);
  std::string PredicateComponent(const Operand &predicate, unsigned component);
  std::string TexcoordInput(unsigned n);
  std::string ColorInput(unsigned n);
  std::string Mul(const std::string &a, const std::string &b) const;
  std::string Dp3(const std::string &a, const std::string &b) const;
  std::string Dp4(const std::string &a, const std::string &b) const;

  // --- writing
  void Write(const Instruction &ins, const std::string &value, unsigned produced = 0xF);
  std::string DestinationName(const Operand &d);
  void FlushPending();
  void Emit(const std::string &line);

  // --- samplers
  SamplerKind UseSampler(unsigned stage, bool vertex);
  std::string SamplerName(unsigned stage, bool vertex) const {
    return (vertex ? "fm_vs" : "fm_s") + std::to_string(stage);
  }
  std::string Sample(unsigned stage, bool vertex, const std::string &coord, const char *variant = nullptr,
                     const std::string &extra = "", const std::string &extra2 = "");

  // --- instructions
  void Declare(const Instruction &ins);
  void Define(const Instruction &ins);
  void Translate(const Instruction &ins);
  void TranslateFlow(const Instruction &ins);
  void TranslateTexture(const Instruction &ins);
  void TranslatePs1xTexture(const Instruction &ins);
  // Only the first message is kept, because later ones may just follow from it. The caller goes on
  // and must still return something usable.
  void Fail(const std::string &why) {
    if (m_error.empty()) m_error = why;
  }

  bool m_pixel;
  std::array<SamplerKind, 16> m_boundKinds;
  ProjectedStages m_projected;
  DWORD m_version = 0;
  unsigned m_major = 0, m_minor = 0;
  std::string m_error;
  // Names the current instruction in error messages; both passes of Run set it before any helper
  // can fail.
  const char *m_opName = "";

  // Registers the program touches.
  std::set<unsigned> m_temps, m_texTemps;  // r, and t of ps_1_1..1_3
  // These flags decide which globals, blocks and helper functions Run writes. Code that emits such
  // a name has to set its flag, or the GLSL will not compile.
  bool m_usesAddress = false, m_usesLoop = false, m_usesPredicate = false, m_usesDepth = false;
  bool m_usesBump = false, m_usesTexMatrix = false, m_relativeConstants = false, m_relativeInputs = false;
  bool m_relativeOutputs = false, m_usesIntBlock = false;
  // Highest constant read from the uniform block; -1 means none, and then no block is declared.
  int m_maxConstant = -1;
  std::map<unsigned, std::array<float, 4>> m_floatDefs;
  std::map<unsigned, std::array<std::int32_t, 4>> m_intDefs;
  std::map<unsigned, bool> m_boolDefs;
  // One register can carry several of these, each covering the components in its mask.
  struct Semantic {
    unsigned usage, index, mask;
    bool centroid;
  };
  std::map<unsigned, std::vector<Semantic>> m_inputDcls, m_outputDcls;  // by register number
  std::set<unsigned> m_vsInputs;                                         // vs v registers read
  std::set<unsigned> m_colorInputs, m_texcoordInputs;                    // ps below 3
  std::set<unsigned> m_centroidTexcoords;
  std::set<unsigned> m_colorOutputs, m_texcoordOutputs, m_vs3Outputs;
  bool m_writesPosition = false, m_writesFog = false, m_writesPointSize = false;
  // The first map holds what the shader declared, the second what it really samples; only the
  // second leads to uniforms.
  std::map<unsigned, SamplerKind> m_declaredSamplers[2];  // [vertex]
  std::map<unsigned, SamplerKind> m_samplers[2];

  // Code: the main program and the subroutines by label.
  std::string m_main;
  // m_body points at a string inside this map. A std::map does not move its elements on insertion,
  // so the pointer stays valid as labels are added.
  std::map<unsigned, std::string> m_labels;
  std::set<unsigned> m_calledLabels;
  std::string *m_body = &m_main;
  int m_indent = 1;
  // An 'if' entry turns into 'e' after its else, so that a second else is refused.
  std::vector<char> m_flow;  // 'i' if, 'r' rep, 'l' loop
  int m_loopDepth = 0;
  // The right-hand sides and the register writes of co-issued instructions, held apart until
  // FlushPending joins them.
  std::vector<std::string> m_pendingCompute, m_pendingWrites;
  unsigned m_padCount = 0;  // texm3x2pad / texm3x3pad rows seen since the last matrix result
  // The stages of the pad rows, needed later when texm3x3vspec takes its eye vector from their
  // coordinates.
  unsigned m_padRegisters[2] = {0, 0};
};

std::string CTranslator::RelativeIndex(const Operand &o) {
  if (!Sm1() && o.relativeType == D3DSPR_LOOP) {
    m_usesLoop = true;
    return "aL";
  }
  m_usesAddress = true;
  return Sm1() ? "a0.x" : std::string("a0.") + kComponents[o.relativeComponent];
}

// A constant defined in the shader hides the uniform of the same number: after def c5, a read
// gives fm_def5. Other reads raise m_maxConstant, so that reading c7 makes the array at least 8
// long.
std::string CTranslator::Constant(unsigned number) {
  std::string value;
  if (m_floatDefs.count(number)) {
    value = "fm_def" + std::to_string(number);
  } else if (number < FloatFileSize()) {
    m_maxConstant = std::max(m_maxConstant, static_cast<int>(number));
    value = std::string(m_pixel ? "fm_pc" : "fm_vc") + ".c[" + std::to_string(number) + "]";
  } else {
    Fail(std::string("constant register c") + std::to_string(number) + " is out of range in '" + m_opName + "'");
    return "vec4(0.0)";
  }
  // ps_1_x constants hold values from -1 to 1.
  return Ps1x() ? "clamp(" + value + ", -1.0, 1.0)" : value;
}

// Reading also registers the coordinate set as an input of the stage; some callers count on that
// effect alone.
std::string CTranslator::TexcoordInput(unsigned n) {
  if (n >= 8) {
    Fail("texture coordinate t" + std::to_string(n) + " is out of range");
    return "vec4(0.0)";
  }
  m_texcoordInputs.insert(n);
  return "fm_v_TEXCOORD" + std::to_string(n);
}

std::string CTranslator::ColorInput(unsigned n) {
  if (n >= 2) {
    Fail("colour input v" + std::to_string(n) + " is out of range");
    return "vec4(0.0)";
  }
  m_colorInputs.insert(n);
  return "fm_v_COLOR" + std::to_string(n);
}

// Returns a vec4 expression for a register and notes that it is used. `offset` serves the matrix
// instructions, which read consecutive registers. Leaving the switch by break leads to the common
// error at the end.
std::string CTranslator::Register(const Operand &o, unsigned offset) {
  const unsigned n = o.number + offset;
  switch (o.type) {
    case D3DSPR_TEMP:
      if (n >= 32) break;
      m_temps.insert(n);
      return "r" + std::to_string(n);
    case D3DSPR_INPUT:
      if (o.relative) {
        m_relativeInputs = true;
        // The v registers are separate GLSL variables, not an array, so a relative read goes
        // through a generated function that picks one by number.
        return "fm_input(" + RelativeIndex(o) + " + " + std::to_string(n) + ")";
      }
      if (n >= 16) break;
      if (!m_pixel) {
        m_vsInputs.insert(n);
        return "v" + std::to_string(n);
      }
      if (m_major < 3) return ColorInput(n);
      // Run creates the variable for a pixel input from its declaration, so reading an undeclared
      // one would name something that does not exist.
      if (!m_inputDcls.count(n)) {
        Fail("input v" + std::to_string(n) + " is read in '" + m_opName + "' but not declared");
        return "vec4(0.0)";
      }
      return "v" + std::to_string(n);
    case D3DSPR_CONST:
      if (o.relative) {
        m_relativeConstants = true;
        // The index is known only at run time, so the generated function has to look at the
        // defined constants as well as the uniform block.
        return "fm_constant(" + RelativeIndex(o) + " + " + std::to_string(n) + ")";
      }
      return Constant(n);
    case D3DSPR_TEXTURE:  // the address register a0 in vertex shaders
      if (!m_pixel) {
        m_usesAddress = true;
        return "vec4(a0)";
      }
      // In ps_1_1 to ps_1_3 a t register is a variable that texture instructions write and later
      // ones read. From ps_1_4 up to ps_2_x it is the interpolated coordinate itself.
      if (m_major == 1 && m_minor <= 3) {
        if (n >= 4) break;
        m_texTemps.insert(n);
        return "t" + std::to_string(n);
      }
      if (m_major >= 3) break;  // ps_3_0 reads its coordinates through declared v registers
      return TexcoordInput(n);
    case D3DSPR_LOOP:
      m_usesLoop = true;
      return "vec4(float(aL))";
    case D3DSPR_MISCTYPE:
      if (!m_pixel) break;
      // gl_FragCoord lies at pixel centres: the pixel at (10.5, 20.5) is reported as (10, 20).
      if (n == D3DSMO_POSITION) return "vec4(floor(gl_FragCoord.xy), 0.0, 1.0)";
      if (n == D3DSMO_FACE) return "vec4(gl_FrontFacing ? 1.0 : -1.0)";
      break;
    case D3DSPR_PREDICATE:
      m_usesPredicate = true;
      return "vec4(p0)";
    default:  // outputs (oC#, oDepth, ...) are written, never read
      break;
  }
  Fail(std::string("register type ") + std::to_string(o.type) + " number " + std::to_string(n) +
       " cannot be read in '" + m_opName + "'");
  return "vec4(0.0)";
}

// Applies the swizzle first and the modifier to the result. The swizzle has two bits per component
// with x lowest, so 0xE4 is the identity and 0x1B gives .wzyx.
std::string CTranslator::Source(const Operand &o, unsigned offset) {
  std::string e = Register(o, offset);
  if (o.swizzle != 0xE4) {
    e += '.';
    for (unsigned c = 0; c < 4; ++c) e += kComponents[(o.swizzle >> (2 * c)) & 3];
  }
  // Each case returns a parenthesised expression or a call, so it can be put into a larger one.
  // Modifier 4 maps 0.5 to 0 and 1 to 1. The "not" modifier, 13, is valid only for conditions,
  // which BoolSource and PredicateComponent handle, and is an error here.
  switch (o.modifier) {
    case 0: return e;
    case 1: return "(-" + e + ")";
    case 2: return "(" + e + " - 0.5)";
    case 3: return "(0.5 - " + e + ")";
    case 4: return "(2.0 * " + e + " - 1.0)";
    case 5: return "(1.0 - 2.0 * " + e + ")";
    case 6: return "(1.0 - " + e + ")";
    case 7: return "(2.0 * " + e + ")";
    case 8: return "(-2.0 * " + e + ")";
    case 9: return "fm_dz(" + e + ")";
    case 10: return "fm_dw(" + e + ")";
    case 11: return "abs(" + e + ")";
    case 12: return "(-abs(" + e + "))";
    default:
      Fail(std::string("source modifier ") + std::to_string(o.modifier) + " is not valid in '" + m_opName + "'");
      return e;
  }
}

// A defi value is written into the code as a literal. Only other registers need the uniform block
// that m_usesIntBlock asks for.
std::string CTranslator::IntRegister(unsigned number) {
  if (number >= 16) {
    Fail("integer constant i" + std::to_string(number) + " is out of range");
    return "ivec4(0)";
  }
  auto def = m_intDefs.find(number);
  if (def != m_intDefs.end())
    return "ivec4(" + Int(def->second[0]) + ", " + Int(def->second[1]) + ", " + Int(def->second[2]) + ", " +
           Int(def->second[3]) + ")";
  m_usesIntBlock = true;
  return std::string(m_pixel ? "fm_pi" : "fm_vi") + ".i[" + std::to_string(number) + "]";
}

std::string CTranslator::BoolSource(const Operand &o) {
  std::string e;
  if (o.type == D3DSPR_CONSTBOOL) {
    if (o.number >= 16) {
      Fail("boolean constant b" + std::to_string(o.number) + " is out of range");
      return "false";
    }
    auto def = m_boolDefs.find(o.number);
    if (def != m_boolDefs.end()) {
      e = def->second ? "true" : "false";
    } else {
      m_usesIntBlock = true;
      // Each boolean occupies an ivec4 of which only x is read, because std140 pads array elements
      // to 16 bytes anyway.
      e = std::string("(") + (m_pixel ? "fm_pi" : "fm_vi") + ".b[" + std::to_string(o.number) + "].x != 0)";
    }
  } else if (o.type == D3DSPR_PREDICATE) {
    m_usesPredicate = true;
    e = std::string("p0.") + kComponents[o.swizzle & 3];
  } else {
    Fail(std::string("'") + m_opName + "' needs a boolean or predicate register");
    return "false";
  }
  if (o.modifier == 13) return "!" + e;
  if (o.modifier != 0) Fail(std::string("'") + m_opName + "' takes only the '!' modifier on its condition");
  return e;
}

std::string CTranslator::PredicateComponent(const Operand &predicate, unsigned component) {
  m_usesPredicate = true;
  std::string e = std::string("p0.") + kComponents[(predicate.swizzle >> (2 * component)) & 3];
  return predicate.modifier == 13 ? "!" + e : e;
}

std::string CTranslator::Mul(const std::string &a, const std::string &b) const {
  // Above shader model 2 the plain GLSL operators are used; below that the helper carries the zero
  // rule, and the same split holds for the dot products.
  return Legacy() ? "fm_lmul(" + a + ", " + b + ")" : "(" + a + " * " + b + ")";
}
std::string CTranslator::Dp3(const std::string &a, const std::string &b) const {
  return Legacy() ? "fm_ldp3(" + a + ", " + b + ")" : "dot((" + a + ").xyz, (" + b + ").xyz)";
}
std::string CTranslator::Dp4(const std::string &a, const std::string &b) const {
  return Legacy() ? "fm_ldp4(" + a + ", " + b + ")" : "dot(" + a + ", " + b + ")";
}

// Writes to whatever m_body points at, the main program or the current label, with two spaces per
// block level.
void CTranslator::Emit(const std::string &line) {
  m_body->append(static_cast<std::size_t>(2 * m_indent), ' ');
  m_body->append(line);
  m_body->push_back('\n');
}

// For a co-issued pair this gives fm_t0 = ..., fm_t1 = ..., then r0.xyz = fm_t0.xyz and r0.w =
// fm_t1.w. The second instruction thus still sees the old r0.
void CTranslator::FlushPending() {
  // Co-issued instructions read their sources before either writes.
  for (const std::string &line : m_pendingCompute) Emit(line);
  for (const std::string &line : m_pendingWrites) Emit(line);
  m_pendingCompute.clear();
  m_pendingWrites.clear();
}

// Checks that this shader model may write the register and records the use. After an error it
// returns fm_discarded, a variable that is always declared.
std::string CTranslator::DestinationName(const Operand &d) {
  const unsigned n = d.number;
  switch (d.type) {
    case D3DSPR_TEMP:
      if (n >= 32) break;
      m_temps.insert(n);
      return "r" + std::to_string(n);
    case D3DSPR_TEXTURE:
      if (!m_pixel) {
        m_usesAddress = true;
        return "a0";
      }
      if (m_major == 1 && m_minor <= 3 && n < 4) {
        m_texTemps.insert(n);
        return "t" + std::to_string(n);
      }
      break;
    case D3DSPR_RASTOUT:
      if (m_pixel || m_major >= 3) break;
      if (n == D3DSRO_POSITION) m_writesPosition = true;
      else if (n == D3DSRO_FOG) m_writesFog = true;
      else if (n == D3DSRO_POINT_SIZE) m_writesPointSize = true;
      else break;
      return n == D3DSRO_POSITION ? "fm_oPos" : n == D3DSRO_FOG ? "fm_oFog" : "fm_oPts";
    case D3DSPR_ATTROUT:
      if (m_pixel || m_major >= 3 || n >= 2) break;
      m_colorOutputs.insert(n);
      return "fm_oD" + std::to_string(n);
    case D3DSPR_TEXCRDOUT:  // also the vs_3_0 output registers
      if (m_pixel) break;
      if (m_major >= 3) {
        if (n >= 12) break;
        m_vs3Outputs.insert(n);
        return "o" + std::to_string(n);
      }
      if (n >= 8) break;
      m_texcoordOutputs.insert(n);
      return "fm_oT" + std::to_string(n);
    case D3DSPR_COLOROUT:
      // Pixel shaders of model 1 have no colour output register; Run takes their result from r0.
      if (!m_pixel || m_major < 2 || n >= 4) break;
      m_colorOutputs.insert(n);
      return "oC" + std::to_string(n);
    case D3DSPR_DEPTHOUT:
      if (!m_pixel || m_major < 2) break;
      m_usesDepth = true;
      return "oDepth";
    default:
      break;
  }
  Fail(std::string("register type ") + std::to_string(d.type) + " number " + std::to_string(n) +
       " cannot be written by '" + m_opName + "'");
  return "fm_discarded";
}

// `produced` tells which components `value` really holds; the others are not written even if the
// mask asks for them. Nothing reaches a register here: the lines wait in the pending lists until
// the next flush.
void CTranslator::Write(const Instruction &ins, const std::string &value, unsigned produced) {
  const Operand &d = ins.dest;
  const unsigned mask = d.mask & produced;
  if (mask == 0) return;
  std::string v = value;
  if (Sm1() && d.shift != 0) {
    // A positive shift multiplies and a negative one divides: 1 gives 2.0 and -2 gives 0.25. It
    // comes before the clamp, so 0.7 with _x2_sat becomes 1.4 and then 1.0.
    const float scale = d.shift > 0 ? static_cast<float>(1 << d.shift) : 1.0f / static_cast<float>(1 << -d.shift);
    v = "(" + v + ") * " + Float(scale);
  }
  if (d.saturate) v = "clamp(" + v + ", 0.0, 1.0)";
  if (d.relative && (m_pixel || m_major < 3 || d.type != D3DSPR_OUTPUT || d.relativeType != D3DSPR_LOOP)) {
    Fail(std::string("'") + m_opName + "' writes through a relative address, which only vs_3_0 outputs take (o[aL + n])");
    return;
  }
  // The scratch number is the count of waiting lines, so this check keeps it between 0 and 3.
  if (m_pendingCompute.size() >= kMaxCoIssue) FlushPending();
  const std::string scratch = "fm_t" + std::to_string(m_pendingCompute.size());
  m_pendingCompute.push_back(scratch + " = " + v + ";");

  // vs_3_0 o[aL + n]; a predicate narrows the mask per component.
  if (d.relative) {
    m_relativeOutputs = true;
    m_usesLoop = true;
    // Left open on purpose: the line that adds the fm_output call closes both the bvec4 and the
    // call.
    std::string m = "bvec4(";
    for (unsigned c = 0; c < 4; ++c) {
      m += c ? ", " : "";
      if (!((mask >> c) & 1)) m += "false";
      else if (ins.predicated) m += PredicateComponent(ins.predicate, c);
      else m += "true";
    }
    m_pendingWrites.push_back("fm_output(aL + " + std::to_string(d.number) + ", " + scratch + ", " + m + "));");
    return;
  }
  const std::string target = DestinationName(d);
  const bool address = !m_pixel && d.type == D3DSPR_TEXTURE;
  // Address writes convert each component to int and predicated ones have a condition for each, so
  // both need a line per component. Other writes skip this loop and are made in one assignment
  // below.
  for (unsigned c = 0; c < 4 && (address || ins.predicated); ++c) {
    if (!(mask & (1u << c))) continue;
    std::string line = target + "." + kComponents[c] + " = ";
    // vs_1_1 mov to a0 rounds down, mova rounds to nearest.
    if (address)
      line += ins.opcode == D3DSIO_MOVA ? "int(floor(" + scratch + "." + kComponents[c] + " + 0.5));"
                                        : "int(floor(" + scratch + "." + kComponents[c] + "));";
    else
      line += scratch + "." + kComponents[c] + ";";
    if (ins.predicated) line = "if (" + PredicateComponent(ins.predicate, c) + ") " + line;
    m_pendingWrites.push_back(line);
  }
  if (address || ins.predicated) return;
  if (mask == 0xF) m_pendingWrites.push_back(target + " = " + scratch + ";");
  else m_pendingWrites.push_back(target + "." + MaskText(mask) + " = " + scratch + "." + MaskText(mask) + ";");
}

// A dcl decides the type. Without one, ps_1_x follows the texture bound at the stage, and anything
// else counts as 2D. The entry made here is also what makes Run declare the uniform.
SamplerKind CTranslator::UseSampler(unsigned stage, bool vertex) {
  SamplerKind kind = SamplerKind::Texture2D;
  auto declared = m_declaredSamplers[vertex].find(stage);
  if (declared != m_declaredSamplers[vertex].end()) kind = declared->second;
  else if (Ps1x() && stage < m_boundKinds.size()) kind = m_boundKinds[stage];
  m_samplers[vertex][stage] = kind;
  return kind;
}

// `coord` must be a vec4 expression. It gets parentheses because it may be compound, such as a
// division, and a suffix like .xy would otherwise bind to its last term only. `extra` and `extra2`
// are the gradients for "grad".
std::string CTranslator::Sample(unsigned stage, bool vertex, const std::string &coord, const char *variant,
                                const std::string &extra, const std::string &extra2) {
  if (stage >= (vertex ? 4u : 16u)) {
    Fail("sampler s" + std::to_string(stage) + " is out of range");
    return "vec4(0.0)";
  }
  const SamplerKind kind = UseSampler(stage, vertex);
  const std::string name = SamplerName(stage, vertex);
  const char *part = kind == SamplerKind::Texture2D ? ".xy" : ".xyz";
  const std::string c = "(" + coord + ")";
  const std::string v = variant ? variant : "";
  if (v == "proj") {
    // GLSL has no textureProj for cube maps. A cube lookup depends only on direction, so dividing
    // by a positive w would change nothing.
    if (kind == SamplerKind::Cube) return "texture(" + name + ", " + c + ".xyz)";
    return "textureProj(" + name + ", " + c + ")";
  }
  // The w component is not a coordinate here: texldb passes the bias in it, and texldl the level.
  if (v == "bias") return "texture(" + name + ", " + c + part + ", " + c + ".w)";
  if (v == "lod") return "textureLod(" + name + ", " + c + part + ", " + c + ".w)";
  if (v == "grad")
    return "textureGrad(" + name + ", " + c + part + ", (" + extra + ")" + part + ", (" + extra2 + ")" + part + ")";
  if (vertex) return "textureLod(" + name + ", " + c + part + ", 0.0)";
  return "texture(" + name + ", " + c + part + ")";
}

// Runs in the first pass over the program, so that the code can be checked against every
// declaration.
void CTranslator::Declare(const Instruction &ins) {
  const Operand &d = ins.dest;
  if (d.type == D3DSPR_SAMPLER) {
    SamplerKind kind;
    switch (ins.dclInfo & D3DSP_TEXTURETYPE_MASK) {
      case D3DSTT_2D: kind = SamplerKind::Texture2D; break;
      case D3DSTT_CUBE: kind = SamplerKind::Cube; break;
      case D3DSTT_VOLUME: kind = SamplerKind::Volume; break;
      default:
        Fail("sampler s" + std::to_string(d.number) + " is declared with an unknown texture type");
        return;
    }
    // Index 1 is the vertex side, which is what !m_pixel yields in a vertex shader.
    m_declaredSamplers[!m_pixel][d.number] = kind;
    return;
  }
  const unsigned usage = ins.dclInfo & D3DSP_DCL_USAGE_MASK;
  const unsigned index = (ins.dclInfo & D3DSP_DCL_USAGEINDEX_MASK) >> D3DSP_DCL_USAGEINDEX_SHIFT;
  const bool centroid = (d.token & D3DSPDM_MSAMPCENTROID) != 0;
  if (!UsageName(usage)) {
    Fail("declaration with unknown usage " + std::to_string(usage));
    return;
  }
  if (d.type == D3DSPR_INPUT) {
    if (d.number >= 16) {
      Fail("declared input v" + std::to_string(d.number) + " is out of range");
      return;
    }
    // Below ps_3_0 the register number alone says which colour is meant, so the usage is ignored.
    if (m_pixel && m_major < 3) {
      m_colorInputs.insert(d.number);
      if (d.number >= 2) Fail("colour input v" + std::to_string(d.number) + " is out of range");
      return;
    }
    // Appended, not replaced: one register may be declared several times with different masks.
    m_inputDcls[d.number].push_back({usage, index, d.mask, centroid});
    return;
  }
  if (d.type == D3DSPR_TEXTURE && m_pixel && m_major < 3) {  // ps_2_x: dcl t0
    // Called for its effect of registering the input; the returned name is not needed.
    TexcoordInput(d.number);
    if (centroid) m_centroidTexcoords.insert(d.number);
    return;
  }
  if (d.type == D3DSPR_OUTPUT && !m_pixel && m_major >= 3) {
    if (d.number >= 12) {
      Fail("declared output o" + std::to_string(d.number) + " is out of range");
      return;
    }
    m_outputDcls[d.number].push_back({usage, index, d.mask, false});
    return;
  }
  if (d.type == D3DSPR_MISCTYPE && m_pixel) return;  // vPos / vFace
  Fail("register type " + std::to_string(d.type) + " cannot be declared");
}

// Stores the constant for the whole program, since this runs before the code is translated. `raw`
// holds the values as tokens: four for def and defi, one for defb.
void CTranslator::Define(const Instruction &ins) {
  const unsigned n = ins.dest.number;
  if (ins.opcode == D3DSIO_DEF) {
    if (ins.dest.type != D3DSPR_CONST || n >= FloatFileSize()) {
      Fail("'def' must define a constant register in range");
      return;
    }
    std::array<float, 4> v;
    // The tokens are the bits of the floats, so they are copied and not converted.
    std::memcpy(v.data(), ins.raw.data(), sizeof v);
    m_floatDefs[n] = v;
  } else if (ins.opcode == D3DSIO_DEFI) {
    if (ins.dest.type != D3DSPR_CONSTINT || n >= 16) {
      Fail("'defi' must define an integer register in range");
      return;
    }
    m_intDefs[n] = {static_cast<std::int32_t>(ins.raw[0]), static_cast<std::int32_t>(ins.raw[1]),
                    static_cast<std::int32_t>(ins.raw[2]), static_cast<std::int32_t>(ins.raw[3])};
  } else {
    if (ins.dest.type != D3DSPR_CONSTBOOL || n >= 16) {
      Fail("'defb' must define a boolean register in range");
      return;
    }
    m_boolDefs[n] = ins.raw[0] != 0;
  }
}

// Flushes first, so that waiting register writes land before the brace and not inside the new
// block. Opcodes that Translate does not know end up here too and reach the default error.
void CTranslator::TranslateFlow(const Instruction &ins) {
  FlushPending();
  // Closes the innermost block only if it is of the expected kind, so overlapping blocks are
  // refused. The indent drops before the caller writes the brace.
  const auto close = [&](char kind) {
    if (m_flow.empty() || m_flow.back() != kind) {
      Fail(std::string("'") + m_opName + "' without its opening instruction");
      return false;
    }
    m_flow.pop_back();
    --m_indent;
    return true;
  };
  const auto compare = [&]() -> std::string {
    const char *op = ComparisonOperator(ins.comparison);
    if (!op) {
      Fail(std::string("'") + m_opName + "' has an unknown comparison");
      return "false";
    }
    return Scalar(ins.src[0]) + " " + op + " " + Scalar(ins.src[1]);
  };
  // Numbers the variables of a loop by its nesting level, so nested loops get fm_n0, fm_n1 and so
  // on. The closing instruction finds the same number again because it has popped its own entry.
  const std::string depth = std::to_string(m_flow.size());
  switch (ins.opcode) {
    case D3DSIO_IF:
      Emit("if (" + BoolSource(ins.src[0]) + ") {");
      m_flow.push_back('i');
      ++m_indent;
      return;
    case D3DSIO_IFC:
      Emit("if (" + compare() + ") {");
      m_flow.push_back('i');
      ++m_indent;
      return;
    case D3DSIO_ELSE:
      if (m_flow.empty() || m_flow.back() != 'i') {
        Fail("'else' outside an 'if'");
        return;
      }
      m_flow.back() = 'e';
      --m_indent;
      Emit("} else {");
      ++m_indent;
      return;
    case D3DSIO_ENDIF:
      // Brings an if with an else back to its first mark, so that one check closes both forms.
      if (!m_flow.empty() && m_flow.back() == 'e') m_flow.back() = 'i';
      if (close('i')) Emit("}");
      return;
    case D3DSIO_REP: {
      if (ins.src[0].type != D3DSPR_CONSTINT) {
        Fail("'rep' needs an integer constant");
        return;
      }
      const std::string count = IntRegister(ins.src[0].number) + ".x";
      Emit("for (int fm_n" + depth + " = 0; fm_n" + depth + " < min(" + count + ", " + std::to_string(kMaxLoopCount) +
           "); ++fm_n" + depth + ") {");
      m_flow.push_back('r');
      ++m_indent;
      // Counted apart from m_flow, which also contains ifs: a break inside an if is valid as long
      // as some loop surrounds it.
      ++m_loopDepth;
      return;
    }
    case D3DSIO_ENDREP:
      if (close('r')) {
        Emit("}");
        --m_loopDepth;
      }
      return;
    case D3DSIO_LOOP: {
      if (ins.src[0].type != D3DSPR_LOOP || ins.src[1].type != D3DSPR_CONSTINT) {
        Fail("'loop' needs aL and an integer constant");
        return;
      }
      m_usesLoop = true;
      // x is the count, y the start and z the step: with defi i0, 3, 10, 2 the body runs with aL
      // at 10, 12 and 14.
      const std::string i = IntRegister(ins.src[1].number);
      // aL is the innermost loop's counter; an outer loop gets its own back when the inner ends.
      Emit("{");
      // The extra block gives the saved counter its own scope, so two loops in a row may use the
      // same name.
      ++m_indent;
      Emit("int fm_aL" + depth + " = aL;");
      Emit("aL = " + i + ".y;");
      Emit("for (int fm_n" + depth + " = 0; fm_n" + depth + " < min(" + i + ".x, " + std::to_string(kMaxLoopCount) +
           "); ++fm_n" + depth + ", aL += " + i + ".z) {");
      m_flow.push_back('l');
      ++m_indent;
      ++m_loopDepth;
      return;
    }
    case D3DSIO_ENDLOOP:
      if (close('l')) {
        Emit("}");
        // With the entry popped, the stack size equals the depth used at the opening, so this
        // names the variable saved there.
        Emit("aL = fm_aL" + std::to_string(m_flow.size()) + ";");
        --m_indent;
        Emit("}");
        --m_loopDepth;
      }
      return;
    case D3DSIO_BREAK:
    case D3DSIO_BREAKC:
    case D3DSIO_BREAKP:
      if (m_loopDepth == 0) {
        Fail(std::string("'") + m_opName + "' outside a loop");
        return;
      }
      if (ins.opcode == D3DSIO_BREAK) Emit("break;");
      else if (ins.opcode == D3DSIO_BREAKC) Emit("if (" + compare() + ") break;");
      else Emit("if (" + BoolSource(ins.src[0]) + ") break;");
      return;
    case D3DSIO_CALL:
    case D3DSIO_CALLNZ: {
      if (ins.src[0].type != D3DSPR_LABEL || ins.src[0].number >= 2048) {
        Fail(std::string("'") + m_opName + "' needs a label");
        return;
      }
      // The label may come later in the program, so whether it exists is checked only at the end
      // of Run.
      m_calledLabels.insert(ins.src[0].number);
      const std::string call = "fm_l" + std::to_string(ins.src[0].number) + "();";
      if (ins.opcode == D3DSIO_CALL) Emit(call);
      else Emit("if (" + BoolSource(ins.src[1]) + ") " + call);
      return;
    }
    // The translated main program is the function fm_shader, so returning from it still lets the
    // generated main copy the results to the outputs.
    case D3DSIO_RET:
      // Main ends at its ret; a subroutine returns.
      Emit("return;");
      return;
    case D3DSIO_LABEL: {
      if (ins.src[0].type != D3DSPR_LABEL || ins.src[0].number >= 2048) {
        Fail("'label' needs a label register");
        return;
      }
      if (!m_flow.empty()) {
        Fail("'label' inside a block");
        return;
      }
      if (m_labels.count(ins.src[0].number)) {
        Fail("label l" + std::to_string(ins.src[0].number) + " is defined twice");
        return;
      }
      // Creates the body of the subroutine and sends the following lines to it until another label
      // appears. Nothing switches back to the main program, which therefore has to come first.
      m_body = &m_labels[ins.src[0].number];
      m_indent = 1;
      return;
    }
    default:
      Fail(std::string("unsupported flow instruction '") + m_opName + "'");
  }
}

void CTranslator::TranslateTexture(const Instruction &ins) {
  // ps_2_0 and later, vs_3_0: texld / texldp / texldb / texldl / texldd / texkill.
  FlushPending();
  if (ins.opcode == D3DSIO_TEXKILL) {
    if (!m_pixel) {
      Fail("'texkill' in a vertex shader");
      return;
    }
    // texkill names its register in the destination slot although it reads it. That slot has a
    // mask and no swizzle, so the copy is given the identity swizzle and no modifier.
    Operand read = ins.dest;
    read.swizzle = 0xE4;
    read.modifier = 0;
    const std::string value = Register(read);
    // An empty mask counts as all four components. Mask 0x7 on r0 yields a test of r0.x, r0.y and
    // r0.z, and one negative component is enough to drop the pixel.
    const unsigned mask = ins.dest.mask ? ins.dest.mask : 0xF;
    std::string test;
    for (unsigned c = 0; c < 4; ++c)
      if (mask & (1u << c)) test += std::string(test.empty() ? "" : " || ") + value + "." + kComponents[c] + " < 0.0";
    Emit("if (" + test + ") discard;");
    return;
  }
  if (ins.src.size() < 2 || !ins.hasDest) {
    Fail(std::string("'") + m_opName + "' is not part of this shader model");
    return;
  }
  const Operand &sampler = ins.src[1];
  if (sampler.type != D3DSPR_SAMPLER) {
    Fail(std::string("'") + m_opName + "' needs a sampler register");
    return;
  }
  const bool vertex = !m_pixel;
  const std::string coord = Source(ins.src[0]);
  std::string value;
  if (ins.opcode == D3DSIO_TEXLDL) {
    value = Sample(sampler.number, vertex, coord, "lod");
  } else if (ins.opcode == D3DSIO_TEXLDD) {
    if (vertex) {
      Fail("'texldd' in a vertex shader");
      return;
    }
    value = Sample(sampler.number, vertex, coord, "grad", Source(ins.src[2]), Source(ins.src[3]));
  } else {
    if (vertex) {
      Fail("'texld' in a vertex shader (vertex shaders sample with texldl)");
      return;
    }
    // texld, texldp and texldb share one opcode; only these control bits tell them apart.
    const DWORD control = ins.token & D3DSP_OPCODESPECIFICCONTROL_MASK;
    const char *variant = control == D3DSI_TEXLD_PROJECT ? "proj" : control == D3DSI_TEXLD_BIAS ? "bias" : nullptr;
    value = Sample(sampler.number, vertex, coord, variant);
  }
  // The swizzle on the sampler rearranges the sampled colour, not the coordinate.
  if (sampler.swizzle != 0xE4) {
    value += '.';
    for (unsigned c = 0; c < 4; ++c) value += kComponents[(sampler.swizzle >> (2 * c)) & 3];
  }
  Write(ins, value);
}

void CTranslator::TranslatePs1xTexture(const Instruction &ins) {
  FlushPending();
  const unsigned n = ins.dest.number;
  // Here the destination rN gives the stage, while the coordinates come from a source register.
  if (m_minor == 4) {
    // ps_1_4: texld rN, src samples stage N; texcrd copies coordinates; texkill; texdepth.
    switch (ins.opcode) {
      case D3DSIO_TEX:
        Write(ins, Sample(n, false, Source(ins.src[0])));
        return;
      case D3DSIO_TEXCOORD:
        Write(ins, "vec4((" + Source(ins.src[0]) + ").xyz, 1.0)");
        return;
      case D3DSIO_TEXKILL: {
        Operand read = ins.dest;
        read.swizzle = 0xE4;
        const std::string value = Register(read);
        // Only x, y and z take part; w is never tested.
        Emit("if (any(lessThan(" + value + ".xyz, vec3(0.0)))) discard;");
        return;
      }
      case D3DSIO_TEXDEPTH: {
        Operand read = ins.dest;
        read.swizzle = 0xE4;
        const std::string value = Register(read);
        m_usesDepth = true;
        // A zero divisor gives the far depth 1.0 instead of dividing. The result is clamped to
        // 0..1 at the end of main.
        Emit("oDepth.x = " + value + ".y == 0.0 ? 1.0 : " + value + ".x / " + value + ".y;");
        return;
      }
      default:
        Fail(std::string("instruction '") + m_opName + "' is not part of ps_1_4");
        return;
    }
  }
  // ps_1_1 .. ps_1_3: the destination tN names the stage and its texture coordinates.
  if (ins.dest.type != D3DSPR_TEXTURE || n >= 4) {
    Fail(std::string("'") + m_opName + "' must write a texture register t0..t3");
    return;
  }
  // Also registers the coordinate set as an input, even for instructions such as texreg2ar that do
  // not go on to use it.
  const std::string tc = TexcoordInput(n);
  // A projected stage's lookups (tex, texbem, texbeml) divide by the component its flags name.
  static const char *const kByComponent[] = {"", "", "y", "z", "w"};
  // The table is indexed by the component count: 3 divides by z and 4 by w. Values 0, 1 and
  // anything above 4 leave the coordinates as they are.
  const UINT by = m_projected[n] <= 4 ? m_projected[n] : 0;
  const std::string lookup = by >= 2 ? "(" + tc + " / " + tc + "." + kByComponent[by] + ")" : tc;
  // A source must be a t register with a lower number than the destination, so that its stage has
  // already been handled.
  const auto src = [&]() {
    Operand s = ins.src[0];
    if (s.type != D3DSPR_TEXTURE || s.number >= n) Fail(std::string("'") + m_opName + "' reads an earlier t register");
    // The source keeps its modifier: normal maps are read signed through _bx2.
    return Source(s);
  };
  // Adds the source, turned by the stage's 2x2 matrix, to the coordinates. With matrix (0.1, 0, 0,
  // 0.1) and source (0.5, -1) the lookup moves by (0.05, -0.1).
  const auto bump = [&](const std::string &s) {
    m_usesBump = true;
    const std::string m = "fm_ff.bumpMatrix[" + std::to_string(n) + "]";
    return "vec4(" + lookup + ".xy + vec2(" + m + ".x * " + s + ".x + " + m + ".z * " + s + ".y, " + m + ".y * " + s +
           ".x + " + m + ".w * " + s + ".y), 0.0, 1.0)";
  };
  // One row of the matrix product: the stage's coordinates are the row and the source is the
  // vector.
  const auto matrixRow = [&](const std::string &s) { return "dot(" + tc + ".xyz, " + s + ".xyz)"; };
  switch (ins.opcode) {
    case D3DSIO_TEX:
      Write(ins, Sample(n, false, lookup));
      return;
    case D3DSIO_TEXCOORD:
      Write(ins, "clamp(vec4(" + tc + ".xyz, 1.0), 0.0, 1.0)");
      return;
    case D3DSIO_TEXKILL:
      // Tests the incoming coordinates, not the t register of that number.
      Emit("if (any(lessThan(" + tc + ".xyz, vec3(0.0)))) discard;");
      return;
    case D3DSIO_TEXBEM:
      Write(ins, Sample(n, false, bump(src())));
      return;
    case D3DSIO_TEXBEML: {
      const std::string s = src();
      const std::string l = "fm_ff.bumpLuminance[" + std::to_string(n) + "]";
      // The source's z scales the sample: z times the stage's scale plus its offset, clamped to
      // 0..1.
      Write(ins, Sample(n, false, bump(s)) + " * clamp(" + s + ".z * " + l + ".x + " + l + ".y, 0.0, 1.0)");
      return;
    }
    case D3DSIO_TEXREG2AR:
      // Alpha becomes u and red becomes v, hence .wx; the GB form below takes green and blue as
      // .yz.
      Write(ins, Sample(n, false, "vec4(" + src() + ".wx, 0.0, 1.0)"));
      return;
    case D3DSIO_TEXREG2GB:
      Write(ins, Sample(n, false, "vec4(" + src() + ".yz, 0.0, 1.0)"));
      return;
    case D3DSIO_TEXREG2RGB:
      Write(ins, Sample(n, false, "vec4(" + src() + ".xyz, 1.0)"));
      return;
    case D3DSIO_TEXDP3TEX:
      Write(ins, Sample(n, false, "vec4(" + matrixRow(src()) + ", 0.0, 0.0, 1.0)"));
      return;
    case D3DSIO_TEXDP3:
      Write(ins, "vec4(" + matrixRow(src()) + ")");
      return;
    case D3DSIO_TEXM3x2PAD:
    case D3DSIO_TEXM3x3PAD: {
      // A 3x2 product has one pad row before its final instruction and a 3x3 product has two.
      const unsigned rows = ins.opcode == D3DSIO_TEXM3x2PAD ? 1 : 2;
      if (m_padCount >= rows) {
        Fail(std::string("too many '") + m_opName + "' rows");
        return;
      }
      m_usesTexMatrix = true;
      m_padRegisters[m_padCount] = n;
      // The row result goes into a global so that the final instruction, which computes the last
      // row itself, can combine them.
      Emit("fm_row" + std::to_string(m_padCount) + " = " + matrixRow(src()) + ";");
      ++m_padCount;
      return;
    }
    case D3DSIO_TEXM3x2TEX:
    case D3DSIO_TEXM3x2DEPTH: {
      // The count must match exactly. Resetting it then lets the shader start another matrix.
      if (m_padCount != 1) {
        Fail(std::string("'") + m_opName + "' without its texm3x2pad row");
        return;
      }
      m_padCount = 0;
      const std::string row = matrixRow(src());
      if (ins.opcode == D3DSIO_TEXM3x2TEX) {
        Write(ins, Sample(n, false, "vec4(fm_row0, " + row + ", 0.0, 1.0)"));
      } else {
        m_usesDepth = true;
        Emit("fm_row1 = " + row + ";");
        Emit("oDepth.x = fm_row1 == 0.0 ? 1.0 : fm_row0 / fm_row1;");
      }
      return;
    }
    case D3DSIO_TEXM3x3TEX:
    case D3DSIO_TEXM3x3:
    case D3DSIO_TEXM3x3SPEC:
    case D3DSIO_TEXM3x3VSPEC: {
      if (m_padCount != 2) {
        Fail(std::string("'") + m_opName + "' without its two texm3x3pad rows");
        return;
      }
      m_padCount = 0;
      const std::string normal = "vec3(fm_row0, fm_row1, " + matrixRow(src()) + ")";
      if (ins.opcode == D3DSIO_TEXM3x3) {
        Write(ins, "vec4(" + normal + ", 1.0)");
        return;
      }
      if (ins.opcode == D3DSIO_TEXM3x3TEX) {
        Write(ins, Sample(n, false, "vec4(" + normal + ", 1.0)"));
        return;
      }
      std::string eye;
      if (ins.opcode == D3DSIO_TEXM3x3SPEC) {
        if (ins.src.size() < 2 || ins.src[1].type != D3DSPR_CONST) {
          Fail("'texm3x3spec' needs a constant eye vector");
          return;
        }
        eye = "(" + Source(ins.src[1]) + ").xyz";
      } else {
        // The eye vector is spread over the w components of the three coordinate sets, those of
        // the two pad rows first.
        eye = "vec3(" + TexcoordInput(m_padRegisters[0]) + ".w, " + TexcoordInput(m_padRegisters[1]) + ".w, " + tc +
              ".w)";
      }
      // Both vectors are stored first because the reflection uses them more than once. Dividing by
      // dot(N, N) means the normal need not have unit length: N = (0, 0, 2) and E = (1, 0, 1) give
      // (-1, 0, 1).
      Emit("fm_normal = " + normal + ";");
      Emit("fm_eye = " + eye + ";");
      Write(ins, Sample(n, false,
                        "vec4(2.0 * fm_normal * dot(fm_normal, fm_eye) / dot(fm_normal, fm_normal) - fm_eye, 1.0)"));
      return;
    }
    default:
      Fail(std::string("instruction '") + m_opName + "' is not part of ps_1_1 to ps_1_3");
  }
}

// An instruction without the co-issue flag ends the group before it, so waiting writes become
// visible to its sources. Co-issued ones keep collecting.
void CTranslator::Translate(const Instruction &ins) {
  m_opName = shaderreader::OpcodeName(ins.opcode);
  if (!ins.coissue) FlushPending();
  const auto s = [&](std::size_t i, unsigned offset = 0) { return Source(ins.src[i], offset); };
  switch (ins.opcode) {
    case D3DSIO_NOP:
    case D3DSIO_PHASE:
      return;
    case D3DSIO_DCL:
    case D3DSIO_DEF:
    case D3DSIO_DEFI:
    case D3DSIO_DEFB:
      return;  // read before the code
    case D3DSIO_MOV:
    case D3DSIO_MOVA: Write(ins, s(0)); return;
    case D3DSIO_ADD: Write(ins, "(" + s(0) + " + " + s(1) + ")"); return;
    case D3DSIO_SUB: Write(ins, "(" + s(0) + " - " + s(1) + ")"); return;
    case D3DSIO_MUL: Write(ins, Mul(s(0), s(1))); return;
    case D3DSIO_MAD: Write(ins, "(" + Mul(s(0), s(1)) + " + " + s(2) + ")"); return;
    case D3DSIO_RCP: Write(ins, "vec4(1.0 / " + Scalar(ins.src[0]) + ")"); return;
    // The absolute value is part of the instruction, so a negative source gives the root of its
    // magnitude.
    case D3DSIO_RSQ: Write(ins, "vec4(inversesqrt(abs(" + Scalar(ins.src[0]) + ")))"); return;
    case D3DSIO_DP3: Write(ins, "vec4(" + Dp3(s(0), s(1)) + ")"); return;
    case D3DSIO_DP4: Write(ins, "vec4(" + Dp4(s(0), s(1)) + ")"); return;
    case D3DSIO_MIN: Write(ins, "min(" + s(0) + ", " + s(1) + ")"); return;
    case D3DSIO_MAX: Write(ins, "max(" + s(0) + ", " + s(1) + ")"); return;
    // Converting the bvec4 turns true into 1.0 and false into 0.0 per component; sge does the
    // same.
    case D3DSIO_SLT: Write(ins, "vec4(lessThan(" + s(0) + ", " + s(1) + "))"); return;
    case D3DSIO_SGE: Write(ins, "vec4(greaterThanEqual(" + s(0) + ", " + s(1) + "))"); return;
    case D3DSIO_EXP: Write(ins, "vec4(exp2(" + Scalar(ins.src[0]) + "))"); return;
    case D3DSIO_EXPP:
      // Model 1 returns partial results next to the full one: for 2.5 that is 4 (the power of the
      // whole part), 0.5 (the fraction) and about 5.66. Later models return the power in all four
      // components.
      Write(ins, m_major == 1 ? "fm_expp(" + Scalar(ins.src[0]) + ")" : "vec4(exp2(" + Scalar(ins.src[0]) + "))");
      return;
    case D3DSIO_LOG: Write(ins, "vec4(log2(abs(" + Scalar(ins.src[0]) + ")))"); return;
    case D3DSIO_LOGP:
      // For 12 the model 1 form gives exponent 3, mantissa 1.5 and the full logarithm, about
      // 3.585.
      Write(ins, m_major == 1 ? "fm_logp(" + Scalar(ins.src[0]) + ")" : "vec4(log2(abs(" + Scalar(ins.src[0]) + ")))");
      return;
    case D3DSIO_LIT: Write(ins, "fm_lit(" + s(0) + ")"); return;
    case D3DSIO_DST: {
      const std::string a = s(0), b = s(1);
      Write(ins, "vec4(1.0, (" + a + ").y * (" + b + ").y, (" + a + ").z, (" + b + ").w)");
      return;
    }
    case D3DSIO_LRP: {
      // The third source is the value at factor 0 and the second the one at factor 1; src2 is kept
      // in a variable because it appears twice.
      const std::string f = s(0), b = s(2);
      Write(ins, "(" + b + " + " + f + " * (" + s(1) + " - " + b + "))");
      return;
    }
    case D3DSIO_FRC: Write(ins, "fract(" + s(0) + ")"); return;
    case D3DSIO_M4x4:
    case D3DSIO_M4x3:
    case D3DSIO_M3x4:
    case D3DSIO_M3x3:
    case D3DSIO_M3x2: {
      // The first digit of the name is the vector size and so picks the dot product; the second is
      // the number of rows.
      const bool four = ins.opcode == D3DSIO_M4x4 || ins.opcode == D3DSIO_M4x3;
      const unsigned rows = ins.opcode == D3DSIO_M4x4 || ins.opcode == D3DSIO_M3x4 ? 4
                            : ins.opcode == D3DSIO_M3x2                            ? 2
                                                                                   : 3;
      const std::string v = s(0);
      std::string value = "vec4(";
      for (unsigned r = 0; r < 4; ++r) {
        if (r) value += ", ";
        // Row r comes from the register r places after the second source: m4x3 with c4 reads c4,
        // c5 and c6.
        value += r < rows ? (four ? Dp4(v, s(1, r)) : Dp3(v, s(1, r))) : "0.0";
      }
      // The mask has one bit per row, 0x7 for three rows, so the padding zeros never reach the
      // destination.
      Write(ins, value + ")", (1u << rows) - 1);
      return;
    }
    case D3DSIO_POW:
      Write(ins, "vec4(pow(abs(" + Scalar(ins.src[0]) + "), " + Scalar(ins.src[1]) + "))");
      return;
    case D3DSIO_CRS:
      Write(ins, "vec4(cross((" + s(0) + ").xyz, (" + s(1) + ").xyz), 0.0)", 0x7);
      return;
    case D3DSIO_SGN: Write(ins, "sign(" + s(0) + ")"); return;
    case D3DSIO_ABS: Write(ins, "abs(" + s(0) + ")"); return;
    case D3DSIO_NRM: {
      const std::string v = s(0);
      // Uses Mul for the zero rule: below model 3 a zero vector stays zero even where the inverse
      // root is infinite. The length is taken from xyz, but w is scaled along.
      Write(ins, Mul(v, "vec4(inversesqrt(dot((" + v + ").xyz, (" + v + ").xyz)))"));
      return;
    }
    case D3DSIO_SINCOS: {
      const std::string a = Scalar(ins.src[0]);
      // Cosine goes to x and sine to y; z and w are left alone. Further sources that the
      // instruction may carry are not needed.
      Write(ins, "vec4(cos(" + a + "), sin(" + a + "), 0.0, 0.0)", 0x3);
      return;
    }
    case D3DSIO_DP2ADD: {
      const std::string a = s(0), b = s(1);
      // Zeros in z and w let the four-component multiply serve a two-component product; only x and
      // y of it are added up.
      const std::string m = Mul("vec4((" + a + ").xy, 0.0, 0.0)", "vec4((" + b + ").xy, 0.0, 0.0)");
      Write(ins, "vec4((" + m + ").x + (" + m + ").y + (" + s(2) + ").x)");
      return;
    }
    case D3DSIO_CMP:
      // With a boolean selector, mix takes its second argument where the test is true, hence src1
      // after src2. Zero counts as true.
      Write(ins, "mix(" + s(2) + ", " + s(1) + ", greaterThanEqual(" + s(0) + ", vec4(0.0)))");
      return;
    case D3DSIO_CND:
      // ps_1_1..1_3 test r0.a only; ps_1_4 each component.
      if (m_major == 1 && m_minor <= 3) Write(ins, "(" + Scalar(ins.src[0]) + " > 0.5 ? " + s(1) + " : " + s(2) + ")");
      else Write(ins, "mix(" + s(2) + ", " + s(1) + ", greaterThan(" + s(0) + ", vec4(0.5)))");
      return;
    case D3DSIO_BEM: {
      // The destination register number also selects the stage whose bump matrix is used, so it
      // must be below 8.
      if (ins.dest.number >= 8) {
        Fail("'bem' writes r" + std::to_string(ins.dest.number) + ", which has no bump matrix");
        return;
      }
      m_usesBump = true;
      const std::string a = s(0), b = s(1);
      const std::string m = "fm_ff.bumpMatrix[" + std::to_string(ins.dest.number) + "]";
      Write(ins,
            "vec4((" + a + ").x + " + m + ".x * (" + b + ").x + " + m + ".z * (" + b + ").y, (" + a + ").y + " + m +
                ".y * (" + b + ").x + " + m + ".w * (" + b + ").y, 0.0, 0.0)",
            0x3);
      return;
    }
    case D3DSIO_DSX: Write(ins, "dFdx(" + s(0) + ")"); return;
    case D3DSIO_DSY: Write(ins, "dFdy(" + s(0) + ")"); return;
    case D3DSIO_SETP: {
      FlushPending();
      const char *f = ComparisonFunction(ins.comparison);
      if (!f || ins.dest.type != D3DSPR_PREDICATE) {
        Fail("'setp' needs a comparison and the predicate register");
        return;
      }
      m_usesPredicate = true;
      const std::string value = std::string(f) + "(" + s(0) + ", " + s(1) + ")";
      // The whole comparison is stored before p0 changes, so the sources are read in their old
      // state even if one of them is p0.
      Emit("fm_p = " + value + ";");
      for (unsigned c = 0; c < 4; ++c) {
        if (!(ins.dest.mask & (1u << c))) continue;
        std::string line = std::string("p0.") + kComponents[c] + " = fm_p." + kComponents[c] + ";";
        // A predicated setp leaves a component of p0 unchanged where its condition is false.
        if (ins.predicated) line = "if (" + PredicateComponent(ins.predicate, c) + ") " + line;
        Emit(line);
      }
      return;
    }
    case D3DSIO_TEX:
    case D3DSIO_TEXLDL:
    case D3DSIO_TEXLDD:
    case D3DSIO_TEXKILL:
    case D3DSIO_TEXCOORD:
    case D3DSIO_TEXBEM:
    case D3DSIO_TEXBEML:
    case D3DSIO_TEXREG2AR:
    case D3DSIO_TEXREG2GB:
    case D3DSIO_TEXREG2RGB:
    case D3DSIO_TEXM3x2PAD:
    case D3DSIO_TEXM3x2TEX:
    case D3DSIO_TEXM3x2DEPTH:
    case D3DSIO_TEXM3x3PAD:
    case D3DSIO_TEXM3x3TEX:
    case D3DSIO_TEXM3x3:
    case D3DSIO_TEXM3x3SPEC:
    case D3DSIO_TEXM3x3VSPEC:
    case D3DSIO_TEXDP3TEX:
    case D3DSIO_TEXDP3:
    case D3DSIO_TEXDEPTH:
      // The same opcode numbers mean different things in ps_1_x, so the model decides before the
      // opcode does.
      if (Ps1x()) TranslatePs1xTexture(ins);
      else if (ins.opcode == D3DSIO_TEX || ins.opcode == D3DSIO_TEXLDL || ins.opcode == D3DSIO_TEXLDD ||
               ins.opcode == D3DSIO_TEXKILL)
        TranslateTexture(ins);
      else Fail(std::string("instruction '") + m_opName + "' is only part of ps_1_x");
      return;
    default:
      // Everything not handled above goes here, and what is not flow control either is reported as
      // an error.
      TranslateFlow(ins);
  }
}

// Assembles the whole stage. The result has `ok` set only on the last path; the others return with
// a message and no source.
GlslStage CTranslator::Run(const std::vector<DWORD> &tokens) {
  GlslStage stage;
  std::vector<Instruction> program;
  std::string error;
  if (!shaderreader::ReadShader(tokens, m_pixel, &m_version, &program, &error)) {
    stage.error = error;
    return stage;
  }
  stage.version = m_version;
  m_major = D3DSHADER_VERSION_MAJOR(m_version);
  m_minor = D3DSHADER_VERSION_MINOR(m_version);
  // A first pass over the whole program, so that constants and declarations are known before an
  // instruction refers to them.
  for (const Instruction &ins : program) {
    m_opName = shaderreader::OpcodeName(ins.opcode);
    if (ins.opcode == D3DSIO_DCL) Declare(ins);
    else if (ins.opcode == D3DSIO_DEF || ins.opcode == D3DSIO_DEFI || ins.opcode == D3DSIO_DEFB) Define(ins);
  }
  for (const Instruction &ins : program) {
    if (!m_error.empty()) break;
    Translate(ins);
  }
  // The last instructions have no successor to flush them.
  FlushPending();
  if (m_error.empty() && !m_flow.empty()) Fail("the program ends inside a block (if, rep or loop)");
  // Possible only now, because a call may come before its label.
  for (unsigned label : m_calledLabels)
    if (m_error.empty() && !m_labels.count(label)) Fail("call to label l" + std::to_string(label) + " that is not defined");
  if (!m_error.empty()) {
    stage.error = m_error;
    return stage;
  }

  // Declarations.
  const bool vs = !m_pixel;
  std::string g = "#version 330 core\n";
  g += std::string("// ") + (m_pixel ? "ps_" : "vs_") + std::to_string(m_major) + "_" +
       (m_major == 2 && m_minor == 1 ? std::string("x") : std::to_string(m_minor)) + "\n";
  // The index is known only at run time, so the entire register file is declared: 256 vectors for
  // a vertex shader, 224 for a pixel shader.
  if (m_relativeConstants) m_maxConstant = static_cast<int>(FloatFileSize()) - 1;
  if (m_maxConstant >= 0) {
    stage.floatRegisters = static_cast<UINT>(m_maxConstant + 1);
    g += std::string("layout(std140) uniform ") + (vs ? "fm_VertexConstants" : "fm_PixelConstants") + " { vec4 c[" +
         std::to_string(stage.floatRegisters) + "]; } " + (vs ? "fm_vc" : "fm_pc") + ";\n";
  }
  if (m_usesIntBlock)
    g += std::string("layout(std140) uniform ") + (vs ? "fm_VertexIntConstants" : "fm_PixelIntConstants") +
         " { ivec4 i[16]; ivec4 b[16]; } " + (vs ? "fm_vi" : "fm_pi") + ";\n";
  for (int v = 0; v < 2; ++v) {
    for (const auto &[n, kind] : m_samplers[v]) {
      const char *type = kind == SamplerKind::Cube ? "samplerCube" : kind == SamplerKind::Volume ? "sampler3D" : "sampler2D";
      const std::string name = SamplerName(n, v == 1);
      g += std::string("uniform ") + type + " " + name + ";\n";
      // Vertex samplers are numbered after the 16 pixel ones, so vertex sampler 2 gets unit 18.
      stage.samplers.push_back({name, v == 1 ? 16 + n : n, kind});
    }
  }
  // The bump matrices (00, 01, 10, 11) and luminance (scale, offset) are stage states: they come in
  // the fixed-function block.
  if (m_usesBump) g += FixedFunctionBlockGlsl();

  // Registers are ordinary globals in the GLSL. These two strings fill them from the inputs before
  // the translated code runs and copy them to the outputs after it.
  std::string init, finish;  // the start and end of main
  // Vertex outputs and pixel inputs both use the fm_v_ form, so equal semantics give equal names
  // and the stages link by name.
  const auto varName = [](unsigned usage, unsigned index, bool vertexInput) {
    return std::string(vertexInput ? "fm_a_" : "fm_v_") + UsageName(usage) + std::to_string(index);
  };
  const auto pack = [](const std::string &reg, unsigned mask) {
    // The declared components of a register, moved to the front of a vec4.
    if (mask == 0xF || mask == 0) return reg;
    const std::string comps = MaskText(mask);
    // Indexed by the number of components kept: mask 0b1100 on o1 gives vec4(o1.zw, 0.0, 1.0).
    static const char *const kTail[] = {"", "0.0, 0.0, 1.0", "0.0, 1.0", "1.0"};
    return "vec4(" + reg + "." + comps + ", " + kTail[comps.size()] + ")";
  };
  if (vs) {
    // vs_1_1 may read registers it never declared: they take the fixed vertex layout of flexible
    // vertex formats (v0 position, v3 normal, v5 diffuse, v6 specular, v7.. texture coordinates).
    if (m_major == 1) {
      static const Semantic kFixedLayout[16] = {
          {D3DDECLUSAGE_POSITION, 0, 0xF, false}, {D3DDECLUSAGE_BLENDWEIGHT, 0, 0xF, false},
          {D3DDECLUSAGE_BLENDINDICES, 0, 0xF, false}, {D3DDECLUSAGE_NORMAL, 0, 0xF, false},
          {D3DDECLUSAGE_PSIZE, 0, 0xF, false}, {D3DDECLUSAGE_COLOR, 0, 0xF, false},
          {D3DDECLUSAGE_COLOR, 1, 0xF, false}, {D3DDECLUSAGE_TEXCOORD, 0, 0xF, false},
          {D3DDECLUSAGE_TEXCOORD, 1, 0xF, false}, {D3DDECLUSAGE_TEXCOORD, 2, 0xF, false},
          {D3DDECLUSAGE_TEXCOORD, 3, 0xF, false}, {D3DDECLUSAGE_TEXCOORD, 4, 0xF, false},
          {D3DDECLUSAGE_TEXCOORD, 5, 0xF, false}, {D3DDECLUSAGE_TEXCOORD, 6, 0xF, false},
          {D3DDECLUSAGE_TEXCOORD, 7, 0xF, false}, {D3DDECLUSAGE_POSITION, 1, 0xF, false}};
      // Semantics already claimed by a declaration. An undeclared register whose fixed semantic is
      // among them gets no attribute and reads zero further down.
      std::set<std::pair<unsigned, unsigned>> taken;
      for (const auto &[n, dcls] : m_inputDcls) taken.insert({dcls.front().usage, dcls.front().index});
      for (unsigned n : m_vsInputs) {
        const Semantic &fixed = kFixedLayout[n];
        if (m_inputDcls.count(n) || taken.count({fixed.usage, fixed.index})) continue;
        m_inputDcls[n].push_back(fixed);
        taken.insert({fixed.usage, fixed.index});
      }
    }
    // Vertex inputs by declaration usage.
    std::set<std::string> declaredInputs;
    for (const auto &[n, dcls] : m_inputDcls) {
      const Semantic &s = dcls.front();
      const std::string name = varName(s.usage, s.index, true);
      // Two registers of one usage read the same attribute.
      if (declaredInputs.insert(name).second) {
        g += "in vec4 " + name + ";\n";
        stage.inputs.push_back({name, static_cast<BYTE>(s.usage), static_cast<BYTE>(s.index)});
      }
      g += "vec4 v" + std::to_string(n) + " = vec4(0.0);\n";
      init += "  v" + std::to_string(n) + " = " + name + ";\n";
    }
    // Registers that are read but have no declaration still need a variable, or the GLSL would not
    // compile.
    for (unsigned n : m_vsInputs)
      if (!m_inputDcls.count(n)) g += "const vec4 v" + std::to_string(n) + " = vec4(0.0);  // not declared\n";
    if (m_major < 3) {
      g += "vec4 fm_oPos = vec4(0.0, 0.0, 0.0, 1.0);\n";
      finish += "  gl_Position = fm_oPos;\n";
      stage.outputs.push_back({"gl_Position", D3DDECLUSAGE_POSITION, 0});
      for (unsigned n : m_colorOutputs) {
        const std::string name = "fm_v_COLOR" + std::to_string(n);
        g += "out vec4 " + name + ";\nvec4 fm_oD" + std::to_string(n) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
        // Vertex colours reach the pixel stage clamped below shader model 3.
        finish += "  " + name + " = clamp(fm_oD" + std::to_string(n) + ", 0.0, 1.0);\n";
        stage.outputs.push_back({name, D3DDECLUSAGE_COLOR, static_cast<BYTE>(n)});
      }
      for (unsigned n : m_texcoordOutputs) {
        const std::string name = "fm_v_TEXCOORD" + std::to_string(n);
        g += "out vec4 " + name + ";\nvec4 fm_oT" + std::to_string(n) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
        finish += "  " + name + " = fm_oT" + std::to_string(n) + ";\n";
        stage.outputs.push_back({name, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(n)});
      }
      if (m_writesFog) {
        g += "out float fm_v_FOG0;\nvec4 fm_oFog = vec4(0.0);\n";
        finish += "  fm_v_FOG0 = fm_oFog.x;\n";
        stage.outputs.push_back({"fm_v_FOG0", D3DDECLUSAGE_FOG, 0});
      }
      if (m_writesPointSize) {
        g += "vec4 fm_oPts = vec4(1.0);\n";
        finish += "  gl_PointSize = fm_oPts.x;\n";
        stage.outputs.push_back({"gl_PointSize", D3DDECLUSAGE_PSIZE, 0});
      }
    } else {
      std::set<std::string> declared;
      for (unsigned n = 0; n < 12; ++n) {
        // A relative write can reach any of the twelve, and fm_output names them all, so then all
        // must exist.
        if (!m_outputDcls.count(n) && !m_vs3Outputs.count(n) && !m_relativeOutputs) continue;
        g += "vec4 o" + std::to_string(n) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
      }
      for (const auto &[n, dcls] : m_outputDcls) {
        const std::string reg = "o" + std::to_string(n);
        for (const Semantic &s : dcls) {
          if (s.usage == D3DDECLUSAGE_POSITION && s.index == 0) {
            finish += "  gl_Position = " + reg + ";\n";
            stage.outputs.push_back({"gl_Position", D3DDECLUSAGE_POSITION, 0});
            continue;
          }
          // Single-value outputs take the lowest component in the mask: 0b0100 selects z, and an
          // empty mask selects x.
          const std::string first = std::string(reg) + "." + kComponents[std::countr_zero(s.mask ? s.mask : 1u)];
          if (s.usage == D3DDECLUSAGE_PSIZE) {
            finish += "  gl_PointSize = " + first + ";\n";
            stage.outputs.push_back({"gl_PointSize", D3DDECLUSAGE_PSIZE, 0});
            continue;
          }
          const std::string name = varName(s.usage, s.index, false);
          // Two registers with one semantic would declare the same GLSL variable twice. The substr
          // drops "fm_v_" from the message.
          if (!declared.insert(name).second) {
            Fail("output semantic " + name.substr(5) + " is declared twice");
            continue;
          }
          if (s.usage == D3DDECLUSAGE_FOG) {
            g += "out float " + name + ";\n";
            finish += "  " + name + " = " + first + ";\n";
          } else {
            g += "out vec4 " + name + ";\n";
            finish += "  " + name + " = " + pack(reg, s.mask) + ";\n";
          }
          stage.outputs.push_back({name, static_cast<BYTE>(s.usage), static_cast<BYTE>(s.index)});
        }
      }
    }
  } else {
    // Pixel inputs.
    if (m_major < 3) {
      for (unsigned n : m_colorInputs) {
        const std::string name = "fm_v_COLOR" + std::to_string(n);
        g += "in vec4 " + name + ";\n";
        stage.inputs.push_back({name, D3DDECLUSAGE_COLOR, static_cast<BYTE>(n)});
      }
    } else {
      std::set<std::string> declared;
      for (const auto &[n, dcls] : m_inputDcls) {
        const std::string reg = "v" + std::to_string(n);
        g += "vec4 " + reg + " = vec4(0.0);\n";
        for (const Semantic &s : dcls) {
          const std::string name = varName(s.usage, s.index, false);
          if (!declared.insert(name).second) {
            Fail("input semantic " + name.substr(5) + " is declared twice");
            continue;
          }
          // The reverse of the packing on the vertex side: a register declared as .zw gets its
          // values from .xy of the input. Fog arrives as one float and is repeated over the
          // declared components.
          const unsigned mask = s.mask ? s.mask : 0xF;
          const std::string comps = MaskText(mask);
          const bool fog = s.usage == D3DDECLUSAGE_FOG;
          g += std::string(s.centroid ? "centroid " : "") + "in " + (fog ? "float " : "vec4 ") + name + ";\n";
          if (fog) init += "  " + reg + "." + comps + " = " + (comps.size() == 1 ? name : "vec" + std::to_string(comps.size()) + "(" + name + ")") + ";\n";
          else if (mask == 0xF) init += "  " + reg + " = " + name + ";\n";
          else init += "  " + reg + "." + comps + " = " + name + "." + std::string("xyzw").substr(0, comps.size()) + ";\n";
          stage.inputs.push_back({name, static_cast<BYTE>(s.usage), static_cast<BYTE>(s.index)});
        }
      }
    }
    for (unsigned n : m_texcoordInputs) {
      const std::string name = "fm_v_TEXCOORD" + std::to_string(n);
      g += std::string(m_centroidTexcoords.count(n) ? "centroid " : "") + "in vec4 " + name + ";\n";
      stage.inputs.push_back({name, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(n)});
    }
    // Pixel outputs: r0 below shader model 2, oCn after.
    m_colorOutputs.insert(0);
    for (unsigned n : m_colorOutputs) {
      const std::string name = "fm_o_COLOR" + std::to_string(n);
      g += "layout(location = " + std::to_string(n) + ") out vec4 " + name + ";\n";
      stage.outputs.push_back({name, D3DDECLUSAGE_COLOR, static_cast<BYTE>(n)});
      if (m_major >= 2) {
        g += "vec4 oC" + std::to_string(n) + " = vec4(0.0);\n";
        finish += "  " + name + " = oC" + std::to_string(n) + ";\n";
      }
    }
    // r0 is the colour result here, so it has to exist even if the shader never touched it.
    if (m_major < 2) {
      m_temps.insert(0);
      finish += "  fm_o_COLOR0 = r0;\n";
    }
    if (m_usesDepth) {
      g += "vec4 oDepth;\n";
      // Starts from the pixel's own depth, because once a shader writes gl_FragDepth anywhere,
      // paths that skip oDepth need a defined value too.
      init += "  oDepth = vec4(gl_FragCoord.z);\n";
      finish += "  gl_FragDepth = clamp(oDepth.x, 0.0, 1.0);\n";
      stage.outputs.push_back({"gl_FragDepth", D3DDECLUSAGE_DEPTH, 0});
    }
  }
  // Building the declarations can fail as well. The stage is partly filled by then, so it is
  // replaced by one with just the version and the message.
  if (!m_error.empty()) {
    stage = GlslStage();
    stage.version = m_version;
    stage.error = m_error;
    return stage;
  }

  // Registers.
  for (const auto &[n, v] : m_floatDefs) {
    // Infinity and NaN have no GLSL literal. Such a constant becomes a plain variable that is set
    // from its bits at the start of main.
    bool finite = std::all_of(v.begin(), v.end(), [](float f) { return std::isfinite(f); });
    if (finite) {
      g += "const vec4 fm_def" + std::to_string(n) + " = vec4(" + Float(v[0]) + ", " + Float(v[1]) + ", " +
           Float(v[2]) + ", " + Float(v[3]) + ");\n";
    } else {
      DWORD bits[4];
      std::memcpy(bits, v.data(), sizeof bits);
      g += "vec4 fm_def" + std::to_string(n) + ";\n";
      // The longest line this format produces is 90 characters, with a three-digit register and
      // eight hex digits for each value.
      char text[96];
      std::snprintf(text, sizeof text, "  fm_def%u = uintBitsToFloat(uvec4(0x%Xu, 0x%Xu, 0x%Xu, 0x%Xu));\n", n,
                    bits[0], bits[1], bits[2], bits[3]);
      // Put in front, so the constants are set before the other start-up lines.
      init = text + init;
    }
  }
  for (unsigned n : m_temps) g += "vec4 r" + std::to_string(n) + " = vec4(0.0);\n";
  for (unsigned n : m_texTemps) g += "vec4 t" + std::to_string(n) + " = vec4(0.0);\n";
  if (m_usesAddress) g += "ivec4 a0 = ivec4(0);\n";
  if (m_usesLoop) g += "int aL = 0;\n";
  if (m_usesPredicate) g += "bvec4 p0 = bvec4(false);\nbvec4 fm_p;\n";
  if (m_usesTexMatrix) g += "float fm_row0, fm_row1;\nvec3 fm_normal, fm_eye;\n";
  // Declared in every program: the scratch variables are what Write puts its results in.
  g += "vec4 fm_t0, fm_t1, fm_t2, fm_t3;\nvec4 fm_discarded;\n";
  g += kHelpers;
  if (m_relativeConstants) {
    g += "vec4 fm_constant(int i) {\n";
    // Defined constants are tested first, so they hide the uniforms for relative reads just as
    // they do for direct ones.
    for (const auto &[n, v] : m_floatDefs) g += "  if (i == " + std::to_string(n) + ") return fm_def" + std::to_string(n) + ";\n";
    // The unsigned comparison catches both ends: index -1 turns into 4294967295 and gives zero
    // instead of reading outside the array.
    g += std::string("  return uint(i) < ") + std::to_string(FloatFileSize()) + "u ? " + (vs ? "fm_vc" : "fm_pc") +
         ".c[i] : vec4(0.0);\n}\n";
  }
  if (m_relativeInputs) {
    g += "vec4 fm_input(int i) {\n";
    for (const auto &[n, dcls] : m_inputDcls) g += "  if (i == " + std::to_string(n) + ") return v" + std::to_string(n) + ";\n";
    g += "  return vec4(0.0);\n}\n";
  }
  if (m_relativeOutputs) {
    g += "void fm_output(int i, vec4 value, bvec4 mask) {\n";
    // The mask makes mix keep the old value of components that are not written. An index outside
    // 0..11 matches no line and writes nothing.
    for (unsigned n = 0; n < 12; ++n)
      g += "  if (i == " + std::to_string(n) + ") o" + std::to_string(n) + " = mix(o" + std::to_string(n) +
           ", value, mask);\n";
    g += "}\n";
  }
  // Prototypes come first because the main program and the subroutines may call a label whose body
  // follows later.
  for (const auto &[n, body] : m_labels) g += "void fm_l" + std::to_string(n) + "();\n";
  g += "void fm_shader() {\n" + m_main + "}\n";
  for (const auto &[n, body] : m_labels) g += "void fm_l" + std::to_string(n) + "() {\n" + body + "}\n";
  g += "void main() {\n" + init + "  fm_shader();\n" + finish + "}\n";
  stage.source = std::move(g);
  stage.ok = true;
  return stage;
}

}  // namespace

// Decides between the two kinds of program. Only token code goes through CTranslator; a carried
// HLSL program is handed to StageFromHlsl and does not depend on the sampler kinds or projection.
GlslStage TranslateShader(const std::vector<DWORD> &tokens, bool pixel, const std::array<SamplerKind, 16> &boundKinds,
                          const ProjectedStages &projected) {
  hlsl::CompiledProgram carried;
  if (hlsl::DecodeProgram(tokens.data(), tokens.size(), &carried)) return StageFromHlsl(carried, pixel);
  // A program comment that does not decode is a damaged HLSL program, not an empty shader.
  if (fernmoor::shader::CShaderTokenReader(tokens.data(), tokens.size()).FindComment(hlsl::kProgramFourCC, nullptr, nullptr)) {
    GlslStage stage;
    stage.version = tokens[0];
    stage.error = "the carried HLSL program cannot be read";
    return stage;
  }
  CTranslator translator(pixel, boundKinds, projected);
  return translator.Run(tokens);
}

// The key holds neither the tokens nor the shader type, so one object must serve a single shader.
// The returned reference outlives later additions, because each stage is allocated on its own and
// the list stores only the pointer.
const GlslStage &CShaderTranslations::Get(const std::vector<DWORD> &tokens, bool pixel,
                                          const std::array<SamplerKind, 16> &boundKinds,
                                          const ProjectedStages &projected) {
  // Only ps_1_x takes its sampler types from the bound textures, and only from the stages it can
  // read (0..5): at most 3^6 translations, so none is ever dropped.
  const bool byKinds = pixel && !tokens.empty() && D3DSHADER_VERSION_MAJOR(tokens[0]) == 1;
  // For other shaders the key keeps its initial value, so they are translated once and found again
  // whatever is bound.
  std::array<SamplerKind, 16> key{};
  ProjectedStages by{};
  if (byKinds) std::copy(boundKinds.begin(), boundKinds.begin() + 6, key.begin());
  // ps_1_4 code does not use the projection flags, so they are left out and do not cause a second
  // translation.
  if (byKinds && D3DSHADER_VERSION_MINOR(tokens[0]) < 4) by = projected;
  for (const Entry &e : m_entries)
    if (e.kinds == key && e.projected == by) return *e.stage;
  // Translates from the reduced key, not from the arguments, so the stored stage depends only on
  // what the lookup compares. A failed translation is stored too and not tried again.
  m_entries.push_back({key, by, std::make_unique<const GlslStage>(TranslateShader(tokens, pixel, key, by))});
  return *m_entries.back().stage;
}

}  // namespace fernmoor::d3d9
