// GCC 12 reports a false maybe-uninitialized inside std::function when it inlines the regex compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "Engine/Storage/DiskStorage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Support/TempDir.h"
#include "Engine/Storage/DiskFile.h"

using Storage::CDiskStorage;
using Storage::IStorageFile;

namespace {

// Runs CDiskStorage and the files it hands out against real files in a temporary directory. SetUp
// fills that directory anew for each test and points the storage at its data folder, while
// secret.txt lies one level above, so a name that escaped the folder would find something. Content
// checks go through Read, which opens, reads and closes in one step and turns the outcome into a
// string. Tests of positions, patterns and times call the storage or the file directly.
class DiskStorage : public ::testing::Test {
protected:
  void SetUp() override {
    m_Dir.Write("data/Tree.xml", "<tree/>");
    m_Dir.Write("data/sub/Leaf.bin", "0123456789abcdefghijklmnopqrstuvwxyz");
    m_Dir.Write("secret.txt", "outside the storage");
    m_Storage.SetDirectory(m_Dir / "data");
  }

  // The two marker strings keep a name that did not open apart from a file that opened but could
  // not be read. The file is closed before either result is returned.
  std::string Read(const std::string &name) {
    IStorageFile *file = m_Storage.Open(name);
    if (file == nullptr) return "<none>";
    std::string bytes(file->GetSize(), '\0');
    const bool read = file->Read(bytes.data(), static_cast<unsigned int>(bytes.size())) != 0;
    m_Storage.Close(file);
    return read ? bytes : "<unreadable>";
  }

  TempDir m_Dir;
  CDiskStorage m_Storage;
};

}  // namespace

TEST_F(DiskStorage, OpensFilesInsideItsDirectory) {
  EXPECT_EQ(Read("Tree.xml"), "<tree/>");
  EXPECT_EQ(Read("sub\\Leaf.bin"), "0123456789abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(Read("sub/Leaf.bin"), "0123456789abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(Read("missing.xml"), "<none>");
}

TEST_F(DiskStorage, NamesCompareWithoutLetterCase) {
  EXPECT_EQ(Read("TREE.XML"), "<tree/>");
  EXPECT_EQ(Read("SUB\\leaf.BIN"), "0123456789abcdefghijklmnopqrstuvwxyz");
  // Two zeros would also compare equal here; FileTimeIsTheModificationTime is the test that shows
  // Tree.xml has a nonzero time.
  EXPECT_EQ(m_Storage.GetFileTime("tree.xml"), m_Storage.GetFileTime("Tree.xml"));
  EXPECT_EQ(Read("SUB\\missing.bin"), "<none>");
}

TEST_F(DiskStorage, SetDirectoryEndsInOneBackslash) {
  CDiskStorage storage;
  // The same folder is given bare, with a backslash and with a slash. Joined without a separator,
  // the path would end in dataTree.xml and nothing would open.
  for (const std::string &directory : {m_Dir / "data", m_Dir / "data\\", m_Dir / "data/"}) {
    storage.SetDirectory(directory);
    IStorageFile *file = storage.Open("Tree.xml");
    EXPECT_NE(file, nullptr) << directory;
    // EXPECT_NE does not end the test, so file can be null here; Close accepts that.
    storage.Close(file);
  }

  CDiskStorage none;
  none.SetDirectory("");
  std::vector<std::string> names;
  EXPECT_EQ(none.Open("Tree.xml"), nullptr);
  // Dropping the first character turns a path such as /tmp/a into tmp/a/secret.txt, a relative
  // name that would reach the file if an empty directory were taken as the root.
  EXPECT_EQ(none.Open(m_Dir.Path().substr(1) + "/secret.txt"), nullptr);
  EXPECT_FALSE(none.FindFiles(".*", &names));
  EXPECT_TRUE(names.empty());
}

TEST_F(DiskStorage, RefusesNamesThatLeaveTheDirectory) {
  const std::string absolute = m_Dir / "secret.txt";
  // Covers steps to the parent, rooted and drive names, the empty name, folders and wildcards.
  // "sub\\.." only leads back to the directory itself and is refused as well. The last entry gives
  // its length, 10, so that the zero byte and the x after it stay in the string; cut at the zero
  // it would read Tree.xml, which exists.
  const std::string refused[] = {
      "..\\secret.txt", "../secret.txt", "sub\\..\\..\\secret.txt", "sub/../../secret.txt", "..",
      absolute,         "\\secret.txt",  "/secret.txt",             "C:\\secret.txt",       "c:secret.txt",
      "sub\\..",        "",              "sub",                     "sub\\",               "*.xml",
      "Tree.xm?",       std::string("Tree.xml\0x", 10),
  };
  for (const std::string &name : refused) {
    EXPECT_EQ(m_Storage.Open(name), nullptr) << name;
    EXPECT_EQ(m_Storage.GetFileTime(name), 0u) << name;
  }
  // Dots inside a name are only part of the name.
  m_Dir.Write("data/..hidden..", "dots");
  EXPECT_EQ(Read("..hidden.."), "dots");
}

TEST_F(DiskStorage, FindFilesMatchesWholeNamesWithoutCase) {
  m_Dir.Write("data/LOUD.XML", "");
  m_Dir.Write("data/notes.xml.bak", "");
  std::vector<std::string> names;
  EXPECT_TRUE(m_Storage.FindFiles(".*\\.xml", &names));
  // Sorted because the test does not rely on the order in which a directory lists its entries.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"LOUD.XML", "Tree.xml"}));

  names.clear();
  // A search inside names would find this in all three .xml names. Matching whole names finds
  // none, and the call still returns true.
  EXPECT_TRUE(m_Storage.FindFiles("\\.xml", &names));
  EXPECT_TRUE(names.empty());

  // Folders and the "." and ".." entries are listed like files.
  names.clear();
  EXPECT_TRUE(m_Storage.FindFiles("\\.*|SUB", &names));
  std::sort(names.begin(), names.end());
  // The folder comes back as it is spelled on disk, not as the pattern spells it.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "sub"}));
}

TEST_F(DiskStorage, FindFilesInEmptyAndMissingDirectories) {
  TempDir empty;
  CDiskStorage storage;
  storage.SetDirectory(empty.Path());
  std::vector<std::string> names;
  EXPECT_TRUE(storage.FindFiles(".*\\.xml", &names));
  EXPECT_TRUE(names.empty());
  // The list is optional. The result tells whether the directory could be searched, not whether a
  // name matched, so an empty folder gives true and the missing one below gives false.
  EXPECT_TRUE(storage.FindFiles(".*\\.xml", nullptr));

  storage.SetDirectory(empty / "missing");
  EXPECT_FALSE(storage.FindFiles(".*", &names));
  EXPECT_FALSE(storage.FindFiles(".*", nullptr));
  EXPECT_TRUE(names.empty());
}

TEST_F(DiskStorage, BadPatternFindsNothing) {
  std::vector<std::string> names;
  // An invalid expression neither throws nor fails the call here, whereas CResourceStorage returns
  // false for one.
  EXPECT_TRUE(m_Storage.FindFiles("([unclosed", &names));
  EXPECT_TRUE(names.empty());
}

TEST_F(DiskStorage, FileTimeIsTheModificationTime) {
  const unsigned int time = m_Storage.GetFileTime("Tree.xml");
  // The exact time depends on when SetUp wrote the file, so only a lower bound is checked.
  EXPECT_GT(time, 1600000000u);
  EXPECT_EQ(m_Storage.GetFileTime("missing.xml"), 0u);
}

TEST_F(DiskStorage, DiskFileReadsSeeksAndPeeks) {
  IStorageFile *file = m_Storage.Open("sub\\Leaf.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetSize(), 36u);

  char head[4] = {};
  ASSERT_TRUE(file->Read(head, 4));
  EXPECT_EQ(std::string(head, 4), "0123");
  EXPECT_EQ(file->Tell(), 4u);

  // GetData copies the next bytes and leaves the position alone.
  const void *peek = file->GetData(16);
  ASSERT_NE(peek, nullptr);
  EXPECT_EQ(std::string(static_cast<const char *>(peek), 16), "456789abcdefghij");
  EXPECT_EQ(file->Tell(), 4u);
  file->ReleaseData();

  file->Seek(30);
  // Size and position must not disturb each other: asking for the size after a seek still gives
  // the whole 36 bytes, and the position stays at 30.
  EXPECT_EQ(file->GetSize(), 36u);
  EXPECT_EQ(file->Tell(), 30u);
  // Past the end: no data is handed out, and a short read fails.
  EXPECT_EQ(file->GetData(16), nullptr);
  EXPECT_EQ(file->Tell(), 30u);
  char tail[16] = {};
  // Only 6 bytes remain after position 30, so a read of 16 fails as a whole, while a read of 0
  // bytes succeeds even after that failure.
  EXPECT_FALSE(file->Read(tail, sizeof(tail)));
  EXPECT_TRUE(file->Read(tail, 0));
  m_Storage.Close(file);
  m_Storage.Close(nullptr);
}
