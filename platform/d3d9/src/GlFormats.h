// How each Direct3D format lives on the GL side: converted to RGBA8 through the front end's pixel
// access, kept byte for byte (float formats), or as S3TC blocks (DXT formats).
#pragma once

#include <epoxy/gl.h>

#include "d3d9types.h"

namespace fernmoor::d3d9 {

enum class GlFormatKind {
  None,        // no GL form here: the surface stays in memory
  Converted,   // memory converted to and from D3DCOLOR, stored as RGBA8
  Direct,      // memory laid out as GL reads it (format, type)
  Compressed,  // 4x4 blocks uploaded as they are; never drawn into
  Depth,       // depth 24 / stencil 8
};

struct GlFormat {
  GlFormatKind kind = GlFormatKind::None;
  GLenum internalFormat = 0;
  GLenum format = 0, type = 0;  // of Direct memory
  UINT bytesPerPixel = 0;       // of Direct memory
  // What sampling returns for channels the format lacks (Direct3D reads them as 1).
  GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};

// The GL form of a format; `s3tc` says whether the context can hold DXT blocks.
GlFormat GlFormatOf(D3DFORMAT format, bool depthUsage, bool s3tc);

}  // namespace fernmoor::d3d9
