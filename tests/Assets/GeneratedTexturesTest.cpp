// The shared textures as texgen draws them: each decodes with its size, format and every mip level down to 1×1
// (the cube with six faces), and looks as its kept reference picture does (reference/, a smaller view: alpha
// textures over black, the cube unfolded).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../D3DApplication/PictureCompare.h"
#include "ImageData.h"

namespace {

using namespace fernmoor::d3dx;
using fernmoor::d3d9::testing::Picture;

// One row for each texture checked; both parameterised tests below run on every row, so a new row
// also needs its reference picture.
struct TextureCase {
  const char *file;
  UINT width, height, faces;
  D3DFORMAT format;  // D3DFMT_UNKNOWN: not a DDS
  bool alpha;        // shown over black by its alpha
};

const TextureCase kTextures[] = {
    {"SteamParticle.dds", 512, 512, 1, D3DFMT_DXT5, true},
    {"FireParticle.dds", 512, 512, 1, D3DFMT_DXT5, true},
    {"Firefly.dds", 512, 512, 1, D3DFMT_DXT5, true},
    {"Light_halo01.png", 512, 512, 1, D3DFMT_UNKNOWN, true},
    {"Environment.dds", 512, 512, 6, D3DFMT_DXT1, false},
    {"fog_map.dds", 512, 512, 1, D3DFMT_DXT5, false},
    {"Bump.dds", 512, 512, 1, D3DFMT_DXT5, false},
    {"logo.jpg", 1024, 384, 1, D3DFMT_UNKNOWN, false},
};

// A file that cannot be opened gives an empty vector, because the iterator of a failed stream
// equals the end iterator at once; the size test reports that case by the file's name.
std::vector<BYTE> ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Blending over black is a plain multiplication by alpha, so the result can be written as opaque.
// Adding 0.5 rounds to the nearest byte: a channel of 0.5 with k = 1 gives 127.5 + 0.5 = 128.
D3DCOLOR ToColor(const Color &c, bool alpha) {
  const float k = alpha ? std::clamp(c.a, 0.0f, 1.0f) : 1.0f;
  auto byte = [&](float v) { return static_cast<D3DCOLOR>(std::clamp(v * k, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return 0xFF000000u | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

// Copies the image with its top left corner at (left, top). Nothing is clipped, so the picture
// must already be sized to hold the whole image.
void Paste(Picture *picture, const FloatImage &image, UINT left, UINT top, bool alpha) {
  for (UINT y = 0; y < image.height; ++y)
    for (UINT x = 0; x < image.width; ++x)
      picture->pixels[static_cast<size_t>(top + y) * picture->width + left + x] = ToColor(image.at(x, y), alpha);
}

// The picture a person looks at: half size (a quarter for the cube's faces, laid out as an unfolded cross).
Picture View(const ImageSet &set, bool alpha) {
  Picture picture;
  if (set.faces == 6) {
    // Mip level 2 is a quarter of the face's width, which is exactly one cell: a 512 cube gives
    // cells of 128 and a picture of 512×384. The set must therefore hold at least three levels.
    const UINT side = set.info.Width / 4;
    picture.width = 4 * side, picture.height = 3 * side;
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 0xFF000000u);
    // Each pair is column, then row, in the order of the faces: face 0 goes to column 2, row 1, so
    // its corner is at (256, 128) for cells of 128. The six cells without a face keep the opaque
    // black fill.
    const UINT cells[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};  // +X -X +Y -Y +Z -Z
    for (UINT f = 0; f < 6; ++f) Paste(&picture, ToFloat(set.At(f, 2)), cells[f][0] * side, cells[f][1] * side, alpha);
    return picture;
  }
  // Level 1 is already the half-size picture where the file has a mip chain. With a single level
  // the half is made here by a box filter, so the 1024×384 logo is viewed at 512×192.
  const FloatImage half = set.info.MipLevels > 1 ? ToFloat(set.At(0, 1))
                                                 : Resample(ToFloat(set.At(0, 0)), set.info.Width / 2,
                                                            set.info.Height / 2, D3DX_FILTER_BOX);
  picture.width = half.width, picture.height = half.height;
  picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 0);
  Paste(&picture, half, 0, 0, alpha);
  return picture;
}

class GeneratedTexture : public ::testing::TestWithParam<TextureCase> {};

TEST_P(GeneratedTexture, HasItsSizeFormatAndEveryMipLevel) {
  const TextureCase &c = GetParam();
  const std::vector<BYTE> bytes = ReadAll(std::string(FERNMOOR_TEXTURES_DIR) + "/" + c.file);
  ASSERT_FALSE(bytes.empty()) << c.file;
  ImageSet set;
  ASSERT_EQ(DecodeImage(bytes.data(), bytes.size(), &set, false), S_OK) << c.file;
  EXPECT_EQ(set.info.Width, c.width);
  EXPECT_EQ(set.info.Height, c.height);
  EXPECT_EQ(set.faces, c.faces);
  // The other image files are done here: the checks that follow are about the DDS format and its
  // stored mip chain.
  if (c.format == D3DFMT_UNKNOWN) return;
  EXPECT_EQ(set.info.Format, c.format);
  EXPECT_EQ(set.info.ImageFileFormat, D3DXIFF_DDS);
  EXPECT_EQ(set.info.ResourceType, c.faces == 6 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE);
  UINT levels = 0;
  // Counts the halvings of the longer side until it reaches zero: 512, 256 and so on to 1 make 10
  // levels.
  for (UINT s = std::max(c.width, c.height); s; s /= 2) ++levels;
  ASSERT_EQ(set.info.MipLevels, levels) << c.file << ": the mip chain stops short of 1x1";
  for (UINT f = 0; f < set.faces; ++f)
    for (UINT l = 0; l < levels; ++l) {
      // The shift alone would give 0 for the shorter side of an oblong texture near the end of its
      // chain, while a mip level is never smaller than 1.
      EXPECT_EQ(set.At(f, l).width, std::max(1u, c.width >> l));
      EXPECT_EQ(set.At(f, l).height, std::max(1u, c.height >> l));
    }
  // Every level is a smaller picture of the same thing: the mean colour stays.
  const FloatImage top = ToFloat(set.At(0, 0)), last = ToFloat(set.At(0, levels - 3));
  // Averages the sum of red, green and blue, leaving alpha out, so the tolerance of 0.06 is for
  // the three together. The small picture is level 10 - 3 = 7 of a 512 texture, which is 4×4, one
  // whole DXT block.
  auto mean = [](const FloatImage &image) {
    double sum = 0;
    for (const Color &p : image.px) sum += p.r + p.g + p.b;
    return sum / static_cast<double>(image.px.size());
  };
  EXPECT_NEAR(mean(last), mean(top), 0.06) << c.file;
}

TEST_P(GeneratedTexture, LooksAsKept) {
  const TextureCase &c = GetParam();
  const std::vector<BYTE> bytes = ReadAll(std::string(FERNMOOR_TEXTURES_DIR) + "/" + c.file);
  ImageSet set;
  ASSERT_EQ(DecodeImage(bytes.data(), bytes.size(), &set, false), S_OK) << c.file;
  std::string saved = c.file;
  // The reference is a PNG whatever the texture's own type: logo.jpg is compared with logo.png.
  // Two textures that differ only in extension would share one reference.
  saved = saved.substr(0, saved.find('.')) + ".png";
  picture_testing::ExpectLikeReference(View(set, c.alpha), FERNMOOR_ASSET_REFERENCES, saved);
}

// Test names may not contain a dot, so Bump.dds becomes Bump_dds.
std::string CaseName(const ::testing::TestParamInfo<TextureCase> &info) {
  std::string name = info.param.file;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Show, GeneratedTexture, ::testing::ValuesIn(kTextures), CaseName);

// The icon file: its two sizes, each a 32-bit bitmap with its mask, as the icon directory says.
TEST(GeneratedTextures, IconHoldsTwoSizes) {
  const std::vector<BYTE> ico = ReadAll(std::string(FERNMOOR_TEXTURES_DIR) + "/Fernmoor.ico");
  // The header of 6 bytes and two directory entries of 16 must be there before the readers below
  // index into them.
  ASSERT_GE(ico.size(), 6u + 2 * 16u);
  // Icon files are little-endian: the low byte comes first, and u32 joins two such halves.
  auto u16 = [&](size_t at) { return static_cast<unsigned>(ico[at] | (ico[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  EXPECT_EQ(u16(0), 0u);
  EXPECT_EQ(u16(2), 1u);
  ASSERT_EQ(u16(4), 2u);
  const unsigned sizes[] = {32, 16};
  for (size_t i = 0; i < 2; ++i) {
    const size_t entry = 6 + 16 * i;
    EXPECT_EQ(ico[entry], sizes[i]);
    EXPECT_EQ(u16(entry + 6), 32u);
    const unsigned bytes = u32(entry + 8), offset = u32(entry + 12);
    ASSERT_LE(offset + bytes, ico.size());
    // The bitmap header, the 32-bit pixels and the one-bit mask, whose rows are padded to 4 bytes.
    // For 32 that is 40 + 4096 + 128 = 4264 bytes, for 16 it is 40 + 1024 + 64 = 1128.
    EXPECT_EQ(bytes, 40 + sizes[i] * sizes[i] * 4 + ((sizes[i] + 31) / 32) * 4 * sizes[i]);
    EXPECT_EQ(u32(offset + 4), sizes[i]);
    // The height in an icon's bitmap header counts the colour rows and the mask rows together, so
    // the 32 icon says 64.
    EXPECT_EQ(u32(offset + 8), 2 * sizes[i]);
  }
}

}  // namespace
