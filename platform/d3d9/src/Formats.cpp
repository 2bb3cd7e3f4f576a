/*
 * Works out the memory layout of Direct3D 9 surfaces and vertices. One switch describes each pixel
 * format, and the pitch and row count are derived from that description, so a format added there
 * reaches both. Pitch and rows must be used together, since for block-compressed formats both
 * count 4x4 blocks instead of pixels. The remaining functions are pure arithmetic on sizes and
 * vertex format flags, and nothing here keeps state.
 */
#include "Formats.h"

namespace fernmoor::d3d9 {

namespace {
// Rows are kept 16-byte aligned, as drivers of the time laid them out; callers must use the pitch.
constexpr UINT kRowAlignment = 16;
}  // namespace

// A format without a case comes back as a default-constructed FormatInfo.
FormatInfo GetFormatInfo(D3DFORMAT format) {
  FormatInfo f;
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_G16R16:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
    case D3DFMT_A2W10V10U10:
    case D3DFMT_G16R16F:
    case D3DFMT_R32F:
    case D3DFMT_INDEX32:
      f.bitsPerPixel = 32;
      break;
    case D3DFMT_R8G8B8:
      f.bitsPerPixel = 24;
      break;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8P8:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_L16:
    case D3DFMT_R16F:
    case D3DFMT_UYVY:
    case D3DFMT_YUY2:
    case D3DFMT_INDEX16:
    case D3DFMT_CxV8U8:
      f.bitsPerPixel = 16;
      break;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
      f.bitsPerPixel = 8;
      break;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_Q16W16V16U16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F:
      f.bitsPerPixel = 64;
      break;
    case D3DFMT_A32B32G32R32F:
      f.bitsPerPixel = 128;
      break;
    case D3DFMT_DXT1:
      // A block covers 4x4 pixels, so 8 bytes are 64 bits over 16 pixels, or 4 bits each; the
      // 16-byte blocks below give 8.
      f.bitsPerPixel = 4;
      f.blockBytes = 8;
      break;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      f.bitsPerPixel = 8;
      f.blockBytes = 16;
      break;
    case D3DFMT_D16_LOCKABLE:
      f.bitsPerPixel = 16;
      // The OpenGL back end's depth clear also fills the CPU memory of formats with lockableDepth
      // set.
      f.depth = f.lockableDepth = true;
      break;
    case D3DFMT_D16:
      f.bitsPerPixel = 16;
      f.depth = true;
      break;
    case D3DFMT_D15S1:
      f.bitsPerPixel = 16;
      f.depth = f.stencil = true;
      break;
    case D3DFMT_D32:
    case D3DFMT_D24X8:
      f.bitsPerPixel = 32;
      f.depth = true;
      break;
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D32_LOCKABLE:
      f.bitsPerPixel = 32;
      f.depth = f.lockableDepth = true;
      break;
    case D3DFMT_D24S8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D24FS8:
      f.bitsPerPixel = 32;
      f.depth = f.stencil = true;
      break;
    case D3DFMT_S8_LOCKABLE:
      f.bitsPerPixel = 8;
      f.stencil = f.lockableDepth = true;
      break;
    default:
      break;
  }
  return f;
}

UINT FormatPitch(D3DFORMAT format, UINT width) {
  const FormatInfo f = GetFormatInfo(format);
  // Rounds up to whole blocks, at least one, and returns before the 16-byte rounding: DXT1 at
  // width 5 gives 2 blocks, 16 bytes, and at width 4 just 8.
  if (f.compressed()) return ((width + 3) / 4 > 0 ? (width + 3) / 4 : 1) * f.blockBytes;
  const UINT bytes = (width * f.bitsPerPixel + 7) / 8;
  // At 24 bits, width 5 takes 15 bytes and is padded to 16.
  return (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

// Counts block rows when compressed: height 10 gives 3, and height 0 still gives 1.
UINT FormatRows(D3DFORMAT format, UINT height) {
  if (GetFormatInfo(format).compressed()) return (height + 3) / 4 > 0 ? (height + 3) / 4 : 1;
  return height;
}

// Halves both sides, holding each at 1, until both reach 1: 5x3, 2x1, 1x1 makes 3 levels.
UINT FullMipCount(UINT width, UINT height) {
  UINT levels = 1;
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++levels;
  }
  return levels;
}

// Clearing the lowest set bit leaves 0 only for a single bit: 8 & 7 is 0, 6 & 5 is 4. Zero would
// pass that test, hence the first check.
bool IsPowerOfTwo(UINT value) { return value != 0 && (value & (value - 1)) == 0; }

}  // namespace fernmoor::d3d9

namespace fernmoor::d3d9 {

// Sums the parts the flags select: XYZ, a normal and one 2D texture coordinate set make 12 + 12 +
// 8 = 32 bytes.
UINT FvfVertexSize(DWORD fvf) {
  UINT size = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: size = 12; break;
    case D3DFVF_XYZRHW: size = 16; break;
    case D3DFVF_XYZW: size = 16; break;
    case D3DFVF_XYZB1: size = 16; break;
    case D3DFVF_XYZB2: size = 20; break;
    case D3DFVF_XYZB3: size = 24; break;
    case D3DFVF_XYZB4: size = 28; break;
    case D3DFVF_XYZB5: size = 32; break;
    // Extra streams (tangent frames, blend data) carry their elements without a position.
    case 0: size = 0; break;
    // An unrecognised position type makes the whole size 0, whatever other flags are set.
    default: return 0;
  }
  if (fvf & D3DFVF_NORMAL) size += 12;
  if (fvf & D3DFVF_PSIZE) size += 4;
  if (fvf & D3DFVF_DIFFUSE) size += 4;
  if (fvf & D3DFVF_SPECULAR) size += 4;
  const UINT texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The count field can hold up to 15, but only 8 sets have format bits; a ninth would shift a
  // 32-bit value by 32.
  for (UINT i = 0; i < texCount && i < 8; ++i) {
    // Two bits per set, starting at bit 16. Zero means two floats, so sets without explicit format
    // bits count 8 bytes.
    switch ((fvf >> (16 + i * 2)) & 3) {
      case D3DFVF_TEXTUREFORMAT1: size += 4; break;
      case D3DFVF_TEXTUREFORMAT2: size += 8; break;
      case D3DFVF_TEXTUREFORMAT3: size += 12; break;
      default: size += 16; break;
    }
  }
  return size;
}

}  // namespace fernmoor::d3d9
