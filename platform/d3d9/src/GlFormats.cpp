/*
 * Chooses the GL storage, transfer layout and channel swizzle for a Direct3D format. A first
 * switch settles the formats GL can take as they lie in memory and the DXT blocks; what is left
 * becomes depth, or RGBA8 by conversion. A format that matches nothing keeps the default kind,
 * None.
 */
#include "GlFormats.h"

#include "Formats.h"
#include "PixelOps.h"

namespace fernmoor::d3d9 {

GlFormat GlFormatOf(D3DFORMAT format, bool depthUsage, bool s3tc) {
  GlFormat f;
  auto direct = [&](GLenum internal, GLenum glFormat, GLenum type, UINT bytes, int channels) {
    f.kind = GlFormatKind::Direct;
    f.internalFormat = internal, f.format = glFormat, f.type = type, f.bytesPerPixel = bytes;
    // Only the missing channels are overridden: a one-channel format samples as (r, 1, 1, 1), a
    // two-channel one as (r, g, 1, 1).
    for (int c = channels; c < 4; ++c) f.swizzle[c] = GL_ONE;
  };
  auto compressed = [&](GLenum internal) {
    // Without S3TC support f stays at None, and the early return in the switch keeps it from being
    // taken for a convertible format.
    if (!s3tc) return;
    f.kind = GlFormatKind::Compressed;
    f.internalFormat = internal;
  };
  switch (format) {
    case D3DFMT_R16F: direct(GL_R16F, GL_RED, GL_HALF_FLOAT, 2, 1); return f;
    case D3DFMT_G16R16F: direct(GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, 2); return f;
    case D3DFMT_A16B16G16R16F: direct(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, 4); return f;
    case D3DFMT_R32F: direct(GL_R32F, GL_RED, GL_FLOAT, 4, 1); return f;
    case D3DFMT_G32R32F: direct(GL_RG32F, GL_RG, GL_FLOAT, 8, 2); return f;
    case D3DFMT_A32B32G32R32F: direct(GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, 4); return f;
    // Wider and signed formats byte for byte too; signed ones sample signed.
    case D3DFMT_G16R16: direct(GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4, 2); return f;
    case D3DFMT_A16B16G16R16: direct(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8, 4); return f;
    // The REV type puts the first component in the lowest bits. Blue is lowest here, hence
    // GL_BGRA; the next format has red there and takes GL_RGBA.
    case D3DFMT_A2R10G10B10: direct(GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, 4); return f;
    case D3DFMT_A2B10G10R10: direct(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, 4); return f;
    case D3DFMT_V8U8: direct(GL_RG8_SNORM, GL_RG, GL_BYTE, 2, 2); return f;
    case D3DFMT_Q8W8V8U8: direct(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 4, 4); return f;
    case D3DFMT_V16U16: direct(GL_RG16_SNORM, GL_RG, GL_SHORT, 4, 2); return f;
    case D3DFMT_L16:
      direct(GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2, 1);
      f.swizzle[1] = f.swizzle[2] = GL_RED;  // luminance in every colour channel
      return f;
    // DXT2 and DXT4 hold premultiplied colour: sampled as their plain kin, as Direct3D does.
    case D3DFMT_DXT1: compressed(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT); return f;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3: compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT); return f;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT); return f;
    default: break;
  }
  // Depth usage wins over the format itself, but only for formats that did not return above.
  // Whatever the depth format, storage is 24 bits plus stencil.
  if (depthUsage || GetFormatInfo(format).depth) {
    f.kind = GlFormatKind::Depth;
    f.internalFormat = GL_DEPTH24_STENCIL8;
  } else if (HasColorAccess(format)) {
    f.kind = GlFormatKind::Converted;
    f.internalFormat = GL_RGBA8;
    switch (format) {
      case D3DFMT_X8R8G8B8: case D3DFMT_X8B8G8R8: case D3DFMT_R8G8B8: case D3DFMT_R5G6B5:
      case D3DFMT_X1R5G5B5: case D3DFMT_X4R4G4B4: case D3DFMT_L8:
        f.swizzle[3] = GL_ONE;  // stored as RGBA8, read with the alpha the format lacks
        break;
      default: break;
    }
  }
  return f;
}

}  // namespace fernmoor::d3d9
