// Reads a Direct3D 9 shader token stream into instructions with decoded operands, bounded by the
// stream's size: every malformed stream is refused with the reason, none is trusted.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "d3d9.h"

namespace fernmoor::d3d9::shaderreader {

struct Operand {
  DWORD token = 0;
  unsigned type = 0;
  unsigned number = 0;
  unsigned mask = 0xF;        // destinations
  unsigned swizzle = 0xE4;    // sources: two bits per component
  unsigned modifier = 0;      // sources: D3DSPSM_* >> D3DSP_SRCMOD_SHIFT
  int shift = 0;              // destinations of shader model 1: result scale as a power of two
  bool saturate = false;
  bool relative = false;
  unsigned relativeType = D3DSPR_ADDR;  // a0 or aL
  unsigned relativeComponent = 0;
};

struct Instruction {
  DWORD opcode = 0;
  DWORD token = 0;
  bool coissue = false;
  bool predicated = false;
  unsigned comparison = 0;
  bool hasDest = false;
  Operand dest;
  Operand predicate;
  std::vector<Operand> src;
  std::array<DWORD, 4> raw{};  // def / defi / defb values
  DWORD dclInfo = 0;           // dcl: usage and index, or the sampler's texture type
};

// The instruction's assembly name, for messages ("opcode 0x1234" when unknown).
const char *OpcodeName(DWORD opcode);

// False with the reason when the stream is not a shader of the right kind or cannot be read.
bool ReadShader(const std::vector<DWORD> &tokens, bool pixel, DWORD *version, std::vector<Instruction> *program,
                std::string *error);

}  // namespace fernmoor::d3d9::shaderreader
