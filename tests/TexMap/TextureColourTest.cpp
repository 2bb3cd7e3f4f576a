/*
 * Checks the step that puts a diffuse texture's colours into a texture that supplies the alpha.
 * The first tests call MergeDiffuseIntoAlpha and CopyTextureColour directly on textures of chosen
 * formats, sizes and level counts. The later ones go through DiffuseAlphaMap::Combine, which needs
 * a diffuse map that is already loaded and shares its result through the context's texture cache.
 * Log lines are part of the expected result, because mismatches are reported there.
 */
#include <string>
#include <vector>

#include "Engine/Graphics/TexMap/DiffuseMap.h"
#include "TexMapFixture.h"

using ScenePackTool::WriteTga;

namespace {

// The first texel of a level, of any size up to 32 bits.
uint32_t FirstTexel(IDirect3DTexture9 *texture, UINT level, UINT bytes) {
  D3DLOCKED_RECT rect{};
  if (FAILED(texture->LockRect(level, &rect, nullptr, D3DLOCK_READONLY))) return 0xDEADBEEF;
  // Starting from zero leaves the upper bytes clear when a texel has one or two bytes, so an A8
  // texel of 0x7F reads as 0x0000007F.
  uint32_t value = 0;
  std::memcpy(&value, rect.pBits, bytes);
  texture->UnlockRect(level);
  return value;
}

}  // namespace

TEST_F(TexMapTest, MergeDiffuseIntoAlphaConvertsColourAndKeepsAlpha) {
  struct Case {
    const char *what;
    D3DFORMAT alphaFormat;
    uint32_t alphaTexel;
    D3DFORMAT diffuseFormat;
    uint32_t diffuseTexel;
    uint32_t expected;
  };
  // Channels are scaled by their maximum and cut down, not shifted. Green 0x80 into 4 bits is 128
  // * 15 / 255 = 7.5, so 7 and not 8. From 5-6-5, 0x8410 holds 16, 32 and 16: 16 * 255 / 31 gives
  // 131 (0x83), and 32 * 255 / 63 gives 129 (0x81).
  const Case cases[] = {
      {"same layout: colour bytes copied", D3DFMT_A8R8G8B8, 0x80112233, D3DFMT_X8R8G8B8, 0x00AABBCC, 0x80AABBCC},
      {"to 4-bit channels, truncated", D3DFMT_A4R4G4B4, 0x5123, D3DFMT_X8R8G8B8, 0x00FF8000, 0x5F70},
      {"from 5-6-5, rescaled", D3DFMT_A8R8G8B8, 0x40000000, D3DFMT_R5G6B5, 0x8410, 0x40838183},
      {"to 3-3-2", D3DFMT_A8R3G3B2, 0xC000, D3DFMT_X8R8G8B8, 0x00FFFFFF, 0xC0FF},
      {"an 8-bit destination is left alone", D3DFMT_A8, 0x7F, D3DFMT_X8R8G8B8, 0x00FFFFFF, 0x7F},
  };
  fernmoor::d3d9::AdapterDesc adapter = fernmoor::d3d9::StandardAdapter();
  // One case needs A8R3G3B2 textures, so the format joins the adapter's list before the device is
  // created.
  adapter.textureFormats.push_back(D3DFMT_A8R3G3B2);
  CreateDevice(adapter);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    IDirect3DTexture9 *alpha = MakeTexture(4, 2, c.alphaFormat, c.alphaTexel);
    IDirect3DTexture9 *diffuse = MakeTexture(4, 2, c.diffuseFormat, c.diffuseTexel);
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(diffuse, nullptr);
    Map::MergeDiffuseIntoAlpha("a", "d", alpha, diffuse);
    const UINT bytes = GetPixelFormatDescription(c.alphaFormat).bits / 8;
    // Both mip levels are checked, since the merge has to cover the whole chain.
    for (UINT level = 0; level < 2; ++level) EXPECT_EQ(FirstTexel(alpha, level, bytes), c.expected) << level;
    alpha->Release();
    diffuse->Release();
  }
}

// All four calls must leave the alpha texture as it was, which the single texel check near the end
// proves for them together.
TEST_F(TexMapTest, MergeDiffuseIntoAlphaStopsAtSizesOrFormatsItCannotMatch) {
  IDirect3DTexture9 *alpha = MakeTexture(4, 1, D3DFMT_A8R8G8B8, 0x80112233);
  IDirect3DTexture9 *larger = MakeTexture(8, 1, D3DFMT_X8R8G8B8, 0x00FFFFFF);
  IDirect3DTexture9 *compressed = MakeTexture(4, 1, D3DFMT_DXT1, 0);
  Map::MergeDiffuseIntoAlpha("moss_a.tga", "moss.tga", alpha, larger);
  EXPECT_NE(LogText().find("Error: Diffuse and alpha surfaces has not equal size!\n"), std::string::npos);
  EXPECT_NE(LogText().find("\tAlpha: moss_a.tga\n"), std::string::npos);
  EXPECT_NE(LogText().find("\tDiffuse: moss.tga\n"), std::string::npos);
  Map::MergeDiffuseIntoAlpha("moss_a.tga", "moss.dds", alpha, compressed);
  // The match stops before the number, so it does not depend on where the message is raised.
  EXPECT_NE(LogText().find("Error in src/Graphics/TexMap/MergeDiffuseIntoAlpha.cpp, line "), std::string::npos);
  // Either texture may be null, and so may the names; the call then returns without writing.
  Map::MergeDiffuseIntoAlpha(nullptr, nullptr, alpha, nullptr);
  Map::MergeDiffuseIntoAlpha(nullptr, nullptr, nullptr, larger);
  EXPECT_EQ(Texel(alpha, 0, 0), 0x80112233u);
  alpha->Release();
  larger->Release();
  compressed->Release();
}

TEST_F(TexMapTest, CopyTextureColourReportsEveryMismatchAndCopiesWhatOverlaps) {
  struct Case {
    const char *what;
    UINT destinationSize, destinationLevels;
    D3DFORMAT sourceFormat;
    UINT sourceSize, sourceLevels;
    bool result;
    uint32_t topLeft, bottomRight;  // of the destination's top level afterwards
  };
  // False means that some mismatch was found, not that nothing was copied. With a 2x2 source and a
  // 4x4 destination, texel (0, 0) takes the new colour while (3, 3), outside the overlap, keeps
  // 0x112233. In the copied texels the alpha 0x80 stays.
  const Case cases[] = {
      {"same sizes", 4, 2, D3DFMT_X8R8G8B8, 4, 2, true, 0x80AABBCC, 0x80AABBCC},
      {"from 16 bits", 4, 2, D3DFMT_R5G6B5, 4, 2, true, 0x80FF0000, 0x80FF0000},
      {"fewer source levels", 4, 2, D3DFMT_X8R8G8B8, 4, 1, false, 0x80AABBCC, 0x80AABBCC},
      {"a smaller source: only the overlap", 4, 1, D3DFMT_X8R8G8B8, 2, 1, false, 0x80AABBCC, 0x80112233},
      {"a DXT source: nothing", 4, 1, D3DFMT_DXT1, 4, 1, false, 0x80112233, 0x80112233},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    IDirect3DTexture9 *destination = MakeTexture(c.destinationSize, c.destinationLevels, D3DFMT_A8R8G8B8, 0x80112233);
    // Each source texel is written in its own format: 0xF800 is full red in 5-6-5 and arrives as
    // 0xFF0000.
    const uint32_t sourceTexel = c.sourceFormat == D3DFMT_R5G6B5 ? 0xF800 : c.sourceFormat == D3DFMT_DXT1 ? 0 : 0x00AABBCC;
    IDirect3DTexture9 *source = MakeTexture(c.sourceSize, c.sourceLevels, c.sourceFormat, sourceTexel);
    EXPECT_EQ(CopyTextureColour(destination, source), c.result);
    EXPECT_EQ(Texel(destination, 0, 0), c.topLeft);
    EXPECT_EQ(Texel(destination, c.destinationSize - 1, c.destinationSize - 1), c.bottomRight);
    destination->Release();
    source->Release();
  }
  EXPECT_NE(LogText().find("FAILED to read info from DXT texture!\n"), std::string::npos);
}

TEST_F(TexMapTest, CombinedMapTakesTheDiffuseColoursAndKeepsItsAlpha) {
  // Grey levels 0x10, 0x80, 0xF0, 0x40 become the alpha of a file that carries none.
  AddImage("bark.tga", WriteTga(Pixels(2, 2, {0xFF336699, 0xFF336699, 0xFF336699, 0xFF102030})));
  // The upper-case extension matters: a name ending in exactly \".tga\" would be taken to carry
  // its own alpha, here 0xFF throughout, and the grey levels would not be used.
  AddImage("bark_a.TGA", WriteTga(Pixels(2, 2, {0xFF101010, 0xFF808080, 0xFFF0F0F0, 0xFF404040})));
  DiffuseMap diffuse;
  LoadInto(diffuse, Record({"bark.tga"}, 2, 2, 0x2));
  ASSERT_EQ(diffuse.m_Textures.size(), 1u);

  DiffuseAlphaMap combined;
  combined.Combine(Record({"bark_a.TGA"}, 2, 2), m_Context.images, m_Context, &diffuse);
  ASSERT_EQ(combined.m_Textures.size(), 1u);
  // The diffuse map's name goes in front of the alpha file's name with no separator, which keeps
  // the combined texture apart from the plain alpha texture.
  EXPECT_EQ(combined.m_Name, "bark.tgabark_a.TGA");
  EXPECT_TRUE(combined.m_CreatedTexture);
  EXPECT_EQ(Texel(combined.m_Textures[0], 0, 0), 0x10336699u);
  EXPECT_EQ(Texel(combined.m_Textures[0], 1, 0), 0x80336699u);
  EXPECT_EQ(Texel(combined.m_Textures[0], 1, 1), 0x40102030u);
  // The diffuse map's own texture is untouched, and is not the combined one.
  EXPECT_NE(combined.m_Textures[0], diffuse.m_Textures[0]);
  EXPECT_EQ(Texel(diffuse.m_Textures[0], 1, 0), 0xFF336699u);

  // Another material with the same pair shares the combined texture.
  DiffuseAlphaMap again;
  again.Combine(Record({"bark_a.TGA"}, 2, 2), m_Context.images, m_Context, &diffuse);
  // The flag shows which map made the texture: the second one found it ready and did not create
  // its own.
  EXPECT_EQ(again.m_Textures, combined.m_Textures);
  EXPECT_FALSE(again.m_CreatedTexture);

  // Without a diffuse map the record is loaded alone, in its own colours.
  DiffuseAlphaMap alone;
  alone.Combine(Record({"bark_a.TGA"}, 2, 2), m_Context.images, m_Context, nullptr);
  ASSERT_EQ(alone.m_Textures.size(), 1u);
  EXPECT_EQ(alone.m_Name, "bark_a.TGA");
  // Grey 0x80 supplies the alpha and stays as the colour too, since no diffuse colour replaces it.
  EXPECT_EQ(Texel(alone.m_Textures[0], 1, 0), 0x80808080u);
}

TEST_F(TexMapTest, CombiningMismatchedTexturesIsLoggedAndCopiesOnlyTheOverlap) {
  AddImage("big.tga", WriteTga(Solid(8, 0xFF336699)));
  AddImage("small.TGA", WriteTga(Solid(4, 0xFF808080)));
  GetTextureMipLevels().diffuse = 0;  // a full chain of four levels against the alpha map's one
  DiffuseMap diffuse;
  LoadInto(diffuse, Record({"big.tga"}, 8, 8, 0x2));
  DiffuseAlphaMap combined;
  combined.Combine(Record({"small.TGA"}, 4, 4), m_Context.images, m_Context, &diffuse);
  ASSERT_EQ(combined.m_Textures.size(), 1u);
  // (3, 3) is the last texel of the 4x4 destination, so the overlap with the 8x8 source covers all
  // of it in spite of the three logged complaints.
  EXPECT_EQ(Texel(combined.m_Textures[0], 3, 3), 0x80336699u);
  const std::string log = LogText();
  EXPECT_NE(log.find("Can't combine two textures: 'big.tgasmall.TGA' and 'big.tga'. "), std::string::npos);
  EXPECT_NE(log.find("There are have different mipmap levels: 1 and 4. "), std::string::npos);
  EXPECT_NE(log.find("There are have different sizes: (4, 4) and (8, 8).\n"), std::string::npos);

  // Maps of different frame counts are not combined at all.
  AddImage("big2.tga", WriteTga(Solid(8, 0xFF000000)));
  AddImage("small2.TGA", WriteTga(Solid(4, 0xFF808080)));
  DiffuseMap twoFrames;
  LoadInto(twoFrames, Record({"big.tga", "big2.tga"}, 8, 8));
  // The log already holds the complaint from the first half, so the search below starts from here.
  const size_t logStart = LogText().size();
  DiffuseAlphaMap unmatched;
  unmatched.Combine(Record({"small2.TGA"}, 4, 4), m_Context.images, m_Context, &twoFrames);
  ASSERT_EQ(unmatched.m_Textures.size(), 1u);
  // One alpha frame against two diffuse frames: the record is loaded as if there were no diffuse
  // map, keeps its own grey, and nothing is logged about combining.
  EXPECT_TRUE(unmatched.m_CreatedTexture);
  EXPECT_EQ(Texel(unmatched.m_Textures[0], 0, 0), 0x80808080u);
  EXPECT_EQ(LogText().find("Can't combine", logStart), std::string::npos);
}
