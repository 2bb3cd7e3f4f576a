/*
 * Exercises the file system calls that work on paths: searching with wildcards, attributes and
 * times, full path names, the current directory, and creating, moving, linking and deleting. Paths
 * are given with backslashes as well as slashes, and both must reach the same files. Tests set up
 * their files in a temporary directory, partly through POSIX calls, then check the results along
 * with the last error. Those that change the working directory, which the whole process shares,
 * put it back through a guard object.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Support/TempDir.h"
#include "windows.h"

namespace {

// Returns the names in the order in which the search reports them, so callers can check the order
// too. A search that can't start gives an empty list, whatever the cause.
std::vector<std::string> Find(const std::string &pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileA has already filled in the first match, so the name is stored before the next
  // one is requested.
  do names.push_back(data.cFileName);
  while (FindNextFileA(find, &data));
  // Read before FindClose, which could change the last error. Any other code would mean that the
  // search broke off early.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(find));
  return names;
}

// Restores the working directory that a test changes.
class CurrentDirectory {
 public:
  // With a null buffer getcwd allocates the string itself, so this object owns it and releases it
  // with free.
  CurrentDirectory() : saved_(getcwd(nullptr, 0)) {}
  ~CurrentDirectory() {
    // A failure to go back is ignored, as a destructor has no result to return.
    if (chdir(saved_)) {
    }
    free(saved_);
  }

 private:
  char *saved_;
};

}  // namespace

TEST(Files, FindMatchesWildcardsWithoutCase) {
  TempDir dir;
  for (const char *name : {"Scene.PACK", "scene.txt", "Other.pack", "a1.fnt", "a22.fnt", "noext"}) dir.Write(name, "x");
  mkdir((dir / "Textures").c_str(), 0755);
  using Names = std::vector<std::string>;
  // The expected lists are in order without regard to case, with the dot entries first: "noext"
  // comes before "Other.pack", which plain byte order would reverse. "*.*" matches names without a
  // dot as well, and "a?.fnt" takes exactly one character for the question mark, so a22.fnt stays
  // out.
  const struct {
    const char *pattern;
    Names expected;
  } cases[] = {
      {"*.pack", {"Other.pack", "Scene.PACK"}},
      {"SCENE.*", {"Scene.PACK", "scene.txt"}},
      {"a?.fnt", {"a1.fnt"}},
      {"a*.FNT", {"a1.fnt", "a22.fnt"}},
      {"scene.pack", {"Scene.PACK"}},
      {"tex*", {"Textures"}},
      {"*.*", {".", "..", "a1.fnt", "a22.fnt", "noext", "Other.pack", "Scene.PACK", "scene.txt", "Textures"}},
      {"*", {".", "..", "a1.fnt", "a22.fnt", "noext", "Other.pack", "Scene.PACK", "scene.txt", "Textures"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Find(dir.Path() + "\\" + c.pattern), c.expected);
    EXPECT_EQ(Find(dir.Path() + "/" + c.pattern), c.expected);
  }
}

TEST(Files, FindReportsDotEntriesAndAttributes) {
  TempDir dir;
  dir.Write("data.bin", std::string(1234, 'z'));
  mkdir((dir / "sub").c_str(), 0755);
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((dir.Path() + "\\*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // The steps below depend on the fixed order of entries: the dot entries, then data.bin, then
  // sub.
  EXPECT_STREQ(data.cFileName, ".");
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  ASSERT_TRUE(FindNextFileA(find, &data));
  EXPECT_STREQ(data.cFileName, "..");
  ASSERT_TRUE(FindNextFileA(find, &data));
  EXPECT_STREQ(data.cFileName, "data.bin");
  EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(data.nFileSizeLow, 1234u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  // The high half of a present-day time is never zero, so this shows that the time was filled in
  // without fixing its value.
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  ASSERT_TRUE(FindNextFileA(find, &data));
  EXPECT_STREQ(data.cFileName, "sub");
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(FindNextFileA(find, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(find));
  // A search handle is good for one close only; the second is reported as invalid.
  EXPECT_FALSE(FindClose(find));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Files, FindFailuresTellMissingFileFromMissingFolder) {
  TempDir dir;
  WIN32_FIND_DATAA data;
  // The folder exists but nothing matches, which counts as a missing file. The next search names a
  // folder that doesn't exist and gets the path error instead.
  EXPECT_EQ(FindFirstFileA((dir.Path() + "\\nothing*.jpg").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileA((dir.Path() + "\\missing\\*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // The address of a local variable stands in for a handle that no search returned, and it must be
  // refused.
  EXPECT_FALSE(FindNextFileA(reinterpret_cast<HANDLE>(&data), &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Files, AttributesOfFilesFoldersAndMissingPaths) {
  TempDir dir;
  dir.Write("file.txt", "x");
  dir.Write(".hidden", "x");
  dir.Write("locked.txt", "x");
  // Mode 0444 takes away write permission, which is what the read-only attribute is expected to
  // reflect.
  chmod((dir / "locked.txt").c_str(), 0444);
  mkdir((dir / "Folder").c_str(), 0755);
  // FILE_ATTRIBUTE_NORMAL is valid only on its own, so the whole value is compared. The hidden and
  // read-only checks test a single bit and leave the others open.
  EXPECT_EQ(GetFileAttributesA((dir.Path() + "\\file.txt").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA((dir.Path() + "\\Folder").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesA((dir.Path() + "/Folder/").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_TRUE(GetFileAttributesA((dir / ".hidden").c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(GetFileAttributesA((dir / "locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(GetFileAttributesA((dir.Path() + "\\none.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesA((dir.Path() + "\\none\\x.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesA(""), INVALID_FILE_ATTRIBUTES);
}

TEST(Files, FullPathNameCleansUpBothSeparators) {
  TempDir dir;
  // Declared after dir, so it is destroyed first and the process leaves the directory before that
  // is removed.
  CurrentDirectory restore;
  ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
  char cwd[4096];
  ASSERT_GT(GetCurrentDirectoryA(sizeof(cwd), cwd), 0u);
  // The base is read back instead of taken from dir, because a temporary path that runs through a
  // symbolic link can have another spelling as the current directory.
  const std::string base = cwd;
  // The third row shows the steps together: both separators become slashes, "b" and ".." cancel
  // out, and "." is dropped, which leaves a/c/d.txt. A trailing slash is kept and means that there
  // is no file part, and ".." at the root stays at the root.
  const struct {
    const char *input;
    std::string expected;
    const char *filePart;
  } cases[] = {
      {"log.txt", base + "/log.txt", "log.txt"},
      {".\\logs\\run.log", base + "/logs/run.log", "run.log"},
      {"a\\b\\..\\c/./d.txt", base + "/a/c/d.txt", "d.txt"},
      {"/x//y\\\\z", "/x/y/z", "z"},
      {"/x/y/", "/x/y/", nullptr},
      {"/..", "/", nullptr},
      {"\\top\\..\\file", "/file", "file"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.input);
    char buffer[4096];
    // Starts as a pointer that is not null, so a null result proves that the call wrote it.
    char *filePart = reinterpret_cast<char *>(1);
    const DWORD length = GetFullPathNameA(c.input, sizeof(buffer), buffer, &filePart);
    EXPECT_EQ(std::string(buffer), c.expected);
    EXPECT_EQ(length, c.expected.size());
    if (c.filePart) {
      ASSERT_NE(filePart, nullptr);
      EXPECT_STREQ(filePart, c.filePart);
    } else {
      EXPECT_EQ(filePart, nullptr);
    }
  }
}

TEST(Files, SizeQueriesReturnTheSizeWithTerminator) {
  char small[4] = "xyz";
  // The path has 17 characters, so 18 are needed. The buffer of 4 is too small and must keep its
  // old text.
  const DWORD needed = GetFullPathNameA("/some/longer/path", sizeof(small), small, nullptr);
  EXPECT_EQ(needed, std::string("/some/longer/path").size() + 1);
  EXPECT_STREQ(small, "xyz");
  const DWORD cwdNeeded = GetCurrentDirectoryA(0, nullptr);
  std::string cwd(cwdNeeded, '\0');
  // The two results differ by one: a size query counts the terminator, while a successful call
  // returns the length without it.
  EXPECT_EQ(GetCurrentDirectoryA(cwdNeeded, cwd.data()), cwdNeeded - 1);
  char temp[MAX_PATH];
  const DWORD tempLength = GetTempPathA(MAX_PATH, temp);
  ASSERT_GT(tempLength, 0u);
  EXPECT_EQ(temp[tempLength - 1], '/');
  EXPECT_EQ(GetTempPathA(1, temp), tempLength + 1);
}

TEST(Files, DirectoriesAreCreatedOnceAndRemovedWhenEmpty) {
  TempDir dir;
  const std::string folder = dir.Path() + "\\Tangents";
  EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(folder.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), 183u);
  // Only the last part of a path is created, so a missing parent is an error.
  EXPECT_FALSE(CreateDirectoryA((dir.Path() + "\\no\\such").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  dir.Write("Tangents/cache.bin", "x");
  EXPECT_FALSE(RemoveDirectoryA(folder.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // The file call must not remove a folder; it is denied before the folder's contents matter.
  EXPECT_FALSE(DeleteFileA(folder.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(DeleteFileA((folder + "\\cache.bin").c_str()));
  EXPECT_FALSE(DeleteFileA((folder + "\\cache.bin").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(RemoveDirectoryA(folder.c_str()));
  EXPECT_EQ(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Files, MoveKeepsTheTargetUnlessAskedToReplace) {
  TempDir dir;
  dir.Write("new.txt", "new");
  dir.Write("old.txt", "old");
  // Without the replace flag an existing target makes the move fail, and both files must keep
  // their contents.
  EXPECT_FALSE(MoveFileExA((dir.Path() + "\\new.txt").c_str(), (dir.Path() + "\\old.txt").c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(ReadWholeFile(dir / "old.txt"), "old");
  EXPECT_EQ(ReadWholeFile(dir / "new.txt"), "new");
  EXPECT_TRUE(MoveFileExA((dir.Path() + "\\new.txt").c_str(), (dir.Path() + "\\old.txt").c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadWholeFile(dir / "old.txt"), "new");
  EXPECT_EQ(GetFileAttributesA((dir / "new.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  // The target name is free here, so no flag is needed.
  EXPECT_TRUE(MoveFileExA((dir / "old.txt").c_str(), (dir / "moved.txt").c_str(), 0));
  EXPECT_EQ(ReadWholeFile(dir / "moved.txt"), "new");
  EXPECT_FALSE(MoveFileExA((dir / "absent.txt").c_str(), (dir / "x.txt").c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Files, CurrentDirectoryAcceptsBackslashes) {
  TempDir dir;
  CurrentDirectory restore;
  mkdir((dir / "work").c_str(), 0755);
  ASSERT_TRUE(SetCurrentDirectoryA((dir.Path() + "\\work").c_str()));
  char buffer[4096];
  ASSERT_GT(GetCurrentDirectoryA(sizeof(buffer), buffer), 0u);
  // The last five characters are compared, which checks the folder's name and its separator
  // without relying on the path before it.
  EXPECT_EQ(std::string(buffer).substr(std::string(buffer).size() - 5), "/work");
  EXPECT_EQ(std::string(buffer).find('\\'), std::string::npos);
  // A missing folder is reported here as a missing file, not as a missing path.
  EXPECT_FALSE(SetCurrentDirectoryA((dir.Path() + "\\missing").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Files, AttributeDataGivesSizeAndTimes) {
  TempDir dir;
  dir.Write("file.txt", "twelve bytes");
  mkdir((dir / "Folder").c_str(), 0755);
  // 1 January 2000, 00:00:00.5 UTC: 125911584005000000 intervals of 100 ns since 1601.
  const timespec times[2] = {{946684800, 500000000}, {946684800, 500000000}};
  // The first element sets the access time and the second the modification time. Both are equal,
  // so the two times read back must compare as 0.
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "file.txt").c_str(), times, 0), 0);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExA((dir.Path() + "\\file.txt").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(data.nFileSizeLow, 12u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  // The high half is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
  // undefined.
  const ULONGLONG written = (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                            data.ftLastWriteTime.dwLowDateTime;
  EXPECT_EQ(written, 125911584005000000ull);
  EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &data.ftLastAccessTime), 0);

  WIN32_FILE_ATTRIBUTE_DATA later{};
  // Half a second after the first time, so the newer file time must compare as 1.
  const timespec touched[2] = {{946684801, 0}, {946684801, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "file.txt").c_str(), touched, 0), 0);
  ASSERT_TRUE(GetFileAttributesExA((dir / "file.txt").c_str(), GetFileExInfoStandard, &later));
  EXPECT_EQ(CompareFileTime(&later.ftLastWriteTime, &data.ftLastWriteTime), 1);

  ASSERT_TRUE(GetFileAttributesExA((dir / "Folder").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(data.nFileSizeLow, 0u);

  // The last row names a file that exists, so the level alone can cause its error.
  // GetFileExMaxInfoLevel marks the end of the enumeration and is not a level that can be queried.
  const struct {
    const char *name;
    std::string path;
    GET_FILEEX_INFO_LEVELS level;
    DWORD error;
  } failures[] = {
      {"MissingFile", dir / "none.txt", GetFileExInfoStandard, ERROR_FILE_NOT_FOUND},
      {"MissingFolder", dir / "none/x.txt", GetFileExInfoStandard, ERROR_PATH_NOT_FOUND},
      {"EmptyName", "", GetFileExInfoStandard, ERROR_PATH_NOT_FOUND},
      {"UnknownLevel", dir / "file.txt", GetFileExMaxInfoLevel, ERROR_INVALID_PARAMETER},
  };
  for (const auto &f : failures) {
    EXPECT_FALSE(GetFileAttributesExA(f.path.c_str(), f.level, &data)) << f.name;
    EXPECT_EQ(GetLastError(), f.error) << f.name;
  }
}

TEST(Files, HardLinksGiveAFileASecondName) {
  TempDir dir;
  dir.Write("file.txt", "shared");
  mkdir((dir / "Folder").c_str(), 0755);
  // The new name comes first and the existing file second.
  ASSERT_TRUE(CreateHardLinkA((dir.Path() + "\\second.txt").c_str(), (dir.Path() + "\\file.txt").c_str(), nullptr));
  EXPECT_EQ(ReadWholeFile(dir / "second.txt"), "shared");
  // One file under two names: a change through one shows under the other.
  dir.Write("file.txt", "changed");
  EXPECT_EQ(ReadWholeFile(dir / "second.txt"), "changed");
  // Deleting one name leaves the contents reachable through the other, as the file lasts until its
  // last name is gone.
  EXPECT_TRUE(DeleteFileA((dir / "file.txt").c_str()));
  EXPECT_EQ(ReadWholeFile(dir / "second.txt"), "changed");

  // A taken name fails even when a folder holds it, and a folder can't be given a second name. A
  // missing folder on either side gives the path error, while a missing file in an existing folder
  // gives the file error.
  const struct {
    const char *name;
    std::string link, existing;
    DWORD error;
  } failures[] = {
      {"NameTaken", dir / "Folder", dir / "second.txt", ERROR_ALREADY_EXISTS},
      {"MissingFile", dir / "third.txt", dir / "none.txt", ERROR_FILE_NOT_FOUND},
      {"MissingFolderOfTheFile", dir / "third.txt", dir / "none/x.txt", ERROR_PATH_NOT_FOUND},
      {"MissingFolderOfTheLink", dir / "none/third.txt", dir / "second.txt", ERROR_PATH_NOT_FOUND},
      {"Folder", dir / "third", dir / "Folder", ERROR_ACCESS_DENIED},
  };
  for (const auto &f : failures) {
    EXPECT_FALSE(CreateHardLinkA(f.link.c_str(), f.existing.c_str(), nullptr)) << f.name;
    EXPECT_EQ(GetLastError(), f.error) << f.name;
  }
  // The failed attempts must not leave an entry behind under the new name.
  EXPECT_EQ(GetFileAttributesA((dir / "third.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Files, WrittenThroughMovesReplaceAcrossFolders) {
  TempDir dir;
  dir.Write("a/new.txt", "new");
  dir.Write("b/old.txt", "old");
  EXPECT_TRUE(MoveFileExA((dir.Path() + "\\a\\new.txt").c_str(), (dir.Path() + "\\b\\old.txt").c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(ReadWholeFile(dir / "b/old.txt"), "new");
  EXPECT_EQ(GetFileAttributesA((dir / "a/new.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(MoveFileExA((dir / "a/new.txt").c_str(), (dir / "b/x.txt").c_str(), MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}
