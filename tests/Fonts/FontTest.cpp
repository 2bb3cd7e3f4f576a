/*
 * Checks how Font turns a font file into a glyph table, a kerning list and a texture, and which
 * files it refuses. Most inputs are built in memory by FontFile, often through OneGlyph, and
 * handed to LoadFromMemory; other tests load the generated fonts by path, resource or
 * Font::Instance. The render device's memory counters show whether a page's bytes are counted once
 * and given back. The code page is state shared by the whole Font class, so tests that change it
 * depend on TearDown to restore it.
 */
#include <cstring>
#include <string>

#include "DeviceFixture.h"
#include "FontFile.h"

#include "Engine/Graphics/Font.h"

namespace {

class FontTest : public DeviceTest {
protected:
  void TearDown() override {
    m_Font.Release();
    // The code page is static, so a test that leaves it at 1251 would change how later tests map
    // their characters.
    Font::SetCodePage(1252);
    DeviceTest::TearDown();
  }
  bool Load(const std::vector<uint8_t> &bytes) {
    return m_Font.LoadFromMemory(bytes.data(), static_cast<unsigned int>(bytes.size()));
  }
  Font m_Font;
};

// The glyph sits at (2, 4) on the 8 x 8 page and is 4 x 2 pixels, so its texture coordinates run
// from 2/8 = 0.25 to 6/8 = 0.75 across and from 4/8 = 0.5 to 6/8 = 0.75 down. Offsets are 1 and 3,
// the advance is 9.
FontFile OneGlyph(char version, uint16_t character) {
  FontFile file;
  file.version = version;
  file.glyphs.push_back({character, 1, 3, 2, 4, 4, 2, 9});
  return file;
}

TEST_F(FontTest, VersionZeroRecordFillsTheByteItNames) {
  ASSERT_TRUE(Load(OneGlyph('0', 0x41).Bytes()));
  // The table has one entry per byte value even though the file holds a single record; the rest
  // stay marked as not present.
  ASSERT_EQ(m_Font.m_Glyphs.size(), 256u);
  const Font::Glyph &g = m_Font.m_Glyphs[65];
  ASSERT_TRUE(g.present);
  EXPECT_FLOAT_EQ(g.corners[0].x, 0.25f);
  EXPECT_FLOAT_EQ(g.corners[0].y, 0.5f);
  EXPECT_FLOAT_EQ(g.corners[2].x, 0.75f);
  EXPECT_FLOAT_EQ(g.corners[2].y, 0.75f);
  EXPECT_FLOAT_EQ(g.corners[3].x, 0.25f);
  EXPECT_FLOAT_EQ(g.corners[3].y, 0.75f);
  EXPECT_FLOAT_EQ(g.texWidth, 0.5f);
  EXPECT_FLOAT_EQ(g.texHeight, 0.25f);
  EXPECT_FLOAT_EQ(g.width, 4);
  EXPECT_FLOAT_EQ(g.height, 2);
  EXPECT_FLOAT_EQ(g.xOffset, 1);
  EXPECT_FLOAT_EQ(g.yOffset, 3);
  EXPECT_FLOAT_EQ(g.advance, 9);
  EXPECT_EQ(m_Font.m_LineHeight, 16);
  EXPECT_NE(m_Font.m_Texture, nullptr);
  EXPECT_FALSE(m_Font.m_Glyphs[66].present);
}

TEST_F(FontTest, VersionOneUnitsBecomeBytesOfTheCodePage) {
  struct Case {
    unsigned int codePage;
    uint16_t unit;
    int byte;  // -1: the page has no such letter
  } cases[] = {{1251, 0x0410, 0xC0}, {1251, 0x0451, 0xB8}, {1252, 0x00C9, 0xC9},
               {1252, 0x0410, -1},   {1252, 0x0041, 0x41}, {1251, 0x0041, 0x41}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.codePage << " unit " << c.unit);
    // Must come before the load, because units are mapped to bytes while the records are read.
    Font::SetCodePage(c.codePage);
    EXPECT_EQ(Font::CharacterByte(c.unit), c.byte);
    Font font;
    const auto bytes = OneGlyph('1', c.unit).Bytes();
    ASSERT_TRUE(font.LoadFromMemory(bytes.data(), static_cast<unsigned int>(bytes.size())));
    int present = 0;
    for (int b = 0; b < 256; ++b) present += font.m_Glyphs[b].present ? 1 : 0;
    // A unit that the page lacks is dropped without failing the load: U+0410 under 1252 leaves an
    // empty table, under 1251 it fills entry 0xC0.
    EXPECT_EQ(present, c.byte < 0 ? 0 : 1);
    if (c.byte >= 0) {
      EXPECT_TRUE(font.m_Glyphs[c.byte].present);
    }
  }
}

TEST_F(FontTest, LaterRecordsOverwriteEarlierOnes) {
  FontFile file = OneGlyph('1', 'A');
  file.glyphs.push_back({'A', 0, 0, 0, 0, 1, 1, 5});
  file.glyphs.push_back({'V', 0, 0, 0, 0, 1, 1, 5});
  // The first glyph's map keeps the last amount for a pair, while m_Kerning keeps both records.
  file.kerning = {{'A', 'V', -1}, {'A', 'V', -3}};
  ASSERT_TRUE(Load(file.Bytes()));
  EXPECT_FLOAT_EQ(m_Font.m_Glyphs['A'].advance, 5);
  EXPECT_EQ(m_Font.m_Glyphs['A'].kerning.at('V'), -3);
  EXPECT_EQ(m_Font.m_Kerning.size(), 2u);
}

// A load has to check the whole file before it touches the font: after each refusal the old
// texture, glyphs and memory count must still be there. The valid file is 32 bytes of header, 32
// of glyph and 274 of image, 338 in all.
TEST_F(FontTest, RefusedFilesLeaveTheLoadedFontAlone) {
  FontFile good = OneGlyph('1', 'A');
  ASSERT_TRUE(Load(good.Bytes()));
  IDirect3DTexture9 *const texture = m_Font.m_Texture;
  const int32_t memory = m_RD->m_LoadedTextureMemory;

  const std::vector<uint8_t> valid = good.Bytes();
  std::vector<uint8_t> badMagic = valid;
  badMagic[3] = '1';
  std::vector<uint8_t> badVersion = valid;
  badVersion[4] = '2';
  // Applies one change to a copy of the good file, so each of these cases differs from it in a
  // single field.
  auto with = [&](auto change) {
    FontFile f = good;
    change(f);
    return f.Bytes();
  };
  // The large counts are chosen to overflow 32-bit sums. 0x20000000 kerning records of 8 bytes
  // come to 0 in 32 bits, and an image of 0xFFFFFFF0 bytes starting at offset 64 would end at 48,
  // so sizes have to be checked without wrapping.
  struct Case {
    const char *name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"31 bytes", std::vector<uint8_t>(valid.begin(), valid.begin() + 31)},
      {"empty", {}},
      {"bad magic", badMagic},
      {"bad version", badVersion},
      {"glyphs past the end", with([](FontFile &f) { f.glyphCountOverride = 1000; })},
      {"glyph count wraps", with([](FontFile &f) { f.glyphCountOverride = 0xFFFFFFFF; })},
      {"kerning past the end", with([](FontFile &f) { f.kerningCountOverride = 0x20000000; })},
      {"image past the end", with([](FontFile &f) { f.imageSizeOverride = 0xFFFFFFF0; })},
      {"no image", with([](FontFile &f) { f.imageSizeOverride = 0; })},
      {"zero page width", with([](FontFile &f) { f.pageWidth = 0; })},
      {"header only", std::vector<uint8_t>(valid.begin(), valid.begin() + 32)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Load(c.bytes));
    EXPECT_EQ(m_Font.m_Texture, texture);
    EXPECT_TRUE(m_Font.m_Glyphs['A'].present);
    EXPECT_EQ(m_RD->m_LoadedTextureMemory, memory);
  }
  EXPECT_FALSE(m_Font.LoadFromMemory(nullptr, 100));
}

// The shortened size still fits inside the file, so a bounds check alone would accept it. The
// refusal has to come from the image itself, which needs 18 + 256 bytes for its 8 x 8 page.
TEST_F(FontTest, TruncatedImageIsRefused) {
  std::vector<uint8_t> bytes = OneGlyph('1', 'A').Bytes();
  bytes[20] = 20;  // image size 20: a TGA header with two bytes of pixels
  bytes[21] = bytes[22] = bytes[23] = 0;
  EXPECT_FALSE(Load(bytes));
  EXPECT_EQ(m_Font.m_Texture, nullptr);
}

TEST_F(FontTest, LoadingCountsTheTextureAndReleaseEmptiesTheFont) {
  const int32_t before = m_RD->m_LoadedTextureMemory;
  const int32_t totalBefore = m_RD->m_TotalMemory;
  ASSERT_TRUE(Load(OneGlyph('1', 'A').Bytes()));
  EXPECT_EQ(m_RD->m_LoadedTextureMemory - before, 8 * 8 * 4);
  EXPECT_EQ(m_RD->m_TotalMemory - totalBefore, 8 * 8 * 4);
  m_Font.Release();
  EXPECT_EQ(m_Font.m_Texture, nullptr);
  EXPECT_TRUE(m_Font.m_Glyphs.empty());
  EXPECT_TRUE(m_Font.m_Kerning.empty());
}

// A font loaded again gives its old page's bytes back, so the counters stay at one page however often.
TEST_F(FontTest, LoadingAgainCountsOnlyTheCurrentPage) {
  const int32_t before = m_RD->m_LoadedTextureMemory;
  const int32_t totalBefore = m_RD->m_TotalMemory;
  const std::vector<uint8_t> bytes = OneGlyph('1', 'A').Bytes();
  // If the old page were not given back, the counters would end at 1000 x 256 bytes instead of
  // 256.
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(Load(bytes));
  EXPECT_EQ(m_RD->m_LoadedTextureMemory - before, 8 * 8 * 4);
  EXPECT_EQ(m_RD->m_TotalMemory - totalBefore, 8 * 8 * 4);
  m_Font.Release();
  EXPECT_EQ(m_RD->m_LoadedTextureMemory, before);
  EXPECT_EQ(m_RD->m_TotalMemory, totalBefore);
  {
    // No Release here: leaving the scope has to give the bytes back through the destructor.
    Font other;
    ASSERT_TRUE(other.LoadFromMemory(bytes.data(), static_cast<unsigned int>(bytes.size())));
  }
  EXPECT_EQ(m_RD->m_LoadedTextureMemory, before);
}

TEST_F(FontTest, MissingFilesAndResourcesAreRefused) {
  EXPECT_FALSE(m_Font.LoadFromFile("/nonexistent/NewFont.fnt"));
  EXPECT_FALSE(m_Font.LoadFromFile(nullptr));
  EXPECT_FALSE(m_Font.LoadFromResource("NOSUCHFONT"));
  EXPECT_EQ(m_Font.m_Texture, nullptr);
}

TEST(FontColour, PacksChannels) {
  struct Case {
    float colour[4];
    D3DCOLOR packed;
  } cases[] = {
      {{0, 0, 0, 0.5f}, 0x80000000u},
      {{1, 0.5f, 0, 1}, 0xFFFF8000u},
      {{2, -1, 0.001f, 1.5f}, 0xFFFF0000u},
      {{1.0f / 255, 0.25f, 0.75f, 0}, 0x000140BFu},
  };
  for (const Case &c : cases) EXPECT_EQ(Font::PackColour(c.colour), c.packed) << std::hex << c.packed;
}

// Unlike batched text, each rectangle is drawn at once, so two calls give two draws and four
// triangles. The blend state must read the same afterwards, or whatever is drawn next would
// inherit it.
TEST_F(FontTest, DrawRectDrawsTwoTrianglesAndKeepsStates) {
  const float colour[4] = {1, 1, 1, 0.5f};
  m_Device->BeginScene();
  const DWORD blendBefore = DeviceRenderState(D3DRS_ALPHABLENDENABLE);
  Font::DrawRect(10, 10, 50, 20, colour);
  Font::DrawRect(0, 0, 5, 5, colour);
  m_Device->EndScene();
  EXPECT_EQ(Stats().drawCalls, 2u);
  EXPECT_EQ(Stats().primitives, 4u);
  EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), blendBefore);
  EXPECT_EQ(m_RD->GetCurrentLevel(), 0);
}

TEST_F(FontTest, DrawRectWithoutDeviceDoesNothing) {
  const float colour[4] = {1, 1, 1, 1};
  CRenderDevice::Instance()->SetDevice(nullptr);
  Font::DrawRect(0, 0, 5, 5, colour);
  // The device goes back before the counters are read and before TearDown runs.
  CRenderDevice::Instance()->SetDevice(m_Device);
  EXPECT_EQ(Stats().drawCalls, 0u);
}

// The fonts that the build makes from DejaVu Sans.
TEST_F(FontTest, GeneratedFontsLoad) {
  for (const char *name : {"NewFont.fnt", "SmallFont.fnt"}) {
    SCOPED_TRACE(name);
    for (unsigned int page : {1252u, 1251u}) {
      // One file serves both pages, since its characters are mapped at load time; the page is
      // therefore set before each load.
      Font::SetCodePage(page);
      Font font;
      ASSERT_TRUE(font.LoadFromFile((std::string(FERNMOOR_FONTS_DIR) + "/" + name).c_str()));
      EXPECT_GT(font.m_LineHeight, 8);
      for (unsigned char c = 0x20; c < 0x7F; ++c) EXPECT_TRUE(font.m_Glyphs[c].present) << int(c);
      // é in the Western page, Ж in the Cyrillic one.
      EXPECT_TRUE(font.m_Glyphs[page == 1252 ? 0xE9 : 0xC6].present);
      EXPECT_GT(font.m_Glyphs['A'].advance, 0);
      EXPECT_FALSE(font.m_Kerning.empty());
    }
  }
}

TEST_F(FontTest, PackedFontLoadsFromResourceWhateverTheCase) {
  EXPECT_TRUE(m_Font.LoadFromResource("newfont"));
  EXPECT_TRUE(m_Font.m_Glyphs['W'].present);
}

}  // namespace

namespace {

TEST_F(FontTest, DefaultFontComesFromTheStorageOnce) {
  Font *font = Font::Instance();
  ASSERT_NE(font, nullptr);
  EXPECT_NE(font->m_Texture, nullptr);
  EXPECT_TRUE(font->m_Glyphs['A'].present);
  // Read after the first call, so the check holds whether or not an earlier test had already
  // created the default font.
  const int32_t memory = m_RD->m_LoadedTextureMemory;
  EXPECT_EQ(Font::Instance(), font);
  EXPECT_EQ(m_RD->m_LoadedTextureMemory, memory);
}

}  // namespace
