#include "DeviceFixture.h"

#include "Engine/Graphics/Font.h"

namespace {

class PlayerFontsTest : public DeviceTest {
protected:
  void TearDown() override {
    Font::SetCodePage(1252);
    DeviceTest::TearDown();
  }
};

// The names the player's font loading asks for, whatever their letter case.
TEST_F(PlayerFontsTest, PackedFontsLoadFromTheResources) {
  struct Case {
    const char *name;
    unsigned int codePage;
    int letter;  // a byte of that page the font must have
  } cases[] = {{"newfont.fnt", 1252, 0xE9}, {"rusfont.fnt", 1251, 0xC6}, {"SmallFont.fnt", 1252, 'W'}};
  for (const Case &c : cases) {
    Font::SetCodePage(c.codePage);
    Font font;
    ASSERT_TRUE(font.LoadFromResource(c.name)) << c.name;
    EXPECT_TRUE(font.m_Glyphs[static_cast<std::size_t>(c.letter)].present) << c.name;
  }
  Font small, large;
  ASSERT_TRUE(small.LoadFromResource("SmallFont.fnt"));
  ASSERT_TRUE(large.LoadFromResource("NewFont.fnt"));
  EXPECT_LT(small.m_LineHeight, large.m_LineHeight);
}

}  // namespace
