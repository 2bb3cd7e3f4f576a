// Direct3D 9 shader bytecode: token layout and a bounded reader. Shared by the assembler and by
// anything that stores a shader program as bytecode (a translated program rides in a comment block).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fernmoor::shader {

using Token = std::uint32_t;

// Opcodes of the instruction token (bits 0-15).
enum Opcode : std::uint16_t {
  kOpNop = 0, kOpMov, kOpAdd, kOpSub, kOpMad, kOpMul, kOpRcp, kOpRsq, kOpDp3, kOpDp4, kOpMin, kOpMax,
  kOpSlt, kOpSge, kOpExp, kOpLog, kOpLit, kOpDst, kOpLrp, kOpFrc, kOpM4x4, kOpM4x3, kOpM3x4, kOpM3x3,
  kOpM3x2, kOpCall, kOpCallnz, kOpLoop, kOpRet, kOpEndloop, kOpLabel, kOpDcl, kOpPow, kOpCrs, kOpSgn,
  kOpAbs, kOpNrm, kOpSincos, kOpRep, kOpEndrep, kOpIf, kOpIfc, kOpElse, kOpEndif, kOpBreak, kOpBreakc,
  kOpMova, kOpDefb, kOpDefi,
  kOpTexcoord = 64, kOpTexkill, kOpTex, kOpTexbem, kOpTexbeml, kOpTexreg2ar, kOpTexreg2gb,
  kOpTexm3x2pad, kOpTexm3x2tex, kOpTexm3x3pad, kOpTexm3x3tex, kOpReserved0, kOpTexm3x3spec,
  kOpTexm3x3vspec, kOpExpp, kOpLogp, kOpCnd, kOpDef, kOpTexreg2rgb, kOpTexdp3tex, kOpTexm3x2depth,
  kOpTexdp3, kOpTexm3x3, kOpTexdepth, kOpCmp, kOpBem, kOpDp2add, kOpDsx, kOpDsy, kOpTexldd, kOpSetp,
  kOpTexldl, kOpBreakp,
  kOpPhase = 0xFFFD, kOpComment = 0xFFFE, kOpEnd = 0xFFFF,
};

// Register types; the low three bits go to token bits 28-30, the high two to bits 11-12.
enum RegType : std::uint8_t {
  kRegTemp = 0, kRegInput = 1, kRegConst = 2, kRegAddr = 3, kRegTexture = 3, kRegRastOut = 4,
  kRegAttrOut = 5, kRegTexCrdOut = 6, kRegOutput = 6, kRegConstInt = 7, kRegColorOut = 8,
  kRegDepthOut = 9, kRegSampler = 10, kRegConst2 = 11, kRegConst3 = 12, kRegConst4 = 13,
  kRegConstBool = 14, kRegLoop = 15, kRegTempFloat16 = 16, kRegMiscType = 17, kRegLabel = 18,
  kRegPredicate = 19,
};

// Source modifiers (bits 24-27 of a source token).
enum SrcMod : std::uint8_t {
  kModNone = 0, kModNeg, kModBias, kModBiasNeg, kModSign, kModSignNeg, kModComp, kModX2, kModX2Neg,
  kModDz, kModDw, kModAbs, kModAbsNeg, kModNot,
};

// Result modifiers (bits 20-23 of a destination token).
constexpr Token kResultSaturate = 1u << 20;
constexpr Token kResultPartialPrecision = 2u << 20;
constexpr Token kResultCentroid = 4u << 20;

constexpr Token kParamBit = 0x80000000u;          // set on every parameter token
constexpr Token kRelativeAddressing = 1u << 13;  // source or destination uses an address register
constexpr Token kCoIssue = 1u << 30;             // ps_1_x: runs alongside the previous instruction
constexpr Token kPredicated = 1u << 28;          // a predicate token follows the destination
constexpr Token kSwizzleIdentity = 0xE4;         // .xyzw
constexpr Token kEndToken = 0x0000FFFFu;

// Texture load variants (instruction control bits 16-23) and comparisons of ifc/breakc/setp.
constexpr Token kTexldProject = 1u << 16;
constexpr Token kTexldBias = 2u << 16;
enum Comparison : std::uint8_t { kCmpGt = 1, kCmpEq, kCmpGe, kCmpLt, kCmpNe, kCmpLe };

// Sampler texture types of a dcl token (bits 27-30).
enum SamplerType : std::uint8_t { kSamplerUnknown = 0, kSampler2D = 2, kSamplerCube = 3, kSamplerVolume = 4 };

constexpr Token VersionToken(bool pixel, unsigned major, unsigned minor) {
  return (pixel ? 0xFFFF0000u : 0xFFFE0000u) | (major << 8) | minor;
}
constexpr bool IsPixelVersion(Token version) { return (version & 0xFFFF0000u) == 0xFFFF0000u; }
constexpr bool IsVertexVersion(Token version) { return (version & 0xFFFF0000u) == 0xFFFE0000u; }
constexpr unsigned VersionMajor(Token version) { return (version >> 8) & 0xFF; }
constexpr unsigned VersionMinor(Token version) { return version & 0xFF; }

constexpr Token RegisterBits(unsigned type, unsigned number) {
  return ((type & 7u) << 28) | (((type >> 3) & 3u) << 11) | (number & 0x7FFu);
}
constexpr unsigned RegisterTypeOf(Token param) { return ((param >> 28) & 7u) | (((param >> 11) & 3u) << 3); }
constexpr unsigned RegisterNumberOf(Token param) { return param & 0x7FFu; }

constexpr Token InstructionToken(unsigned opcode, unsigned length, Token control = 0) {
  return (opcode & 0xFFFFu) | control | ((length & 0xFu) << 24);
}
// shift: the ps_1_x result scale, -3 (_d8) .. 3 (_x8).
constexpr Token DestToken(unsigned type, unsigned number, unsigned mask = 0xF, Token modifiers = 0, int shift = 0) {
  return kParamBit | RegisterBits(type, number) | ((mask & 0xFu) << 16) | modifiers |
         ((static_cast<unsigned>(shift) & 0xFu) << 24);
}
constexpr Token SrcToken(unsigned type, unsigned number, unsigned swizzle = kSwizzleIdentity,
                         unsigned modifier = kModNone) {
  return kParamBit | RegisterBits(type, number) | ((swizzle & 0xFFu) << 16) | ((modifier & 0xFu) << 24);
}
constexpr Token CommentToken(unsigned dwords) { return kOpComment | ((dwords & 0x7FFFu) << 16); }
constexpr Token MakeFourCC(char a, char b, char c, char d) {
  return static_cast<Token>(static_cast<unsigned char>(a)) | (static_cast<Token>(static_cast<unsigned char>(b)) << 8) |
         (static_cast<Token>(static_cast<unsigned char>(c)) << 16) |
         (static_cast<Token>(static_cast<unsigned char>(d)) << 24);
}

// Appends a comment block: the FourCC tag followed by the payload, padded to whole tokens.
void AppendComment(std::vector<Token> &code, Token fourcc, const void *data, std::size_t bytes);

// Walks a token stream. With a limit (in tokens) nothing past it is read; without one the stream
// is trusted to end with the end token, as the Direct3D entry points that take a bare pointer do.
class CShaderTokenReader {
 public:
  CShaderTokenReader(const Token *code, std::size_t limit = SIZE_MAX) : m_code(code), m_limit(limit) {}

  // Size of the whole program in tokens including the end token; 0 when it is not a valid stream.
  std::size_t CountTokens() const;
  // Finds the first comment block tagged fourcc; its payload (after the tag) and byte size.
  bool FindComment(Token fourcc, const void **data, std::size_t *bytes) const;

 private:
  // Length in tokens of the instruction at position (its token included); 0 on a malformed stream.
  std::size_t InstructionLength(std::size_t position, Token version) const;

  const Token *m_code;
  std::size_t m_limit;
};

}  // namespace fernmoor::shader
