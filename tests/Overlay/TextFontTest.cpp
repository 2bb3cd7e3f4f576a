/*
 * Checks the text font from both ends: parsing a text description into metrics and glyphs, and
 * loading a texture page with its description to draw strings as textured quads. The parse tests
 * feed ParseFnt from strings and need no device. The fixture tests load the built font first, draw
 * inside a scene, and then read the vertex buffer and device counters back. Descriptions that give
 * no font are followed through to the returned code and the log line.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "DeviceFixture.h"
#include "Support/LogMark.h"
#include "Support/TempDir.h"

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/TextFont.h"

namespace {

const char *kCommon = "common lineHeight=32 base=30 scaleW=256 scaleH=128 pages=1 packed=0\n";

// ParseFnt's result is not passed on, so tests using this helper look at the font's fields
// instead.
void Parse(TextFont &font, const std::string &text) {
  std::istringstream in(text);
  font.ParseFnt(in);
}

TEST(TextFontParse, CommonLineGivesTheMetricsLessTheMargin) {
  // The base loses a margin of 6 and is held at 0: 30 gives 24, while 6 and 3 both give 0.
  // Unsigned arithmetic would otherwise turn 3 - 6 into a huge number. A common line with only
  // four values, lacking pages, counts as absent and leaves the metrics at 0.
  struct Case {
    const char *name;
    std::string text;
    unsigned int base, lineHeight, scaleW;
  } cases[] = {
      {"plain", kCommon, 24, 32, 256},
      // A base inside the margin stops at 0 rather than wrapping round.
      {"base below the margin", "common lineHeight=8 base=3 scaleW=64 scaleH=64 pages=1\n", 0, 8, 64},
      {"base at the margin", "common lineHeight=8 base=6 scaleW=64 scaleH=64 pages=1\n", 0, 8, 64},
      {"four values only", "common lineHeight=8 base=30 scaleW=64 scaleH=64\n", 0, 0, 0},
      {"no common line", "info face=\"x\"\nchar id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0\n", 0,
       0, 0},
  };
  for (const Case &c : cases) {
    TextFont font;
    Parse(font, c.text);
    EXPECT_EQ(font.base, c.base) << c.name;
    EXPECT_EQ(font.lineHeight, c.lineHeight) << c.name;
    EXPECT_EQ(font.scaleW, c.scaleW) << c.name;
    EXPECT_FLOAT_EQ(font.height, static_cast<float>(c.base)) << c.name;
  }
}

TEST(TextFontParse, CharLinesFillTheirGlyph) {
  TextFont font;
  // Only the line for 65 is usable. 300 and -1 would index outside the 256 glyphs if they were
  // stored, and the line for 66 lacks its page value.
  Parse(font, std::string(kCommon) +
                  "char id=65 x=64 y=32 width=16 height=20 xoffset=1 yoffset=10 xadvance=18 page=0 chnl=15\n"
                  "char id=300 x=0 y=0 width=9 height=9 xoffset=9 yoffset=9 xadvance=9 page=0\n"
                  "char id=-1 x=0 y=0 width=9 height=9 xoffset=9 yoffset=9 xadvance=9 page=0\n"
                  "char id=66 x=0 y=0 width=9 height=9 xoffset=9 yoffset=9 xadvance=9\n"
                  "kerning first=65 second=86 amount=-2\n");
  // Texture coordinates are pixels over page size: 64 / 256 and 32 / 128 are both 0.25. Sizes,
  // offsets and advance stay in pixels.
  const TextFont::Glyph &a = font.glyphs['A'];
  EXPECT_FLOAT_EQ(a.u, 0.25f);
  EXPECT_FLOAT_EQ(a.v, 0.25f);
  EXPECT_FLOAT_EQ(a.du, 16.0f / 256);
  EXPECT_FLOAT_EQ(a.dv, 20.0f / 128);
  EXPECT_FLOAT_EQ(a.width, 16);
  EXPECT_FLOAT_EQ(a.height, 20);
  EXPECT_FLOAT_EQ(a.xOffset, 1);
  // 7 comes off the yoffset here, whereas the base loses 6.
  EXPECT_FLOAT_EQ(a.yOffset, 3);  // 10 less the top margin
  EXPECT_FLOAT_EQ(a.xAdvance, 18);
  // Ids outside 0..255 and lines missing a value change nothing.
  for (int id = 0; id < 256; ++id) {
    if (id == 'A') continue;
    EXPECT_FLOAT_EQ(font.glyphs[id].xAdvance, 0) << id;
  }
}

TEST(TextFontParse, CharLinesBeforeThePageSizeAndAfterAnOverlongLineAreNotRead) {
  TextFont early;
  Parse(early, "char id=65 x=64 y=32 width=16 height=20 xoffset=1 yoffset=10 xadvance=18 page=0\n" +
                   std::string(kCommon));
  // The page size is still 0 when this glyph line is met, so computing u from it would divide by
  // zero. The glyph is left out, while the common line after it still counts.
  EXPECT_TRUE(std::isfinite(early.glyphs['A'].u));
  EXPECT_FLOAT_EQ(early.glyphs['A'].xAdvance, 0);
  EXPECT_EQ(early.base, 24u);

  // A line longer than 1,023 characters ends the description.
  TextFont cut;
  Parse(cut, std::string(kCommon) + "info " + std::string(1100, 'x') + "\n" +
                 "char id=65 x=64 y=32 width=16 height=20 xoffset=1 yoffset=10 xadvance=18 page=0\n");
  EXPECT_EQ(cut.base, 24u);
  EXPECT_FLOAT_EQ(cut.glyphs['A'].xAdvance, 0);
}

TEST(TextFontParse, TellsWhetherTheDescriptionGivesAFont) {
  const std::string glyph = "char id=65 x=0 y=0 width=10 height=10 xoffset=0 yoffset=0 xadvance=11 page=0\n";
  struct Case {
    const char *what;
    std::string text;
    const char *reason;  // empty for a usable font
  } cases[] = {
      {"usable", kCommon + glyph, ""},
      {"empty", "", "no \"common\" line"},
      {"first line of 3,000 characters", std::string(3000, 'c') + "\n" + kCommon + glyph,
       "line 1 is longer than 1023 characters"},
      {"overlong line after the glyphs", kCommon + glyph + "info " + std::string(1100, 'x') + "\n",
       "line 3 is longer than 1023 characters"},
      {"scaleW=0", "common lineHeight=32 base=30 scaleW=0 scaleH=128 pages=1\n" + glyph, "scaleW=0 scaleH=128"},
      {"scaleH=0", "common lineHeight=32 base=30 scaleW=256 scaleH=0 pages=1\n" + glyph, "scaleW=256 scaleH=0"},
      {"no glyph", kCommon, "no \"char\" line"},
  };
  for (const Case &c : cases) {
    TextFont font;
    std::istringstream in(c.text);
    std::string error;
    // Return value and error text have to agree: true goes with an empty error, false with one
    // containing the reason.
    EXPECT_EQ(font.ParseFnt(in, &error), *c.reason == '\0') << c.what;
    if (*c.reason == '\0') {
      EXPECT_EQ(error, "") << c.what;
    } else {
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
  }
}

TEST(TextFontParse, HeightWidthAndColours) {
  TextFont font;
  Parse(font, std::string(kCommon) +
                  "char id=65 x=0 y=0 width=10 height=10 xoffset=0 yoffset=0 xadvance=11 page=0\n"
                  "char id=66 x=0 y=0 width=10 height=10 xoffset=0 yoffset=0 xadvance=7 page=0\n");
  EXPECT_EQ(font.GetTextWidth(""), 0u);
  EXPECT_EQ(font.GetTextWidth("AB"), 18u);
  EXPECT_EQ(font.GetTextWidth("AxB"), 18u);  // no glyph adds nothing
  font.SetHeight(12);
  // The scale is the wanted height over the base, 12 / 24, and applies to text widths from here
  // on.
  EXPECT_FLOAT_EQ(font.scale, 0.5f);
  EXPECT_FLOAT_EQ(font.height, 12);
  EXPECT_EQ(font.GetTextWidth("ABA"), 14u);  // 29 × 0.5, truncated

  // Without metrics a height scales nothing instead of dividing by zero.
  TextFont empty;
  empty.SetHeight(0);
  // The base is 0 here, so there is nothing to divide by and the scale stays at 1.
  EXPECT_FLOAT_EQ(empty.scale, 1);
  empty.SetHeight(20);
  EXPECT_TRUE(std::isfinite(empty.scale));
  EXPECT_FLOAT_EQ(empty.height, 20);

  // The colour is packed as alpha, red, green, blue but stored as red, green, blue, alpha: 0x80
  // goes to the last place as 128 / 255, and 0x33 is 51 / 255 = 0.2.
  font.SetBackgroundColor(0x80FF0033u);
  EXPECT_FLOAT_EQ(font.backgroundColor[0], 1.0f);
  EXPECT_FLOAT_EQ(font.backgroundColor[1], 0.0f);
  EXPECT_NEAR(font.backgroundColor[2], 0.2f, 1e-6f);
  EXPECT_NEAR(font.backgroundColor[3], 128.0f / 255, 1e-6f);
}

class TextFontTest : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // The path has no extension because the loader looks for a .tga page and a .fnt description
    // under the same base name. A failure here keeps the test body from running, so the tests can
    // rely on a loaded font.
    ASSERT_EQ(m_Font.LoadFromFile(m_Device, (std::string(FERNMOOR_FONTS_DIR) + "/TextFont").c_str()), S_OK);
  }
  void DrawInScene(unsigned int x, unsigned int y, const std::string &text) {
    fernmoor::d3d9::ResetBackendStats(m_Device);
    m_Device->BeginScene();
    m_Font.DrawText(x, y, text);
    m_Device->EndScene();
  }
  // Reads back what the last draw wrote, so it is meaningful only after text has been drawn.
  const TextFont::Vertex *Vertices() {
    return reinterpret_cast<const TextFont::Vertex *>(m_Font.vertexBuffer->Lock(false));
  }

  TextFont m_Font;
};

TEST_F(TextFontTest, TheBuiltFontLoads) {
  EXPECT_NE(m_Font.texture, nullptr);
  EXPECT_GT(m_Font.base, 0u);
  EXPECT_GT(m_Font.lineHeight, m_Font.base);
  EXPECT_FLOAT_EQ(m_Font.height, static_cast<float>(m_Font.base));
  // Unsigned char matters for \xE9: a signed char would give a negative glyph index.
  for (unsigned char c : std::string("AVaz09\xE9")) {
    EXPECT_GT(m_Font.glyphs[c].xAdvance, 0) << int(c);
  }
  EXPECT_EQ(m_Font.GetTextWidth("AV"),
            static_cast<unsigned int>(m_Font.glyphs['A'].xAdvance + m_Font.glyphs['V'].xAdvance));
  // The index buffer holds the quads' two triangles.
  const auto *indices = reinterpret_cast<const WORD *>(m_Font.indexBuffer->Lock(false));
  ASSERT_NE(indices, nullptr);
  // Each quad has 4 vertices and 6 indices, so the second one starts at index 6 with vertex 4.
  // Checking it rather than the first shows the step of 4 per quad; the triangles 4-5-6 and 5-7-6
  // share the edge 5-6.
  const WORD second[6] = {4, 5, 6, 5, 7, 6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[6 + i], second[i]);
}

// Loading again and releasing give the old page's bytes back to the device's counters.
TEST_F(TextFontTest, LoadingAgainCountsOnlyTheCurrentPage) {
  CRenderDevice *rd = CRenderDevice::Instance();
  const int32_t page = static_cast<int32_t>(CRenderDevice::GetTextureMemorySize(m_Font.texture));
  ASSERT_GT(page, 0);
  const int32_t loaded = rd->m_LoadedTextureMemory, total = rd->m_TotalMemory;
  const std::string base = std::string(FERNMOOR_FONTS_DIR) + "/TextFont";
  // If a reload did not give back the old page, the counters would have grown by 20 pages here.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(m_Font.LoadFromFile(m_Device, base.c_str()), S_OK);
  EXPECT_EQ(rd->m_LoadedTextureMemory, loaded);
  EXPECT_EQ(rd->m_TotalMemory, total);
  m_Font.Release();
  EXPECT_EQ(rd->m_LoadedTextureMemory, loaded - page);
}

TEST_F(TextFontTest, MissingFilesGiveTheirError) {
  TextFont none;
  EXPECT_TRUE(FAILED(none.LoadFromFile(m_Device, "no/such/font")));
  EXPECT_EQ(none.texture, nullptr);

  // The page without its description.
  TempDir dir;
  std::filesystem::copy_file(std::string(FERNMOOR_FONTS_DIR) + "/TextFont.tga", dir / "Page.tga");
  TextFont pageOnly;
  // The page is there, but without its description the load fails and the metrics remain 0.
  EXPECT_EQ(pageOnly.LoadFromFile(m_Device, (dir / "Page").c_str()), E_FAIL);
  EXPECT_EQ(pageOnly.base, 0u);

  TextFont resource;
  EXPECT_TRUE(FAILED(resource.LoadFromResource(m_Device, 31001, 31002)));
}

// Descriptions that give no font fail the load with E_FAIL and one log line naming the file and the reason.
class TextFontLoadTest : public TextFontTest {
protected:
  void SetUp() override {
    TextFontTest::SetUp();
    m_Log.Reset();
  }
  std::string Logged() const { return m_Log.Text(); }

  LogMark m_Log;
};

TEST_F(TextFontLoadTest, DescriptionsThatGiveNoFontFailWithALogLine) {
  struct Case {
    const char *file;
    std::string text;
    const char *reason;
  } cases[] = {
      {"Empty", "", "no \"common\" line"},
      {"LongFirstLine", std::string(3000, 'c') + "\n" + kCommon, "line 1 is longer than 1023 characters"},
      {"NoPageWidth", "common lineHeight=32 base=30 scaleW=0 scaleH=128 pages=1\n"
                      "char id=65 x=0 y=0 width=10 height=10 xoffset=0 yoffset=0 xadvance=11 page=0\n",
       "scaleW=0"},
  };
  TempDir dir;
  for (const Case &c : cases) {
    std::filesystem::copy_file(std::string(FERNMOOR_FONTS_DIR) + "/TextFont.tga", dir / (std::string(c.file) + ".tga"));
    dir.Write(std::string(c.file) + ".fnt", c.text);
    // The log grows over the cases, so only the text after this point belongs to the current one.
    const std::size_t before = Logged().size();
    TextFont font;
    EXPECT_EQ(font.LoadFromFile(m_Device, (dir / c.file).c_str()), E_FAIL) << c.file;
    const std::string logged = Logged().substr(before);
    const std::string head = "FAILED to load font " + (dir / c.file) + ".fnt: ";
    EXPECT_NE(logged.find(head), std::string::npos) << logged;
    EXPECT_NE(logged.find(c.reason), std::string::npos) << logged;
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
  }
  // The built font logs nothing.
  const std::size_t before = Logged().size();
  TextFont good;
  EXPECT_EQ(good.LoadFromFile(m_Device, (std::string(FERNMOOR_FONTS_DIR) + "/TextFont").c_str()), S_OK);
  EXPECT_EQ(Logged().substr(before), "");
}

TEST_F(TextFontTest, DrawLaysGlyphsOutAlongThePen) {
  // Twice the base gives scale 2, so an offset or advance left unscaled would show in the
  // positions below.
  m_Font.SetHeight(static_cast<float>(m_Font.base) * 2);
  ASSERT_FLOAT_EQ(m_Font.scale, 2);
  DrawInScene(10, 20, "AV");
  EXPECT_EQ(Stats().drawCalls, 1u);
  EXPECT_EQ(Stats().primitives, 4u);
  const TextFont::Vertex *v = Vertices();
  ASSERT_NE(v, nullptr);
  const TextFont::Glyph &a = m_Font.glyphs['A'], &vee = m_Font.glyphs['V'];
  // Vertex 0 is a quad's top left corner, 2 lies on its bottom edge and 3 is its bottom right.
  // Vertex 4 opens the second glyph at the pen, moved on by the first one's scaled advance.
  EXPECT_FLOAT_EQ(v[0].x, 10 + a.xOffset * 2);
  EXPECT_FLOAT_EQ(v[0].y, 20 + a.yOffset * 2);
  EXPECT_FLOAT_EQ(v[3].x, 10 + (a.xOffset + a.width) * 2);
  EXPECT_FLOAT_EQ(v[3].y, 20 + (a.yOffset + a.height) * 2);
  EXPECT_FLOAT_EQ(v[3].u, a.u + a.du);
  EXPECT_FLOAT_EQ(v[2].v, a.v + a.dv);
  EXPECT_FLOAT_EQ(v[4].x, 10 + a.xAdvance * 2 + vee.xOffset * 2);
  EXPECT_FLOAT_EQ(v[4].rhw, 1);
  EXPECT_EQ(v[4].colour, 0xFFFFFFFFu);
  // The states are put back.
  EXPECT_EQ(DeviceRenderState(D3DRS_ALPHATESTENABLE), 0u);
}

TEST_F(TextFontTest, EmptyTextDrawsOnlyItsBackground) {
  DrawInScene(5, 5, "");
  // No background colour has been set yet, so there is nothing at all to draw.
  EXPECT_EQ(Stats().drawCalls, 0u);
  m_Font.SetBackgroundColor(0x80000000u);
  DrawInScene(5, 5, "");
  EXPECT_EQ(Stats().drawCalls, 1u);  // the rectangle
  EXPECT_EQ(Stats().primitives, 2u);
}

TEST_F(TextFontTest, LongTextGrowsTheBuffersOrIsCut) {
  // Each character costs one quad of two triangles. 20,000 characters are cut to 16,384 quads,
  // whose 4 vertices each make 65,536, the most that 16-bit indices can address.
  struct Case {
    std::size_t characters;
    std::uint64_t triangles;
  } cases[] = {{200, 400}, {201, 402}, {1000, 2000}, {20000, 2 * 16384}};
  for (const Case &c : cases) {
    DrawInScene(0, 0, std::string(c.characters, 'A'));
    EXPECT_EQ(Stats().drawCalls, 1u) << c.characters;
    EXPECT_EQ(Stats().primitives, c.triangles) << c.characters;
    // The capacity may run ahead of the need, so it is only bounded from below, while vertices and
    // indices must stay at exactly 4 and 6 per quad.
    EXPECT_GE(m_Font.maxQuads, c.triangles / 2) << c.characters;
    EXPECT_EQ(m_Font.maxVertices, 4 * m_Font.maxQuads);
    EXPECT_EQ(m_Font.maxIndices, 6 * m_Font.maxQuads);
    EXPECT_EQ(m_Font.vertexBuffer->GetSize(), m_Font.maxVertices * sizeof(TextFont::Vertex));
  }
  // Short text after long text reuses the large buffers.
  const unsigned int quads = m_Font.maxQuads;
  DrawInScene(0, 0, "AV");
  EXPECT_EQ(m_Font.maxQuads, quads);
  EXPECT_EQ(Stats().primitives, 4u);
}

}  // namespace
