/*
 * Loads tuning text from numbered resources and checks the tree that comes out. The first tests
 * read the program's own tuning text through LoadFromResource and write it back with ToText. The
 * others hand small resources to LoadResourceById and to LoadFileOrResource, which turns to the
 * resource when its file is missing, and expect the same outcome from both routes. Each test
 * builds its own TuningControl, so the order of the tests does not matter.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Tuning/TuningControl.h"
#include "TuningTestSupport.h"

namespace {
// These numbers must match the resources linked into the test program, and the tests depend on
// their text: this one defines A and B before its bad line.
constexpr std::uint16_t kThirdLineBad = 109;
constexpr std::uint16_t kWindowsLineEnds = 110;
constexpr std::uint16_t kLongLine = 111;
constexpr std::uint16_t kEmpty = 112;
} // namespace

TEST(TuningBuiltInFile, LoadsAtStartUpWithoutComplaint) {
  TuningControl tuning;
  LogCapture log;
  ASSERT_TRUE(tuning.LoadFromResource());
  EXPECT_TRUE(log.Empty()) << log.Text();
  EXPECT_TRUE(tuning.Root().IsExpanded());

  // FindOrCreate would quietly make a missing entry with the value 0, so it is the Bool type, not
  // the value, that shows the entry was loaded.
  const TuningControl::CLeaf &draw = tuning.FindOrCreate("Tuning.EnableDraw");
  EXPECT_EQ(draw.Description().type, TuningControl::ValueType::Bool);
  EXPECT_EQ(draw.Value(0).value, 0.0f);
  const TuningControl::CLeaf &mode = tuning.FindOrCreate("Fog.Mode");
  EXPECT_EQ(mode.Description().candidates.size(), 4u);
  EXPECT_TRUE(mode.Value(0).candidateMode);
  // The defaults passed here differ from the expected values. A default counts only when the entry
  // is created, so getting 1.8 rather than 2.0 shows that the resource supplied it.
  EXPECT_FLOAT_EQ(*tuning.GetValuePtr("Units.Material.MaxLightStrength", 2.0f), 1.8f);
  EXPECT_FLOAT_EQ(*tuning.GetValuePtr("CameraSettings.Camera_01_01.Speed", 1.0f), 0.173f);
  EXPECT_EQ(*tuning.GetValuePtr("CameraSelector.MaxConsecutiveForwards", 0.0f), 3.0f);
  // Looked up with FindOrCreate because Use would clear the hidden mark.
  EXPECT_TRUE(tuning.FindOrCreate("Tuning.Colors.ActiveAdd.r").IsHidden());
  EXPECT_TRUE(tuning.Root().FindBranch("Tuning")->IsExpanded());
  EXPECT_EQ(tuning.Loader().CursorPath(), (std::vector<std::string>{"Tuning", "EnableDraw"}));

  // The panel's colours are all there for the panel style.
  for (const char *colour : {"ActiveAdd", "Branches", "Leaves", "Values", "Details", "BackgroundColor", "Filter", "Path"}) {
    for (const char *channel : {".r", ".g", ".b"}) {
      EXPECT_TRUE(tuning.Exists(std::string("Tuning.Colors.") + colour + channel)) << colour << channel;
    }
  }
}

TEST(TuningBuiltInFile, WritesBackWhatItRead) {
  TuningControl first;
  ASSERT_TRUE(first.LoadFromResource());
  const std::string once = first.ToText();
  TuningControl second;
  std::size_t start = 0;
  // The text is cut at each line feed only, so every piece keeps its carriage return and ParseLine
  // has to cope with it.
  for (std::size_t end = once.find('\n'); end != std::string::npos; end = once.find('\n', start)) {
    ASSERT_TRUE(second.Loader().ParseLine(once.substr(start, end - start)));
    start = end + 1;
  }
  second.FinishLoad();
  // Written back before the program used them, the parameters return hidden ("#"), and a hidden entry
  // cannot hold the panel's cursor: the cursor line is the one line that does not come back.
  const std::string cursorLine = "(Tuning.EnableDraw) \r\n";
  std::string expected = once;
  const std::size_t at = expected.find(cursorLine);
  // Without this stop a missing cursor line would hand npos to erase, which throws.
  ASSERT_NE(at, std::string::npos);
  expected.erase(at, cursorLine.size());
  EXPECT_EQ(second.ToText(), expected);
  EXPECT_EQ(second.CursorName(), "");
}

TEST(TuningResourceLoaders, ResourceByIdStopsAtTheFirstBadLine) {
  TuningControl tuning;
  // A false result does not mean an empty tree: the lines before the bad one stay loaded.
  EXPECT_FALSE(tuning.LoadResourceById(kThirdLineBad, 0));
  EXPECT_TRUE(tuning.Exists("A"));
  EXPECT_TRUE(tuning.Exists("B"));
  EXPECT_FALSE(tuning.Exists("C"));
  EXPECT_TRUE(tuning.Root().IsExpanded());

  // The same through the file-or-resource loader when the file is missing.
  TempDir dir;
  TuningControl fallback;
  // The directory is new and empty, so the file cannot exist and the resource must be read.
  EXPECT_FALSE(fallback.LoadFileOrResource(dir / "missing.txt", kThirdLineBad, 0));
  EXPECT_TRUE(fallback.Exists("B"));
  EXPECT_FALSE(fallback.Exists("C"));

  // A file that exists wins over the resource.
  WriteFile(dir / "present.txt", "FromFile 1\n");
  TuningControl fromFile;
  // The resource passed along has a bad line, so the true result also shows that it was not
  // parsed.
  EXPECT_TRUE(fromFile.LoadFileOrResource(dir / "present.txt", kThirdLineBad, 0));
  EXPECT_TRUE(fromFile.Exists("FromFile"));
  EXPECT_FALSE(fromFile.Exists("A"));
}

TEST(TuningResourceLoaders, WindowsLineEndsStayOnThePieces) {
  for (bool viaFallback : {false, true}) {
    TuningControl tuning;
    LogCapture log;
    TempDir dir;
    const bool ok = viaFallback ? tuning.LoadFileOrResource(dir / "missing.txt", kWindowsLineEnds, 0)
                                : tuning.LoadResourceById(kWindowsLineEnds, 0);
    EXPECT_TRUE(ok) << viaFallback;
    EXPECT_TRUE(log.Empty()) << log.Text();
    EXPECT_TRUE(tuning.Exists("Win.A"));
    EXPECT_EQ(tuning.FindOrCreate("Win.B").ValueCount(), 2u);
    EXPECT_TRUE(tuning.Root().FindBranch("Win")->IsExpanded());
    // The last part must be exactly B; a carriage return carried into the name would fail here.
    EXPECT_EQ(tuning.Loader().CursorPath(), (std::vector<std::string>{"Win", "B"}));
  }
}

TEST(TuningResourceLoaders, LongLinesAreReadWholeByBothForms) {
  TempDir dir;
  TuningControl whole;
  EXPECT_TRUE(whole.LoadResourceById(kLongLine, 0));
  EXPECT_TRUE(whole.Exists("After"));
  // The fallback of the file form reads the same text the same way: the line after the long one is read.
  TuningControl fallback;
  EXPECT_TRUE(fallback.LoadFileOrResource(dir / "missing.txt", kLongLine, 0));
  EXPECT_TRUE(fallback.Exists("Before"));
  EXPECT_TRUE(fallback.Exists("Long"));
  EXPECT_TRUE(fallback.Exists("After"));
}

TEST(TuningResourceLoaders, EmptyResourceParsesNothingAndSucceeds) {
  TempDir dir;
  TuningControl tuning;
  // True means that no line was refused, not that something was read. The second load goes into
  // the same tree and must add nothing either.
  EXPECT_TRUE(tuning.LoadResourceById(kEmpty, 0));
  EXPECT_TRUE(tuning.LoadFileOrResource(dir / "missing.txt", kEmpty, 0));
  EXPECT_TRUE(tuning.Root().Branches().empty());
  EXPECT_TRUE(tuning.Root().Leaves().empty());
}
