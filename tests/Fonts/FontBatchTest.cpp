/*
 * Checks that text drawn through a Font is queued in its batch, m_Text, and reaches the device
 * when Build runs. The tests queue text with DrawText, DrawTextClipped or the tuning panel, then
 * call Flush, which builds the batch inside a scene. They judge the result by the device's draw
 * counters and by the batch's own m_QuadCount. Clear empties the queue between cases.
 */
#include <string>

#include "DeviceFixture.h"
#include "FontFile.h"

#include "Engine/Graphics/Font.h"
#include "Engine/Graphics/FontPanelText.h"
#include "Engine/Tuning/StructLoader.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Tuning/TuningPanel.h"

namespace {

const float kWhite[4] = {1, 1, 1, 1};

// Every letter 4 x 6 pixels at x offset 1, advance 10; line height 20.
class FontBatchTest : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    FontFile file;
    file.lineHeight = 20;
    for (uint16_t c = 'A'; c <= 'Z'; ++c) file.glyphs.push_back({c, 1, 0, 0, 0, 4, 6, 10});
    const auto bytes = file.Bytes();
    ASSERT_TRUE(m_Font.LoadFromMemory(bytes.data(), static_cast<unsigned int>(bytes.size())));
  }
  void TearDown() override {
    // The font is a member and would outlive the base TearDown, so it is released here while the
    // device fixture is still up.
    m_Font.Release();
    DeviceTest::TearDown();
  }
  // The counters are zeroed first so that earlier draws in the same test, such as the panel's
  // backgrounds, are not counted with the batch.
  void Flush() {
    fernmoor::d3d9::ResetBackendStats(m_Device);
    m_Device->BeginScene();
    m_Font.m_Text.Build();
    m_Device->EndScene();
  }
  Font m_Font;
};

TEST_F(FontBatchTest, TextsGoIntoTheBatchAndOneCallDrawsThem) {
  EXPECT_EQ(m_Font.DrawText("ABC", D3DXVECTOR2(0, 0), kWhite, 1), 30);
  // Width is letters x advance x scale: 2 x 10 x 2 = 40. Together with "ABC" that makes 5 quads,
  // hence the 10 triangles below.
  EXPECT_EQ(m_Font.DrawText("DE", D3DXVECTOR2(0, 20), kWhite, 2), 40);
  EXPECT_FLOAT_EQ(m_Font.MeasureText("DE", 2), 40);
  EXPECT_EQ(m_Font.GetLineHeight(), 20);
  Flush();
  EXPECT_EQ(Stats().drawCalls, 1u);
  EXPECT_EQ(Stats().primitives, 10u);
  m_Font.m_Text.Clear();
  Flush();
  EXPECT_EQ(Stats().drawCalls, 0u);
}

TEST_F(FontBatchTest, ClippedTextKeepsOnlyGlyphsWhollyInside) {
  // Glyph i spans x 10i + 1 .. 10i + 5 (after the half-pixel snap, + 0.5).
  struct Case {
    const char *name;
    RECT clip;
    unsigned int quads;
  } cases[] = {
      {"all inside", {0, 0, 100, 100}, 4},
      {"first two", {0, 0, 20, 100}, 2},
      {"second cut on its right", {0, 0, 15, 100}, 1},
      {"cut at the top", {0, 1, 100, 100}, 0},
      {"empty rectangle", {0, 0, 0, 0}, 0},
  };
  for (const Case &c : cases) {
    m_Font.m_Text.Clear();
    // The returned width ignores the clip: it is 40 even in the cases where no glyph survives.
    EXPECT_EQ(m_Font.DrawTextClipped("ABCD", D3DXVECTOR2(0, 0), kWhite, 1, c.clip), 40) << c.name;
    Flush();
    EXPECT_EQ(m_Font.m_Text.m_QuadCount, c.quads) << c.name;
  }
  // Unclipped texts in the same batch are not affected.
  m_Font.m_Text.Clear();
  m_Font.DrawTextClipped("AB", D3DXVECTOR2(0, 0), kWhite, 1, RECT{0, 0, 0, 0});
  m_Font.DrawText("AB", D3DXVECTOR2(0, 0), kWhite, 1);
  Flush();
  EXPECT_EQ(m_Font.m_Text.m_QuadCount, 2u);
}

TEST_F(FontBatchTest, StorageLoadsByNameAndAMissingNameLeavesTheFont) {
  EXPECT_FALSE(m_Font.LoadFromStorage("NoSuchFont.fnt"));
  EXPECT_FALSE(m_Font.LoadFromStorage(nullptr));
  EXPECT_EQ(m_Font.GetLineHeight(), 20);
  Font packed;
  EXPECT_TRUE(packed.LoadFromStorage("NewFont.fnt"));
  EXPECT_TRUE(packed.m_Glyphs['W'].present);
  // Reloading keeps the batch on this font.
  Font reloaded;
  // Cleared by hand so that the check below proves ReloadFont sets the pointer itself.
  reloaded.m_Text.m_Font = nullptr;
  EXPECT_TRUE(reloaded.ReloadFont());
  EXPECT_EQ(reloaded.m_Text.m_Font, &reloaded);
  EXPECT_EQ(reloaded.GetLineHeight(), packed.GetLineHeight());
}

TEST_F(FontBatchTest, TheTuningPanelDrawsIntoTheBatch) {
  TuningControl tree;
  // A dotted name gives one node per section, so these two lines make four nodes below the root.
  for (const char *line : {"Tuning.EnableDraw 1 (bool)", "FOG.DENSITY 0.5"}) {
    ASSERT_TRUE(tree.Loader().ParseLine(line)) << line;
  }
  tree.FinishLoad();
  tree.ExpandAll(true);
  tree.MoveCursor(0);
  TuningControl::PanelStyle style;
  style.visibleRange = 10;
  style.backgroundOn = true;
  CFontPanelText surface(m_Font);
  EXPECT_FLOAT_EQ(surface.LineHeight(), 20);
  EXPECT_FLOAT_EQ(surface.TextWidth("AB", 1.5f), 30);
  fernmoor::d3d9::ResetBackendStats(m_Device);
  m_Device->BeginScene();
  tree.DrawHeader(surface, style);
  tree.Draw(surface, style);
  m_Device->EndScene();
  // Backgrounds are drawn at once (one per line: root, Tuning, EnableDraw, FOG, DENSITY, and the header).
  EXPECT_EQ(Stats().drawCalls, 6u);
  EXPECT_FALSE(m_Font.m_Text.m_Items.empty());
  // The panel's text was queued, not drawn; this build sends it in one call.
  Flush();
  EXPECT_EQ(Stats().drawCalls, 1u);
  EXPECT_GT(m_Font.m_Text.m_QuadCount, 0u);
}

}  // namespace
