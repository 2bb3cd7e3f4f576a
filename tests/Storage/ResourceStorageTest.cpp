// GCC 12 reports a false maybe-uninitialized inside std::function when it inlines the regex compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Support/TempDir.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Storage/ResourceStorage.h"

using Storage::CDiskStorage;
using Storage::CMainStorage;
using Storage::CResourceStorage;
using Storage::IStorageFile;

namespace {

// Checks CResourceStorage, which serves embedded resources as files, and CMainStorage, the shared
// chain in which those resources come first. ReadAll takes any IStorage, so one open, read and
// close step serves both, with marker strings for a name that does not open and a file that cannot
// be read. The resource names and contents are fixed expectations that the tests do not create.
// CMainStorage is a single instance, so a test that adds members has to remove them again before
// they are destroyed.
std::string ReadAll(Storage::IStorage &storage, const std::string &name) {
  IStorageFile *file = storage.Open(name);
  if (file == nullptr) return "<none>";
  std::string bytes(file->GetSize(), '\0');
  // An empty file counts as read without a call to Read, so it gives an empty string and not a
  // marker.
  const bool read = bytes.empty() || file->Read(bytes.data(), static_cast<unsigned int>(bytes.size())) != 0;
  storage.Close(file);
  return read ? bytes : "<unreadable>";
}

}  // namespace

TEST(ResourceStorage, OpensResourcesByNameWithoutCase) {
  CResourceStorage resources;
  for (const char *name : {"NewFont.fnt", "NEWFONT.FNT", "newfont.fnt"})
    EXPECT_EQ(ReadAll(resources, name), "font bytes\n") << name;
  // A resource with a number for a name is opened by its decimal digits.
  EXPECT_EQ(ReadAll(resources, "108"), "numbered resource\n");
  EXPECT_EQ(ReadAll(resources, "Missing.fnt"), "<none>");
  EXPECT_EQ(ReadAll(resources, ""), "<none>");
  // Only RT_RCDATA resources are files of the storage.
  EXPECT_EQ(ReadAll(resources, "Tuning.txt"), "<none>");
}

TEST(ResourceStorage, ResourceFilesReadInPlaceAndNeverPastTheEnd) {
  CResourceStorage resources;
  IStorageFile *file = resources.Open("NewFont.fnt");
  ASSERT_NE(file, nullptr);
  const unsigned int size = file->GetSize();
  ASSERT_EQ(size, 11u);

  const void *whole = file->GetData(size);
  ASSERT_NE(whole, nullptr);
  file->Seek(5);
  // Equal addresses show that GetData points into the resource itself and makes no copy; it also
  // leaves the position where it was.
  EXPECT_EQ(file->GetData(6), static_cast<const char *>(whole) + 5);
  EXPECT_EQ(file->Tell(), 5u);

  struct Case {
    unsigned int position, count;
    bool fits;
  };
  // The size is 11, so 5+6 just fits and 5+7 does not. Zero bytes fit at 11 but not at 12, which
  // is already past the end. In the last case 1 + 0xFFFFFFFF wraps to 0 in 32 bits, so a check
  // that compares the plain sum with the size would let it through.
  const Case cases[] = {{0, 11, true}, {5, 6, true}, {0, 16, false}, {11, 0, true}, {5, 7, false},
                        {11, 1, false}, {12, 0, false}, {1, 0xFFFFFFFFu, false}};
  for (const Case &c : cases) {
    // A read that does not fit fails before it touches the buffer, however large the count.
    char buffer[16] = {};
    file->Seek(c.position);
    EXPECT_EQ(file->Read(buffer, c.count) != 0, c.fits) << c.position << "+" << c.count;
    EXPECT_EQ(file->Tell(), c.fits ? c.position + c.count : c.position);
    // A read that succeeded has moved the position, so it is set again before GetData is tried
    // with the same case.
    file->Seek(c.position);
    EXPECT_EQ(file->GetData(c.count) != nullptr, c.fits) << c.position << "+" << c.count;
  }
  resources.Close(file);
}

TEST(ResourceStorage, FindFilesListsEveryResourceName) {
  CResourceStorage resources;
  std::vector<std::string> names;
  EXPECT_TRUE(resources.FindFiles(".*\\.xml", &names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BUMP.XML", "DIFFUSE.XML"}));

  // Whole names only, of every type, numbers as decimal text.
  names.clear();
  // Here the result tells whether a name matched, unlike CDiskStorage, which returns true for any
  // directory it can search.
  EXPECT_FALSE(resources.FindFiles("\\.xml", &names));
  EXPECT_TRUE(names.empty());
  EXPECT_TRUE(resources.FindFiles("108", &names));
  EXPECT_TRUE(resources.FindFiles("tuning\\.TXT", &names));
  // Both calls append to the same list, so the names stand in call order.
  EXPECT_EQ(names, (std::vector<std::string>{"108", "TUNING.TXT"}));
  EXPECT_TRUE(resources.FindFiles("d.*", nullptr));
  EXPECT_FALSE(resources.FindFiles("nothing.*", nullptr));
  EXPECT_FALSE(resources.FindFiles("(bad", &names));
}

TEST(MainStorage, ResourcesAreTheFirstMember) {
  CMainStorage *main = CMainStorage::Instance();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main, CMainStorage::Instance());
  EXPECT_EQ(ReadAll(*main, "newFont.FNT"), "font bytes\n");
}

TEST(MainStorage, TangentsInFrontThenResourcesThenTextures) {
  TempDir dir;
  dir.Write("Tangents/Mesh1.tbn", "tangents on disk\n");
  dir.Write("Tangents/Front.xml", "");
  dir.Write("Scene.textures/Extra.xml", "");
  // This copy must not win at any point: while the resources are in the chain they answer for the
  // name before the appended directory.
  dir.Write("Scene.textures/Mesh1.tbn", "texture dir\n");
  dir.Write("Scene.textures/Bark.dds", "bark\n");
  CDiskStorage tangents;
  tangents.SetDirectory(dir / "Tangents");
  CDiskStorage textures;
  textures.SetDirectory(dir / "Scene.textures");

  CMainStorage *main = CMainStorage::Instance();
  EXPECT_EQ(ReadAll(*main, "Mesh1.tbn"), "tangents from resources\n");
  main->AddStorage(&tangents, true);
  main->AddStorage(&textures, false);
  EXPECT_EQ(ReadAll(*main, "mesh1.tbn"), "tangents on disk\n");
  EXPECT_EQ(ReadAll(*main, "Bark.dds"), "bark\n");

  // In chain order: the front directory, the resource names in capitals, the appended directory.
  std::vector<std::string> names;
  EXPECT_TRUE(main->FindFiles(".*\\.xml", &names));
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names.front(), "Front.xml");
  // Only the two resource names in the middle are sorted, since their order is not relied on. The
  // outer two must already stand where the chain order puts them.
  std::sort(names.begin() + 1, names.end() - 1);
  EXPECT_EQ(names, (std::vector<std::string>{"Front.xml", "BUMP.XML", "DIFFUSE.XML", "Extra.xml"}));

  IStorageFile *held = main->Open("Mesh1.tbn");
  ASSERT_NE(held, nullptr);
  // The member is removed while a file from it is still open. held is not read after this, and
  // closing it later must do no harm.
  main->RemoveStorage(&tangents);
  EXPECT_EQ(ReadAll(*main, "Mesh1.tbn"), "tangents from resources\n");
  main->Close(held);
  // Both directories are local to this test while the chain lives on, so leaving either in it
  // would leave a pointer to a destroyed storage.
  main->RemoveStorage(&textures);
  EXPECT_EQ(ReadAll(*main, "Bark.dds"), "<none>");
}
