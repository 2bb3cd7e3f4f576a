// Playlist lines: comments and empty lines skipped, relative names under the base directory first, absolute
// paths as they are, missing files dropped.
#include <gtest/gtest.h>

#include "../Support/TempDir.h"
#include "Engine/Graphics/EffectObjects/Playlist.h"

namespace {

// The absolute file lies in a second directory, so it is found only if the base is not put in
// front of it. The result keeps the order of the lines.
TEST(Playlist, CommentsRelativeEmptyAndAbsoluteLines) {
  TempDir base, other;
  base.Write("song.ogg", "x");
  const std::string absolute = other.Write("far.ogg", "y");
  std::vector<std::string> files;
  EXPECT_TRUE(ParsePlaylist(files, base.Path() + "/", "# my music\nsong.ogg\n\n\n" + absolute + "\n"));
  EXPECT_EQ(files, (std::vector<std::string>{base / "song.ogg", absolute}));
}

// The return value tells whether any file was kept, so a text of missing files and comments gives
// the same false as an empty one.
TEST(Playlist, MissingFilesAreDroppedAndAnEmptyListIsFalse) {
  TempDir base;
  std::vector<std::string> files;
  EXPECT_FALSE(ParsePlaylist(files, base.Path() + "/", "gone.ogg\n/no/such/file.ogg\n#only\n"));
  EXPECT_TRUE(files.empty());
  EXPECT_FALSE(ParsePlaylist(files, base.Path() + "/", ""));
}

// Lines are split at the line feed only. "a.ogg\r" is therefore not found although a.ogg exists,
// while a file whose name really ends in a carriage return is.
TEST(Playlist, ACarriageReturnStaysPartOfTheName) {
  TempDir base;
  base.Write("a.ogg", "x");
  std::vector<std::string> files;
  EXPECT_FALSE(ParsePlaylist(files, base.Path() + "/", "a.ogg\r\n"));
  base.Write("b.ogg\r", "x");
  EXPECT_TRUE(ParsePlaylist(files, base.Path() + "/", "b.ogg\r\n"));
  EXPECT_EQ(files, (std::vector<std::string>{base / "b.ogg\r"}));
}

// The base and the name are simply put together: "music" and "song.ogg" give "musicsong.ogg".
// Callers must end the directory with a slash themselves, as the other tests do.
TEST(Playlist, TheBaseDirectoryIsJoinedWithoutASeparator) {
  TempDir base;
  base.Write("musicsong.ogg", "x");
  std::vector<std::string> files;
  EXPECT_TRUE(ParsePlaylist(files, base / "music", "song.ogg"));
  EXPECT_EQ(files, (std::vector<std::string>{base / "musicsong.ogg"}));
}

}  // namespace
