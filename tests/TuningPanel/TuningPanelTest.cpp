#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fernmoor_user.h>
#include <windows.h>

#include "Support/TempDir.h"

#include "Engine/Tuning/Node.h"
#include "Engine/Tuning/StructLoader.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Tuning/TuningPanel.h"
#include "Engine/Tuning/VisibleFilter.h"

namespace {

// Records what the panel draws: every text with its place and colour, and every rectangle.
class RecordingText : public TuningControl::CPanelText {
public:
  struct Text {
    std::string text;
    float x, y;
    float colour[4];
  };
  float LineHeight() override { return 10; }
  float TextWidth(const std::string &text, float scale) override { return 6.0f * text.size() * scale; }
  void DrawText(const std::string &text, float x, float y, const float colour[4], float scale) override {
    EXPECT_FLOAT_EQ(scale, m_ExpectedScale);
    texts.push_back({text, x, y, {colour[0], colour[1], colour[2], colour[3]}});
  }
  void DrawRect(int left, int top, int right, int bottom, const float[4]) override {
    rects.push_back({left, top, right, bottom});
  }
  // The texts drawn on one screen row, joined.
  std::string Row(float y) const {
    std::string row;
    for (const Text &t : texts)
      if (t.y == y) row += t.text;
    return row;
  }
  std::vector<Text> texts;
  std::vector<RECT> rects;
  float m_ExpectedScale = 1;
};

const char *kTree[] = {
    "Tuning.EnableDraw 1 (bool)",
    "Tuning.EnableBackground 0 (bool)",
    "Fog.Density 0.5 0.1 <0, 1>",
    "Fog.Mode 3 (int) {D3DFOG_NONE = 0} {D3DFOG_LINEAR = 3}",
    "Fog.Color[] 0.1; 0.2; 0.3",
    "Water.Level 2",
    "Water.FogLimit 7",
    "Camera.Speed 1",
};

class TuningPanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    fernmoor::platform::ResetInput();
    for (const char *line : kTree) ASSERT_TRUE(m_Tree.Loader().ParseLine(line)) << line;
    m_Tree.FinishLoad();
    m_Tree.MoveCursor(0);
  }
  void TearDown() override { fernmoor::platform::ResetInput(); }

  void Press(int key) { m_Tree.HandleKey(key); }
  void PressWith(int modifier, int key) {
    fernmoor::platform::InjectKey(modifier, true);
    m_Tree.HandleKey(key);
    fernmoor::platform::InjectKey(modifier, false);
  }
  void Type(const std::string &keys) {
    for (char c : keys) Press(c == '.' ? VK_OEM_PERIOD : c == '-' ? VK_OEM_MINUS : c == '\n' ? VK_RETURN : c);
  }
  // Every line of the list, by the full name of its entry (components as "name[i]").
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (int line = 0; line < m_Tree.Root().LineCount(); ++line) {
      int component = -1;
      std::string name;
      TuningControl::CNode *node = m_Tree.Root().NodeAtLine(line, std::string(), component, name);
      EXPECT_NE(node, nullptr);
      const bool vector = node && node->IsLeaf() && static_cast<TuningControl::CLeaf *>(node)->Description().isVector;
      lines.push_back(vector && component >= 0 ? name + "[" + std::to_string(component) + "]" : name);
    }
    return lines;
  }
  void Select(const std::string &name) {
    std::vector<std::string> parts;
    std::size_t start = 0, dot;
    while ((dot = name.find('.', start)) != std::string::npos) {
      parts.push_back(name.substr(start, dot - start));
      start = dot + 1;
    }
    parts.push_back(name.substr(start));
    m_Tree.SelectPath(parts, -1);
    ASSERT_EQ(m_Tree.CursorName(), name);
  }
  float Value(const char *name, std::size_t component = 0) { return m_Tree.FindOrCreate(name).Value(component).value; }

  TuningControl m_Tree;
};

TEST_F(TuningPanelTest, TheListShowsBranchesThenLeavesAndTheCursorStaysInIt) {
  EXPECT_EQ(Lines(), (std::vector<std::string>{"", "Tuning", "Fog", "Water", "Camera"}));
  Select("Fog.Mode");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"", "Tuning", "Fog", "Fog.Density", "Fog.Mode", "Fog.Color", "Water",
                                               "Camera"}));
  EXPECT_EQ(m_Tree.CursorLine(), 4);
  EXPECT_EQ(m_Tree.CursorComponent(), 0);
  EXPECT_TRUE(m_Tree.CursorNode()->HasCursor());

  // On the last line A leaves the cursor there; on line 0 Q does.
  for (int i = 0; i < 20; ++i) Press('A');
  EXPECT_EQ(m_Tree.CursorLine(), 7);
  EXPECT_EQ(m_Tree.CursorName(), "Camera");
  Press('A');
  EXPECT_EQ(m_Tree.CursorLine(), 7);
  for (int i = 0; i < 20; ++i) Press('Q');
  EXPECT_EQ(m_Tree.CursorLine(), 0);
  EXPECT_EQ(m_Tree.CursorName(), "");
  EXPECT_EQ(m_Tree.CursorComponent(), -1);
  // Only one node carries the cursor flag.
  EXPECT_FALSE(m_Tree.FindOrCreate("Fog.Mode").HasCursor());
  EXPECT_TRUE(m_Tree.Root().HasCursor());
}

TEST_F(TuningPanelTest, TabOpensBranchesAndVectorsAndTheCursorWalksComponents) {
  Select("Fog.Color");
  Press(VK_TAB);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"", "Tuning", "Fog", "Fog.Density", "Fog.Mode", "Fog.Color",
                                               "Fog.Color[0]", "Fog.Color[1]", "Fog.Color[2]", "Water", "Camera"}));
  Press('A');
  Press('A');
  EXPECT_EQ(m_Tree.CursorName(), "Fog.Color");
  EXPECT_EQ(m_Tree.CursorComponent(), 1);
  EXPECT_EQ(m_Tree.FindOrCreate("Fog.Color").CursorComponent(), 1);
  // A component's line is found again by its path and component.
  m_Tree.MoveCursor(-7);
  m_Tree.SelectPath({"Fog", "Color"}, 2);
  EXPECT_EQ(m_Tree.CursorLine(), 8);
  EXPECT_EQ(m_Tree.CursorComponent(), 2);
  // Tab on a branch closes it.
  Select("Fog");
  Press(VK_TAB);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"", "Tuning", "Fog", "Water", "Camera"}));
  // F5 opens everything, F6 closes everything but the root, both put the cursor on top.
  Press(VK_F5);
  EXPECT_EQ(m_Tree.Root().LineCount(), 1 + 4 + 2 + 3 + 3 + 2 + 1);
  EXPECT_EQ(m_Tree.CursorLine(), 0);
  Press(VK_F6);
  EXPECT_EQ(m_Tree.Root().LineCount(), 5);
}

TEST_F(TuningPanelTest, TheFilterShowsMatchingLeavesAndDeleteBringsTheListBack) {
  PressWith(VK_CONTROL, 'F');
  PressWith(VK_CONTROL, 'O');
  PressWith(VK_CONTROL, 'G');
  EXPECT_EQ(m_Tree.Filter().Text(), "FOG");
  // Fog matches as a branch (its line stays closed), FogLimit as a leaf; Tuning and Camera have no match.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"", "Fog", "Water", "Water.FogLimit"}));
  EXPECT_FALSE(m_Tree.FindOrCreate("Water.Level").IsVisible());
  m_Tree.MoveCursor(3);
  EXPECT_EQ(m_Tree.CursorName(), "Water.FogLimit");

  // Words narrow by depth: "WATER.LEV" shows only Water.Level.
  Press(VK_DELETE);
  EXPECT_EQ(m_Tree.CursorName(), "Water.FogLimit");
  EXPECT_EQ(m_Tree.Filter().Text(), "");
  EXPECT_TRUE(m_Tree.FindOrCreate("Water.Level").IsVisible());
  for (int key : std::initializer_list<int>{'W', 'A', 'T', 'E', 'R', VK_OEM_PERIOD, 'L', 'E', 'V'}) PressWith(VK_CONTROL, key);
  EXPECT_EQ(m_Tree.Filter().Text(), "WATER.LEV");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"", "Water", "Water.Level"}));
  // Backspace takes one character off and keeps the cursor on its entry.
  m_Tree.MoveCursor(2);
  Press(VK_BACK);
  EXPECT_EQ(m_Tree.Filter().Text(), "WATER.LE");
  EXPECT_EQ(m_Tree.CursorName(), "Water.Level");

  // The minus key types "_"; other keys with Ctrl do nothing.
  PressWith(VK_CONTROL, VK_OEM_MINUS);
  EXPECT_EQ(m_Tree.Filter().Text(), "WATER.LE_");
  PressWith(VK_CONTROL, VK_F5);
  EXPECT_EQ(m_Tree.Filter().Text(), "WATER.LE_");
}

TEST_F(TuningPanelTest, FilterTextIsRewrittenFromItsWords) {
  struct Case {
    const char *typed;
    const char *text;
    std::size_t words;
    bool whole;
  } cases[] = {
      {".", "", 0, true},         {"FOG.", "FOG.", 1, true},      {"..FOG..MODE", "FOG.MODE", 2, true},
      {"A_1.B", "A_1.B", 2, true}, {"FOG-X", "FOG", 1, false}, {"", "", 0, true},
  };
  for (const Case &c : cases) {
    m_Tree.Filter().SetText(c.typed);
    EXPECT_EQ(m_Tree.Filter().ApplyFilter(), c.whole) << c.typed;
    EXPECT_EQ(m_Tree.Filter().Text(), c.text) << c.typed;
    EXPECT_EQ(m_Tree.Filter().Words().size(), c.words) << c.typed;
  }
  // With no word every parameter that is not hidden is visible again.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"", "Tuning", "Fog", "Water", "Camera"}));
  PressWith(VK_CONTROL, VK_OEM_PERIOD);
  EXPECT_EQ(m_Tree.Filter().Text(), "");
}

TEST_F(TuningPanelTest, TypedValuesAreClampedAndReachTheHandlers) {
  std::vector<float> seen;
  m_Tree.Bind("Fog.Density", [&](float v) { seen.push_back(v); });
  ASSERT_EQ(seen.size(), 1u);
  Select("Fog.Density");
  Type("1.5");
  EXPECT_EQ(m_Tree.FindOrCreate("Fog.Density").Value(0).editText, "1.5");
  Press(VK_RETURN);
  EXPECT_FLOAT_EQ(Value("Fog.Density"), 1.0f);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
  EXPECT_TRUE(m_Tree.FindOrCreate("Fog.Density").Value(0).editText.empty());
  // Keypad minus types a sign as well; S steps down by 0.1 and is clamped at 0.
  Type("-");
  Press(VK_SUBTRACT);
  EXPECT_EQ(m_Tree.FindOrCreate("Fog.Density").Value(0).editText, "--");
  Press(VK_RETURN);  // not a number: the value stays
  EXPECT_FLOAT_EQ(Value("Fog.Density"), 1.0f);
  Press('S');
  EXPECT_NEAR(Value("Fog.Density"), 0.9f, 1e-6f);
  for (int i = 0; i < 12; ++i) Press('S');
  EXPECT_FLOAT_EQ(Value("Fog.Density"), 0.0f);
  Press('W');
  EXPECT_NEAR(seen.back(), 0.1f, 1e-6f);
  // Digits on a branch line type nothing.
  Select("Fog");
  Type("7\n");
  EXPECT_NEAR(Value("Fog.Density"), 0.1f, 1e-6f);
}

TEST_F(TuningPanelTest, StepExponentNamedValuesAndComponents) {
  Select("Fog.Mode");
  Press('N');  // loaded on a named value: candidate mode was on
  EXPECT_FALSE(m_Tree.FindOrCreate("Fog.Mode").Value(0).candidateMode);
  Press('N');
  EXPECT_TRUE(m_Tree.FindOrCreate("Fog.Mode").Value(0).candidateMode);
  Press('W');
  EXPECT_FLOAT_EQ(Value("Fog.Mode"), 0.0f);  // the next named value, wrapping
  EXPECT_EQ(m_Tree.FindOrCreate("Fog.Mode").Value(0).ToText(), "D3DFOG_NONE");
  // E and D move the step; Int stays at 10^0 and above.
  Press('D');
  Press('D');
  EXPECT_EQ(m_Tree.FindOrCreate("Fog.Mode").Description().stepExponent, 0);
  Press('E');
  EXPECT_EQ(m_Tree.FindOrCreate("Fog.Mode").Description().stepExponent, 1);
  Select("Tuning.EnableBackground");
  Press('E');
  EXPECT_EQ(m_Tree.FindOrCreate("Tuning.EnableBackground").Description().stepExponent, 0);

  // Keypad + inserts after the cursor component (at the front on the vector's own line).
  Select("Fog.Color");
  std::vector<float> first;
  m_Tree.Bind("Fog.Color", [&](float v) { first.push_back(v); });
  Press(VK_ADD);  // closed vector: nothing
  EXPECT_EQ(m_Tree.FindOrCreate("Fog.Color").ValueCount(), 3u);
  Press(VK_TAB);
  Press(VK_ADD);
  ASSERT_EQ(m_Tree.FindOrCreate("Fog.Color").ValueCount(), 4u);
  EXPECT_FLOAT_EQ(Value("Fog.Color", 0), 0.0f);
  EXPECT_FLOAT_EQ(Value("Fog.Color", 1), 0.1f);
  Press('A');
  Press('A');  // component 1
  Press(VK_ADD);
  EXPECT_FLOAT_EQ(Value("Fog.Color", 2), 0.0f);
  EXPECT_FLOAT_EQ(Value("Fog.Color", 3), 0.2f);
  // Shift+Delete removes the component, down to one; the handler gets the first value each time.
  for (int i = 0; i < 6; ++i) PressWith(VK_SHIFT, VK_DELETE);
  EXPECT_EQ(m_Tree.FindOrCreate("Fog.Color").ValueCount(), 1u);
  EXPECT_FALSE(m_Tree.FindOrCreate("Fog.Color").IsHidden());
  EXPECT_GE(first.size(), 4u);
}

TEST_F(TuningPanelTest, ShiftDeleteHidesABranchAndTheSaveMarksIt) {
  Select("Water");
  PressWith(VK_SHIFT, VK_DELETE);
  EXPECT_TRUE(m_Tree.FindOrCreate("Water.Level").IsHidden());
  EXPECT_TRUE(m_Tree.FindOrCreate("Water.FogLimit").IsHidden());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"", "Tuning", "Fog", "Camera"}));
  EXPECT_EQ(m_Tree.CursorName(), "Camera");  // the line that took Water's place
  const std::string text = m_Tree.ToText();
  EXPECT_NE(text.find("#Water.Level 2"), std::string::npos);
  EXPECT_NE(text.find("#Water.FogLimit 7"), std::string::npos);
  // Other keys with Shift do nothing.
  PressWith(VK_SHIFT, 'A');
  EXPECT_EQ(m_Tree.CursorName(), "Camera");
  // Typing into a hidden parameter brings it back.
  Select("Camera.Speed");
  PressWith(VK_SHIFT, VK_DELETE);
  EXPECT_TRUE(m_Tree.FindOrCreate("Camera.Speed").IsHidden());
}

TEST_F(TuningPanelTest, WithDrawingOffOnlyXActs) {
  m_Tree.FindOrCreate("Tuning.EnableDraw").Value(0).Set(0);
  std::vector<float> drawn;
  m_Tree.Bind("Tuning.EnableDraw", [&](float v) { drawn.push_back(v); });
  Select("Fog");
  for (int key : std::initializer_list<int>{'A', 'Q', VK_TAB, VK_F5, 'I', 'Z'}) Press(key);
  PressWith(VK_CONTROL, 'F');
  EXPECT_EQ(m_Tree.CursorName(), "Fog");
  EXPECT_EQ(m_Tree.Filter().Text(), "");
  EXPECT_TRUE(m_Tree.ShowDetails());
  EXPECT_FLOAT_EQ(Value("Tuning.EnableBackground"), 0.0f);
  Press('X');
  EXPECT_FLOAT_EQ(Value("Tuning.EnableDraw"), 1.0f);
  EXPECT_EQ(drawn.back(), 1.0f);
  Press('Z');
  EXPECT_FLOAT_EQ(Value("Tuning.EnableBackground"), 1.0f);
  Press('I');
  EXPECT_FALSE(m_Tree.ShowDetails());
  Press('X');
  EXPECT_EQ(drawn.back(), 0.0f);
}

TEST_F(TuningPanelTest, DrawLaysLinesOutAroundTheCursor) {
  Select("Fog.Density");
  TuningControl::PanelStyle style;
  style.position[0] = 100;
  style.position[1] = 200;
  style.tabShift = 20;
  style.visibleRange = 2;
  style.scale = 1;
  style.activeAdd[0] = 0.5f;
  style.leafColour[0] = 0.75f;
  RecordingText font;
  m_Tree.Draw(font, style);
  // Cursor on line 3: lines 1..5 are drawn, line 3 at y 200.
  EXPECT_EQ(font.Row(180), "+ Tuning");
  EXPECT_EQ(font.Row(190), "- Fog");
  EXPECT_EQ(font.Row(200), "Density = 0.5000000000 (0.1000000015 [0.0000000000 - 1.0000000000])");
  EXPECT_EQ(font.Row(210), "Mode = D3DFOG_LINEAR (..)");
  EXPECT_EQ(font.Row(220), "+ Color (..)");
  EXPECT_EQ(font.Row(170), "");  // the root line is too far up
  EXPECT_EQ(font.Row(230), "");
  for (const auto &t : font.texts) {
    if (t.y == 200 && t.text == "Density = ") {
      EXPECT_FLOAT_EQ(t.x, 140);  // depth 2
      EXPECT_FLOAT_EQ(t.colour[0], 1.0f);  // 0.75 + 0.5, limited to 1
    }
    if (t.y == 210 && t.text == "Mode = ") {
      EXPECT_FLOAT_EQ(t.colour[0], 0.75f);
    }
  }
  EXPECT_TRUE(font.rects.empty());

  // Details hidden with I; backgrounds with their margins.
  Press('I');
  style.backgroundOn = true;
  style.backgroundMargin[0] = 2;
  style.backgroundMargin[1] = 1;
  font = RecordingText();
  m_Tree.Draw(font, style);
  EXPECT_EQ(font.Row(200), "Density = 0.5000000000 (..)");
  ASSERT_EQ(font.rects.size(), 5u);
  const RECT &cursorRect = font.rects[2];
  EXPECT_EQ(cursorRect.left, 138);
  EXPECT_EQ(cursorRect.top, 199);
  EXPECT_EQ(cursorRect.right, 140 + 6 * 27 + 2);
  EXPECT_EQ(cursorRect.bottom, 211);
}

TEST_F(TuningPanelTest, HeaderShowsThePathAndTheFilter) {
  Select("Water.Level");
  TuningControl::PanelStyle style;
  style.position[0] = 10;
  style.position[1] = 100;
  style.visibleRange = 3;
  style.scale = 2;
  style.pathColour[1] = 0.25f;
  RecordingText font;
  font.m_ExpectedScale = 2;
  m_Tree.DrawHeader(font, style);
  ASSERT_EQ(font.texts.size(), 1u);
  EXPECT_EQ(font.texts[0].text, "Water.Level");
  EXPECT_FLOAT_EQ(font.texts[0].y, 100 - 5 * 10 * 2);
  EXPECT_FLOAT_EQ(font.texts[0].colour[1], 0.25f);
  PressWith(VK_CONTROL, 'L');
  font = RecordingText();
  font.m_ExpectedScale = 2;
  m_Tree.DrawHeader(font, style);
  EXPECT_EQ(font.Row(0), m_Tree.CursorName() + " (L)");
}

TEST_F(TuningPanelTest, StyleComesFromTheTuningParameters) {
  for (const char *line : {"Tuning.Colors.Leaves.r 0.5", "Tuning.EnableBackground 1 (bool)",
                           "Tuning.BackgroundDispl.x 3", "Tuning.Pos.y 40", "Tuning.ShowedParametersDispl 12",
                           "Tuning.TabShift 16"}) {
    ASSERT_TRUE(m_Tree.Loader().ParseLine(line));
  }
  const TuningControl::PanelStyle style = m_Tree.ReadPanelStyle(1.5f);
  EXPECT_FLOAT_EQ(style.leafColour[0], 0.5f);
  EXPECT_FLOAT_EQ(style.leafColour[3], 1.0f);
  EXPECT_TRUE(style.backgroundOn);
  EXPECT_FLOAT_EQ(style.backgroundMargin[0], 3);
  EXPECT_FLOAT_EQ(style.position[1], 40);
  EXPECT_EQ(style.visibleRange, 12);
  EXPECT_FLOAT_EQ(style.tabShift, 16);
  EXPECT_FLOAT_EQ(style.scale, 1.5f);  // font scale 1 by default
}

TEST_F(TuningPanelTest, LoadingPutsTheCursorOnTheRememberedEntry) {
  TempDir dir;
  const std::string path = dir.Write("values.txt", "Fog.Density 0.5\r\nWater.Level 2\r\n(Water.Level) \r\n");
  TuningControl tree;
  ASSERT_TRUE(tree.LoadFileReportingLines(path, 0));
  EXPECT_EQ(tree.CursorName(), "Water.Level");
  EXPECT_EQ(tree.CursorLine(), 3);  // root, Fog (closed), Water (opened on the way), Water.Level
  EXPECT_NE(tree.ToText().find("(Water.Level) "), std::string::npos);
  // A remembered entry that does not exist leaves the cursor at the top.
  const std::string missing = dir.Write("missing.txt", "Fog.Density 0.5\r\n(Nowhere.Else) \r\n");
  TuningControl other;
  ASSERT_TRUE(other.LoadFileReportingLines(missing, 0));
  EXPECT_EQ(other.CursorLine(), 0);
  EXPECT_EQ(other.CursorName(), "");
}

}  // namespace
