// GCC 12 reports a false maybe-uninitialized inside std::function when it inlines the regex compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "Engine/Storage/MetaStorage.h"

#include <gtest/gtest.h>

#include "FakeStorage.h"

using Storage::CMetaStorage;
using Storage::IStorageFile;

// Checks how CMetaStorage makes several storages answer as one, using CFakeStorage members whose
// open files and calls can be inspected. Each chain is built with AddStorage, whose flag puts the
// new member in front when true and at the end when false, and is then asked to open, find or date
// files. The tests also cover ownership: a file goes back to the member that opened it, and
// removing a member closes the files it has open. Members are declared before their chain and so
// outlive it.
TEST(MetaStorage, FirstMemberInChainOrderWins) {
  CFakeStorage front({{"shared.txt", "front"}});
  CFakeStorage back({{"shared.txt", "back"}, {"only-back.txt", "back only"}});
  CMetaStorage chain;
  chain.AddStorage(&back, false);
  chain.AddStorage(&front, true);

  IStorageFile *shared = chain.Open("shared.txt");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(Contents(shared), "front");
  // back holds shared.txt too, so a count of 0 shows that the search stopped at the first hit.
  EXPECT_EQ(back.OpenCount(), 0u);
  IStorageFile *onlyBack = chain.Open("only-back.txt");
  ASSERT_NE(onlyBack, nullptr);
  EXPECT_EQ(Contents(onlyBack), "back only");
  EXPECT_EQ(chain.Open("nowhere.txt"), nullptr);

  // Closing through the chain reaches the member that opened each file.
  chain.Close(shared);
  chain.Close(onlyBack);
  EXPECT_EQ(front.OpenCount(), 0u);
  EXPECT_EQ(back.OpenCount(), 0u);
}

TEST(MetaStorage, AppendedMembersComeAfter) {
  CFakeStorage first({{"a", "first"}});
  CFakeStorage second({{"a", "second"}});
  CMetaStorage chain;
  chain.AddStorage(&first, false);
  chain.AddStorage(&second, false);
  IStorageFile *file = chain.Open("a");
  EXPECT_EQ(Contents(file), "first");
  chain.Close(file);
}

TEST(MetaStorage, RemovingAStorageClosesItsOpenFilesAndUncoversTheNext) {
  CFakeStorage tangents({{"mesh1.tbn", "from disk"}});
  CFakeStorage resources({{"mesh1.tbn", "from resources"}, {"other.bin", "other"}});
  CMetaStorage chain;
  chain.AddStorage(&resources, false);
  chain.AddStorage(&tangents, true);

  IStorageFile *a = chain.Open("mesh1.tbn");
  // A second open of the same name gives a second file, and the removal below has to close both.
  IStorageFile *b = chain.Open("mesh1.tbn");
  IStorageFile *other = chain.Open("other.bin");
  EXPECT_EQ(Contents(a), "from disk");
  EXPECT_EQ(tangents.OpenCount(), 2u);

  chain.RemoveStorage(&tangents);
  EXPECT_EQ(tangents.OpenCount(), 0u);
  EXPECT_TRUE(resources.IsOpen(other));

  IStorageFile *again = chain.Open("mesh1.tbn");
  EXPECT_EQ(Contents(again), "from resources");
  // Closed before the old pointers are tried below: the new file may have been given the address a
  // or b had, and the chain could not tell them apart.
  chain.Close(again);
  chain.Close(other);
  EXPECT_EQ(resources.OpenCount(), 0u);
  // The removed files are forgotten: closing them through the chain again does nothing.
  const int closes = tangents.CloseCalls();
  chain.Close(a);
  chain.Close(b);
  EXPECT_EQ(tangents.CloseCalls(), closes);
}

TEST(MetaStorage, RemoveTakesOnlyTheFirstOccurrence) {
  CFakeStorage twice({{"x", "twice"}});
  CFakeStorage middle({{"x", "middle"}});
  CMetaStorage chain;
  chain.AddStorage(&twice, false);
  chain.AddStorage(&middle, false);
  chain.AddStorage(&twice, false);
  // The chain twice, middle, twice becomes middle, twice. Had both entries gone, the last open of
  // "x" after middle is removed would find nothing.
  chain.RemoveStorage(&twice);
  IStorageFile *file = chain.Open("x");
  EXPECT_EQ(Contents(file), "middle");
  chain.Close(file);
  chain.RemoveStorage(&middle);
  file = chain.Open("x");
  EXPECT_EQ(Contents(file), "twice");
  chain.Close(file);

  // Not a member: nothing happens.
  CFakeStorage stranger({});
  chain.RemoveStorage(&stranger);
  EXPECT_NE((file = chain.Open("x")), nullptr);
  chain.Close(file);
}

TEST(MetaStorage, CloseOfAFileTheChainDidNotHandOutLeavesItOpen) {
  CFakeStorage member({{"f", "bytes"}});
  CMetaStorage chain;
  chain.AddStorage(&member, false);
  IStorageFile *direct = member.Open("f");
  chain.Close(direct);
  EXPECT_TRUE(member.IsOpen(direct));
  // CFakeStorage counts even calls for files it does not own, so 0 shows that the chain did not
  // pass the request on at all.
  EXPECT_EQ(member.CloseCalls(), 0);
  chain.Close(nullptr);
  member.Close(direct);
}

TEST(MetaStorage, FindFilesAsksEveryMemberInOrder) {
  CFakeStorage first({{"A.XML", ""}, {"b.txt", ""}}, false);
  CFakeStorage second({{"a.xml", ""}, {"c.xml", ""}}, true);
  CFakeStorage third({{"A.XML", ""}}, false);
  CMetaStorage chain;
  chain.AddStorage(&first, false);
  chain.AddStorage(&second, false);
  chain.AddStorage(&third, false);

  std::vector<std::string> names;
  EXPECT_TRUE(chain.FindFiles(".*\\.xml", &names));
  // The lists are joined without sorting or removing duplicates: A.XML from first, a.xml and c.xml
  // from second, A.XML again from third. Names from first and third count although both return
  // false.
  EXPECT_EQ(names, (std::vector<std::string>{"A.XML", "a.xml", "c.xml", "A.XML"}));
  EXPECT_EQ(first.FindCalls(), 1);
  // third is asked even though second has already returned true.
  EXPECT_EQ(third.FindCalls(), 1);

  CMetaStorage none;
  none.AddStorage(&first, false);
  none.AddStorage(&third, false);
  // One true from a member makes the chain's result true; with only false answers, or no members,
  // it is false, even where names match.
  EXPECT_FALSE(none.FindFiles(".*", nullptr));
  EXPECT_FALSE(CMetaStorage().FindFiles(".*", nullptr));
}

TEST(MetaStorage, FileTimeIsTheFirstNonzeroAnswer) {
  CFakeStorage without({{"f", ""}}, true, 0);
  CFakeStorage with({{"f", ""}}, true, 1234);
  CFakeStorage later({{"f", ""}}, true, 9999);
  CMetaStorage chain;
  EXPECT_EQ(chain.GetFileTime("f"), 0u);
  chain.AddStorage(&without, false);
  chain.AddStorage(&with, false);
  chain.AddStorage(&later, false);
  // The first member has the file but reports 0, so the search moves on, takes 1234 and does not
  // get to 9999.
  EXPECT_EQ(chain.GetFileTime("f"), 1234u);
  EXPECT_EQ(chain.GetFileTime("g"), 0u);
}
