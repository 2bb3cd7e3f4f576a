// The camera-groups table: headers, comments, lock lines and the runs of digits.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Show/Scene/CameraGroupsFile.h"

// Checks the parser of the camera-groups table at two levels. The parameterised cases feed single
// strings to ParseNumbers, and the later tests pass whole lines to Parse or a file name to Load,
// then compare the group sets and the lock lists that result.
struct NumbersCase {
  const char *name;
  const char *text;
  // The numbers expected, in text order. A run too long for an int is clamped to 2147483647
  // instead of wrapping, and the number after it is still read.
  std::vector<int> numbers;
};

class Numbers : public ::testing::TestWithParam<NumbersCase> {};

TEST_P(Numbers, AreEveryRunOfDigits) { EXPECT_EQ(ParseNumbers(GetParam().text), GetParam().numbers); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Numbers,
    ::testing::Values(NumbersCase{"CommaAndBlank", "1, 5", {1, 5}}, NumbersCase{"AnySeparators", "a7b-8;;09x", {7, 8, 9}},
                      NumbersCase{"None", "no digits here", {}}, NumbersCase{"Empty", "", {}},
                      NumbersCase{"LeadingZeros", "007", {7}},
                      NumbersCase{"TooLongForAnInt", "99999999999999999999 3", {2147483647, 3}},
                      NumbersCase{"MinusIsASeparator", "-4", {4}}),
    [](const ::testing::TestParamInfo<NumbersCase> &info) { return std::string(info.param.name); });

TEST(CameraGroupsFile, ReadsTheShippedFormWithHeadersCommentsAndLockLines) {
  CameraGroupsFile file;
  // Blank lines add no empty lock, and a header behind # is ignored like other comments. "1-9"
  // gives groups 1 and 9, not the range between them, and the music line must not end up as a lock
  // of 4 and 5.
  file.Parse({"# Группы, которые не могут идти друг за другом", "", "1, 5", "", "2, 6", "3, 7", "4, 8",
              "Start groups: 1, 2, 3, 4", "#Cycled groups: 3", "# Static groups: 2", "Groups with fade: 1-9",
              "Reversive groups: 1, 2, 3, 4, 5, 6, 7, 8, 9", "Groups with music: 4, 5"});
  EXPECT_EQ(file.startGroups, (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(file.reversiveGroups, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(file.fadeGroups, (std::set<int>{1, 9}));
  EXPECT_TRUE(file.cycledGroups.empty());
  EXPECT_TRUE(file.staticGroups.empty());
  EXPECT_EQ(file.locks, (std::vector<std::vector<int>>{{1, 5}, {2, 6}, {3, 7}, {4, 8}}));
}

TEST(CameraGroupsFile, HeadersAreMatchedAtTheFirstCharacterAndCaseSensitively) {
  CameraGroupsFile file;
  // The last header has no blank after its colon and must still be recognised.
  file.Parse({" Start groups: 2", "start groups: 3", "Static groups: 4", "Static groups: 5", "Cycled groups:6"});
  EXPECT_TRUE(file.startGroups.empty());
  // A header after a blank, or in other letters, is a lock line with its numbers.
  EXPECT_EQ(file.locks, (std::vector<std::vector<int>>{{2}, {3}}));
  // Header lines of one kind add up.
  EXPECT_EQ(file.staticGroups, (std::set<int>{4, 5}));
  EXPECT_EQ(file.cycledGroups, (std::set<int>{6}));
}

// Load on a name that cannot be opened leaves the sets and locks empty, so a caller gets no groups
// and no locks.
TEST(CameraGroupsFile, AMissingFileGivesNothing) {
  CameraGroupsFile file;
  file.Load("NoSuchCameraGroups.txt");
  EXPECT_TRUE(file.startGroups.empty());
  EXPECT_TRUE(file.locks.empty());
}
