/*
 * Builds packs in memory, mounts them from a fake disk and checks which keys they offer, what
 * those keys open to and when the pack file is closed. OpenText and Keys are the two views the
 * tests take of a mounted pack. Packs that should mount come mostly from PackBuilder::Build, while
 * CraftedPacks writes its indexes field by field so that they can claim more than the bytes
 * present. The fake disk's open count shows whether a later mount, a refusal or the destructor
 * gave the pack file back.
 */
#include "Engine/Storage/SSSFileStorage.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Support/LogMark.h"
#include "FakeStorage.h"
#include "PackBuilder.h"

namespace {

using Storage::CSSSFileStorage;

// The "<null>" answer keeps a missing key apart from an entry without bytes, which gives "". The
// file goes back through the pack that opened it.
std::string OpenText(CSSSFileStorage &pack, const std::string &key) {
  Storage::IStorageFile *file = pack.Open(key);
  if (file == nullptr) return "<null>";
  const std::string text = Contents(file);
  pack.Close(file);
  return text;
}

// The pattern ".*" matches every key. The expected lists are in sorted order, not in the order of
// the index: "Fire" comes before "Fire+light" although the index lists the light first.
std::vector<std::string> Keys(CSSSFileStorage &pack) {
  std::vector<std::string> keys;
  pack.FindFiles(".*", &keys);
  return keys;
}

// A tag as the index stores it, and the whole key expected for an entry named "Owl" that carries
// it.
struct TagCase {
  const char *tag;
  const char *key;
};

class SSSFileStorageTagTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(SSSFileStorageTagTest, TagGivesTheKeysCategoryExactly) {
  // The disk is declared before the pack, so it is destroyed after it and still exists when the
  // pack's destructor closes its file.
  CFakeStorage disk({{"Scene.pack", PackBuilder::Build({{"Owl", GetParam().tag, "owl data"}})}});
  CSSSFileStorage pack;
  ASSERT_TRUE(pack.Mount(&disk, "Scene.pack"));
  EXPECT_EQ(Keys(pack), std::vector<std::string>{GetParam().key});
  EXPECT_EQ(OpenText(pack, GetParam().key), "owl data");
}

// A known tag adds "+" and its category to the name. Tags are compared whole and with their case,
// so "go", "Go", "GOX", the unknown "Z" and the empty tag all leave the bare name "Owl".
INSTANTIATE_TEST_SUITE_P(Tags, SSSFileStorageTagTest,
                         ::testing::Values(TagCase{"GO", "Owl+object"}, TagCase{"C", "Owl+camera"},
                                           TagCase{"L", "Owl+light"}, TagCase{"M", "Owl+material"},
                                           TagCase{"Env", "Owl+environment"}, TagCase{"Z", "Owl"},
                                           TagCase{"go", "Owl"}, TagCase{"Go", "Owl"}, TagCase{"GOX", "Owl"},
                                           TagCase{"", "Owl"}));

// Three entries give two keys: the second "Fire+light" replaces the first, while the untagged
// "Fire" is a key of its own and replaces nothing.
TEST(SSSFileStorageTest, LaterEntryOfTheSameKeyWins) {
  CFakeStorage disk({{"p", PackBuilder::Build({{"Fire", "L", "first"}, {"Fire", "L", "second"}, {"Fire", "", "plain"}})}});
  CSSSFileStorage pack;
  ASSERT_TRUE(pack.Mount(&disk, "p"));
  EXPECT_EQ(Keys(pack), (std::vector<std::string>{"Fire", "Fire+light"}));
  EXPECT_EQ(OpenText(pack, "Fire+light"), "second");
  EXPECT_EQ(OpenText(pack, "Fire"), "plain");
}

// Open needs the full key with its category and its exact case, unlike FindFiles, which ignores
// case. Close must also accept the null that a failed Open returns.
TEST(SSSFileStorageTest, KeysAreExactAndMissingOnesOpenAsNull) {
  CFakeStorage disk({{"p", PackBuilder::Build({{"Owl", "GO", "x"}})}});
  CSSSFileStorage pack;
  ASSERT_TRUE(pack.Mount(&disk, "p"));
  EXPECT_EQ(pack.Open("Owl"), nullptr);
  EXPECT_EQ(pack.Open("owl+object"), nullptr);
  pack.Close(nullptr);
}

// FindFiles appends to the list and returns whether anything matched, so "kept" stays in front in
// both calls. With a null list only the answer is given.
TEST(SSSFileStorageTest, FindWithoutMatchLeavesTheListAndWithoutListAnswersOnly) {
  CFakeStorage disk({{"p", PackBuilder::Build({{"Owl", "GO", "x"}, {"Fox", "GO", "y"}, {"Sky", "Env", "z"}})}});
  CSSSFileStorage pack;
  ASSERT_TRUE(pack.Mount(&disk, "p"));
  std::vector<std::string> keys{"kept"};
  EXPECT_FALSE(pack.FindFiles("Bat.*", &keys));
  EXPECT_EQ(keys, std::vector<std::string>{"kept"});
  EXPECT_TRUE(pack.FindFiles(".*\\+OBJECT", &keys)) << "matched as the other storages match, case ignored";
  EXPECT_EQ(keys, (std::vector<std::string>{"kept", "Fox+object", "Owl+object"}));
  EXPECT_TRUE(pack.FindFiles("Sky.*", nullptr));
}

TEST(SSSFileStorageTest, EntryFileReadsSeeksAndRefusesToReadPastItsEnd) {
  CFakeStorage disk({{"p", PackBuilder::Build({{"Owl", "GO", "abcdef"}, {"Empty", "M", ""}})}});
  CSSSFileStorage pack;
  ASSERT_TRUE(pack.Mount(&disk, "p"));
  Storage::IStorageFile *file = pack.Open("Owl+object");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetSize(), 6u);
  char bytes[8] = {};
  EXPECT_TRUE(file->Read(bytes, 4));
  EXPECT_EQ(std::string(bytes, 4), "abcd");
  EXPECT_EQ(file->Tell(), 4u);
  // GetData gives the bytes at the current position without moving it: Tell is still 4 afterwards,
  // where a Read of 2 would have left 6.
  EXPECT_EQ(std::string(static_cast<const char *>(file->GetData(2)), 2), "ef");
  // A read is done whole or not at all: from position 4 of 6, asking for 3 bytes fails and the
  // position stays at 4.
  EXPECT_FALSE(file->Read(bytes, 3)) << "only two bytes are left";
  EXPECT_EQ(file->GetData(3), nullptr);
  EXPECT_EQ(file->Tell(), 4u);
  file->Seek(1);
  // Reading right up to the end is allowed: position 1 plus 5 bytes is exactly the size of 6.
  EXPECT_TRUE(file->Read(bytes, 5));
  EXPECT_EQ(std::string(bytes, 5), "bcdef");
  pack.Close(file);
  EXPECT_EQ(OpenText(pack, "Empty+material"), "");
}

TEST(SSSFileStorageTest, EmptyIndexMountsWithNoKeysAndMissingPackIsFalse) {
  std::string pack0;
  // The smallest index that mounts: a size of 2, covering only the 16-bit entry count, which is 0.
  PackBuilder::U32(pack0, 2);
  PackBuilder::U16(pack0, 0);
  CFakeStorage disk({{"empty", pack0}});
  CSSSFileStorage pack;
  EXPECT_TRUE(pack.Mount(&disk, "empty"));
  EXPECT_TRUE(Keys(pack).empty());
  // Mounting drops the earlier pack before the new one is known to open, so even a failed mount
  // leaves nothing open.
  EXPECT_FALSE(pack.Mount(&disk, "missing"));
  EXPECT_EQ(disk.OpenCount(), 0u) << "the first pack is closed by the second mount";
}

TEST(SSSFileStorageTest, SecondMountClosesTheFirstPackAndDestructionTheLast) {
  CFakeStorage disk({{"a", PackBuilder::Build({{"Owl", "GO", "a"}})}, {"b", PackBuilder::Build({{"Fox", "GO", "b"}})}});
  {
    // The inner block ends the pack's life while the disk is still there to be asked for its open
    // count.
    CSSSFileStorage pack;
    ASSERT_TRUE(pack.Mount(&disk, "a"));
    ASSERT_TRUE(pack.Mount(&disk, "b"));
    EXPECT_EQ(disk.OpenCount(), 1u);
    EXPECT_EQ(Keys(pack), std::vector<std::string>{"Fox+object"}) << "the first pack's keys are gone";
  }
  EXPECT_EQ(disk.OpenCount(), 0u);
}

// Packs whose index claims more than the pack holds: every one is refused before anything is read beyond it.
struct CraftedCase {
  // Names the case in the failure trace; it plays no part in the pack.
  const char *what;
  std::string bytes;
};

// Prefixes the index with its true size, so that only the fields inside the index are wrong. The
// tail lands right behind the index, where entry contents go.
std::string Crafted(const std::string &index, const std::string &tail = std::string()) {
  std::string pack;
  PackBuilder::U32(pack, static_cast<std::uint32_t>(index.size()));
  return pack + index + tail;
}

std::vector<CraftedCase> CraftedPacks() {
  std::vector<CraftedCase> cases;
  // The explicit length keeps the zero byte, at which a plain string literal would end. Two bytes
  // cannot hold the 4-byte index size.
  cases.push_back({"shorter than the index size", std::string("\x02\x00", 2)});
  std::string huge;
  // In 32-bit arithmetic this size plus the 4 bytes of its own field wraps to 3, which would seem
  // to fit the 6-byte pack.
  PackBuilder::U32(huge, 0xffffffffu);
  cases.push_back({"index size past the pack", huge + std::string("\x01\x00", 2)});
  cases.push_back({"index without its count", Crafted("")});
  std::string twoEntries;
  PackBuilder::U16(twoEntries, 2);
  PackBuilder::Text(twoEntries, "Owl");
  PackBuilder::Text(twoEntries, "GO");
  // Offsets count from the start of the pack: 4 for the index size, 2 for the count, 5 for "Owl"
  // and 4 for "GO" with their 2-byte lengths, and 8 for the two numbers, 23 in all. That is the
  // first byte of the tail, so this entry is sound and only the count of 2 is wrong.
  PackBuilder::U32(twoEntries, 4 + 2 + 5 + 4 + 8);
  PackBuilder::U32(twoEntries, 0);
  cases.push_back({"count above the entries", Crafted(twoEntries, std::string("\x01\x00\x00\x00x", 5))});
  std::string longName;
  PackBuilder::U16(longName, 1);
  PackBuilder::U16(longName, 0xffff);
  longName += "Owl";
  cases.push_back({"name length past the index", Crafted(longName)});
  std::string farOffset;
  PackBuilder::U16(farOffset, 1);
  PackBuilder::Text(farOffset, "Owl");
  PackBuilder::Text(farOffset, "GO");
  PackBuilder::U32(farOffset, 0x7ffffff0u);
  PackBuilder::U32(farOffset, 0);
  cases.push_back({"offset past the pack", Crafted(farOffset)});
  std::string wrapOffset = farOffset;
  // Overwrites the four offset bytes, which follow the count (2), the name (5) and the tag (4).
  // Lowest byte first they read 0xfffffffe, and adding the 4 bytes of a content length to that
  // wraps to 2 in 32 bits.
  wrapOffset[2 + 5 + 4] = '\xfe';
  wrapOffset[2 + 5 + 4 + 1] = '\xff';
  wrapOffset[2 + 5 + 4 + 2] = '\xff';
  wrapOffset[2 + 5 + 4 + 3] = '\xff';
  cases.push_back({"offset that wraps around", Crafted(wrapOffset)});
  std::string longContent;
  PackBuilder::U16(longContent, 1);
  PackBuilder::Text(longContent, "Owl");
  PackBuilder::Text(longContent, "GO");
  PackBuilder::U32(longContent, 4 + 2 + 5 + 4 + 8);
  PackBuilder::U32(longContent, 0);
  // The content claims 0x40 (64) bytes but only 3 follow. The literal is split because "abc" are
  // hex digits and would otherwise be taken into the last escape.
  cases.push_back({"content length past the pack", Crafted(longContent, std::string("\x40\x00\x00\x00" "abc", 7))});
  return cases;
}

TEST(SSSFileStorageTest, CraftedIndexIsRefusedAndThePackClosed) {
  for (const CraftedCase &crafted : CraftedPacks()) {
    SCOPED_TRACE(crafted.what);
    // Taken anew for each case, so the message of an earlier case cannot satisfy the check of this
    // one.
    LogMark log;
    CFakeStorage disk({{"bad", crafted.bytes}});
    CSSSFileStorage pack;
    EXPECT_FALSE(pack.Mount(&disk, "bad"));
    EXPECT_EQ(disk.OpenCount(), 0u);
    EXPECT_TRUE(Keys(pack).empty());
    EXPECT_TRUE(log.Has("FAILED to read the index of the pack \"bad\""));
  }
}

// A refused index must also drop the keys of the pack mounted before it, or Open would find a key
// whose pack file is already closed.
TEST(SSSFileStorageTest, RefusedMountLeavesNoEarlierPackBehind) {
  CFakeStorage disk({{"good", PackBuilder::Build({{"Owl", "GO", "a"}})}, {"bad", CraftedPacks()[0].bytes}});
  CSSSFileStorage pack;
  ASSERT_TRUE(pack.Mount(&disk, "good"));
  EXPECT_FALSE(pack.Mount(&disk, "bad"));
  EXPECT_EQ(pack.Open("Owl+object"), nullptr);
  EXPECT_EQ(disk.OpenCount(), 0u);
}

}  // namespace
