/*
 * Converts single texels between packed Direct3D formats and four floats with ReadTexel and
 * WriteTexel, and checks the results against values worked out by hand. The index argument counts
 * texels, not bytes.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "Engine/Graphics/TexelConversion.h"

namespace {
struct Case {
  D3DFORMAT format;
  unsigned bytes;
};
const Case kFormats[] = {{D3DFMT_R8G8B8, 3},   {D3DFMT_A8R8G8B8, 4}, {D3DFMT_X8R8G8B8, 4}, {D3DFMT_R5G6B5, 2},
                         {D3DFMT_X1R5G5B5, 2}, {D3DFMT_A1R5G5B5, 2}, {D3DFMT_A4R4G4B4, 2}, {D3DFMT_A8R3G3B2, 2},
                         {D3DFMT_X4R4G4B4, 2}, {D3DFMT_V8U8, 2},     {D3DFMT_L6V5U5, 2}};
}  // namespace

TEST(TexelConversion, ReadThenWriteReproducesEveryFormat) {
  for (const Case &c : kFormats) {
    // The pattern fills eight bytes, enough for texel 1 in the widest format, which occupies bytes
    // 4 to 7. Floats are compared rather than bytes because unused bits are written as ones and
    // need not match the source.
    for (unsigned pattern : {0x12345678u, 0xFFFFFFFFu, 0x80808080u, 0x00000000u}) {
      unsigned char source[8], dest[8];
      std::memcpy(source, &pattern, 4);
      std::memcpy(source + 4, &pattern, 4);
      std::memset(dest, 0, sizeof dest);
      float rgba[4];
      ReadTexel(source, c.format, 1, rgba);
      WriteTexel(dest, c.format, 1, rgba);
      float again[4];
      ReadTexel(dest, c.format, 1, again);
      for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(again[i], rgba[i]) << c.format << " channel " << i;
      // The texel before is untouched.
      for (unsigned i = 0; i < c.bytes; ++i) EXPECT_EQ(dest[i], 0) << c.format;
    }
  }
}

TEST(TexelConversion, AlphaIsWrittenAndPaddingSetToOnes) {
  unsigned short texel = 0x0000;
  const float opaqueHalf[4] = {1.0f, 0.0f, 0.0f, 0.5f};
  WriteTexel(&texel, D3DFMT_A4R4G4B4, 0, opaqueHalf);
  EXPECT_EQ(texel, 0x7F00);  // alpha (int)(0.5 * 15) = 7, red 15
  texel = 0;
  WriteTexel(&texel, D3DFMT_X1R5G5B5, 0, opaqueHalf);
  // The X bit is set although alpha is 0.5: 0x8000 plus red 31 << 10 gives 0xFC00.
  EXPECT_EQ(texel, 0x8000 | (31 << 10));
  unsigned x8 = 0;
  WriteTexel(&x8, D3DFMT_X8R8G8B8, 0, opaqueHalf);
  EXPECT_EQ(x8, 0xFFFF0000u);
  float rgba[4];
  texel = 0xF000;
  ReadTexel(&texel, D3DFMT_A4R4G4B4, 0, rgba);
  EXPECT_FLOAT_EQ(rgba[3], 1.0f);
}

TEST(TexelConversion, ChannelValuesAreTruncated) {
  unsigned short texel = 0;
  const float nearlyOne[4] = {0.999f, 1.0f, 0.0f, 0.0f};
  WriteTexel(&texel, D3DFMT_R5G6B5, 0, nearlyOne);
  // 0.999 * 31 is 30.969, which is cut to 30 where rounding would give 31.
  EXPECT_EQ(texel >> 11, 30);
  EXPECT_EQ((texel >> 5) & 63, 63);
  const float outOfRange[4] = {2.0f, -1.0f, 0.0f, 0.0f};
  WriteTexel(&texel, D3DFMT_R5G6B5, 0, outOfRange);
  EXPECT_EQ(texel, 31 << 11);  // clamped into the channel, never into its neighbours
}

TEST(TexelConversion, UnsupportedFormatsAreLeftAlone) {
  for (D3DFORMAT format : {D3DFMT_R3G3B2, D3DFMT_A8, D3DFMT_DXT1}) {
    float rgba[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // A recognisable value that shows up a stray write; both calls must leave their output as it
    // was.
    unsigned texel = 0xDEADBEEF;
    ReadTexel(&texel, format, 0, rgba);
    EXPECT_FLOAT_EQ(rgba[0], 0.1f);
    WriteTexel(&texel, format, 0, rgba);
    EXPECT_EQ(texel, 0xDEADBEEFu);
  }
}

TEST(TexelConversion, SignedFormatsReadAsUnsigned) {
  const unsigned short v8u8 = 0xFF80;
  float rgba[4];
  ReadTexel(&v8u8, D3DFMT_V8U8, 0, rgba);
  // 0x80 in the low byte is taken as 128, not as -128, so channel 0 is about 0.502.
  EXPECT_FLOAT_EQ(rgba[0], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(rgba[1], 1.0f);
}
