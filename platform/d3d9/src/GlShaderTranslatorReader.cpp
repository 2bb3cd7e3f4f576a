/*
 * Turns a shader's flat DWORD stream into a list of instructions in a single forward pass. The
 * version token comes first, because the model it names decides how an instruction's length is
 * found and how many operands it takes. For each instruction the loop settles the length, checks
 * it against the end of the stream and only then decodes the parameters, in the order destination,
 * predicate, sources. Each refusal writes its reason to *error and returns false; success comes
 * only from reaching the end token.
 */
#include "GlShaderTranslatorReader.h"

#include <cstdio>

namespace fernmoor::d3d9::shaderreader {

namespace {

// Set on operand tokens and clear on instruction tokens, which is how the end of a shader model 1
// instruction is found.
constexpr DWORD kParamBit = 0x80000000u;
constexpr DWORD kPredicatedBit = 0x10000000u;

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// The high word gives the kind, 0xFFFF for pixel and 0xFFFE for vertex, and the low word the major
// and minor version: 0xFFFF0104 is ps_1_4. Model 1 passes as ps_1_1 to ps_1_4 or vs_1_1; both
// kinds pass as 2_0, 2_1 and 3_0.
bool KnownVersion(DWORD version, bool pixel) {
  if ((version & 0xFFFF0000u) != (pixel ? 0xFFFF0000u : 0xFFFE0000u)) return false;
  const unsigned major = D3DSHADER_VERSION_MAJOR(version), minor = D3DSHADER_VERSION_MINOR(version);
  if (major == 1) return pixel ? minor >= 1 && minor <= 4 : minor == 1;
  if (major == 2) return minor <= 1;
  return major == 3 && minor == 0;
}

// Destinations and sources of an instruction in this version; false for an unknown opcode.
bool Shape(DWORD op, unsigned major, unsigned minor, bool pixel, int *dests, int *sources) {
  *dests = 1;
  // Cases that leave *dests alone have one destination. For an unknown opcode *sources is not
  // written, so the result has to be tested before the counts are used.
  switch (op) {
    case D3DSIO_NOP: case D3DSIO_RET: case D3DSIO_ENDLOOP: case D3DSIO_ENDREP: case D3DSIO_ELSE:
    case D3DSIO_ENDIF: case D3DSIO_BREAK: case D3DSIO_PHASE:
      *dests = 0; *sources = 0; return true;
    case D3DSIO_CALL: case D3DSIO_LABEL: case D3DSIO_REP: case D3DSIO_IF: case D3DSIO_BREAKP:
      *dests = 0; *sources = 1; return true;
    case D3DSIO_CALLNZ: case D3DSIO_LOOP: case D3DSIO_IFC: case D3DSIO_BREAKC:
      *dests = 0; *sources = 2; return true;
    case D3DSIO_MOV: case D3DSIO_RCP: case D3DSIO_RSQ: case D3DSIO_EXP: case D3DSIO_LOG: case D3DSIO_LIT:
    case D3DSIO_FRC: case D3DSIO_ABS: case D3DSIO_NRM: case D3DSIO_MOVA: case D3DSIO_EXPP: case D3DSIO_LOGP:
    case D3DSIO_DSX: case D3DSIO_DSY:
    case D3DSIO_TEXBEM: case D3DSIO_TEXBEML: case D3DSIO_TEXREG2AR: case D3DSIO_TEXREG2GB:
    case D3DSIO_TEXM3x2PAD: case D3DSIO_TEXM3x2TEX: case D3DSIO_TEXM3x3PAD: case D3DSIO_TEXM3x3TEX:
    case D3DSIO_TEXM3x3VSPEC: case D3DSIO_TEXREG2RGB: case D3DSIO_TEXDP3TEX: case D3DSIO_TEXM3x2DEPTH:
    case D3DSIO_TEXDP3: case D3DSIO_TEXM3x3:
      *sources = 1; return true;
    case D3DSIO_ADD: case D3DSIO_SUB: case D3DSIO_MUL: case D3DSIO_DP3: case D3DSIO_DP4: case D3DSIO_MIN:
    case D3DSIO_MAX: case D3DSIO_SLT: case D3DSIO_SGE: case D3DSIO_DST: case D3DSIO_M4x4: case D3DSIO_M4x3:
    case D3DSIO_M3x4: case D3DSIO_M3x3: case D3DSIO_M3x2: case D3DSIO_POW: case D3DSIO_CRS:
    case D3DSIO_TEXM3x3SPEC: case D3DSIO_BEM: case D3DSIO_SETP: case D3DSIO_TEXLDL:
      *sources = 2; return true;
    case D3DSIO_MAD: case D3DSIO_LRP: case D3DSIO_CND: case D3DSIO_CMP: case D3DSIO_DP2ADD: case D3DSIO_SGN:
      *sources = 3; return true;
    // Below model 3, sincos carries two helper constants after the angle.
    case D3DSIO_SINCOS:
      *sources = major >= 3 ? 1 : 3; return true;
    case D3DSIO_TEXLDD:
      *sources = 4; return true;
    // The single operand is encoded like a destination, so it counts as one and there is no
    // source.
    case D3DSIO_TEXKILL: case D3DSIO_TEXDEPTH:
      *sources = 0; return true;
    case D3DSIO_TEXCOORD:
      *sources = pixel && major == 1 && minor == 4 ? 1 : 0; return true;
    // From model 2 on there is a coordinate and a sampler, in ps_1_4 a coordinate alone, and
    // before that just the destination, whose register number also picks the texture stage.
    case D3DSIO_TEX:
      *sources = major >= 2 ? 2 : minor == 4 ? 1 : 0; return true;
    default:
      return false;
  }
}

Operand DecodeDest(DWORD t) {
  Operand o;
  o.token = t;
  // The register type is split: bits 28 to 30 hold its low three bits, bits 11 and 12 the upper
  // two. The predicate register, type 19, arrives as 3 and 2, and 3 | (2 << 3) = 19.
  o.type = ((t >> 28) & 7u) | (((t >> 11) & 3u) << 3);
  o.number = t & D3DSP_REGNUM_MASK;
  o.mask = (t >> 16) & 0xFu;
  o.saturate = (t & D3DSPDM_SATURATE) != 0;
  const int shift = static_cast<int>((t >> 24) & 0xFu);
  // Four bits in two's complement: 1 doubles the result, 15 becomes -1 and halves it.
  o.shift = shift >= 8 ? shift - 16 : shift;
  o.relative = (t & D3DSHADER_ADDRMODE_RELATIVE) != 0;
  return o;
}

// Same type and number fields as DecodeDest, but bits 16 to 27 hold the swizzle and modifier where
// a destination has its mask, saturate flag and shift.
Operand DecodeSource(DWORD t) {
  Operand o;
  o.token = t;
  o.type = ((t >> 28) & 7u) | (((t >> 11) & 3u) << 3);
  o.number = t & D3DSP_REGNUM_MASK;
  o.swizzle = (t >> 16) & 0xFFu;
  o.modifier = (t >> 24) & 0xFu;
  o.relative = (t & D3DSHADER_ADDRMODE_RELATIVE) != 0;
  return o;
}

}  // namespace

const char *OpcodeName(DWORD op) {
  static const char *const kLow[] = {
      "nop", "mov", "add", "sub", "mad", "mul", "rcp", "rsq", "dp3", "dp4", "min", "max", "slt", "sge", "exp",
      "log", "lit", "dst", "lrp", "frc", "m4x4", "m4x3", "m3x4", "m3x3", "m3x2", "call", "callnz", "loop", "ret",
      "endloop", "label", "dcl", "pow", "crs", "sgn", "abs", "nrm", "sincos", "rep", "endrep", "if", "ifc", "else",
      "endif", "break", "breakc", "mova", "defb", "defi"};
  static const char *const kHigh[] = {
      "texcoord", "texkill", "tex", "texbem", "texbeml", "texreg2ar", "texreg2gb", "texm3x2pad", "texm3x2tex",
      "texm3x3pad", "texm3x3tex", "reserved0", "texm3x3spec", "texm3x3vspec", "expp", "logp", "cnd", "def",
      "texreg2rgb", "texdp3tex", "texm3x2depth", "texdp3", "texm3x3", "texdepth", "cmp", "bem", "dp2add", "dsx",
      "dsy", "texldd", "setp", "texldl", "breakp"};
  // Opcodes come in two dense runs, from 0 and from D3DSIO_TEXCOORD, and each table is indexed by
  // position. Adding or dropping an entry in the middle would shift every later name.
  if (op < sizeof kLow / sizeof kLow[0]) return kLow[op];
  if (op >= D3DSIO_TEXCOORD && op - D3DSIO_TEXCOORD < sizeof kHigh / sizeof kHigh[0]) return kHigh[op - D3DSIO_TEXCOORD];
  if (op == D3DSIO_PHASE) return "phase";
  return "unknown";
}

// After a failure *program keeps the instructions read so far, and *version is set as soon as the
// version token has passed. Tokens behind the end token are not looked at.
bool ReadShader(const std::vector<DWORD> &tokens, bool pixel, DWORD *version, std::vector<Instruction> *program,
                std::string *error) {
  program->clear();
  if (tokens.empty() || !KnownVersion(tokens[0], pixel)) {
    *error = std::string("not a ") + (pixel ? "pixel" : "vertex") + " shader version token: " +
             (tokens.empty() ? std::string("empty stream") : Hex(tokens[0]));
    return false;
  }
  *version = tokens[0];
  const unsigned major = D3DSHADER_VERSION_MAJOR(tokens[0]), minor = D3DSHADER_VERSION_MINOR(tokens[0]);
  const std::size_t size = tokens.size();
  std::size_t i = 1;
  const auto fail = [&](std::size_t at, const std::string &why) {
    *error = why + " at token " + std::to_string(at);
    return false;
  };
  while (i < size) {
    const DWORD token = tokens[i];
    const DWORD op = token & D3DSI_OPCODE_MASK;
    if (token == D3DSIO_END) return true;
    if (token & kParamBit) return fail(i, "parameter token " + Hex(token) + " where an instruction belongs");
    if (op == D3DSIO_COMMENT) {
      const std::size_t length = (token & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT;
      // size - i counts the comment token itself, so with 5 tokens left at most 4 can be its
      // payload.
      if (length >= size - i) return fail(i, "comment runs past the end of the stream");
      i += 1 + length;
      continue;
    }
    Instruction ins;
    ins.opcode = op;
    ins.token = token;
    // i moves on before the operands are decoded, so messages need the instruction's own position.
    const std::size_t at = i;
    // The parameter tokens of this instruction: counted in shader model 2 and later, marked by the
    // top bit in shader model 1 (where def's four raw values follow without it).
    std::size_t count;
    if (op == D3DSIO_PHASE) {
      count = 0;
    } else if (major >= 2) {
      count = (token & D3DSI_INSTLENGTH_MASK) >> D3DSI_INSTLENGTH_SHIFT;
    } else if (op == D3DSIO_DEF) {
      // One destination and four floats. The marker bit cannot delimit them: 1.0f is 0x3F800000,
      // with the top bit clear, and would end the count early.
      count = 5;
    } else {
      count = 0;
      while (i + 1 + count < size && (tokens[i + 1 + count] & kParamBit)) ++count;
    }
    // Past this check p[0] to p[count - 1] lie inside the stream, which the reads below rely on.
    if (count >= size - i) return fail(at, std::string("'") + OpcodeName(op) + "' runs past the end of the stream");
    const DWORD *p = tokens.data() + i + 1;
    i += 1 + count;
    ins.coissue = major == 1 && pixel && (token & D3DSI_COISSUE) != 0;
    // Filled in for every opcode, though the bits mean a comparison only for the comparing ones
    // such as ifc and setp.
    ins.comparison = (token & D3DSHADER_COMPARISON_MASK) >> D3DSHADER_COMPARISON_SHIFT;
    ins.predicated = major >= 2 && (token & kPredicatedBit) != 0;
    const std::string name = OpcodeName(op);

    // Declarations and constant definitions are finished before Shape is asked, since it does not
    // list them and their tokens are not all operands.
    if (op == D3DSIO_DCL) {
      if (count != 2) return fail(at, "'dcl' with " + std::to_string(count) + " parameter tokens");
      ins.dclInfo = p[0];
      ins.hasDest = true;
      ins.dest = DecodeDest(p[1]);
      program->push_back(ins);
      continue;
    }
    if (op == D3DSIO_DEF || op == D3DSIO_DEFI || op == D3DSIO_DEFB) {
      const std::size_t values = op == D3DSIO_DEFB ? 1 : 4;
      if (count != values + 1) return fail(at, "'" + name + "' with " + std::to_string(count) + " parameter tokens");
      if (major == 1 && op != D3DSIO_DEF) return fail(at, "'" + name + "' is not part of shader model 1");
      ins.hasDest = true;
      ins.dest = DecodeDest(p[0]);
      // Kept as raw bits, because the opcode decides whether they are floats, integers or a bool.
      for (std::size_t k = 0; k < values; ++k) ins.raw[k] = p[1 + k];
      program->push_back(ins);
      continue;
    }
    int dests = 0, sources = 0;
    if (!Shape(op, major, minor, pixel, &dests, &sources))
      return fail(at, "unknown instruction (opcode " + std::to_string(op) + ")");
    std::size_t k = 0;
    // Takes the extra token through the shared k, so it has to run right after its operand is
    // decoded. False means that the token is missing or names a register other than a0 or aL.
    const auto relativeToken = [&](Operand &o) {
      // vs_1_1 means a0.x; later models name the address register in a token of its own.
      if (!o.relative || major < 2) return true;
      if (k >= count) return false;
      const Operand r = DecodeSource(p[k++]);
      if (r.type != D3DSPR_ADDR && r.type != D3DSPR_LOOP) return false;
      o.relativeType = r.type;
      o.relativeComponent = r.swizzle & 3;
      return true;
    };
    if (dests) {
      if (k >= count) return fail(at, "'" + name + "' without its destination");
      ins.hasDest = true;
      ins.dest = DecodeDest(p[k++]);
      if (!relativeToken(ins.dest)) return fail(at, "'" + name + "' has a bad relative address");
    }
    // The predicate token sits between destination and sources; left unread here, it would be
    // taken for the first source.
    if (ins.predicated) {
      if (k >= count) return fail(at, "'" + name + "' without its predicate");
      ins.predicate = DecodeSource(p[k++]);
      if (ins.predicate.type != D3DSPR_PREDICATE) return fail(at, "'" + name + "' is predicated by a non-predicate");
    }
    // Takes everything that is left, so surplus tokens show up as a wrong source count below.
    while (k < count) {
      Operand s = DecodeSource(p[k++]);
      if (!relativeToken(s)) return fail(at, "'" + name + "' has a bad relative address");
      ins.src.push_back(s);
    }
    const int got = static_cast<int>(ins.src.size());
    // sincos and sgn keep or drop their scratch registers between models.
    const bool scratchForm = (op == D3DSIO_SINCOS || op == D3DSIO_SGN) && (got == 1 || got == 3);
    // For sincos and sgn one or three sources pass whatever Shape said: a vs_3_0 sincos with three
    // is accepted, one with two is refused.
    if (got != sources && !scratchForm)
      return fail(at, "'" + name + "' with " + std::to_string(got) + " sources instead of " + std::to_string(sources));
    program->push_back(std::move(ins));
  }
  *error = "the program has no end token";
  // Reached when the tokens run out, as with a stream that holds nothing but its version token.
  return false;
}

}  // namespace fernmoor::d3d9::shaderreader
