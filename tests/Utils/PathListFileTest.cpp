/*
 * Checks how PathListFile turns playlist text into a list of existing files and back into text.
 * The fixture creates real files in a temporary directory, because an entry is kept only when its
 * path can be found. ReadFile takes the base folder from the playlist's own path, while Parse is
 * given it directly; both append to the list. The expected paths are compared as exact text, so
 * separators matter as well as the file they name.
 */
#include "Engine/Utils/PathListFile.h"

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "../Support/TempDir.h"

namespace {

// Paths as the settings program writes them: a folder of the temporary directory, then backslashes.
class PathListFileTest : public ::testing::Test {
protected:
  // Only the relative part gets backslashes; the temporary directory keeps its own spelling.
  // "Lists/mix.m3u" becomes the directory, then "\Lists\mix.m3u".
  std::string Win(const std::string &relative) const {
    std::string path = relative;
    for (char &c : path)
      if (c == '/') c = '\\';
    return m_Dir.Path() + "\\" + path;
  }
  // Creates the file and returns the spelling an entry for it should have, ready for comparing.
  std::string Touch(const std::string &relative) const {
    m_Dir.Write(relative, "x");
    return Win(relative);
  }
  // GetCount is unsigned but GetAt takes an int, since it also accepts indices out of range.
  static std::vector<std::string> Entries(const PathListFile &list) {
    std::vector<std::string> entries;
    for (unsigned int i = 0; i < list.GetCount(); ++i) entries.push_back(list.GetAt(static_cast<int>(i)));
    return entries;
  }

  TempDir m_Dir;
};

TEST_F(PathListFileTest, RelativeEntryOfAnImportedFileGetsTheFilesFolder) {
  const std::string song = Touch("Lists/song.mp3");
  m_Dir.Write("Lists/mix.m3u", "#EXTM3U\n\nsong.mp3\n");
  PathListFile list;
  EXPECT_TRUE(list.ReadFile(Win("Lists/mix.m3u")));
  EXPECT_EQ(Entries(list), std::vector<std::string>{song});
}

// The file chooser gives paths back with "/": the playlist's folder is found the same.
TEST_F(PathListFileTest, RelativeEntryOfAFileNamedWithSlashesGetsTheFilesFolder) {
  m_Dir.Write("Lists/song.mp3", "x");
  m_Dir.Write("Lists/mix.m3u", "song.mp3\n");
  PathListFile list;
  EXPECT_TRUE(list.ReadFile(m_Dir / "Lists/mix.m3u"));
  // The folder part is kept as it was given, so the entry has "/" here and not a backslash.
  EXPECT_EQ(Entries(list), std::vector<std::string>{m_Dir / "Lists/song.mp3"});
}

// Behind "Lists\" the absolute path names no file, so the line is then tried alone and found.
TEST_F(PathListFileTest, AbsoluteEntryIsTriedBehindTheFolderFirstThenAsItIs) {
  const std::string absolute = Touch("Music/a.ogg");
  m_Dir.Write("Lists/mix.m3u", "#EXTM3U\r\n" + absolute + "\r\n");
  PathListFile list;
  EXPECT_TRUE(list.ReadFile(Win("Lists/mix.m3u")));
  EXPECT_EQ(Entries(list), std::vector<std::string>{absolute}) << "the CR of CR LF is no part of the line";
}

TEST_F(PathListFileTest, FolderJoinedEntryWinsWhenBothExist) {
  const std::string joined = Touch("Base/b.ogg");
  const std::string alone = Touch("b.ogg");
  PathListFile list;
  EXPECT_TRUE(list.Parse(Win("Base/"), alone + "\n"));
  EXPECT_EQ(Entries(list), std::vector<std::string>{alone}) << "an absolute line joined to a base names nothing";
  PathListFile relative;
  // Relative to the current directory: the temporary directory's "b.ogg" and the base's both exist.
  const std::string before = std::filesystem::current_path().string();
  // Without this change of directory "b.ogg" alone would name nothing, and the result would not
  // show which of the two is tried first. The current directory belongs to the whole process, so
  // it is put back before the result is checked.
  ASSERT_EQ(chdir(m_Dir.Path().c_str()), 0);
  EXPECT_TRUE(relative.Parse(Win("Base/"), "b.ogg\n"));
  ASSERT_EQ(chdir(before.c_str()), 0);
  EXPECT_EQ(Entries(relative), std::vector<std::string>{joined});
}

// The result tells whether an entry was kept: two missing files give false, one missing and one
// present give true.
TEST_F(PathListFileTest, MissingEntriesDropOutAndOnlyMissingGivesFalse) {
  const std::string kept = Touch("kept.ogg");
  PathListFile list;
  EXPECT_FALSE(list.Parse("", Win("gone.ogg") + "\n" + Win("also-gone.ogg") + "\n"));
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_TRUE(list.Parse("", Win("gone.ogg") + "\n" + kept + "\n"));
  EXPECT_EQ(Entries(list), std::vector<std::string>{kept});
}

// The blank before "#" is not trimmed: it is part of the file name that gets joined to the folder.
TEST_F(PathListFileTest, CommentsOnlyAtTheLinesStartAndEmptyLinesAreSkipped) {
  const std::string spaced = Touch(" #odd.ogg");
  const std::string hashed = Touch("#real.ogg");
  PathListFile list;
  // A line starting with "#" is a comment even when such a file exists; a blank before "#" makes it a path.
  EXPECT_TRUE(list.Parse(m_Dir.Path() + "\\", "#real.ogg\n\n #odd.ogg\n"));
  EXPECT_EQ(Entries(list), std::vector<std::string>{spaced});
  (void)hashed;
}

TEST_F(PathListFileTest, LineOfTheLimitIsReadALongerOneEndsTheReading) {
  // A comment line of exactly the limit, then a line one past it: names that long are beyond the file system, so
  // what the reader keeps shows where it stopped.
  const std::string atLimit(PathListFile::MAX_LINE, 'a');
  const std::string pastLimit(PathListFile::MAX_LINE + 1, 'b');
  const std::string first = Touch("Lists/first.ogg");
  const std::string after = Touch("Lists/after.ogg");
  // "#" replaces the first character of atLimit, so the comment line is still exactly MAX_LINE
  // long. The second "first.ogg" is read only if that line did not stop the reader. "after.ogg"
  // exists on disk, so its absence from the list can only come from the overlong line before it.
  m_Dir.Write("Lists/long.m3u", "first.ogg\n#" + atLimit.substr(1) + "\nfirst.ogg\n" + pastLimit + "\nafter.ogg\n");
  PathListFile list;
  EXPECT_TRUE(list.ReadFile(Win("Lists/long.m3u")));
  EXPECT_EQ(Entries(list), (std::vector<std::string>{first, first}))
      << "the line of the limit does not stop the reading, the longer one does: " << after << " is not read";
}

TEST_F(PathListFileTest, LastLineWithoutLineFeedIsRead) {
  const std::string song = Touch("Lists/last.ogg");
  m_Dir.Write("Lists/mix.m3u", "#EXTM3U\nlast.ogg");
  PathListFile list;
  EXPECT_TRUE(list.ReadFile(Win("Lists/mix.m3u")));
  EXPECT_EQ(Entries(list), std::vector<std::string>{song});
}

// ReadFile does not clear the list and does not drop duplicates.
TEST_F(PathListFileTest, ReadingTwiceAppendsTwice) {
  const std::string song = Touch("Lists/song.mp3");
  m_Dir.Write("Lists/mix.m3u", "song.mp3\n");
  PathListFile list;
  list.ReadFile(Win("Lists/mix.m3u"));
  list.ReadFile(Win("Lists/mix.m3u"));
  EXPECT_EQ(Entries(list), (std::vector<std::string>{song, song}));
}

TEST_F(PathListFileTest, EmptyOrMissingFileGivesNoEntries) {
  m_Dir.Write("Lists/empty.m3u", "");
  PathListFile list;
  EXPECT_FALSE(list.ReadFile(Win("Lists/empty.m3u")));
  EXPECT_FALSE(list.ReadFile(Win("Lists/missing.m3u")));
  EXPECT_EQ(list.GetCount(), 0u);
}

// Duplicates and their order survive the way through text. The two files must exist, because Parse
// would drop their lines otherwise, and the base is empty because the entries are already
// absolute.
TEST_F(PathListFileTest, JoinWritesEveryEntryWithALineFeedAndParsesBack) {
  const std::string a = Touch("a.ogg");
  const std::string b = Touch("b.ogg");
  PathListFile list;
  std::string text = "kept:";
  list.Join(text);
  EXPECT_EQ(text, "kept:") << "an empty list gives empty text";
  list.Add(a);
  list.Add(b);
  list.Add(a);
  // Cleared so that the comparison sees nothing but the joined entries.
  text.clear();
  list.Join(text);
  EXPECT_EQ(text, a + "\n" + b + "\n" + a + "\n");
  PathListFile back;
  EXPECT_TRUE(back.Parse("", text));
  EXPECT_EQ(Entries(back), (std::vector<std::string>{a, b, a}));
}

// Add takes any text without looking for a file. After Remove(0) two entries are left, so 5 and -1
// are out of range and change nothing; GetAt(7) gives empty text.
TEST_F(PathListFileTest, RemoveMovesLaterEntriesUpAndIgnoresBadIndices) {
  PathListFile list;
  list.Add("one");
  list.Add("two");
  list.Add("three");
  list.Remove(0);
  list.Remove(5);
  list.Remove(-1);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"two", "three"}));
  EXPECT_EQ(list.GetAt(7), "");
}

}  // namespace
