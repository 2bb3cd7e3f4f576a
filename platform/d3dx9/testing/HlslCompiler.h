// HLSL of the Direct3D 9 era compiled for the GL back end: glslang's HLSL front end to SPIR-V,
// SPIRV-Cross to GLSL 330, and the maps that tie the GLSL back to Direct3D registers and semantics.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "HlslProgram.h"
#include "d3dx9shader.h"

namespace fernmoor::hlsl {

// Version token for a profile name ("vs_2_0", "ps_3_0", ...); 0 when it is not a vertex or pixel profile.
DWORD ProfileVersion(std::string_view profile);

// Compiles; on failure returns false and fills errors with lines "name(line,col): error Xnnnn: text\n".
// #include text comes from include (none: an include is an error).
bool CompileHlsl(std::string_view source, const D3DXMACRO *defines, ID3DXInclude *include, const char *entry,
                 const char *profile, const char *sourceName, CompiledProgram *program, std::string *errors);

// How many programs D3DXCompileShader has compiled in this run, failures included; a request the
// cache answers adds nothing.
std::uint64_t CompilationCount();

}  // namespace fernmoor::hlsl
