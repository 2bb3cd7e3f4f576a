// The device-free image layer: pixel formats, DXT blocks, filters and the file codecs.
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "ImageData.h"

using namespace fernmoor::d3dx;

namespace {

// Red rises from 0 to 1 across x, green down y and blue along the diagonal, so a swapped channel,
// axis or row shows up in a comparison. With alpha on, it cycles through 0, 0.25, 0.5, 0.75 and 1
// by (x + y) % 5. In a 13x7 image, pixel (12, 6) is {1, 1, 1, 0.75}. The divisors fall back to 1,
// so a side of one pixel doesn't divide by zero.
FloatImage Gradient(UINT w, UINT h, bool alpha) {
  FloatImage img(w, h);
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x)
      img.at(x, y) = {float(x) / float(w > 1 ? w - 1 : 1), float(y) / float(h > 1 ? h - 1 : 1),
                      float(x + y) / float(w + h > 2 ? w + h - 2 : 1), alpha ? float((x + y) % 5) / 4.0f : 1.0f};
  return img;
}

// Returns the largest difference in one channel of one pixel, not an average, so a single bad
// pixel is enough to exceed a caller's tolerance. Callers pass alpha = false for formats whose
// alpha they don't want compared.
float MaxDiff(const FloatImage &a, const FloatImage &b, bool alpha = true) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  float d = 0;
  // The size checks above are EXPECTs and don't stop the function, so the loop is bounded by both
  // pixel arrays and a mismatch can't read past the shorter one.
  for (size_t i = 0; i < a.px.size() && i < b.px.size(); ++i) {
    d = std::max({d, std::fabs(a.px[i].r - b.px[i].r), std::fabs(a.px[i].g - b.px[i].g),
                  std::fabs(a.px[i].b - b.px[i].b)});
    if (alpha) d = std::max(d, std::fabs(a.px[i].a - b.px[i].a));
  }
  return d;
}

// Wraps one image as a 2D texture with one level, already converted to the wanted format. The DDS
// file type in the info is only a placeholder for the other writers: Encode is told the file type
// separately, and the round-trip test expects the decoded info to name that one.
ImageSet Single(const FloatImage &img, D3DFORMAT format) {
  ImageSet set;
  set.surfaces.push_back(FromFloat(img, format));
  set.info = {img.width, img.height, 1, 1, format, D3DRTYPE_TEXTURE, D3DXIFF_DDS};
  return set;
}

// A failure is recorded with EXPECT because gtest's ASSERT macros need a function that returns
// void; the caller then carries on with whatever bytes there are.
std::vector<BYTE> Encode(D3DXIMAGE_FILEFORMAT file, const ImageSet &set) {
  std::vector<BYTE> bytes;
  EXPECT_EQ(EncodeImage(file, set, &bytes), D3D_OK);
  return bytes;
}

// Decodes the pixels as well as the header, which is what the last argument, false, asks for. As
// in Encode, a failure is recorded and the set is still returned, so callers assert the surface
// count before they index into it.
ImageSet Decode(const std::vector<BYTE> &bytes) {
  ImageSet set;
  EXPECT_EQ(DecodeImage(bytes.data(), bytes.size(), &set, false), D3D_OK);
  return set;
}

// ---------------------------------------------------------------------------------------------------------------------
// DXT blocks

std::vector<BYTE> Block(std::initializer_list<int> bytes) {
  // Takes ints so that the tables can be written as plain numbers; each is narrowed to its low
  // eight bits here.
  std::vector<BYTE> v;
  for (int b : bytes) v.push_back(BYTE(b));
  return v;
}

// Checks the decoder against pixels worked out by hand, independently of the encoder, so a mistake
// that both share can't cancel out.
TEST(DxtBlocks, KnownBlocksDecodeToHandComputedPixels) {
  struct Case {
    const char *name;
    D3DFORMAT format;
    std::vector<BYTE> block;
    // Index into the 16 decoded pixels, counted from the block's first; 15 is the last one.
    int pixel;
    Rgba8 expected;
  };
  // DXT1 colour block: c0 = red 0xF800, c1 = blue 0x001F, indices 0,1,2,3 for pixels 0..3 (byte 4 = 0b11100100).
  const auto red4 = Block({0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00});
  // c0 < c1: the three-colour mode with index 3 transparent black.
  const auto three = Block({0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00});
  // DXT3: alpha nibbles 0, 15, 8 for pixels 0, 1, 2, then the red/blue colour block.
  auto dxt3 = Block({0xF0, 0x08, 0, 0, 0, 0, 0, 0});
  // A DXT3 or DXT5 block is 16 bytes: eight of alpha first, then a colour block laid out like
  // DXT1's. The order of these inserts matters.
  dxt3.insert(dxt3.end(), red4.begin(), red4.end());
  // DXT5 eight-alpha mode: a0 = 255, a1 = 0; pixel codes 0, 1, 2, 7 (bits 000 001 010 111 -> 0x88 0x0E).
  auto dxt5 = Block({255, 0, 0x88, 0x0E, 0, 0, 0, 0});
  // The three-bit codes are packed from the lowest bit up: 0 + (1 << 3) + (2 << 6) + (7 << 9) =
  // 0x0E88, stored low byte first as 0x88, 0x0E.
  dxt5.insert(dxt5.end(), red4.begin(), red4.end());
  // DXT5 six-alpha mode: a0 = 0, a1 = 255; codes 2, 6, 7 for pixels 0, 1, 2 (010 110 111 -> 0xF2 0x01).
  auto dxt5six = Block({0, 255, 0xF2, 0x01, 0, 0, 0, 0});
  // Packed the same way: 2 + (6 << 3) + (7 << 6) = 0x01F2, stored as 0xF2, 0x01.
  dxt5six.insert(dxt5six.end(), red4.begin(), red4.end());

  // The expected values also fix the rounding. Two thirds of 255 is exactly 170, but the
  // three-colour midpoint 127.5 must give 127, while the DXT5 alpha 6 * 255 / 7 = 218.57 must give
  // 219. A DXT3 nibble is scaled by 17, so 8 becomes 136.
  const Case cases[] = {
      {"DXT1 c0", D3DFMT_DXT1, red4, 0, {255, 0, 0, 255}},
      {"DXT1 c1", D3DFMT_DXT1, red4, 1, {0, 0, 255, 255}},
      {"DXT1 two thirds", D3DFMT_DXT1, red4, 2, {170, 0, 85, 255}},
      {"DXT1 one third", D3DFMT_DXT1, red4, 3, {85, 0, 170, 255}},
      {"DXT1 rest use index 0", D3DFMT_DXT1, red4, 15, {255, 0, 0, 255}},
      {"DXT1 3-colour midpoint", D3DFMT_DXT1, three, 2, {127, 0, 127, 255}},
      {"DXT1 3-colour transparent", D3DFMT_DXT1, three, 3, {0, 0, 0, 0}},
      {"DXT3 alpha 0", D3DFMT_DXT3, dxt3, 0, {255, 0, 0, 0}},
      {"DXT3 alpha 15", D3DFMT_DXT3, dxt3, 1, {0, 0, 255, 255}},
      {"DXT3 alpha 8", D3DFMT_DXT3, dxt3, 2, {170, 0, 85, 136}},
      {"DXT5 a0", D3DFMT_DXT5, dxt5, 0, {255, 0, 0, 255}},
      {"DXT5 a1", D3DFMT_DXT5, dxt5, 1, {0, 0, 255, 0}},
      {"DXT5 code 2 = (6 a0 + a1) / 7", D3DFMT_DXT5, dxt5, 2, {170, 0, 85, 219}},
      {"DXT5 code 7 = (a0 + 6 a1) / 7", D3DFMT_DXT5, dxt5, 3, {85, 0, 170, 36}},
      {"DXT5 six-mode code 2 = (4 a0 + a1) / 5", D3DFMT_DXT5, dxt5six, 0, {255, 0, 0, 51}},
      {"DXT5 six-mode code 6 = 0", D3DFMT_DXT5, dxt5six, 1, {0, 0, 255, 0}},
      {"DXT5 six-mode code 7 = 255", D3DFMT_DXT5, dxt5six, 2, {170, 0, 85, 255}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Rgba8 out[16];
    // DecodeBlock fills the whole 4x4 block whatever pixel the case looks at, so the buffer must
    // hold all 16.
    DecodeBlock(c.format, c.block.data(), out);
    const Rgba8 &p = out[c.pixel];
    // The channels are compared as ints so that a failure prints numbers instead of characters.
    EXPECT_EQ(int(p.r), int(c.expected.r));
    EXPECT_EQ(int(p.g), int(c.expected.g));
    EXPECT_EQ(int(p.b), int(c.expected.b));
    EXPECT_EQ(int(p.a), int(c.expected.a));
  }
}

// Goes through the encoder and back three ways: a solid colour that must survive exactly, DXT1's
// one-bit transparency, and a ramp that must stay within what the palette can express.
TEST(DxtBlocks, EncodeKeepsSolidColoursAndPunchThroughAlpha) {
  for (D3DFORMAT f : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
    SCOPED_TRACE(int(f));
    Rgba8 in[16], out[16];
    for (auto &p : in) p = {255, 0, 255, 255};  // exact in 5:6:5
    // Sized for the larger DXT3 and DXT5 blocks; DXT1 uses the first eight bytes.
    BYTE block[16];
    EncodeBlock(f, in, block);
    DecodeBlock(f, block, out);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(out[i].r == 255 && out[i].g == 0 && out[i].b == 255 && out[i].a == 255);
  }
  // DXT1 with transparent pixels: they decode as transparent, the others stay opaque.
  Rgba8 in[16], out[16];
  // Every third pixel, starting with 0, is fully transparent: six of the sixteen. The varying red
  // makes the encoder fit opaque colours at the same time, though only alpha is checked below.
  for (int i = 0; i < 16; ++i) in[i] = {BYTE(i * 16), 128, 64, BYTE(i % 3 == 0 ? 0 : 255)};
  BYTE block[8];
  EncodeBlock(D3DFMT_DXT1, in, block);
  DecodeBlock(D3DFMT_DXT1, block, out);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i].a, i % 3 == 0 ? 0 : 255) << i;
  // A red-to-green ramp: the end colours land on the ramp's ends, every pixel within half a palette step
  // (four colours over 255 steps, eight alphas).
  for (int i = 0; i < 16; ++i) in[i] = {BYTE(i * 17), BYTE(255 - i * 17), 40, BYTE(i * 17)};
  BYTE block5[16];
  EncodeBlock(D3DFMT_DXT5, in, block5);
  DecodeBlock(D3DFMT_DXT5, block5, out);
  // The ramp's end colours are stored in 5:6:5, where red moves in steps of 255 / 31, about 8.2,
  // hence a tolerance of 4. The two end alphas are stored as full bytes and must come back
  // exactly.
  for (int i : {0, 15}) {
    EXPECT_NEAR(out[i].r, in[i].r, 4) << i;
    EXPECT_NEAR(out[i].g, in[i].g, 4) << i;
    EXPECT_EQ(out[i].a, in[i].a) << i;
  }
  // Four colours across 255 lie 85 apart, so the nearest is at most 42.5 away, rounded up to 43.
  // Eight alphas lie 36.4 apart, which gives 18.2 and a limit of 19.
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(out[i].r, in[i].r, 43) << i;
    EXPECT_NEAR(out[i].g, in[i].g, 43) << i;
    EXPECT_NEAR(out[i].a, in[i].a, 19) << i;
  }
}

// ---------------------------------------------------------------------------------------------------------------------
// Pixel formats

TEST(PixelFormats, KnownBitPatterns) {
  // One pixel's colour and the exact bytes it must become, in memory order.
  struct Case {
    D3DFORMAT format;
    Color colour;
    std::vector<BYTE> bytes;
  };
  // Multi-byte pixels are little-endian, so A8R8G8B8 is stored as blue, green, red, alpha.
  // Rounding is to the nearest step: 0.5 becomes 0x80 and 0.25 becomes 0x40, since 0.25 * 255 =
  // 63.75. Unused X bits are written as ones even when the colour's alpha is 0: blue in X1R5G5B5
  // is 0x801F.
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, {1, 0.5f, 0, 0.25f}, {0x00, 0x80, 0xFF, 0x40}},
      {D3DFMT_X8R8G8B8, {0, 0, 1, 0}, {0xFF, 0x00, 0x00, 0xFF}},
      {D3DFMT_A8B8G8R8, {1, 0, 0, 1}, {0xFF, 0x00, 0x00, 0xFF}},
      {D3DFMT_R8G8B8, {1, 0, 0, 1}, {0x00, 0x00, 0xFF}},
      {D3DFMT_R5G6B5, {1, 1, 1, 1}, {0xFF, 0xFF}},
      {D3DFMT_R5G6B5, {0, 1, 0, 1}, {0xE0, 0x07}},
      {D3DFMT_A1R5G5B5, {1, 0, 0, 1}, {0x00, 0xFC}},
      {D3DFMT_A1R5G5B5, {1, 0, 0, 0.2f}, {0x00, 0x7C}},
      {D3DFMT_X1R5G5B5, {0, 0, 1, 0}, {0x1F, 0x80}},
      {D3DFMT_A4R4G4B4, {0, 1, 0, 1}, {0xF0, 0xF0}},
      {D3DFMT_A8, {1, 1, 1, 0.5f}, {0x80}},
      {D3DFMT_L8, {1, 1, 1, 1}, {0xFF}},
      {D3DFMT_A8L8, {0, 0, 0, 1}, {0x00, 0xFF}},
      {D3DFMT_A2R10G10B10, {1, 0, 0, 1}, {0x00, 0x00, 0xF0, 0xFF}},
      {D3DFMT_G16R16, {1, 0, 0, 1}, {0xFF, 0xFF, 0x00, 0x00}},
      {D3DFMT_R16F, {1, 0, 0, 0}, {0x00, 0x3C}},
      {D3DFMT_R16F, {0.5f, 0, 0, 0}, {0x00, 0x38}},
      {D3DFMT_R16F, {-2, 0, 0, 0}, {0x00, 0xC0}},
      {D3DFMT_R16F, {65504, 0, 0, 0}, {0xFF, 0x7B}},
      {D3DFMT_R16F, {1e6f, 0, 0, 0}, {0x00, 0x7C}},  // past the largest half: infinity
      {D3DFMT_R16F, {5.9604645e-8f, 0, 0, 0}, {0x01, 0x00}},  // the smallest subnormal
      {D3DFMT_A16B16G16R16F, {1, 0, -1, 0.5f}, {0x00, 0x3C, 0x00, 0x00, 0x00, 0xBC, 0x00, 0x38}},
      {D3DFMT_R32F, {1, 0, 0, 0}, {0x00, 0x00, 0x80, 0x3F}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(int(c.format)) + " r=" + std::to_string(c.colour.r));
    // A single pixel leaves the surface with nothing but that pixel's bytes, so the size check
    // also shows that a three-byte R8G8B8 row isn't padded to four.
    FloatImage img(1, 1);
    img.at(0, 0) = c.colour;
    const Surface s = FromFloat(img, c.format);
    ASSERT_EQ(s.bits.size(), c.bytes.size());
    EXPECT_EQ(s.bits, c.bytes);
  }
}

// Converts a gradient to each format and back, and allows half a step of the coarsest channel
// compared.
TEST(PixelFormats, EveryConvertibleFormatRoundTripsWithinItsPrecision) {
  struct Case {
    D3DFORMAT format;
    float tolerance;
    bool alpha;
  };
  // The coarsest channel sets the tolerance. A2R10G10B10 gets 0.5 / 3 because of its two-bit
  // alpha, and R3G3B2 the same because of its two-bit blue. A1R5G5B5 leaves alpha out: one bit can
  // be off by a half, far more than its 0.5 / 31 for colour.
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, 0.5f / 255, true},     {D3DFMT_X8R8G8B8, 0.5f / 255, false},
      {D3DFMT_A8B8G8R8, 0.5f / 255, true},     {D3DFMT_R8G8B8, 0.5f / 255, false},
      {D3DFMT_R5G6B5, 0.5f / 31, false},       {D3DFMT_A1R5G5B5, 0.5f / 31, false},
      {D3DFMT_A4R4G4B4, 0.5f / 15, true},      {D3DFMT_A2R10G10B10, 0.5f / 3, true},
      {D3DFMT_A2B10G10R10, 0.5f / 3, true},    {D3DFMT_A16B16G16R16, 0.5f / 65535, true},
      {D3DFMT_A16B16G16R16F, 1e-3f, true},     {D3DFMT_A32B32G32R32F, 0, true},
      {D3DFMT_R3G3B2, 0.5f / 3, false},        {D3DFMT_A8R3G3B2, 0.5f / 3, false},
  };
  const FloatImage src = Gradient(9, 5, true);
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.format));
    const FloatImage back = ToFloat(FromFloat(src, c.format));
    // The extra 1e-6 absorbs float rounding in the conversions, which matters where a value lies
    // right at half a step.
    EXPECT_LE(MaxDiff(src, back, c.alpha), c.tolerance + 1e-6f);
  }
}

// Block formats are counted in 4x4 blocks: 256x256 is 64 * 64 blocks, at 8 bytes each for DXT1 and
// 16 for DXT5.
TEST(PixelFormats, SizesAndPitches) {
  EXPECT_EQ(SurfaceBytes(D3DFMT_DXT1, 256, 256), 32768u);
  EXPECT_EQ(SurfaceBytes(D3DFMT_DXT5, 256, 256), 65536u);
  EXPECT_EQ(SurfaceBytes(D3DFMT_DXT1, 1, 1), 8u);  // a partial block still takes a whole block
  // Six pixels need two blocks, so a row of blocks is 2 * 16 = 32 bytes. Likewise RowCount counts
  // rows of blocks, not of pixels: height 6 gives 2.
  EXPECT_EQ(RowPitch(D3DFMT_DXT5, 6), 32u);
  EXPECT_EQ(RowCount(D3DFMT_DXT5, 6), 2u);
  EXPECT_EQ(SurfaceBytes(D3DFMT_A8R8G8B8, 256, 256), 262144u);
  // Rows are packed tightly: 3 pixels * 3 bytes * 2 rows, with no rounding up to four bytes.
  EXPECT_EQ(SurfaceBytes(D3DFMT_R8G8B8, 3, 2), 18u);
  EXPECT_FALSE(IsConvertible(D3DFMT_UNKNOWN));
  EXPECT_FALSE(IsConvertible(D3DFMT_D24S8));
}

// Two ways a pixel gets its alpha from elsewhere: a palette entry's flags field serves as its
// alpha, and a colour key clears the alpha of matching pixels.
TEST(PixelFormats, PaletteAndColourKey) {
  PALETTEENTRY pal[256] = {};
  pal[3] = {10, 20, 30, 255};
  Surface s = MakeSurface(D3DFMT_P8, 2, 1);
  // P8 surfaces hold one index per pixel; the colours come only from the palette passed to
  // ToFloat.
  s.bits = {3, 0};
  FloatImage img = ToFloat(s, pal);
  EXPECT_EQ(ToRgba8(img.at(0, 0)).g, 20);
  EXPECT_EQ(ToRgba8(img.at(1, 0)).a, 0);  // entry 0 has flags 0

  FloatImage k(2, 1);
  k.at(0, 0) = {1, 0, 1, 1};
  k.at(1, 0) = {1, 0, 0.99f, 1};
  // The key is opaque magenta in A8R8G8B8 order. The second pixel's blue of 0.99 is 252 in eight
  // bits, not 255, so it must be left alone: the match is exact at the format's precision, not
  // approximate.
  ApplyColorKey(k, 0xFFFF00FF, D3DFMT_A8R8G8B8);
  EXPECT_EQ(k.at(0, 0).a, 0.0f);
  EXPECT_EQ(k.at(1, 0).a, 1.0f);
}

// ---------------------------------------------------------------------------------------------------------------------
// Filters

TEST(ImageFilters, DownscalingAndCropping) {
  // Red numbers the pixels 0 to 3 in the top row and 4 to 7 in the bottom one, so each result
  // tells which source pixels went into it.
  FloatImage img(4, 2);
  for (UINT x = 0; x < 4; ++x) {
    img.at(x, 0) = {float(x), 0, 0, 1};
    img.at(x, 1) = {float(x) + 4, 0, 0, 1};
  }
  // Box: the average of each 2x2 quad.
  FloatImage box = Resample(img, 2, 1, D3DX_FILTER_BOX);
  EXPECT_FLOAT_EQ(box.at(0, 0).r, (0 + 1 + 4 + 5) / 4.0f);
  EXPECT_FLOAT_EQ(box.at(1, 0).r, (2 + 3 + 6 + 7) / 4.0f);
  // Point: one of the source pixels.
  FloatImage point = Resample(img, 2, 1, D3DX_FILTER_POINT);
  // The target pixel's centre maps to (1, 1) in the source, which lies in the pixel at column 1,
  // row 1, whose value is 5.
  EXPECT_FLOAT_EQ(point.at(0, 0).r, 5.0f);
  // Linear at an exact half: the mean of the two neighbours on each axis.
  FloatImage lin = Resample(img, 2, 1, D3DX_FILTER_LINEAR);
  EXPECT_FLOAT_EQ(lin.at(0, 0).r, box.at(0, 0).r);
  // None: copied where both have pixels, transparent black elsewhere.
  FloatImage none = Resample(img, 5, 1, D3DX_FILTER_NONE);
  // The target is one row high, so only the source's top row is used. Column 3 still has a source
  // pixel; column 4 is past the source's width of 4.
  EXPECT_FLOAT_EQ(none.at(3, 0).r, 3.0f);
  EXPECT_FLOAT_EQ(none.at(4, 0).a, 0.0f);

  // Every filter keeps a flat image flat, shrinking and growing, wrapping or mirroring.
  FloatImage flat(7, 3);
  for (auto &c : flat.px) c = {0.25f, 0.5f, 0.75f, 1};
  // The casts give the list one element type, since D3DX_DEFAULT is unsigned and the filter flags
  // are ints.
  for (DWORD f : {DWORD(D3DX_FILTER_POINT), DWORD(D3DX_FILTER_LINEAR), DWORD(D3DX_FILTER_TRIANGLE),
                  DWORD(D3DX_FILTER_BOX), DWORD(D3DX_FILTER_TRIANGLE | D3DX_FILTER_MIRROR), DWORD(D3DX_DEFAULT)})
    for (auto size : {std::pair<UINT, UINT>{3, 1}, {16, 9}, {1, 1}}) {
      // A flat image stays flat only if the weights for each target pixel add up to 1, also at the
      // borders, where part of a filter reaches outside the 7x3 source.
      const FloatImage r = Resample(flat, size.first, size.second, f);
      for (const Color &c : r.px) {
        EXPECT_NEAR(c.g, 0.5f, 1e-5f) << f;
        EXPECT_NEAR(c.a, 1.0f, 1e-5f) << f;
      }
    }
}

// Averages black and white with and without the sRGB flag. Plain averaging gives 0.5; in linear
// light the mean is also 0.5, but encoded back to sRGB it becomes 1.055 * 0.5^(1 / 2.4) - 0.055 =
// 0.7354.
TEST(ImageFilters, SrgbFlagsFilterInLinearLight) {
  FloatImage img(2, 1);
  img.at(0, 0) = {0, 0, 0, 1};
  img.at(1, 0) = {1, 1, 1, 1};
  EXPECT_NEAR(Resample(img, 1, 1, D3DX_FILTER_BOX).at(0, 0).r, 0.5f, 1e-6f);
  EXPECT_NEAR(Resample(img, 1, 1, D3DX_FILTER_BOX | D3DX_FILTER_SRGB).at(0, 0).r, 0.7354f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------------------------------
// Files through our own writers

TEST(ImageFiles, RoundTripsThroughEveryWriter) {
  // The format written and the format reported on reading are kept apart because they can differ:
  // X8R8G8B8 saved as PNG, BMP, TGA or JPG comes back as 24-bit R8G8B8.
  struct Case {
    const char *name;
    D3DXIMAGE_FILEFORMAT file;
    D3DFORMAT surface;
    D3DFORMAT reported;
    float tolerance;
  };
  // A tolerance of 0 means the file must add no loss of its own. That holds even for DXT, whose
  // blocks are stored as they are; only JPG is lossy.
  const Case cases[] = {
      {"PNG RGBA", D3DXIFF_PNG, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 0},
      {"PNG RGB", D3DXIFF_PNG, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, 0},
      {"BMP 32", D3DXIFF_BMP, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 0},
      {"BMP 24", D3DXIFF_BMP, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, 0},
      {"TGA 32", D3DXIFF_TGA, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 0},
      {"TGA 24", D3DXIFF_TGA, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, 0},
      {"JPG", D3DXIFF_JPG, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, 0.12f},
      {"DDS A8R8G8B8", D3DXIFF_DDS, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 0},
      {"DDS R5G6B5", D3DXIFF_DDS, D3DFMT_R5G6B5, D3DFMT_R5G6B5, 0},
      {"DDS L8", D3DXIFF_DDS, D3DFMT_L8, D3DFMT_L8, 0},
      {"DDS A16B16G16R16F", D3DXIFF_DDS, D3DFMT_A16B16G16R16F, D3DFMT_A16B16G16R16F, 0},
      {"DDS DXT1", D3DXIFF_DDS, D3DFMT_DXT1, D3DFMT_DXT1, 0},
      {"DDS DXT5", D3DXIFF_DDS, D3DFMT_DXT5, D3DFMT_DXT5, 0},
  };
  // Odd sizes catch row padding (BMP) and partial blocks (DXT).
  const FloatImage src = Gradient(13, 7, true);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ImageSet set = Single(src, c.surface);
    const std::vector<BYTE> file = Encode(c.file, set);
    const ImageSet back = Decode(file);
    // Stops here if the count is wrong, since surfaces[0] is read below.
    ASSERT_EQ(back.surfaces.size(), 1u);
    EXPECT_EQ(back.info.ImageFileFormat, c.file);
    EXPECT_EQ(back.info.Format, c.reported);
    EXPECT_EQ(back.info.Width, 13u);
    EXPECT_EQ(back.info.Height, 7u);
    // Compared with what the surface held before writing, so only the file format's own loss counts.
    const FloatImage expected = ToFloat(set.surfaces[0]);
    EXPECT_LE(MaxDiff(expected, ToFloat(back.surfaces[0]), HasAlpha(c.surface)), c.tolerance + 1e-6f) << c.name;
    // DDS stores the surface's own bytes, so they must match exactly, not just look the same after
    // conversion.
    if (c.file == D3DXIFF_DDS) {
      EXPECT_EQ(back.surfaces[0].bits, set.surfaces[0].bits);
    }

    D3DXIMAGE_INFO info{};
    // The same file read for its info only: the format must agree with the full decode and no
    // surface may be created.
    ImageSet headerOnly;
    ASSERT_EQ(DecodeImage(file.data(), file.size(), &headerOnly, true), D3D_OK);
    EXPECT_TRUE(headerOnly.surfaces.empty());
    info = headerOnly.info;
    EXPECT_EQ(info.Format, c.reported);
  }
}

// First a cube map with faces that aren't square, which the encoder writes but the decoder must
// refuse, then a proper one that has to keep every face and level in place.
TEST(ImageFiles, DdsMipChainsAndCubeMaps) {
  ImageSet set;
  set.info = {16, 8, 1, 5, D3DFMT_DXT5, D3DRTYPE_CUBETEXTURE, D3DXIFF_DDS};
  set.faces = 6;
  for (UINT f = 0; f < 6; ++f)
    for (UINT l = 0; l < 5; ++l) {
      // Sides halve per level but never go below 1: at level 4, 8 >> 4 would be 0.
      FloatImage img(std::max(1u, 16u >> l), std::max(1u, 8u >> l));
      for (auto &c : img.px) c = {f / 5.0f, l / 4.0f, 0, 1};
      set.surfaces.push_back(FromFloat(img, D3DFMT_DXT5));
    }
  std::vector<BYTE> file;
  ASSERT_EQ(EncodeDds(set, &file), D3D_OK);
  ImageSet back;
  // Sixteen by eight is no cube; the faces make it one once square.
  EXPECT_EQ(DecodeDds(file.data(), file.size(), &back, false), D3DXERR_INVALIDDATA);

  set.info.Width = set.info.Height = 8;
  set.info.MipLevels = 4;
  // The surfaces of the first attempt must go before the new ones are added, as their order alone
  // says which face and level each one is.
  set.surfaces.clear();
  for (UINT f = 0; f < 6; ++f)
    for (UINT l = 0; l < 4; ++l) {
      FloatImage img(8u >> l, 8u >> l);
      // Red encodes the face and green the level, so the reads at the end can tell whether a
      // surface was put in the wrong place.
      for (auto &c : img.px) c = {f / 5.0f, l / 3.0f, 0, 1};
      set.surfaces.push_back(FromFloat(img, D3DFMT_DXT5));
    }
  ASSERT_EQ(EncodeDds(set, &file), D3D_OK);
  // 6 faces x (64 + 16 + 16 + 16) bytes after the header: levels below 4x4 still take a block.
  EXPECT_EQ(file.size(), 128u + 6 * (64 + 16 + 16 + 16));
  ASSERT_EQ(DecodeDds(file.data(), file.size(), &back, false), D3D_OK);
  EXPECT_EQ(back.info.ResourceType, D3DRTYPE_CUBETEXTURE);
  EXPECT_EQ(back.info.MipLevels, 4u);
  EXPECT_EQ(back.faces, 6u);
  ASSERT_EQ(back.surfaces.size(), 24u);
  // At takes the face first and then the level: level 2 of an 8-pixel side is 2 pixels wide.
  EXPECT_EQ(back.At(3, 2).width, 2u);
  // Face 5 has red 5 / 5 and level 3 has green 3 / 3. The small tolerance leaves room for DXT5's
  // colour rounding.
  EXPECT_NEAR(ToFloat(back.At(5, 1)).at(0, 0).r, 1.0f, 0.01f);
  EXPECT_NEAR(ToFloat(back.At(2, 3)).at(0, 0).g, 1.0f, 0.01f);
}

// A TGA written by hand: 3x2, 24-bit, run-length encoded, origin at the lower left.
std::vector<BYTE> RleTga() {
  std::vector<BYTE> v = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0};
  // Bottom row: a run of three blue pixels. Top row: a raw packet of red, green, white.
  const BYTE data[] = {0x82, 255, 0, 0, 0x02, 0, 0, 255, 0, 255, 0, 255, 255, 255};
  // In a packet's first byte the high bit marks a run and the low seven bits hold the count less
  // one: 0x82 is a run of three, 0x02 three raw pixels. Colours are stored blue, green, red.
  v.insert(v.end(), std::begin(data), std::end(data));
  return v;
}

TEST(ImageFiles, HandMadeTgaAndBmpDecode) {
  ImageSet tga = Decode(RleTga());
  ASSERT_EQ(tga.surfaces.size(), 1u);
  EXPECT_EQ(tga.info.Format, D3DFMT_R8G8B8);
  const FloatImage t = ToFloat(tga.surfaces[0]);
  EXPECT_EQ(ToRgba8(t.at(0, 0)).r, 255);  // top row first in memory
  EXPECT_EQ(ToRgba8(t.at(1, 0)).g, 255);
  EXPECT_EQ(ToRgba8(t.at(2, 0)).b, 255);
  EXPECT_EQ(ToRgba8(t.at(2, 0)).r, 255);
  // The run comes first in the file but belongs to the bottom row, so it must end up at y = 1.
  for (UINT x = 0; x < 3; ++x) EXPECT_EQ(ToRgba8(t.at(x, 1)).b, 255);

  // An 8-bit palette BMP, 2x2, bottom-up, rows padded to four bytes.
  std::vector<BYTE> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 14 + 40 + 8, 0, 0, 0,  // offset 62
                           40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                           0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  const BYTE palette[] = {0, 0, 255, 0, 0, 255, 0, 0};  // index 0 red, 1 green (B, G, R, reserved)
  const BYTE rows[] = {0, 1, 0, 0, 1, 1, 0, 0};         // bottom row: red green; top row: green green
  // The palette must directly follow the 54 bytes of headers, with the rows after it, because the
  // header puts the pixels at offset 62.
  bmp.insert(bmp.end(), std::begin(palette), std::end(palette));
  bmp.insert(bmp.end(), std::begin(rows), std::end(rows));
  ImageSet b = Decode(bmp);
  ASSERT_EQ(b.surfaces.size(), 1u);
  EXPECT_EQ(b.info.Format, D3DFMT_P8);
  // The decoded surface still holds indices, so the palette read from the file has to be passed
  // along to get colours.
  const FloatImage p = ToFloat(b.surfaces[0], b.palette.data());
  EXPECT_EQ(ToRgba8(p.at(0, 1)).r, 255);
  EXPECT_EQ(ToRgba8(p.at(1, 1)).g, 255);
  EXPECT_EQ(ToRgba8(p.at(0, 0)).g, 255);
}

// ---------------------------------------------------------------------------------------------------------------------
// Damaged files

void PutLE32(std::vector<BYTE> &v, size_t at, UINT x) {
  // Overwrites four bytes in place, lowest first; the vector must already reach at + 4.
  for (int i = 0; i < 4; ++i) v[at + i] = BYTE(x >> (8 * i));
}

// Rewrites a PNG chunk's contents at the given offset and fixes its CRC.
void PatchPngIhdr(std::vector<BYTE> &png, UINT width, UINT height) {
  // PNG stores its integers with the highest byte first, the reverse of PutLE32.
  auto be = [&](size_t at, UINT x) {
    for (int i = 0; i < 4; ++i) png[at + i] = BYTE(x >> (24 - 8 * i));
  };
  be(16, width);
  be(20, height);
  // The CRC covers the chunk's four type bytes and 13 data bytes, 17 from offset 12, and is stored
  // at 29. Left stale, it would let the file be refused for its checksum before the size is ever
  // looked at.
  const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + 12, 17);
  be(29, UINT(crc));
}

// Each case damages a valid file in one way and decodes it both for info only and in full. The
// full decode must always fail with D3DXERR_INVALIDDATA and leave the caller's ImageSet as it was.
TEST(ImageFiles, MutilatedFilesFailCleanlyAndKeepTheOutput) {
  const FloatImage src = Gradient(32, 16, true);
  const auto dds = Encode(D3DXIFF_DDS, Single(src, D3DFMT_DXT1));
  const auto ddsRgb = Encode(D3DXIFF_DDS, Single(src, D3DFMT_A8R8G8B8));
  const auto png = Encode(D3DXIFF_PNG, Single(src, D3DFMT_A8R8G8B8));
  const auto jpg = Encode(D3DXIFF_JPG, Single(src, D3DFMT_X8R8G8B8));
  const auto bmp = Encode(D3DXIFF_BMP, Single(src, D3DFMT_X8R8G8B8));
  const auto tga = Encode(D3DXIFF_TGA, Single(src, D3DFMT_A8R8G8B8));
  const auto rle = RleTga();

  using Edit = std::function<std::vector<BYTE>(std::vector<BYTE>)>;
  // The edits take the file by value, so the shared originals stay intact for the next case. The
  // min keeps cut from growing a file shorter than n.
  auto cut = [](size_t n) { return Edit([n](std::vector<BYTE> v) { v.resize(std::min(n, v.size())); return v; }); };
  // Here n must not exceed the file's size, as the unsigned subtraction would wrap around.
  auto dropTail = [](size_t n) { return Edit([n](std::vector<BYTE> v) { v.resize(v.size() - n); return v; }); };
  auto set32 = [](size_t at, UINT x) { return Edit([at, x](std::vector<BYTE> v) { PutLE32(v, at, x); return v; }); };
  struct Case {
    const char *name;
    const std::vector<BYTE> *file;
    Edit edit;
  };
  // Offsets count from the start of the file. Some edits change a second field so that an earlier
  // check doesn't hide the one meant: the cube case also sets the height to 32, which makes the
  // 32-wide image square and leaves the missing face data as the reason to refuse it.
  const Case cases[] = {
      {"DDS magic only", &dds, cut(4)},
      {"DDS header cut", &dds, cut(100)},
      {"DDS one byte of pixels short", &dds, dropTail(1)},
      {"DDS width past the limit", &dds, set32(16, 16385)},
      {"DDS huge height, no data", &ddsRgb, set32(12, 16384)},
      {"DDS zero width", &dds, set32(16, 0)},
      {"DDS unknown FourCC", &dds, set32(84, 0x31313131)},
      {"DDS mip count without the levels", &dds,
       Edit([](std::vector<BYTE> v) { PutLE32(v, 8, 0x21007); PutLE32(v, 28, 6); return v; })},
      {"DDS cube without faces", &ddsRgb,
       Edit([](std::vector<BYTE> v) { PutLE32(v, 12, 32); PutLE32(v, 112, 0xFE00); return v; })},
      {"PNG signature only", &png, cut(8)},
      {"PNG cut in IHDR", &png, cut(20)},
      {"PNG cut in IDAT", &png, dropTail(30)},
      {"PNG giant IHDR", &png, Edit([](std::vector<BYTE> v) { PatchPngIhdr(v, 100000, 100000); return v; })},
      {"PNG size past the data", &png, Edit([](std::vector<BYTE> v) { PatchPngIhdr(v, 16000, 16000); return v; })},
      {"PNG bad CRC", &png, Edit([](std::vector<BYTE> v) { v[30] ^= 0xFF; return v; })},
      {"JPG SOI only", &jpg, cut(2)},
      {"JPG header cut", &jpg, cut(100)},
      {"JPG scan cut", &jpg, dropTail(jpg.size() / 3)},
      {"BMP file header only", &bmp, cut(14)},
      {"BMP pixels short", &bmp, dropTail(5)},
      {"BMP pixel offset past the end", &bmp, set32(10, 0x7FFFFFF0)},
      {"BMP height huge", &bmp, set32(22, 0x7FFFFFFF)},
      {"BMP unknown header size", &bmp, set32(14, 41)},
      {"TGA header cut", &tga, cut(10)},
      {"TGA pixels short", &tga, dropTail(1)},
      {"TGA bad image type", &tga, Edit([](std::vector<BYTE> v) { v[2] = 7; return v; })},
      {"TGA bad depth", &tga, Edit([](std::vector<BYTE> v) { v[16] = 12; return v; })},
      {"TGA RLE cut mid-packet", &rle, dropTail(3)},
      {"TGA RLE size past the data", &rle, Edit([](std::vector<BYTE> v) { v[12] = 0xFF; v[13] = 0x3F; return v; })},
      {"empty", &dds, cut(0)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BYTE> bad = c.edit(*c.file);
    // A copy sized exactly, so that ASan catches any read past the end.
    std::unique_ptr<BYTE[]> exact(new BYTE[bad.size() + (bad.empty() ? 1 : 0)]);
    // The empty case has nothing to copy; its buffer is one byte only so that there is a valid
    // pointer to pass.
    if (!bad.empty()) std::memcpy(exact.get(), bad.data(), bad.size());
    for (bool infoOnly : {true, false}) {
      // The output keeps what it held: a failed load loses nothing of the caller's.
      ImageSet out;
      // Recognisable contents, a width of 77 and one small surface, which the checks below look
      // for after a failure.
      out.info.Width = 77;
      out.surfaces.push_back(MakeSurface(D3DFMT_L8, 3, 3));
      const HRESULT hr = DecodeImage(exact.get(), bad.size(), &out, infoOnly);
      // Some damage only shows in the pixels: the header alone may pass.
      if (!infoOnly || hr != D3D_OK) {
        EXPECT_EQ(hr, D3DXERR_INVALIDDATA) << (infoOnly ? "info" : "decode");
        EXPECT_EQ(out.info.Width, 77u);
        EXPECT_EQ(out.surfaces.size(), 1u);
      }
    }
  }
}

}  // namespace
