/*
 * Checks queued text drawing on a real device with a small font built in memory, whose round
 * metrics let expected widths and vertices be worked out by hand. AddText measures a string and
 * queues it, the first Draw turns the queue into quads in a vertex and an index buffer, and later
 * draws reuse them until Clear. The tests read the vertices and indices back from those buffers
 * and compare the device's draw counts. The text only borrows its font, which must outlive it.
 */
#include <string>

#include "DeviceFixture.h"
#include "FontFile.h"

#include "Engine/Graphics/CachedText.h"
#include "Engine/Graphics/Font.h"

namespace {

const float kWhite[4] = {1, 1, 1, 1};

// A: advance 22, V: advance 20, kerning A->V of -2; every glyph 4 x 6 pixels, x offset 1, y offset 2.
class CachedTextTest : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    FontFile file;
    file.lineHeight = 20;
    // Only capitals and the space get glyphs, so '?' and 'a' serve as missing characters below.
    for (uint16_t c = 'A'; c <= 'Z'; ++c) file.glyphs.push_back({c, 1, 2, 0, 0, 4, 6, c == 'A' ? 22 : 20});
    file.glyphs.push_back({' ', 0, 0, 0, 0, 0, 0, 10});
    file.kerning = {{'A', 'V', -2}, {'V', 'A', -1}};
    const auto bytes = file.Bytes();
    ASSERT_TRUE(m_Font.LoadFromMemory(bytes.data(), static_cast<unsigned int>(bytes.size())));
  }
  void TearDown() override {
    m_Font.Release();
    DeviceTest::TearDown();
  }
  // Valid only after a Draw with something queued, because that is what creates the buffer.
  static const CachedText::Vertex *Vertices(CachedText &text) {
    return reinterpret_cast<const CachedText::Vertex *>(text.m_VertexBuffer->Lock(false));
  }
  void DrawInScene(CachedText &text) {
    m_Device->BeginScene();
    text.Draw();
    m_Device->EndScene();
  }
  Font m_Font;
};

TEST_F(CachedTextTest, MeasuresWithKerningAgainstTheNextCharacter) {
  CachedText text(&m_Font);
  struct Case {
    const char *text;
    float scale;
    float width;
  } cases[] = {
      {"", 1, 0},          {"A", 1, 22},        {"AV", 1, 22 - 2 + 20}, {"AV", 2, 80},
      {"VA", 1, 19 + 22},  {"AVA", 1, 20 + 19 + 22},
      // a character without a glyph adds nothing and takes the kerning of the one before it
      {"A?V", 1, 22 + 20}, {"a", 1, 0},         {"A V", 0.5f, 26},
  };
  for (const Case &c : cases) EXPECT_FLOAT_EQ(text.MeasureText(c.text, c.scale), c.width) << c.text;
}

TEST_F(CachedTextTest, AddTextSnapsToHalfPixelsAndReturnsTheTruncatedWidth) {
  CachedText text(&m_Font);
  struct Case {
    D3DXVECTOR2 position;
    float x, y;
  } cases[] = {{{10.7f, 20.2f}, 10.5f, 20.5f}, {{3, 4}, 3.5f, 4.5f}, {{-0.3f, -1.9f}, -0.5f, -1.5f}};
  // Positions go down to the whole pixel and then gain a half: 10.7 gives 10 + 0.5, and -1.9 gives
  // -2 + 0.5 = -1.5.
  for (const Case &c : cases) {
    text.AddText("A", c.position, kWhite, 1);
    EXPECT_FLOAT_EQ(text.m_Items.back().x, c.x);
    EXPECT_FLOAT_EQ(text.m_Items.back().y, c.y);
  }
  EXPECT_EQ(text.AddText("AV", {0, 0}, kWhite, 0.55f), 22);  // 40 x 0.55 = 22.000002 or 21.99...: truncated
  EXPECT_EQ(text.AddText("A", {0, 0}, kWhite, 1.1f), 24);    // 24.2
  EXPECT_EQ(text.m_CharCount, 3u + 2u + 1u);
  // Widths past what an int holds saturate.
  EXPECT_EQ(text.AddText("AV", {0, 0}, kWhite, 1e9f), 2147483520);
  EXPECT_EQ(text.AddText("AV", {0, 0}, kWhite, -1e9f), -2147483647 - 1);

  // Without this the first quad in the buffer would belong to an earlier string.
  text.Clear();
  text.AddText("A", {10.7f, 20.2f}, kWhite, 1);
  DrawInScene(text);
  const CachedText::Vertex *v = Vertices(text);
  EXPECT_FLOAT_EQ(v[0].x, 11.5f);  // x offset 1
  EXPECT_FLOAT_EQ(v[0].y, 22.5f);  // y offset 2
  EXPECT_FLOAT_EQ(v[2].x, 15.5f);
  EXPECT_FLOAT_EQ(v[2].y, 28.5f);
}

TEST_F(CachedTextTest, AlignedTextShiftsByWidthAndLineHeight) {
  CachedText text(&m_Font);
  text.AddAlignedText("AV", {100, 100}, {0.5f, 0.5f}, kWhite, 1);  // 40 wide, line 20
  // The shift comes before the snapping: 100 - 0.5 x 40 = 80, then 80.5. In y, 100 - 0.5 x 20 =
  // 90, then 90.5.
  EXPECT_FLOAT_EQ(text.m_Items[0].x, 80.5f);
  EXPECT_FLOAT_EQ(text.m_Items[0].y, 90.5f);
  text.AddAlignedText("AV", {100, 100}, {1, 1}, kWhite, 2);
  // Scale 2 doubles both the width and the line height: 100 - 80 = 20 and 100 - 40 = 60.
  EXPECT_FLOAT_EQ(text.m_Items[1].x, 20.5f);
  EXPECT_FLOAT_EQ(text.m_Items[1].y, 60.5f);
}

TEST_F(CachedTextTest, QuadsSkipMissingGlyphsAndKernAgainstTheLastDrawn) {
  CachedText text(&m_Font);
  const float half[4] = {1, 1, 1, 0.5f};
  text.AddText("A?V", {0, 0}, half, 1);
  text.AddText("V", {0, 50}, kWhite, 2);
  DrawInScene(text);
  ASSERT_EQ(text.m_QuadCount, 3u);
  const CachedText::Vertex *v = Vertices(text);
  EXPECT_FLOAT_EQ(v[0].x, 1.5f);
  EXPECT_FLOAT_EQ(v[4].x, (22 + 1 - 2) + 0.5f);  // V kerned against A
  // Half alpha is 127.5 of 255 and rounds up to 0x80.
  EXPECT_EQ(v[4].colour, 0x80FFFFFFu);
  EXPECT_FLOAT_EQ(v[8].x, 2 + 0.5f);  // scaled x offset, pen restarts per item
  EXPECT_FLOAT_EQ(v[8].y, 4 + 50.5f);
  EXPECT_FLOAT_EQ(v[10].x, 2 + 8 + 0.5f);
  EXPECT_EQ(v[8].colour, 0xFFFFFFFFu);
  // Both strings share one draw call, with two triangles for each of the three quads.
  EXPECT_EQ(Stats().drawCalls, 1u);
  EXPECT_EQ(Stats().primitives, 6u);
  EXPECT_EQ(m_RD->GetCurrentLevel(), 0);
}

TEST_F(CachedTextTest, BuffersGrowWithHeadroomAndAreReused) {
  CachedText text(&m_Font);
  struct Step {
    unsigned int characters;
    unsigned int capacity;
    bool newBuffers;
  } steps[] = {{1500, 2500, true}, {2400, 2500, false}, {2500, 2500, false}, {2600, 3600, true}, {10, 3600, false}};
  for (const Step &s : steps) {
    SCOPED_TRACE(s.characters);
    const CManagedVertexBuffer *before = text.m_VertexBuffer.get();
    text.Clear();
    text.AddText(std::string(s.characters, 'B'), {0, 0}, kWhite, 1);
    DrawInScene(text);
    EXPECT_EQ(text.m_CharCapacity, s.capacity);
    // Four vertices of 28 bytes and six 16-bit indices per character.
    EXPECT_EQ(text.m_VertexBuffer->GetSize(), s.capacity * 4 * 28);
    EXPECT_EQ(text.m_IndexBuffer->GetSize(), s.capacity * 6 * 2);
    EXPECT_EQ(text.m_VertexBuffer.get() != before, s.newBuffers);
    EXPECT_EQ(text.m_QuadCount, s.characters);
  }
  const auto *indices = reinterpret_cast<const WORD *>(text.m_IndexBuffer->Lock(false));
  // Quad 7 starts at vertex 4 x 7 = 28 and uses the pattern 0, 1, 2, 2, 3, 0.
  const WORD quad7[6] = {28, 29, 30, 30, 31, 28};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[6 * 7 + i], quad7[i]);
}

TEST_F(CachedTextTest, BuiltQuadsAreReusedUntilClear) {
  CachedText text(&m_Font);
  text.Draw();  // nothing queued
  EXPECT_EQ(text.m_VertexBuffer, nullptr);
  text.AddText("AB", {0, 0}, kWhite, 1);
  DrawInScene(text);
  text.AddText("CDE", {0, 20}, kWhite, 1);  // after a draw: shows only after the next Clear
  DrawInScene(text);
  EXPECT_EQ(text.m_QuadCount, 2u);
  EXPECT_EQ(Stats().drawCalls, 2u);
  // Both draws show the same two quads: 2 draws x 2 quads x 2 triangles = 8.
  EXPECT_EQ(Stats().primitives, 8u);
  const CManagedVertexBuffer *buffer = text.m_VertexBuffer.get();
  text.Clear();
  EXPECT_TRUE(text.m_Items.empty());
  EXPECT_EQ(text.m_CharCount, 0u);
  EXPECT_FALSE(text.m_Built);
  // Clear empties the queue but keeps the buffer for the next build.
  EXPECT_EQ(text.m_VertexBuffer.get(), buffer);
  text.AddText("CDE", {0, 20}, kWhite, 1);
  DrawInScene(text);
  EXPECT_EQ(text.m_QuadCount, 3u);
}

TEST_F(CachedTextTest, DestroyingReleasesTheRegionsAndLeavesTheFont) {
  // Weak pointers watch the buffers without keeping them alive, so they expire only if the text
  // held the last reference.
  std::weak_ptr<CManagedVertexBuffer> vertices;
  std::weak_ptr<CManagedIndexBuffer> indices;
  {
    CachedText text(&m_Font);
    text.AddText("ABC", {0, 0}, kWhite, 1);
    DrawInScene(text);
    vertices = text.m_VertexBuffer;
    indices = text.m_IndexBuffer;
    EXPECT_FALSE(vertices.expired());
  }
  EXPECT_TRUE(vertices.expired());
  EXPECT_TRUE(indices.expired());
  EXPECT_NE(m_Font.m_Texture, nullptr);
}

TEST_F(CachedTextTest, AFontWithoutGlyphsDrawsNothing) {
  Font empty;
  // The string has no drawable character, so it measures 0 and Draw issues no call for it.
  CachedText text(&empty);
  EXPECT_EQ(text.AddText("AV", {0, 0}, kWhite, 1), 0);
  DrawInScene(text);
  EXPECT_EQ(text.m_QuadCount, 0u);
  EXPECT_EQ(Stats().drawCalls, 0u);
}

}  // namespace
