// Pixel formats: sizes, and conversion of rows of pixels to and from floating-point RGBA.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ImageData.h"

namespace fernmoor::d3dx {

namespace {

// Connects stored texels with floating-point RGBA. ReadPixels and WritePixels walk a rectangle and
// pass single pixels to ReadPixel and WritePixel, or whole 4x4 blocks to the DXT codec; ToFloat
// and FromFloat wrap them for a complete Surface. The size functions rest on FormatUnitBytes,
// whose 0 marks a format as unsupported, so a new format needs an entry there as well as in the
// pixel switches. Signed formats decode to -1..1 and normalised unsigned ones to 0..1, so
// BiasForSignedness has to run between reading and writing when the two kinds meet.
float Unorm(UINT v, UINT bits) { return static_cast<float>(v) / static_cast<float>((1u << bits) - 1u); }

// Rounds to the nearest step, so 0.5 in 8 bits is 127.5 + 0.5, cut to 128. Values of 1 and above,
// infinity included, take the largest code; a larger one would spill into the neighbouring channel
// once shifted.
UINT ToUnorm(float v, UINT bits) {
  const float max = static_cast<float>((1u << bits) - 1u);
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 1.0f) return static_cast<UINT>(max);
  return static_cast<UINT>(v * max + 0.5f);
}

// Two's complement has one more code below zero than above: -128 would give -1.008, so it is held
// at -1, the same value as -127.
float Snorm8(BYTE v) { return std::max(-1.0f, static_cast<float>(static_cast<signed char>(v)) / 127.0f); }
float Snorm16(WORD v) { return std::max(-1.0f, static_cast<float>(static_cast<short>(v)) / 32767.0f); }
BYTE ToSnorm8(float v) {
  // NaN would pass through clamp and has no defined integer result, so it becomes 0 first. Writing
  // -1 gives -127; the code -128 is never produced.
  v = std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
  return static_cast<BYTE>(static_cast<signed char>(std::lround(v * 127.0f)));
}
WORD ToSnorm16(float v) {
  v = std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
  return static_cast<WORD>(static_cast<short>(std::lround(v * 32767.0f)));
}

// Splits the half into 1 sign, 5 exponent and 10 mantissa bits. For 0x3C00 the exponent is 15 and
// the mantissa 0, so the result is 1024 * 2^(15 - 25) = 1.
float HalfToFloat(WORD h) {
  const UINT sign = (h >> 15) & 1u, exp = (h >> 10) & 0x1Fu, mant = h & 0x3FFu;
  float v;
  // Subnormals have no hidden bit. Zero falls into this case too, and the sign applied at the end
  // keeps -0.
  if (exp == 0) v = std::ldexp(static_cast<float>(mant), -24);
  else if (exp == 31) v = mant ? NAN : INFINITY;
  else v = std::ldexp(static_cast<float>(mant | 0x400u), static_cast<int>(exp) - 25);
  return sign ? -v : v;
}

// Works on the absolute value and adds the sign to the finished bits. NaN, overflow and underflow
// must be dealt with before the exponent is computed, because that step assumes a value a half can
// hold.
WORD FloatToHalf(float f) {
  UINT bits;
  std::memcpy(&bits, &f, 4);
  const UINT sign = (bits >> 16) & 0x8000u;
  if (std::isnan(f)) return static_cast<WORD>(sign | 0x7E00u);
  const float a = std::fabs(f);
  if (a >= 65520.0f) return static_cast<WORD>(sign | 0x7C00u);  // rounds past the largest half
  if (a < std::ldexp(1.0f, -24) * 0.5f) return static_cast<WORD>(sign);
  int e;
  std::frexp(a, &e);  // a = m * 2^e, m in [0.5, 1)
  if (e < -13) {      // subnormal half: units of 2^-24
    // A value just under 2^-14 may round up to 1024, which is 0x400, the bit pattern of the
    // smallest normal half.
    return static_cast<WORD>(sign | static_cast<UINT>(std::lrint(std::ldexp(a, 24))));
  }
  // Normal: 11 significant bits; rounding may carry into the exponent, which the encoding absorbs.
  const UINT m = static_cast<UINT>(std::lrint(std::ldexp(a, 11 - e)));  // in [1024, 2048]
  const UINT exp = static_cast<UINT>(e + 14);
  // 1.0 has e = 1, m = 1024 and exp = 15, giving 0x3C00. 1.9999 rounds to m = 2048, and the extra
  // 1024 lifts the exponent by one: 0x4000, which is 2.0.
  return static_cast<WORD>(sign | ((exp << 10) + (m - 1024u)));
}

UINT Load16(const BYTE *p) { return p[0] | (p[1] << 8); }
UINT Load32(const BYTE *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<UINT>(p[3]) << 24); }
void Store16(BYTE *p, UINT v) { p[0] = BYTE(v); p[1] = BYTE(v >> 8); }
void Store32(BYTE *p, UINT v) { p[0] = BYTE(v); p[1] = BYTE(v >> 8); p[2] = BYTE(v >> 16); p[3] = BYTE(v >> 24); }
float LoadF32(const BYTE *p) { float f; std::memcpy(&f, p, 4); return f; }
void StoreF32(BYTE *p, float f) { std::memcpy(p, &f, 4); }

// The weights add up to 1, so a grey read from a luminance format is written back as the same
// grey.
float Luminance(const Color &c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// Bytes are taken in little-endian order, which puts blue first in A8R8G8B8. Channels that a
// format lacks read as 1, apart from the colour of A8, which is 0, and the luminance formats,
// which repeat their value in red, green and blue. The palette is used for P8 and A8P8 only.
Color ReadPixel(D3DFORMAT format, const BYTE *p, const PALETTEENTRY *palette) {
  switch (format) {
    case D3DFMT_A8R8G8B8: return {Unorm(p[2], 8), Unorm(p[1], 8), Unorm(p[0], 8), Unorm(p[3], 8)};
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8: return {Unorm(p[2], 8), Unorm(p[1], 8), Unorm(p[0], 8), 1.0f};
    case D3DFMT_A8B8G8R8: return {Unorm(p[0], 8), Unorm(p[1], 8), Unorm(p[2], 8), Unorm(p[3], 8)};
    case D3DFMT_X8B8G8R8: return {Unorm(p[0], 8), Unorm(p[1], 8), Unorm(p[2], 8), 1.0f};
    case D3DFMT_R5G6B5: {
      const UINT v = Load16(p);
      return {Unorm(v >> 11, 5), Unorm((v >> 5) & 63, 6), Unorm(v & 31, 5), 1.0f};
    }
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
      const UINT v = Load16(p);
      const float a = format == D3DFMT_A1R5G5B5 ? static_cast<float>(v >> 15) : 1.0f;
      return {Unorm((v >> 10) & 31, 5), Unorm((v >> 5) & 31, 5), Unorm(v & 31, 5), a};
    }
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A4R4G4B4: {
      const UINT v = Load16(p);
      const float a = format == D3DFMT_A4R4G4B4 ? Unorm(v >> 12, 4) : 1.0f;
      return {Unorm((v >> 8) & 15, 4), Unorm((v >> 4) & 15, 4), Unorm(v & 15, 4), a};
    }
    case D3DFMT_R3G3B2: return {Unorm(p[0] >> 5, 3), Unorm((p[0] >> 2) & 7, 3), Unorm(p[0] & 3, 2), 1.0f};
    case D3DFMT_A8R3G3B2:
      return {Unorm(p[0] >> 5, 3), Unorm((p[0] >> 2) & 7, 3), Unorm(p[0] & 3, 2), Unorm(p[1], 8)};
    case D3DFMT_A2R10G10B10: {
      const UINT v = Load32(p);
      return {Unorm((v >> 20) & 1023, 10), Unorm((v >> 10) & 1023, 10), Unorm(v & 1023, 10), Unorm(v >> 30, 2)};
    }
    case D3DFMT_A2B10G10R10: {
      const UINT v = Load32(p);
      return {Unorm(v & 1023, 10), Unorm((v >> 10) & 1023, 10), Unorm((v >> 20) & 1023, 10), Unorm(v >> 30, 2)};
    }
    case D3DFMT_G16R16: return {Unorm(Load16(p), 16), Unorm(Load16(p + 2), 16), 1.0f, 1.0f};
    case D3DFMT_A16B16G16R16:
      return {Unorm(Load16(p), 16), Unorm(Load16(p + 2), 16), Unorm(Load16(p + 4), 16), Unorm(Load16(p + 6), 16)};
    case D3DFMT_A8: return {0.0f, 0.0f, 0.0f, Unorm(p[0], 8)};
    case D3DFMT_L8: { const float l = Unorm(p[0], 8); return {l, l, l, 1.0f}; }
    case D3DFMT_A8L8: { const float l = Unorm(p[0], 8); return {l, l, l, Unorm(p[1], 8)}; }
    case D3DFMT_A4L4: { const float l = Unorm(p[0] & 15, 4); return {l, l, l, Unorm(p[0] >> 4, 4)}; }
    case D3DFMT_L16: { const float l = Unorm(Load16(p), 16); return {l, l, l, 1.0f}; }
    case D3DFMT_P8:
    case D3DFMT_A8P8: {
      // Without a palette the index itself serves as a grey. P8 takes its alpha from the entry's
      // peFlags, A8P8 from the byte after the index.
      const PALETTEENTRY e = palette ? palette[p[0]] : PALETTEENTRY{p[0], p[0], p[0], 255};
      const float a = format == D3DFMT_A8P8 ? Unorm(p[1], 8) : Unorm(e.peFlags, 8);
      return {Unorm(e.peRed, 8), Unorm(e.peGreen, 8), Unorm(e.peBlue, 8), a};
    }
    case D3DFMT_V8U8: return {Snorm8(p[0]), Snorm8(p[1]), 1.0f, 1.0f};
    case D3DFMT_Q8W8V8U8: return {Snorm8(p[0]), Snorm8(p[1]), Snorm8(p[2]), Snorm8(p[3])};
    case D3DFMT_V16U16: return {Snorm16(WORD(Load16(p))), Snorm16(WORD(Load16(p + 2))), 1.0f, 1.0f};
    case D3DFMT_R16F: return {HalfToFloat(WORD(Load16(p))), 1.0f, 1.0f, 1.0f};
    case D3DFMT_G16R16F: return {HalfToFloat(WORD(Load16(p))), HalfToFloat(WORD(Load16(p + 2))), 1.0f, 1.0f};
    case D3DFMT_A16B16G16R16F:
      return {HalfToFloat(WORD(Load16(p))), HalfToFloat(WORD(Load16(p + 2))), HalfToFloat(WORD(Load16(p + 4))),
              HalfToFloat(WORD(Load16(p + 6)))};
    case D3DFMT_R32F: return {LoadF32(p), 1.0f, 1.0f, 1.0f};
    case D3DFMT_G32R32F: return {LoadF32(p), LoadF32(p + 4), 1.0f, 1.0f};
    case D3DFMT_A32B32G32R32F: return {LoadF32(p), LoadF32(p + 4), LoadF32(p + 8), LoadF32(p + 12)};
    default: return {0, 0, 0, 0};
  }
}

// Mirror of ReadPixel. Normalised channels are clamped, while the floating-point formats keep
// values outside 0..1. Alpha is dropped where the format has no place for it, and the unused bits
// of the X formats are filled with ones.
void WritePixel(D3DFORMAT format, const Color &c, BYTE *p) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      p[0] = BYTE(ToUnorm(c.b, 8)); p[1] = BYTE(ToUnorm(c.g, 8)); p[2] = BYTE(ToUnorm(c.r, 8));
      // The constant lets ApplyColorKey compare whole texels: the unused byte is equal on both
      // sides whatever the source held.
      p[3] = format == D3DFMT_A8R8G8B8 ? BYTE(ToUnorm(c.a, 8)) : 0xFF;
      break;
    case D3DFMT_R8G8B8: p[0] = BYTE(ToUnorm(c.b, 8)); p[1] = BYTE(ToUnorm(c.g, 8)); p[2] = BYTE(ToUnorm(c.r, 8)); break;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
      p[0] = BYTE(ToUnorm(c.r, 8)); p[1] = BYTE(ToUnorm(c.g, 8)); p[2] = BYTE(ToUnorm(c.b, 8));
      p[3] = format == D3DFMT_A8B8G8R8 ? BYTE(ToUnorm(c.a, 8)) : 0xFF;
      break;
    case D3DFMT_R5G6B5: Store16(p, (ToUnorm(c.r, 5) << 11) | (ToUnorm(c.g, 6) << 5) | ToUnorm(c.b, 5)); break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
      const UINT a = format == D3DFMT_A1R5G5B5 ? (c.a >= 0.5f ? 1u : 0u) : 1u;
      Store16(p, (a << 15) | (ToUnorm(c.r, 5) << 10) | (ToUnorm(c.g, 5) << 5) | ToUnorm(c.b, 5));
      break;
    }
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A4R4G4B4: {
      const UINT a = format == D3DFMT_A4R4G4B4 ? ToUnorm(c.a, 4) : 15u;
      Store16(p, (a << 12) | (ToUnorm(c.r, 4) << 8) | (ToUnorm(c.g, 4) << 4) | ToUnorm(c.b, 4));
      break;
    }
    case D3DFMT_R3G3B2: p[0] = BYTE((ToUnorm(c.r, 3) << 5) | (ToUnorm(c.g, 3) << 2) | ToUnorm(c.b, 2)); break;
    case D3DFMT_A8R3G3B2:
      p[0] = BYTE((ToUnorm(c.r, 3) << 5) | (ToUnorm(c.g, 3) << 2) | ToUnorm(c.b, 2));
      p[1] = BYTE(ToUnorm(c.a, 8));
      break;
    case D3DFMT_A2R10G10B10:
      Store32(p, (ToUnorm(c.a, 2) << 30) | (ToUnorm(c.r, 10) << 20) | (ToUnorm(c.g, 10) << 10) | ToUnorm(c.b, 10));
      break;
    case D3DFMT_A2B10G10R10:
      Store32(p, (ToUnorm(c.a, 2) << 30) | (ToUnorm(c.b, 10) << 20) | (ToUnorm(c.g, 10) << 10) | ToUnorm(c.r, 10));
      break;
    case D3DFMT_G16R16: Store16(p, ToUnorm(c.r, 16)); Store16(p + 2, ToUnorm(c.g, 16)); break;
    case D3DFMT_A16B16G16R16:
      Store16(p, ToUnorm(c.r, 16)); Store16(p + 2, ToUnorm(c.g, 16));
      Store16(p + 4, ToUnorm(c.b, 16)); Store16(p + 6, ToUnorm(c.a, 16));
      break;
    case D3DFMT_A8: p[0] = BYTE(ToUnorm(c.a, 8)); break;
    case D3DFMT_L8: p[0] = BYTE(ToUnorm(Luminance(c), 8)); break;
    case D3DFMT_A8L8: p[0] = BYTE(ToUnorm(Luminance(c), 8)); p[1] = BYTE(ToUnorm(c.a, 8)); break;
    case D3DFMT_A4L4: p[0] = BYTE((ToUnorm(c.a, 4) << 4) | ToUnorm(Luminance(c), 4)); break;
    case D3DFMT_L16: Store16(p, ToUnorm(Luminance(c), 16)); break;
    case D3DFMT_V8U8: p[0] = ToSnorm8(c.r); p[1] = ToSnorm8(c.g); break;
    case D3DFMT_Q8W8V8U8: p[0] = ToSnorm8(c.r); p[1] = ToSnorm8(c.g); p[2] = ToSnorm8(c.b); p[3] = ToSnorm8(c.a); break;
    case D3DFMT_V16U16: Store16(p, ToSnorm16(c.r)); Store16(p + 2, ToSnorm16(c.g)); break;
    case D3DFMT_R16F: Store16(p, FloatToHalf(c.r)); break;
    case D3DFMT_G16R16F: Store16(p, FloatToHalf(c.r)); Store16(p + 2, FloatToHalf(c.g)); break;
    case D3DFMT_A16B16G16R16F:
      Store16(p, FloatToHalf(c.r)); Store16(p + 2, FloatToHalf(c.g));
      Store16(p + 4, FloatToHalf(c.b)); Store16(p + 6, FloatToHalf(c.a));
      break;
    case D3DFMT_R32F: StoreF32(p, c.r); break;
    case D3DFMT_G32R32F: StoreF32(p, c.r); StoreF32(p + 4, c.g); break;
    case D3DFMT_A32B32G32R32F: StoreF32(p, c.r); StoreF32(p + 4, c.g); StoreF32(p + 8, c.b); StoreF32(p + 12, c.a); break;
    // P8 and A8P8 can be read but not written: they end here and leave the bytes as they were.
    default: break;
  }
}

}  // namespace

bool IsBlockCompressed(D3DFORMAT format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
         format == D3DFMT_DXT5;
}

// The unit is a 4x4 block for the DXT formats and one pixel for the rest. RowPitch and the
// addressing in ReadPixels and WritePixels multiply by it.
UINT FormatUnitBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_DXT1: return 8;
    case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5: return 16;
    case D3DFMT_A32B32G32R32F: return 16;
    case D3DFMT_A16B16G16R16: case D3DFMT_A16B16G16R16F: case D3DFMT_G32R32F: return 8;
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
    case D3DFMT_A2R10G10B10: case D3DFMT_A2B10G10R10: case D3DFMT_G16R16: case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16: case D3DFMT_G16R16F: case D3DFMT_R32F: return 4;
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2: case D3DFMT_A8L8: case D3DFMT_L16: case D3DFMT_A8P8: case D3DFMT_V8U8:
    case D3DFMT_R16F: return 2;
    case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_L8: case D3DFMT_A4L4: case D3DFMT_P8: return 1;
    default: return 0;
  }
}

bool IsConvertible(D3DFORMAT format) { return FormatUnitBytes(format) != 0; }

// P8 counts because its palette entries carry alpha, DXT1 because its blocks can mark pixels as
// transparent. The answer concerns the format, not whether a given image uses its alpha.
bool HasAlpha(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_A8B8G8R8: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_A8R3G3B2:
    case D3DFMT_A2R10G10B10: case D3DFMT_A2B10G10R10: case D3DFMT_A16B16G16R16: case D3DFMT_A8: case D3DFMT_A8L8:
    case D3DFMT_A4L4: case D3DFMT_A8P8: case D3DFMT_P8: case D3DFMT_A16B16G16R16F: case D3DFMT_A32B32G32R32F:
    case D3DFMT_DXT1: case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5: return true;
    default: return false;
  }
}

// Counts partial blocks as whole ones: a DXT1 row 5 pixels wide takes 2 blocks, 16 bytes. An
// unsupported format gives 0.
UINT RowPitch(D3DFORMAT format, UINT width) {
  if (IsBlockCompressed(format)) return ((width + 3) / 4) * FormatUnitBytes(format);
  return width * FormatUnitBytes(format);
}

UINT RowCount(D3DFORMAT format, UINT height) { return IsBlockCompressed(format) ? (height + 3) / 4 : height; }

size_t SurfaceBytes(D3DFORMAT format, UINT width, UINT height) {
  return size_t(RowPitch(format, width)) * RowCount(format, height);
}

// 24-bit colour gains a padding byte, and paletted images become A8R8G8B8, which has room for the
// alpha of their entries.
D3DFORMAT TextureFormatFor(D3DFORMAT fileFormat) {
  switch (fileFormat) {
    case D3DFMT_R8G8B8: return D3DFMT_X8R8G8B8;
    case D3DFMT_P8: case D3DFMT_A8P8: return D3DFMT_A8R8G8B8;
    default: return fileFormat;
  }
}

// Picks the sibling with alpha where one is listed. R5G6B5 and others without one come back
// unchanged, so the result can still lack alpha.
D3DFORMAT AlphaFormatFor(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_X8R8G8B8: case D3DFMT_R8G8B8: return D3DFMT_A8R8G8B8;
    case D3DFMT_X8B8G8R8: return D3DFMT_A8B8G8R8;
    case D3DFMT_X1R5G5B5: return D3DFMT_A1R5G5B5;
    case D3DFMT_X4R4G4B4: return D3DFMT_A4R4G4B4;
    case D3DFMT_L8: return D3DFMT_A8L8;
    default: return format;
  }
}

// Rows are tightly packed and zeroed. DecodeDds relies on both: it copies a level in one go and
// leaves absent faces blank.
Surface MakeSurface(D3DFORMAT format, UINT width, UINT height) {
  Surface s;
  s.width = width;
  s.height = height;
  s.format = format;
  s.pitch = RowPitch(format, width);
  s.bits.assign(SurfaceBytes(format, width, height), 0);
  return s;
}

// bits points at the surface's first pixel, not the rectangle's; width and height are those of the
// surface and matter only to the block path. The rectangle must lie inside the surface with right
// >= left and bottom >= top, since its sizes are taken as unsigned.
FloatImage ReadPixels(const BYTE *bits, UINT pitch, D3DFORMAT format, UINT width, UINT height, const RECT &rect,
                      const PALETTEENTRY *palette) {
  const UINT w = UINT(rect.right - rect.left), h = UINT(rect.bottom - rect.top);
  FloatImage img(w, h);
  if (IsBlockCompressed(format)) {
    const UINT unit = FormatUnitBytes(format);
    // Range of blocks that touch the rectangle: left = 2 and right = 7 give bx0 = 0 and bx1 = 10 /
    // 4 = 2, so block columns 0 and 1 are decoded.
    const UINT bx0 = UINT(rect.left) / 4, by0 = UINT(rect.top) / 4;
    const UINT bx1 = (UINT(rect.right) + 3) / 4, by1 = (UINT(rect.bottom) + 3) / 4;
    Rgba8 block[16];
    for (UINT by = by0; by < by1 && by * 4 < height; ++by)
      for (UINT bx = bx0; bx < bx1 && bx * 4 < width; ++bx) {
        DecodeBlock(format, bits + size_t(by) * pitch + size_t(bx) * unit, block);
        for (UINT i = 0; i < 16; ++i) {
          const LONG x = LONG(bx * 4 + i % 4), y = LONG(by * 4 + i / 4);
          // Blocks decode whole, so their pixels outside the rectangle are dropped here.
          if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) continue;
          const Rgba8 &p = block[i];
          img.at(UINT(x - rect.left), UINT(y - rect.top)) = {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f};
        }
      }
    return img;
  }
  const UINT unit = FormatUnitBytes(format);
  for (UINT y = 0; y < h; ++y) {
    const BYTE *row = bits + size_t(rect.top + y) * pitch + size_t(rect.left) * unit;
    Color *out = &img.px[size_t(y) * w];
    if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
      const bool alpha = format == D3DFMT_A8R8G8B8;
      constexpr float f = 1.0f / 255.0f;
      for (UINT x = 0; x < w; ++x, row += 4) out[x] = {row[2] * f, row[1] * f, row[0] * f, alpha ? row[3] * f : 1.0f};
      continue;
    }
    for (UINT x = 0; x < w; ++x, row += unit) out[x] = ReadPixel(format, row, palette);
  }
  return img;
}

// The rectangle is filled from the image's top-left part, so the image must be at least as large.
// For block formats left and top are divided by 4 and the rest is dropped, so they have to be
// multiples of 4 for the pixels to land where the rectangle says.
void WritePixels(const FloatImage &image, BYTE *bits, UINT pitch, D3DFORMAT format, const RECT &rect) {
  const UINT w = UINT(rect.right - rect.left), h = UINT(rect.bottom - rect.top);
  if (IsBlockCompressed(format)) {
    const UINT unit = FormatUnitBytes(format);
    Rgba8 block[16];
    for (UINT by = 0; by * 4 < h; ++by)
      for (UINT bx = 0; bx * 4 < w; ++bx) {
        // Partial edge blocks repeat the last row and column so the endpoints fit the real pixels.
        for (UINT i = 0; i < 16; ++i) {
          // With a width of 5 the second block asks for columns 4 to 7 and gets column 4 each
          // time.
          const UINT x = std::min(bx * 4 + i % 4, w - 1), y = std::min(by * 4 + i / 4, h - 1);
          block[i] = ToRgba8(image.at(x, y));
        }
        EncodeBlock(format, block,
                    bits + size_t(UINT(rect.top) / 4 + by) * pitch + size_t(UINT(rect.left) / 4 + bx) * unit);
      }
    return;
  }
  const UINT unit = FormatUnitBytes(format);
  for (UINT y = 0; y < h; ++y) {
    BYTE *row = bits + size_t(rect.top + y) * pitch + size_t(rect.left) * unit;
    const Color *in = &image.px[size_t(y) * image.width];
    for (UINT x = 0; x < w; ++x, row += unit) WritePixel(format, in[x], row);
  }
}

FloatImage ToFloat(const Surface &surface, const PALETTEENTRY *palette) {
  const RECT all = {0, 0, LONG(surface.width), LONG(surface.height)};
  return ReadPixels(surface.bits.data(), surface.pitch, surface.format, surface.width, surface.height, all, palette);
}

Surface FromFloat(const FloatImage &image, D3DFORMAT format) {
  Surface s = MakeSurface(format, image.width, image.height);
  const RECT all = {0, 0, LONG(image.width), LONG(image.height)};
  if (image.width && image.height) WritePixels(image, s.bits.data(), s.pitch, format, all);
  return s;
}

// Channels are clamped to 0..1, so a signed image loses its negative half unless it is biased
// beforehand.
Rgba8 ToRgba8(const Color &c) {
  return {BYTE(ToUnorm(c.r, 8)), BYTE(ToUnorm(c.g, 8)), BYTE(ToUnorm(c.b, 8)), BYTE(ToUnorm(c.a, 8))};
}

// Turns pixels equal to the key into transparent black; a key of 0 switches this off. The image
// must be as decoded from source, because scaling or biasing it first would change the values
// being compared.
void ApplyColorKey(FloatImage &image, D3DCOLOR key, D3DFORMAT source) {
  if (key == 0) return;
  const Color keyColour = {((key >> 16) & 0xFF) / 255.0f, ((key >> 8) & 0xFF) / 255.0f, (key & 0xFF) / 255.0f,
                           (key >> 24) / 255.0f};
  const UINT unit = FormatUnitBytes(source);
  // Palette and block formats decode to 8 bits a channel: they are compared there.
  if (IsBlockCompressed(source) || source == D3DFMT_P8 || source == D3DFMT_A8P8 || unit == 0 || unit > 16) {
    const bool alpha = HasAlpha(source);
    for (Color &c : image.px) {
      const Rgba8 p = ToRgba8(c);
      const D3DCOLOR argb = (D3DCOLOR(alpha ? p.a : 0xFF) << 24) | (D3DCOLOR(p.r) << 16) | (D3DCOLOR(p.g) << 8) | p.b;
      // Where the format has alpha, the key's alpha must match too: 0xFF00FF00 hits opaque green
      // only.
      if (argb == (alpha ? key : key | 0xFF000000)) c = {0, 0, 0, 0};
    }
    return;
  }
  // The others at the source's own precision: a texel matches when it packs to the bits the key
  // packs to (a format without alpha stores none, so the key's alpha does not count there).
  BYTE keyBits[16] = {}, bits[16] = {};
  // With an R5G6B5 source the key 0xFFFF00FF packs to 0xF81F, so a texel that holds 0xF81F
  // matches.
  WritePixel(source, keyColour, keyBits);
  for (Color &c : image.px) {
    WritePixel(source, c, bits);
    if (std::memcmp(bits, keyBits, unit) == 0) c = {0, 0, 0, 0};
  }
}

namespace {
bool IsSigned(D3DFORMAT format) {
  return format == D3DFMT_V8U8 || format == D3DFMT_Q8W8V8U8 || format == D3DFMT_V16U16;
}
}  // namespace

// Does nothing unless exactly one side is signed. From V8U8 to A8R8G8B8, -1 becomes 0 and 0
// becomes 0.5; the other way, 0.25 becomes -0.5.
void BiasForSignedness(FloatImage &image, D3DFORMAT from, D3DFORMAT to) {
  const bool signedFrom = IsSigned(from), signedTo = IsSigned(to);
  if (signedFrom == signedTo) return;
  // Signed to unsigned maps -1..1 on 0..1, unsigned to signed the other way (the missing channels,
  // read as 1, stay 1).
  const float scale = signedFrom ? 0.5f : 2.0f, offset = signedFrom ? 0.5f : -1.0f;
  for (Color &c : image.px) {
    c.r = c.r * scale + offset;
    c.g = c.g * scale + offset;
    c.b = c.b * scale + offset;
    c.a = c.a * scale + offset;
  }
}

}  // namespace fernmoor::d3dx
