/*
 * Checks the debug overlay: which font it loads, the geometry its shapes add, how text is queued
 * or drawn at once, and what rendering sends to the device. The shape calls and Printf store their
 * output in the overlay, Render draws what has gathered, and Clear empties it for the next frame.
 * Most tests read the overlay's meshes and text lists directly; the ones about drawing count the
 * backend's draw calls. Fonts are looked up in the working directory when the overlay is
 * constructed, so a test that needs one must put it there first.
 */
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "DeviceFixture.h"
#include "Support/TempDir.h"
#include "Support/TextSearch.h"

#include "Engine/Graphics/DebugInfo.h"

namespace {

const D3DXCOLOR kWhite(1, 1, 1, 1);

// Each test runs in a working directory of its own, holding the fonts the test puts there.
class DebugInfoTest : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    m_OldDirectory = std::filesystem::current_path();
    std::filesystem::current_path(m_Dir.Path());
  }
  // The working directory belongs to the whole process, so it is restored for later tests, and
  // before the fixture's members, m_Dir among them, are destroyed.
  void TearDown() override {
    std::filesystem::current_path(m_OldDirectory);
    DeviceTest::TearDown();
  }
  // The target name must be one the overlay looks for. Copying onto an existing file throws, so
  // each name can be put just once per test.
  void PutFont(const char *generated, const char *as) {
    std::filesystem::copy_file(std::string(FERNMOOR_FONTS_DIR) + "/" + generated, m_Dir / as);
  }
  // Uses at(), so a mesh with too few vertices throws and fails the test instead of reading past
  // its end.
  static D3DXVECTOR3 Vertex(const WorldLineMesh &mesh, std::size_t i) {
    const ColoredVertex &v = mesh.m_Vertices.at(i);
    return {v.x, v.y, v.z};
  }

  TempDir m_Dir;
  std::filesystem::path m_OldDirectory;
};

TEST_F(DebugInfoTest, WithoutFontFilesItSaysSoOnceAndStillWorks) {
  // The resources of the program may hold a font; the overlay does not look there.
  const std::string before = LogText();
  // The message comes with the construction of the instance. The second call returns the same
  // object and adds no second message, hence the count of one.
  CDebugInfo *overlay = CDebugInfo::Instance();
  EXPECT_EQ(CDebugInfo::Instance(), overlay);
  const std::string added = LogText().substr(before.size());
  EXPECT_EQ(CountOccurrences(added, "CDebugInfo: FAILED to find any fonts"), 1u);
  EXPECT_TRUE(overlay->m_Font.m_Glyphs.empty());
  // Without glyphs the text calls and a whole Render must still run through; there is no output to
  // compare.
  overlay->DrawText(5, 5, "text", kWhite);
  overlay->Printf("%d", 5);
  m_Device->BeginScene();
  overlay->Render();
  m_Device->EndScene();
}

TEST_F(DebugInfoTest, PrefersTheSmallFontAndFallsBackToTheLargeOne) {
  PutFont("SmallFont.fnt", "SmallFont.fnt");
  PutFont("NewFont.fnt", "NewFont.fnt");
  Font small, large;
  ASSERT_TRUE(small.LoadFromFile("SmallFont.fnt"));
  ASSERT_TRUE(large.LoadFromFile("NewFont.fnt"));
  // The line height is what tells the two fonts apart below, so the test means something just as
  // long as the heights differ.
  ASSERT_NE(small.m_LineHeight, large.m_LineHeight);
  const std::string before = LogText();
  {
    CDebugInfo overlay;
    EXPECT_EQ(overlay.m_Font.m_LineHeight, small.m_LineHeight);
    EXPECT_FALSE(overlay.m_QueuedText.m_LinearFilter);
    EXPECT_FALSE(overlay.m_ImmediateText.m_LinearFilter);
    EXPECT_FALSE(overlay.m_ConsoleText.m_LinearFilter);
  }
  // The first overlay keeps the font it loaded, so the fallback is tested with a second one,
  // constructed after the small font is gone.
  std::filesystem::remove(m_Dir / "SmallFont.fnt");
  {
    CDebugInfo overlay;
    EXPECT_EQ(overlay.m_Font.m_LineHeight, large.m_LineHeight);
  }
  EXPECT_EQ(LogText().find("FAILED to find any fonts", before.size()), std::string::npos);
}

// A circle is 40 separate lines with two vertices each, hence 80 vertices and indices counting
// straight up. Each point must lie at the radius from the centre and share the centre's coordinate
// along the normal.
TEST_F(DebugInfoTest, CirclesLieInThePlaneAcrossTheirNormal) {
  CDebugInfo overlay;
  const D3DXVECTOR3 centre(1, 2, 3);
  struct Case {
    D3DXVECTOR3 normal;
    int fixedAxis;
  } cases[] = {{{0, 0, 1}, 2}, {{1, 0, 0}, 0}, {{0, 1, 0}, 1}};
  for (const Case &c : cases) {
    overlay.Clear();
    overlay.DrawCircle(centre, c.normal, 2.0f, kWhite);
    ASSERT_EQ(overlay.m_Lines.GetVertexCount(), 80u);
    ASSERT_EQ(overlay.m_Lines.GetIndexCount(), 80u);
    for (std::size_t i = 0; i < 80; ++i) {
      const D3DXVECTOR3 p = Vertex(overlay.m_Lines, i);
      const D3DXVECTOR3 offset = p - centre;
      EXPECT_NEAR(D3DXVec3Length(&offset), 2.0f, 1e-4f);
      // Taking the address of x lets the axis number pick x, y or z.
      EXPECT_NEAR((&p.x)[c.fixedAxis], (&centre.x)[c.fixedAxis], 1e-5f);
      EXPECT_EQ(overlay.m_Lines.m_Indices[i], i);
    }
    // Consecutive segments join: the ring is closed.
    for (std::size_t line = 0; line < 40; ++line) {
      const D3DXVECTOR3 end = Vertex(overlay.m_Lines, 2 * line + 1);
      const D3DXVECTOR3 next = Vertex(overlay.m_Lines, (2 * line + 2) % 80);
      const D3DXVECTOR3 gap = end - next;
      EXPECT_LT(D3DXVec3Length(&gap), 1e-4f);
    }
  }
}

// A line takes two indices and two vertices of its own, a triangle three indices. The cone's 41
// lines are one more than a circle's 40, and the sphere's 120 are three times as many.
TEST_F(DebugInfoTest, ShapesAddTheirLinesAndTriangles) {
  CDebugInfo overlay;
  struct Case {
    const char *name;
    std::function<void()> draw;
    std::size_t lines, triangles;
  } cases[] = {
      {"line", [&] { overlay.AddLine({0, 0, 0}, {1, 1, 1}, kWhite); }, 1, 0},
      {"triangle", [&] { overlay.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, kWhite); }, 0, 1},
      {"cone", [&] { overlay.DrawCone({0, 0, 0}, {0, 1, 0}, 3, kWhite); }, 41, 0},
      {"arrow", [&] { overlay.DrawArrow({0, 0, 0}, {0, 0, 10}, kWhite); }, 0, 6},
      {"slanted arrow", [&] { overlay.DrawArrow({1, 2, 3}, {4, -2, 0}, kWhite); }, 0, 6},
      {"sphere", [&] { overlay.DrawSphere({0, 0, 0}, {0, 0, 1}, 4, kWhite); }, 120, 0},
  };
  for (const Case &c : cases) {
    // The lambdas share one overlay, so it is emptied first and the counts belong to a single
    // shape.
    overlay.Clear();
    c.draw();
    EXPECT_EQ(overlay.m_Lines.GetIndexCount(), 2 * c.lines) << c.name;
    EXPECT_EQ(overlay.m_Lines.GetVertexCount(), 2 * c.lines) << c.name;
    EXPECT_EQ(overlay.m_Triangles.GetIndexCount(), 3 * c.triangles) << c.name;
    for (const ColoredVertex &v : overlay.m_Lines.m_Vertices) {
      // A direction built by normalizing a vector of length zero would show up here as a value
      // that is not finite.
      EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << c.name;
    }
    for (const ColoredVertex &v : overlay.m_Triangles.m_Vertices) {
      EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << c.name;
    }
  }
  // The cone's tip is five units along the direction whatever the radius; the arrow's tip one past its end.
  overlay.Clear();
  overlay.DrawCone({1, 1, 1}, {0, 1, 0}, 0.5f, kWhite);
  const ColoredVertex &tip = overlay.m_Lines.m_Vertices[0];
  // The cone starts at y = 1 and its tip, the first line vertex, lies at 1 + 5 = 6 although the
  // radius is just 0.5.
  EXPECT_FLOAT_EQ(tip.y, 6.0f);
  overlay.DrawArrow({0, 0, 0}, {0, 0, 10}, kWhite);
  EXPECT_FLOAT_EQ(overlay.m_Triangles.m_Vertices[2].z, 11.0f);
}

// Channels are clamped to 0..1, scaled by 255 and rounded, then packed as ARGB: 0.5 gives 0x80,
// 0.2 gives 0x33, 2.0 gives 0xFF and -1.0 gives 0. Each line adds two vertices of one colour, so
// the second line starts at vertex 2 and the third at vertex 4.
TEST_F(DebugInfoTest, ColoursArePackedLikeTheFonts) {
  CDebugInfo overlay;
  overlay.AddLine({0, 0, 0}, {1, 0, 0}, D3DXCOLOR(1.0f, 0.5f, 0.0f, 0.5f));
  overlay.AddLine({0, 0, 0}, {1, 0, 0}, D3DXCOLOR(0x80FFFFFFu));
  overlay.AddLine({0, 0, 0}, {1, 0, 0}, D3DXCOLOR(2.0f, -1.0f, 0.2f, 1.0f));
  EXPECT_EQ(overlay.m_Lines.m_Vertices[0].colour, 0x80FF8000u);
  EXPECT_EQ(overlay.m_Lines.m_Vertices[1].colour, 0x80FF8000u);
  EXPECT_EQ(overlay.m_Lines.m_Vertices[2].colour, 0x80FFFFFFu);
  EXPECT_EQ(overlay.m_Lines.m_Vertices[4].colour, 0xFFFF0033u);
}

TEST_F(DebugInfoTest, ClearEmptiesTheFrameAndRewindsTheConsole) {
  PutFont("SmallFont.fnt", "SmallFont.fnt");
  CDebugInfo overlay;
  overlay.SetConsolePosition(10, 40, 16);
  EXPECT_EQ(overlay.m_ConsoleY, 40);
  overlay.Printf("%d", 5);
  ASSERT_EQ(overlay.ConsoleLines().size(), 1u);
  EXPECT_EQ(overlay.ConsoleLines()[0], "5");
  overlay.DrawCircle({0, 0, 0}, {0, 0, 1}, 1, kWhite);
  overlay.DrawArrow({0, 0, 0}, {1, 0, 0}, kWhite);
  // The screen lines, the console value lines and the console height are set by hand, so that
  // Clear has something to undo in each of them.
  overlay.m_ScreenLines.AddVertex({});
  overlay.DrawText(5, 6, "queued", kWhite);
  overlay.m_ConsoleValueLines.emplace_back();
  overlay.m_ConsoleY = 99;
  overlay.Clear();
  EXPECT_TRUE(overlay.ConsoleLines().empty());
  EXPECT_EQ(overlay.m_ConsoleLineCount, 0u);
  EXPECT_EQ(overlay.m_Lines.GetVertexCount(), 0u);
  EXPECT_EQ(overlay.m_Triangles.GetVertexCount(), 0u);
  EXPECT_EQ(overlay.m_ScreenLines.GetVertexCount(), 0u);
  EXPECT_TRUE(overlay.m_QueuedText.m_Items.empty());
  EXPECT_TRUE(overlay.m_ConsoleValueLines.empty());
  // Clear returns to the height given to SetConsolePosition, not to zero and not to the 99 set
  // above.
  EXPECT_EQ(overlay.m_ConsoleY, 40);
}

// Of 3000 characters the first 2046 are kept and the rest is dropped rather than wrapped: two
// calls leave exactly two lines. No font is put in place, so the lines are stored without one.
TEST_F(DebugInfoTest, PrintfCutsLongLines) {
  CDebugInfo overlay;
  const std::string long3000(3000, 'x');
  overlay.Printf("%s", long3000.c_str());
  overlay.Printf("%s|%d", "a", 7);
  ASSERT_EQ(overlay.ConsoleLines().size(), 2u);
  EXPECT_EQ(overlay.ConsoleLines()[0], std::string(2046, 'x'));
  EXPECT_EQ(overlay.ConsoleLines()[1], "a|7");
  EXPECT_EQ(overlay.m_ConsoleLineCount, 2u);
}

TEST_F(DebugInfoTest, TextIsQueuedOrDrawnAtOnce) {
  PutFont("SmallFont.fnt", "SmallFont.fnt");
  CDebugInfo overlay;
  overlay.DrawText(10, 20, "later", kWhite);
  ASSERT_EQ(overlay.m_QueuedText.m_Items.size(), 1u);
  // Text positions are shifted by half a pixel, so 10 becomes 10.5.
  EXPECT_FLOAT_EQ(overlay.m_QueuedText.m_Items[0].x, 10.5f);
  EXPECT_FLOAT_EQ(overlay.m_QueuedText.m_Items[0].scale, 1.0f);
  m_Device->BeginScene();
  fernmoor::d3d9::ResetBackendStats(m_Device);
  overlay.DrawText(1, 2, "first", kWhite, true);
  overlay.DrawText(1, 2, "now", kWhite, true);
  // Text drawn at once costs one draw call each time and needs an open scene. Its list holds just
  // the latest text, and the queued label is neither drawn nor lost.
  EXPECT_EQ(Stats().drawCalls, 2u);
  m_Device->EndScene();
  ASSERT_EQ(overlay.m_ImmediateText.m_Items.size(), 1u);
  EXPECT_EQ(overlay.m_ImmediateText.m_Items[0].text, "now");
  EXPECT_EQ(overlay.m_QueuedText.m_Items.size(), 1u);
}

TEST_F(DebugInfoTest, RenderDrawsEachKindOnceAndRestoresTheStates) {
  PutFont("SmallFont.fnt", "SmallFont.fnt");
  CDebugInfo overlay;
  overlay.SetConsolePosition(4, 100, 15);
  overlay.DrawCircle({0, 0, 0}, {0, 0, 1}, 1, kWhite);
  overlay.DrawArrow({0, 0, 0}, {1, 0, 0}, kWhite);
  // AddVertex returns the new vertex's index, which is passed on to AddIndex. Screen lines are
  // filled by hand here, so both ends need a vertex and an index to make one line.
  overlay.m_ScreenLines.AddIndex(static_cast<std::uint32_t>(overlay.m_ScreenLines.AddVertex({0, 0, 0, 1, 0})));
  overlay.m_ScreenLines.AddIndex(static_cast<std::uint32_t>(overlay.m_ScreenLines.AddVertex({9, 9, 0, 1, 0})));
  overlay.DrawText(1, 1, "label", kWhite);
  overlay.Printf("first");
  overlay.Printf("second");
  // These states are set before Render so that the device can be checked for the same values
  // afterwards.
  m_RD->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  m_RD->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  m_RD->SetRenderState(D3DRS_LIGHTING, 1);
  fernmoor::d3d9::ResetBackendStats(m_Device);
  m_Device->BeginScene();
  overlay.Render();
  m_Device->EndScene();
  // World lines, screen lines, triangles, queued text, console.
  EXPECT_EQ(Stats().drawCalls, 5u);
  EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
  EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), 1u);
  ASSERT_EQ(overlay.m_ConsoleText.m_Items.size(), 2u);
  EXPECT_FLOAT_EQ(overlay.m_ConsoleText.m_Items[0].y, 100.5f);
  // The second line sits one line step lower: 100 + 15 + 0.5 = 115.5.
  EXPECT_FLOAT_EQ(overlay.m_ConsoleText.m_Items[1].y, 115.5f);
  EXPECT_FLOAT_EQ(overlay.m_ConsoleText.m_Items[1].x, 4.5f);

  // A cleared frame draws nothing.
  overlay.Clear();
  fernmoor::d3d9::ResetBackendStats(m_Device);
  m_Device->BeginScene();
  overlay.Render();
  m_Device->EndScene();
  // Empty meshes and text lists are skipped entirely rather than drawn with a count of zero.
  EXPECT_EQ(Stats().drawCalls, 0u);
}

}  // namespace
