/*
 * Checks how LoadStringsFile turns a file found through the main storage into lines. The fixture
 * puts a temporary directory into the shared main storage for one test, the tests write files
 * there and load them by name, and Logged captures the messages of a failing load.
 */
#include "Engine/Storage/StringsFile.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Support/TempDir.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "../Support/LogMark.h"

using Lines = std::vector<std::string>;

namespace {

// A disk directory in the main storage for the time of one test.
class StringsFile : public ::testing::Test {
protected:
  void SetUp() override {
    m_Storage.SetDirectory(m_Dir.Path());
    Storage::CMainStorage::Instance()->AddStorage(&m_Storage, false);
  }
  // The main storage is shared by the tests and was given the address of a member, so it must be
  // taken out before the fixture is destroyed.
  void TearDown() override { Storage::CMainStorage::Instance()->RemoveStorage(&m_Storage); }

  // What the main log received during `action`.
  template <class Action>
  static std::string Logged(Action action) {
    // The mark must be taken before the action runs, since only text logged after it is returned.
    const LogMark mark;
    action();
    return mark.Text();
  }

  TempDir m_Dir;
  Storage::CDiskStorage m_Storage;
};

}  // namespace

// Each separator byte ends a line by itself, so n separators give n + 1 lines: "\r\n" leaves an
// empty line between its two halves, and a separator at the end leaves an empty last line.
TEST_F(StringsFile, SplitsAtEveryCarriageReturnAndLineFeed) {
  struct Case {
    std::string bytes;
    Lines expected;
  };
  const Case cases[] = {
      {"a\r\nb", {"a", "", "b"}},
      {"a\n\nb\n", {"a", "", "b", ""}},
      {"a\rb\rc", {"a", "b", "c"}},
      {"last line kept", {"last line kept"}},
      {"\n", {"", ""}},
      {"\r\n\r\n", {"", "", "", "", ""}},
      {"  spaced  \t\n", {"  spaced  \t", ""}},
      {std::string("zero\0byte\n", 10), {std::string("zero\0byte", 9), ""}},
      {"Gr\xc3\xbc\xc3\x9f" "e\r\n", {"Gr\xc3\xbc\xc3\x9f" "e", "", ""}},
  };
  int index = 0;
  for (const Case &c : cases) {
    // Each case gets a file name of its own, which also tells the cases apart in a failure
    // message.
    const std::string name = "table" + std::to_string(index++) + ".txt";
    m_Dir.Write(name, c.bytes);
    Lines lines;
    LoadStringsFile(name, lines);
    EXPECT_EQ(lines, c.expected) << name;
  }
}

TEST_F(StringsFile, AppendsToTheLinesAlreadyThere) {
  m_Dir.Write("more.txt", "c\nd");
  Lines lines = {"a", "b"};
  LoadStringsFile("more.txt", lines);
  EXPECT_EQ(lines, (Lines{"a", "b", "c", "d"}));
}

TEST_F(StringsFile, ReadsFromTheResourcesToo) {
  Lines lines;
  // The test writes no such file into its directory, so it has to come from another place the main
  // storage looks in.
  LoadStringsFile("cameragroups.TXT", lines);
  EXPECT_EQ(lines, (Lines{"Group1", "Group2", ""}));
}

// An empty file counts as one that failed to open: it adds no line at all, not the single empty
// line that text without separators might suggest.
TEST_F(StringsFile, MissingOrEmptyFileLogsAndKeepsTheLines) {
  m_Dir.Write("empty-on-disk.txt", "");
  for (const char *name : {"Missing.txt", "empty-on-disk.txt", "Empty.txt"}) {
    Lines lines = {"kept"};
    const std::string logged = Logged([&] { LoadStringsFile(name, lines); });
    EXPECT_NE(logged.find(std::string("Error: Failed to open strings file name \"") + name + "\".\n"),
              std::string::npos)
        << logged;
    EXPECT_EQ(lines, (Lines{"kept"}));
  }
}
