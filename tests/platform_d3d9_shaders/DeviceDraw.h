// The same shader case drawn through the Direct3D 9 stand-in on its OpenGL back end: shaders
// created from their bytecode, constants, textures and stage states set through the device, one
// quad drawn from a vertex declaration, the target read back with GetRenderTargetData.
#pragma once

#include "ShaderCase.h"

namespace fernmoor::d3d9::testing {

// tokens[0] / tokens[1]: the vertex and pixel bytecode; an empty one gets a pass-through shader
// (a pass-through vertex shader is made for the pixel stage's inputs).
bool DrawThroughDevice(const ShaderCase &c, const std::vector<DWORD> (&tokens)[2], const GlslStage &pixelStage,
                       std::vector<D3DCOLOR> *pixels, std::string *error);

}  // namespace fernmoor::d3d9::testing
