/*
 * Checks the text that ToText produces and the way it reaches the disk. Text is loaded line by
 * line, written, and loaded again to show that nothing is lost on the way. Save goes through a
 * temporary file and shifts earlier contents into numbered backups. The last group calls
 * ReplaceWithBackups directly with file operations that fail at a chosen call, and checks after
 * each failure that a complete file and the earlier backups remain.
 */
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Tuning/BackupRotation.h"
#include "Engine/Tuning/TuningControl.h"
#include "TuningTestSupport.h"

using Desc = TuningControl::ParameterDescription;
using Type = TuningControl::ValueType;

namespace {
// Appends rather than concatenating: GCC 12 warns falsely about "literal" + std::string in release builds.
std::string Numbered(const char *prefix, int n) {
  std::string text(prefix);
  text += std::to_string(n);
  return text;
}
}  // namespace

namespace {

// The backups b1 to b4 that a test laid out still exist under some backup name: only the oldest may go.
void ExpectEarlierBackupsKept(const std::string &file, const std::string &where) {
  // A rotation may have moved each backup up by one, so the contents are collected from all five
  // names and then searched. Directories are skipped, since one test puts a directory in place of
  // backup 5.
  std::vector<std::string> contents;
  for (int n = 1; n <= 5; ++n) {
    if (std::filesystem::is_regular_file(TuningFiles::BackupName(file, n))) {
      contents.push_back(ReadFile(TuningFiles::BackupName(file, n)));
    }
  }
  for (int n = 1; n <= 4; ++n) {
    EXPECT_NE(std::find(contents.begin(), contents.end(), Numbered("b", n)), contents.end())
        << where << " lost b" << n;
  }
}

void LoadText(TuningControl &tuning, const std::string &text) {
  std::size_t start = 0;
  // The text after the last line feed is parsed too. "A 1\nB 2\n" gives the pieces "A 1", "B 2"
  // and an empty one, so ParseLine must accept an empty line.
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    // A failed ASSERT leaves only this helper, before FinishLoad; the calling test carries on.
    ASSERT_TRUE(tuning.Loader().ParseLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  tuning.FinishLoad();
}

} // namespace

TEST(TuningFileWriter, ParameterLineForms) {
  struct Case {
    const char *what;
    Desc description;
    std::vector<float> values;
    bool used;
    const char *expected;
  };
  // The references below point into this object, so it has to live as long as they do.
  const LineFormDescriptions forms;
  const Desc &range = forms.range, &minOnly = forms.minOnly, &maxOnly = forms.maxOnly, &boolean = forms.boolean,
             &vector = forms.vector, &hidden = forms.hidden, &bigStep = forms.bigStep;
  Desc named;
  named.candidates = {{"D3DFOG_NONE", 0.0f}, {"D3DFOG_EXP", 1.0f}};
  // Settings left at their defaults are not written: the line with only a maximum has no step and
  // no precision. The step is written as a value, not as its exponent, so -2 appears as
  // 0.0099999998.
  const Case cases[] = {
      {"step, range, precision", range, {0.79f}, true,
       "P 0.7900000215 0.0099999998 <0.0000000000, 1.0000000000> (-3)\r\n"},
      {"int with a minimum", minOnly, {10.0f}, true, "P 10.0000000000 10.0000000000 <0.0000000000, > (int)\r\n"},
      {"maximum only", maxOnly, {-1.0f}, true, "P -1.0000000000 <, 2.5000000000>\r\n"},
      {"bool", boolean, {0.0f}, true, "P 0.0000000000 (bool)\r\n"},
      {"named values", named, {1.0f}, true, "P 1.0000000000 {D3DFOG_NONE = 0.000000} {D3DFOG_EXP = 1.000000}\r\n"},
      {"vector", vector, {1.0f, 2.0f, 3.0f}, true, "P[] 1.0000000000; 2.0000000000; 3.0000000000\r\n"},
      {"never used", Desc(), {4.0f}, false, "#P 4.0000000000\r\n"},
      {"hidden though used", hidden, {4.0f}, true, "#P 4.0000000000\r\n"},
      {"step 1000", bigStep, {0.0f}, true, "P 0.0000000000 1000.0000000000\r\n"},
  };
  for (const Case &c : cases) {
    TuningControl tuning;
    tuning.FindOrCreate("P").Assign(c.description, c.values);
    if (c.used) {
      // The flag is set directly because Use would also unhide the leaf, and the case "hidden
      // though used" would then lose its "#".
      tuning.FindOrCreate("P").Value(0).used = true;
    }
    EXPECT_EQ(tuning.ToText(), c.expected) << c.what;
  }
}

TEST(TuningFileWriter, OrderExpandedEntriesAndCursor) {
  TuningControl tuning;
  // Top is created first but written last: at each level the branches come before the leaves, so
  // A.B.y also precedes A.x. The expanded entries follow all parameters, and the cursor line ends
  // the text.
  tuning.Use("Top");
  tuning.Use("A.x");
  tuning.Use("A.B.y");
  tuning.Use("C.z");
  Desc vector;
  vector.isVector = true;
  tuning.FindOrCreate("A.v").Assign(vector, {1.0f, 2.0f});
  // Without this the vector's line would start with "#".
  tuning.Use("A.v");
  tuning.Root().FindBranch("A")->SetExpanded(true);
  tuning.FindOrCreate("A.v").SetExpanded(true);
  tuning.Root().FindBranch("C")->SetFilterOpen(true);  // a filter opening is not written
  tuning.Root().SetExpanded(true);                     // the root has no name and is not written
  tuning.SetCursorName("A.B.y");
  EXPECT_EQ(tuning.ToText(),
            "A.B.y 0.0000000000\r\n"
            "A.x 0.0000000000\r\n"
            "A.v[] 1.0000000000; 2.0000000000\r\n"
            "C.z 0.0000000000\r\n"
            "Top 0.0000000000\r\n"
            "%A \r\n"
            "%A.v[] \r\n"
            "(A.B.y) \r\n");
}

TEST(TuningFileWriter, SaveLoadSaveIsByteIdentical) {
  TempDir dir;
  // The source mixes short numbers, an exponent, a comment and bare line feeds on purpose. The
  // first save brings all that into the writer's own form, and only from then on must the bytes
  // stay the same.
  const std::string source =
      "#Tuning.Colors.ActiveAdd.r 0.7900000215 0.0099999998 <0.0000000000, 1.0000000000> (-3)\n"
      "#Tuning.Pos.x 10.0000000000 10.0000000000 <0.0000000000, > (int)\n"
      "Tuning.EnableDraw 0.0000000000 (bool)\n"
      "Fog.Mode 1.0000000000 {D3DFOG_NONE = 0.000000} {D3DFOG_EXP = 1.000000} {D3DFOG_EXP2 = 2.000000}\n"
      "Fog.Controller.Speed -0.0001234000 0.0001 <-1, 1>\n"
      "Water.Waves[] 0.1; 0.2; 1e3; -7.25 (2)\n"
      "Sky.Tint 123456.75 1000\n"
      "; a comment\n"
      "%Fog.Controller \n"
      "%Water.Waves[] \n"
      "(Fog.Controller.Speed) \n";
  TuningControl first;
  LoadText(first, source);
  // Loading alone does not count as use. This marks every entry that is not hidden, so only the
  // entries that came in with "#" go out with it.
  UseAll(first, first.Root(), "");
  first.SetCursorName("Fog.Controller.Speed");
  ASSERT_TRUE(first.Save(dir / "a.txt"));
  const std::string a = ReadFile(dir / "a.txt");
  EXPECT_NE(a.find("\r\n"), std::string::npos);

  TuningControl second;
  LogCapture log;
  LoadText(second, a);
  EXPECT_TRUE(log.Empty()) << log.Text();
  UseAll(second, second.Root(), "");
  second.SetCursorName("Fog.Controller.Speed");
  ASSERT_TRUE(second.Save(dir / "b.txt"));
  EXPECT_EQ(ReadFile(dir / "b.txt"), a);
  EXPECT_NE(a.find("#Tuning.Pos.x 10.0000000000 10.0000000000 <0.0000000000, > (int)\r\n"), std::string::npos);
  EXPECT_NE(a.find("%Water.Waves[] \r\n"), std::string::npos);
}

TEST(TuningFileWriter, UnusedParametersAreWrittenHidden) {
  TuningControl tuning;
  LoadText(tuning, "A 1\nB 2\n");
  // Only B is asked for, so A goes out with "#" but keeps its value.
  tuning.Use("B");
  EXPECT_EQ(tuning.ToText(), "#A 1.0000000000\r\nB 2.0000000000\r\n");
}

TEST(TuningSave, BackupsRotateOverSixSaves) {
  TempDir dir;
  const std::string file = dir / "values.txt";
  TuningControl tuning;
  float *value = tuning.GetValuePtr("Save.Count", 0.0f);
  // After six saves the file holds 6 and backup n holds 6 - n, from 5 in backup 1 down to 1 in
  // backup 5. The first save finds no file to back up.
  for (int i = 1; i <= 6; ++i) {
    *value = static_cast<float>(i);
    ASSERT_TRUE(tuning.Save(file)) << i;
  }
  // "Save.Count " is 11 characters long, so the character at index 11 is the first digit of the
  // value.
  auto count = [&](const std::string &path) { return ReadFile(path).substr(11, 1); };
  EXPECT_EQ(count(file), "6");
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(count(TuningFiles::BackupName(file, n)), std::to_string(6 - n)) << n;
  }
  EXPECT_FALSE(std::filesystem::exists(TuningFiles::BackupName(file, 6)));
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
  std::size_t entries = 0;
  for (const auto &entry : std::filesystem::directory_iterator(dir.Path())) {
    (void)entry;
    ++entries;
  }
  // The file and five backups; a leftover under some other name would raise the count.
  EXPECT_EQ(entries, 6u);
}

TEST(TuningSave, UnwritableTemporaryFileTouchesNothing) {
  TempDir dir;
  const std::string file = dir / "values.txt";
  WriteFile(file, "old");
  WriteFile(TuningFiles::BackupName(file, 1), "b1");
  // A directory under the temporary name makes opening that file fail, which has to happen before
  // any backup is moved.
  std::filesystem::create_directory(file + ".tmp");
  TuningControl tuning;
  tuning.Use("X");
  EXPECT_FALSE(tuning.Save(file));
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_EQ(ReadFile(TuningFiles::BackupName(file, 1)), "b1");
  EXPECT_FALSE(std::filesystem::exists(TuningFiles::BackupName(file, 2)));
  // A missing directory is a failure; Save does not create it.
  EXPECT_FALSE(tuning.Save(dir / "no-such-dir/values.txt"));
}

TEST(TuningSave, WriteFailureReportsFalseAndKeepsTheOldFile) {
  TempDir dir;
  const std::string file = dir / "values.txt";
  WriteFile(file, "old");
  TuningControl tuning;
  // Each line takes at least 21 bytes, so 200 of them are far beyond the 512 byte limit set below.
  for (int i = 0; i < 200; ++i) {
    tuning.Use("Big.P" + std::to_string(i));
  }
  // A file size limit makes the write fail part way, as a full disk would.
  struct rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when the limit is passed. Ignored, it lets the write
  // return an error, so it must be set before the limit.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  // Only the soft limit is lowered; it can be raised again without privileges.
  limited.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool saved_ok = tuning.Save(file);
  // Limit and handler are put back before the checks, so that neither the test output nor later
  // tests run under them.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
  EXPECT_FALSE(std::filesystem::exists(TuningFiles::BackupName(file, 1)));
}

TEST(TuningSave, BlockedBackupOrTargetLosesNoFile) {
  struct Case {
    const char *what;
    bool fileIsDirectory;  // else backup 5 is a directory that nothing can be renamed onto
  };
  const Case cases[] = {{"backup 5", false}, {"file name", true}};
  for (const Case &c : cases) {
    TempDir dir;
    const std::string file = dir / "values.txt";
    if (c.fileIsDirectory) {
      // The entry inside keeps the directory from being empty, so no rename can replace it.
      std::filesystem::create_directories(file + "/inside");
    } else {
      WriteFile(file, "old");
      std::filesystem::create_directories(TuningFiles::BackupName(file, 5) + "/inside");
    }
    for (int n = 1; n <= 4; ++n) {
      WriteFile(TuningFiles::BackupName(file, n), Numbered("b", n));
    }
    TuningControl tuning;
    tuning.Use("X");
    EXPECT_FALSE(tuning.Save(file)) << c.what;
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp")) << c.what;
    if (!c.fileIsDirectory) {
      EXPECT_EQ(ReadFile(file), "old") << c.what;
    }
    // Holds for both cases: a save that cannot finish must not cost any of b1 to b4.
    ExpectEarlierBackupsKept(file, c.what);
  }
}

namespace {

// Real file operations, of which call number failAt fails; with crash set, that call and every later one
// fail without doing anything, as if the process had been killed there.
class FaultyOps final : public TuningFiles::IFileOps {
public:
  // With failAt -1 and crash false no call matches, so the object only counts the operations.
  FaultyOps(int failAt, bool crash) : m_FailAt(failAt), m_Crash(crash) {}

  bool WriteWhole(const std::string &path, std::string_view data) override {
    if (Fault()) {
      // A failed write may leave part of the data behind.
      if (!m_Crash) {
        // Half of the data reaches the disk through the real operations, so a caller that ignored
        // the false result would leave a truncated file behind.
        TuningFiles::SystemFileOps().WriteWhole(path, data.substr(0, data.size() / 2));
      }
      return false;
    }
    return Real().WriteWhole(path, data);
  }
  DWORD Rename(const std::string &from, const std::string &to) override {
    return Fault() ? ERROR_WRITE_FAULT : Real().Rename(from, to);
  }
  DWORD Link(const std::string &from, const std::string &to) override {
    return Fault() ? ERROR_ACCESS_DENIED : Real().Link(from, to);
  }
  DWORD Copy(const std::string &from, const std::string &to) override {
    return Fault() ? ERROR_WRITE_FAULT : Real().Copy(from, to);
  }
  DWORD Remove(const std::string &path) override { return Fault() ? ERROR_WRITE_FAULT : Real().Remove(path); }
  int Calls() const { return m_Calls; }

private:
  static TuningFiles::IFileOps &Real() { return TuningFiles::SystemFileOps(); }
  // Counts as well as decides, so each operation must call it exactly once. Calls are numbered
  // from 0: with failAt 2 a plain failure hits call 2 only, while a crash hits 2, 3 and all later
  // ones.
  bool Fault() {
    const int call = m_Calls++;
    return m_Crash ? call >= m_FailAt : call == m_FailAt;
  }

  int m_FailAt;
  bool m_Crash;
  int m_Calls = 0;
};

void Prepare(const std::string &file, bool withOld) {
  if (withOld) {
    WriteFile(file, "old");
  }
  // All five backup names are taken, so a rotation has to give one up, and b5 is the one that may
  // go.
  for (int n = 1; n <= 5; ++n) {
    WriteFile(TuningFiles::BackupName(file, n), Numbered("b", n));
  }
}

} // namespace

TEST(TuningSave, AFailureOrKillAtAnyStepLeavesACompleteFile) {
  for (bool withOld : {true, false}) {
    // How many operations a clean replacement takes.
    int steps = 0;
    {
      TempDir dir;
      Prepare(dir / "v.txt", withOld);
      FaultyOps counting(-1, false);
      ASSERT_TRUE(TuningFiles::ReplaceWithBackups(dir / "v.txt", "new", counting));
      steps = counting.Calls();
      // Guards the loop below: with too small a count it would try few or no failures and still
      // pass.
      ASSERT_GE(steps, 7);
    }
    for (bool crash : {false, true}) {
      for (int failAt = 0; failAt < steps; ++failAt) {
        // Each failure point starts from a fresh directory, so the remains of one run cannot
        // affect the next.
        TempDir dir;
        const std::string file = dir / "v.txt";
        Prepare(file, withOld);
        FaultyOps ops(failAt, crash);
        const bool ok = TuningFiles::ReplaceWithBackups(file, "new", ops);
        const std::string where = std::string(crash ? "kill" : "failure") + " at step " + std::to_string(failAt) +
                                  (withOld ? "" : " without an old file");
        const bool present = std::filesystem::exists(file);
        const std::string now = present ? ReadFile(file) : std::string();
        if (withOld) {
          // With an old file the name must never be missing, not even after a kill between two
          // steps, and what it holds is entirely old or entirely new.
          ASSERT_TRUE(present) << where;
          EXPECT_TRUE(now == "old" || now == "new") << where << ": " << now;
        } else if (present) {
          // Without an old file the name may be absent, but if it exists it must hold the whole
          // new text.
          EXPECT_EQ(now, "new") << where;
        }
        // The replacement may succeed although one operation failed. In that case the new text
        // must be in place and the old one in backup 1.
        if (ok) {
          EXPECT_EQ(now, "new") << where;
          if (withOld) {
            EXPECT_EQ(ReadFile(TuningFiles::BackupName(file, 1)), "old") << where;
          }
        } else if (!crash) {
          // After a plain failure the code still runs and must restore the starting state and
          // remove the temporary file. A killed process cannot tidy up, so nothing is asked of it
          // here.
          EXPECT_EQ(now, withOld ? "old" : "") << where;
          EXPECT_FALSE(std::filesystem::exists(file + ".tmp")) << where;
        }
        ExpectEarlierBackupsKept(file, where);
      }
    }
  }
}

TEST(TuningFileWriter, InfinitiesAndNaNWriteAsNumbersTheReaderTakes) {
  TuningControl tuning;
  Desc vector;
  vector.isVector = true;
  // Ten to the power 45 does not fit a float, so the writer has to limit the step; the reader then
  // makes 38 of it, the largest power of ten a float can hold.
  vector.stepExponent = 45;  // past the float range
  tuning.FindOrCreate("V").Assign(vector, {std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity(),
                                           std::numeric_limits<float>::quiet_NaN()});
  tuning.Use("V");
  const std::string text = tuning.ToText();
  EXPECT_EQ(text.find("inf"), std::string::npos) << text;
  EXPECT_EQ(text.find("nan"), std::string::npos) << text;

  TuningControl again;
  LogCapture log;
  // The whole text goes in as one line, line end included, because the tree has a single parameter
  // and no expanded or cursor entry.
  ASSERT_TRUE(again.Loader().ParseLine(text));
  EXPECT_TRUE(log.Empty()) << log.Text();
  const TuningControl::CLeaf &v = again.FindOrCreate("V");
  ASSERT_EQ(v.ValueCount(), 3u);
  // The infinities come back as the largest finite floats with their signs, and NaN comes back as
  // 0.
  EXPECT_EQ(v.Value(0).value, std::numeric_limits<float>::max());
  EXPECT_EQ(v.Value(1).value, -std::numeric_limits<float>::max());
  EXPECT_EQ(v.Value(2).value, 0.0f);
  EXPECT_EQ(v.Description().stepExponent, 38);
}
