/*
 * Runs the file, resource and storage loaders of TuningControl over small files written to a
 * temporary directory, then checks the returned flag, the parameters left in the tree and the log
 * text. The line-reporting form carries on after a bad line, while the file-or-resource and
 * strings-file forms stop there and keep what they had already read. The returned flag speaks of
 * rejected input and not of whether the tree was filled. The log capture has to exist before the
 * load whose messages are counted.
 */
#include <string>

#include <gtest/gtest.h>

#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"
#include "TuningTestSupport.h"

namespace {

// Line 3 is not a tuning line.
const char *kThirdLineBad = "A 1\nB 2\nthis is not a parameter\nC 3\n";

} // namespace

TEST(TuningLoaders, ReportingLinesNamesEachBadLineAndReadsOn) {
  TempDir dir;
  WriteFile(dir / "t.txt", kThirdLineBad);
  TuningControl tuning;
  LogCapture log;
  EXPECT_FALSE(tuning.LoadFileReportingLines(dir / "t.txt", 0));
  // The message names the file and the line, and quotes the line without its line end: one log line.
  EXPECT_EQ(log.Count(dir / "t.txt" + ", line 3: ошибка описания параметра в строке 3 'this is not a parameter'\n"),
            1u)
      << log.Text();
  // Counting line ends counts messages, so one here means the bad line caused nothing else in the
  // log.
  EXPECT_EQ(log.Count("\n"), 1u) << log.Text();
  EXPECT_TRUE(tuning.Exists("A"));
  EXPECT_TRUE(tuning.Exists("B"));
  EXPECT_TRUE(tuning.Exists("C"));
  EXPECT_TRUE(tuning.Root().IsExpanded());  // the closing step ran
}

TEST(TuningLoaders, ReportingLinesGivesTheRealLineInGrammarMessages) {
  TempDir dir;
  WriteFile(dir / "t.txt", "A 1\r\n\r\nB 1 2 3\r\n");
  TuningControl tuning;
  LogCapture log;
  EXPECT_TRUE(tuning.LoadFileReportingLines(dir / "t.txt", 0));
  EXPECT_EQ(log.Count(dir / "t.txt" + ", line 3: Get : Error: Expected command or object tag [Line: 3; Column: 7]\n"),
            1u)
      << log.Text();
}

TEST(TuningLoaders, MissingFiles) {
  TempDir dir;
  TuningControl tuning;
  LogCapture log;
  EXPECT_FALSE(tuning.LoadFileReportingLines(dir / "none.txt", 0));
  EXPECT_EQ(log.Count("ERROR: File '" + (dir / "none.txt") + "' not found\n"), 1u);
  EXPECT_TRUE(tuning.Root().IsExpanded());
  // No file and no such resource: nothing parsed, nothing rejected.
  EXPECT_TRUE(tuning.LoadFileOrResource(dir / "none.txt", 4321, 0));
  // The same absent id fails when asked for directly, yet passes as the fallback above.
  EXPECT_FALSE(tuning.LoadResourceById(4321, 0));
}

TEST(TuningLoaders, FileOrResourceStopsParsingAtTheFirstBadLine) {
  TempDir dir;
  WriteFile(dir / "t.txt", kThirdLineBad);
  TuningControl tuning;
  LogCapture log;
  EXPECT_FALSE(tuning.LoadFileOrResource(dir / "t.txt", 108, 0));
  EXPECT_TRUE(tuning.Exists("A"));
  EXPECT_TRUE(tuning.Exists("B"));
  EXPECT_FALSE(tuning.Exists("C"));
  EXPECT_TRUE(tuning.Root().IsExpanded());
  EXPECT_EQ(log.Count("ошибка описания"), 0u);
}

TEST(TuningLoaders, EmptyFilesAndWindowsLineEnds) {
  TempDir dir;
  WriteFile(dir / "empty.txt", "");
  WriteFile(dir / "crlf.txt", "A 1\r\n\r\n%A\r\n; note\r\nB.C 2\r\n");
  TuningControl tuning;
  EXPECT_TRUE(tuning.LoadFileOrResource(dir / "empty.txt", 108, 0));
  EXPECT_TRUE(tuning.LoadFileReportingLines(dir / "empty.txt", 0));
  // A file of no bytes is a success for both forms and adds no parameter.
  EXPECT_EQ(tuning.Root().Leaves().size(), 0u);
  EXPECT_TRUE(tuning.LoadFileOrResource(dir / "crlf.txt", 108, 0));
  EXPECT_TRUE(tuning.Exists("A"));
  EXPECT_TRUE(tuning.Exists("B.C"));
}

TEST(TuningLoaders, StringsFileThroughTheStorage) {
  TempDir dir;
  WriteFile(dir / "ColorRamp.txt", "\r\nRamp.Min 0.25\r\n\r\n\r\nRamp.Max 0.75\r\nbad line\r\nRamp.After 1\r\n");
  // The strings-file form gets a bare name, so the directory must be mounted before the load.
  MountedDir mounted(dir);
  TuningControl tuning;
  EXPECT_FALSE(tuning.LoadStringsFile("ColorRamp.txt", 0));
  EXPECT_FLOAT_EQ(tuning.FindOrCreate("Ramp.Min").Value(0).value, 0.25f);
  EXPECT_FLOAT_EQ(tuning.FindOrCreate("Ramp.Max").Value(0).value, 0.75f);
  EXPECT_FALSE(tuning.Exists("Ramp.After"));

  TuningControl missing;
  LogCapture log;
  // An absent strings file is logged but still returns true, unlike the line-reporting form.
  EXPECT_TRUE(missing.LoadStringsFile("NoSuchTable.txt", 0));
  EXPECT_EQ(log.Count("Error: Failed to open strings file name \"NoSuchTable.txt\".\n"), 1u) << log.Text();
  EXPECT_TRUE(missing.Root().IsExpanded());
}

TEST(TuningLoaders, LongFileLinesAreReadWhole) {
  TempDir dir;
  // Past any line buffer: the text after the blanks belongs to line 1, so it is no parameter of its own.
  WriteFile(dir / "long.txt", "A 1" + std::string(1020, ' ') + "B 2\nC 3\n");
  for (bool reporting : {false, true}) {
    TuningControl tuning;
    LogCapture log;
    EXPECT_TRUE(reporting ? tuning.LoadFileReportingLines(dir / "long.txt", 0)
                          : tuning.LoadFileOrResource(dir / "long.txt", 4321, 0));
    EXPECT_TRUE(tuning.Exists("A")) << reporting;
    EXPECT_FALSE(tuning.Exists("B")) << reporting;
    EXPECT_TRUE(tuning.Exists("C")) << reporting;
    // "A 1" fills columns 1 to 3 and the blanks 4 to 1023, so the B stands at 1024.
    EXPECT_EQ(log.Count(dir / "long.txt" + ", line 1: Get : Error: Expected command or object tag [Line: 1; Column: 1024]\n"),
              1u)
        << log.Text();
  }
}
