// Name patterns: the ECMAScript forms the name lists use, matched whole, agreeing with the standard library's
// matcher, and in time linear in the name whatever the pattern.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "../Support/ParamName.h"
#include "Engine/Graphics/EffectObjects/NamePattern.h"

namespace {

struct MatchCase {
  const char *pattern;
  const char *name;
  bool matches;
};

class NamePatternMatch : public ::testing::TestWithParam<MatchCase> {};

// Both matchers are held to the same expected value, so a row fails if either one differs from it.
// Each pattern must also be valid for std::regex, whose constructor throws on a bad one.
TEST_P(NamePatternMatch, MatchesTheWholeNameAsTheStandardMatcherDoes) {
  const MatchCase &c = GetParam();
  CNamePattern pattern;
  std::string error;
  ASSERT_TRUE(pattern.Compile(c.pattern, &error)) << error;
  EXPECT_EQ(pattern.FullMatch(c.name), c.matches);
  EXPECT_EQ(std::regex_match(std::string(c.name), std::regex(c.pattern, std::regex::ECMAScript)), c.matches);
}

// Some rows rest on a fine point: "a.c" fails on "a\nc" because a dot does not match a line break,
// "a|" matches an empty name through its empty second branch, and "a{2}b{0,}c{1,2}" takes "aacc"
// with no b at all but leaves a third c over in "aaccc". Patterns occur more than once, so the
// index in front keeps the generated test names unique, which the test library requires.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamePatternMatch,
    ::testing::Values(MatchCase{"Water.*", "Water_01", true}, MatchCase{"Water.*", "Big_Water", false},
                      MatchCase{"Rock01", "Rock01", true}, MatchCase{"Rock01", "Rock012", false},
                      MatchCase{"Bubble_[0-9]+", "Bubble_12", true}, MatchCase{"Bubble_[0-9]+", "Bubble_12a", false},
                      MatchCase{"Bubble_[0-9]+", "bubble_1", false}, MatchCase{"Bubble_[0-9]+", "Bubble_", false},
                      MatchCase{"Dummy_Firefly\\d+", "Dummy_Firefly07", true},
                      MatchCase{".*Imposter", "Tree_Imposter", true}, MatchCase{".*Imposter", "Imposter2", false},
                      MatchCase{"(Tree|Bush)_\\w{2,3}", "Bush_a1", true}, MatchCase{"(Tree|Bush)_\\w{2,3}", "Tree_abcd", false},
                      MatchCase{"(?:ab)*c?", "ababc", true}, MatchCase{"(?:ab)*c?", "abac", false},
                      MatchCase{"[^_]+_x", "abc_x", true}, MatchCase{"[^_]+_x", "a_b_x", false},
                      MatchCase{"a.c", "a\nc", false}, MatchCase{"^Halo_(.*?)_[0-9]+$", "Halo_Candle_01", true},
                      MatchCase{"a{2}b{0,}c{1,2}", "aacc", true}, MatchCase{"a{2}b{0,}c{1,2}", "aaccc", false},
                      MatchCase{"[a\\-z]+", "a-z", true}, MatchCase{"x\\.y", "x.y", true}, MatchCase{"x\\.y", "xzy", false},
                      MatchCase{"", "", true}, MatchCase{"", "a", false}, MatchCase{"a|", "", true},
                      MatchCase{"(a*)*b", "aaab", true}, MatchCase{"[\\d_]+", "1_2", true}),
    [](const auto &info) { return std::to_string(info.index) + "_" + ParamName(info.param.pattern, 24); });

// The reason is a fragment looked for anywhere in the error text, so the wording around it can
// change freely.
struct BadCase {
  const char *pattern;
  const char *reason;
};

class NamePatternRefused : public ::testing::TestWithParam<BadCase> {};

// After a failed Compile the pattern must match nothing, not even the empty name. A pattern that
// fell back to an empty program would match that name, as the row with an empty pattern in the
// matching cases shows.
TEST_P(NamePatternRefused, IsRefusedWithAReasonAndMatchesNothing) {
  CNamePattern pattern;
  std::string error;
  EXPECT_FALSE(pattern.Compile(GetParam().pattern, &error));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  EXPECT_FALSE(pattern.IsValid());
  EXPECT_FALSE(pattern.FullMatch(""));
}

// The tests are named by index alone, since test names may hold only letters, digits and
// underscores. In "a**" the first star is fine and the second has nothing to repeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamePatternRefused,
    ::testing::Values(BadCase{"Water[", "unmatched '['"}, BadCase{"(Water", "unmatched '('"},
                      BadCase{"Water)", "unmatched ')'"}, BadCase{"*Water", "nothing to repeat"},
                      BadCase{"a**", "nothing to repeat"}, BadCase{"a{3,1}", "out of order"},
                      BadCase{"[z-a]", "out of order"}, BadCase{"(a)\\1", "back-references"},
                      BadCase{"a(?=b)", "look-arounds"}, BadCase{"\\bword", "word boundaries"},
                      BadCase{"a\\", "trailing backslash"}, BadCase{"a{2000}", "too large"},
                      BadCase{"\\q", "unknown escape"}),
    [](const auto &info) { return std::to_string(info.index); });

// Patterns that make a backtracking matcher take exponential time finish at once: each byte of the name is read
// once against a bounded set of states.
TEST(NamePattern, NestedRepeatsOverALongNameFinish) {
  // The name holds only the letter a, while each pattern in the loop ends in a b or c. A matcher
  // that backtracks would try every way of splitting the run before giving up.
  const std::string name(20000, 'a');
  for (const char *text : {"(a+)+b", "(a|a)*b", "(a*)*(a*)*(a*)*c", "(.*a){20}b"}) {
    CNamePattern pattern;
    // A null error pointer is allowed: the caller then learns only whether the pattern compiled.
    ASSERT_TRUE(pattern.Compile(text, nullptr)) << text;
    EXPECT_FALSE(pattern.FullMatch(name)) << text;
  }
  // The same long name also has to succeed, which shows that the refusals above come from the
  // missing last letter and not from the length of the name.
  CNamePattern pattern;
  ASSERT_TRUE(pattern.Compile("(a+)+", nullptr));
  EXPECT_TRUE(pattern.FullMatch(name));
}

TEST(NamePattern, OverlongPatternsAndHugeProgramsAreRefused) {
  CNamePattern pattern;
  std::string error;
  // One character above the limit, and otherwise a plain literal that would compile.
  EXPECT_FALSE(pattern.Compile(std::string(CNamePattern::MaxPatternLength + 1, 'a'), &error));
  EXPECT_NE(error.find("longer than"), std::string::npos);
  // The text is short and a count of 1000 is accepted by itself, but the nested counts multiply to
  // 1000 × 1000 × 1000, a thousand million copies of one letter. The limit therefore has to apply
  // to the expanded size as well as to the text and to single counts.
  EXPECT_FALSE(pattern.Compile("((a{1000}){1000}){1000}", &error));
  EXPECT_NE(error.find("too complex"), std::string::npos);
}

}  // namespace
