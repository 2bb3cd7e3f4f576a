// An HLSL program compiled to GLSL, as it travels in a Direct3D 9 token stream: a comment block
// tagged 'GLSL' holds the GLSL and the maps that tie it back to Direct3D registers and semantics.
// The HLSL compiler writes it, the device's back end reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wintypes.h"

namespace fernmoor::hlsl {

// A uniform of the constant block: it reads constant registers [firstRegister, firstRegister + registerCount).
struct ConstantBinding {
  std::string name;
  unsigned firstRegister = 0;
  unsigned registerCount = 0;
  unsigned byteOffset = 0;  // std140 offset in the block: a register is 16 bytes
  unsigned byteSize = 0;
};

// A sampler uniform, renamed in the GLSL to glslName, reads sampler stage `stage`.
struct SamplerBinding {
  std::string name;
  std::string glslName;
  unsigned stage = 0;
};

// A stage input or output; usage is the upper-case semantic without its index ("TEXCOORD", 3).
struct StageVariable {
  std::string glslName;
  std::string usage;
  unsigned usageIndex = 0;
};

struct CompiledProgram {
  DWORD version = 0;  // the profile's version token
  std::string glsl;
  std::string uniformBlock;  // GLSL name of the constant block, empty without constants
  std::vector<ConstantBinding> constants;
  std::vector<SamplerBinding> samplers;
  std::vector<StageVariable> inputs;
  std::vector<StageVariable> outputs;
};

// The comment tag that carries a compiled program in a token stream.
constexpr std::uint32_t kProgramFourCC = 0x4C534C47u;  // 'G','L','S','L'

// Token stream: version token, one comment tagged kProgramFourCC with the program, end token.
// False when the program is too large for one comment block.
bool EncodeProgram(const CompiledProgram &program, std::vector<DWORD> *tokens);
// Reads a program back from a token stream of at most limit tokens.
bool DecodeProgram(const DWORD *tokens, std::size_t limit, CompiledProgram *program);

}  // namespace fernmoor::hlsl
