/*
 * Exercises the tuning data in memory: dotted names lead through branches to leaves, and a leaf
 * holds one description and one or more values. A value reads its limits, type and candidates
 * through a pointer to the description, so a change there shows at once. The program keeps raw
 * float pointers from GetValuePtr, hence the checks that addresses survive growth, removal and a
 * reload. The later tests cover stepping, line counts, filter state and change detection, mostly
 * without the parser.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Tuning/TuningControl.h"
#include "../Support/ParamName.h"
#include "TuningTestSupport.h"

using Desc = TuningControl::ParameterDescription;
using Type = TuningControl::ValueType;

TEST(TuningTree, GetValuePtrCreatesWithDefaultOnceAndKeepsTheAddress) {
  TuningControl tuning;
  float *first = tuning.GetValuePtr("A.B", 5.0f);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, 5.0f);
  ASSERT_NE(tuning.Root().FindBranch("A"), nullptr);
  const TuningControl::CLeaf *leaf = tuning.Root().FindBranch("A")->FindLeaf("B");
  ASSERT_NE(leaf, nullptr);
  // The default goes into value only. loadedValue stays 0, so a default is not taken for something
  // that was loaded.
  EXPECT_EQ(leaf->Value(0).loadedValue, 0.0f);
  EXPECT_TRUE(leaf->Value(0).used);

  // The second default is ignored because the entry exists: the result is still 5, at the same
  // address.
  float *second = tuning.GetValuePtr("A.B", 9.0f);
  EXPECT_EQ(second, first);
  EXPECT_EQ(*second, 5.0f);
}

TEST(TuningTree, LookupsCreateMissingPartsWithoutMarkingUse) {
  TuningControl tuning;
  EXPECT_FALSE(tuning.Exists("X.Y.Z"));
  TuningControl::CLeaf &leaf = tuning.FindOrCreate("X.Y.Z");
  EXPECT_TRUE(tuning.Exists("X.Y.Z"));
  EXPECT_FALSE(tuning.Exists("X.Y"));    // a branch is not a parameter
  EXPECT_FALSE(tuning.Exists("X.Y.Q"));
  EXPECT_FALSE(tuning.Exists("X.Y.Q"));  // asking created nothing
  // Still one leaf below Y, so the questions about X.Y.Q left nothing behind.
  EXPECT_EQ(tuning.Root().FindBranch("X")->FindBranch("Y")->Leaves().size(), 1u);
  EXPECT_EQ(leaf.ValueCount(), 1u);
  EXPECT_EQ(leaf.Value(0).value, 0.0f);
  EXPECT_FALSE(leaf.Value(0).used);
  EXPECT_EQ(&tuning.FindOrCreate("X.Y.Z"), &leaf);

  // Hidden first, so that the last check shows Use bringing the leaf back into view as well as
  // marking its first value used.
  leaf.Hide();
  TuningControl::CValue &used = tuning.Use("X.Y.Z");
  EXPECT_EQ(&used, &leaf.Value(0));
  EXPECT_TRUE(used.used);
  EXPECT_FALSE(leaf.IsHidden());
}

TEST(TuningTree, NamesAreExactAndEmptyPartsAreNames) {
  TuningControl tuning;
  // The two dots give three parts, A, an empty name and B, so the leaf B sits in a branch whose
  // name is empty.
  tuning.FindOrCreate("A..B");
  const TuningControl::CBranch *a = tuning.Root().FindBranch("A");
  ASSERT_NE(a, nullptr);
  const TuningControl::CBranch *empty = a->FindBranch("");
  ASSERT_NE(empty, nullptr);
  EXPECT_NE(empty->FindLeaf("B"), nullptr);

  tuning.FindOrCreate("fog");
  EXPECT_FALSE(tuning.Exists("Fog"));
  EXPECT_TRUE(tuning.Exists("fog"));
  // A leaf and a branch of one name live side by side.
  tuning.FindOrCreate("fog.Mode");
  EXPECT_TRUE(tuning.Exists("fog"));
  EXPECT_TRUE(tuning.Exists("fog.Mode"));
}

TEST(TuningTree, ChildrenKeepInsertionOrder) {
  TuningControl tuning;
  // The names are out of alphabetical order so that sorting would show. The first pass creates
  // branch B before branch Z, which is why B leads the root's list.
  for (const char *name : {"Z", "A", "M"}) {
    tuning.FindOrCreate(std::string("B.") + name);
    tuning.FindOrCreate(std::string(name) + ".x");
  }
  std::vector<std::string> leaves;
  for (const auto &leaf : tuning.Root().FindBranch("B")->Leaves()) {
    leaves.push_back(leaf.Name());
  }
  EXPECT_EQ(leaves, (std::vector<std::string>{"Z", "A", "M"}));
  std::vector<std::string> branches;
  for (const auto &branch : tuning.Root().Branches()) {
    branches.push_back(branch.Name());
  }
  EXPECT_EQ(branches, (std::vector<std::string>{"B", "Z", "A", "M"}));
}

// A pointer from GetValuePtr belongs to the first component's slot. Values may move between slots,
// but the slot itself must stay where it is, or the program would read freed memory.
TEST(TuningTree, ValuePointerSurvivesGrowthAndReload) {
  TuningControl tuning;
  float *live = tuning.GetValuePtr("Vec", 3.0f);
  TuningControl::CLeaf &leaf = tuning.FindOrCreate("Vec");

  Desc vector;
  vector.isVector = true;
  std::vector<float> many(64);
  for (std::size_t i = 0; i < many.size(); ++i) {
    many[i] = static_cast<float>(i + 10);
  }
  // Grows the leaf from 1 value to 64, holding 10 to 73, which would move the elements of a plain
  // array.
  leaf.Assign(vector, many);
  EXPECT_EQ(&leaf.Value(0).value, live);
  EXPECT_EQ(*live, 10.0f);

  // Inserting at the front shifts the numbers, not the first slot: live now reads 1 and the old 10
  // is found at index 1.
  leaf.InsertValue(0, 1.0f);
  EXPECT_EQ(&leaf.Value(0).value, live);
  EXPECT_EQ(*live, 1.0f);
  EXPECT_EQ(leaf.Value(1).value, 10.0f);

  // Later slots keep their addresses as well, here while the leaf grows from 65 values to 165.
  TuningControl::CValue *third = &leaf.Value(2);
  for (int i = 0; i < 100; ++i) {
    leaf.InsertValue(leaf.ValueCount(), 0.0f);
  }
  EXPECT_EQ(&leaf.Value(2), third);

  // Removing index 0 moves the following values down, so live reads 10 again instead of dangling.
  EXPECT_TRUE(leaf.RemoveValue(0));
  EXPECT_EQ(&leaf.Value(0).value, live);
  EXPECT_EQ(*live, 10.0f);

  // Through the file reader too.
  EXPECT_TRUE(tuning.Loader().ParseLine("Vec[] 7; 8; 9; 10; 11; 12; 13; 14; 15"));
  // Reading a shorter vector cuts the leaf to nine values and still reuses the first slot.
  EXPECT_EQ(&leaf.Value(0).value, live);
  EXPECT_EQ(*live, 7.0f);
  EXPECT_EQ(leaf.ValueCount(), 9u);
}

TEST(TuningTree, RemovingTheOnlyComponentIsRefused) {
  TuningControl::CLeaf leaf("one");
  // A leaf starts with one value and refuses to lose it, so Value(0) can be used without checking
  // the count.
  EXPECT_FALSE(leaf.RemoveValue(0));
  EXPECT_EQ(leaf.ValueCount(), 1u);
  EXPECT_FALSE(leaf.RemoveValue(5));
}

// One call of Set: the limits with their flags, the input and the stored result. A limit whose
// flag is false must have no effect, whatever number stands beside it.
struct SetCase {
  const char *what;
  Type type;
  bool hasMin;
  float min;
  bool hasMax;
  float max;
  float input;
  float expected;
};

class TuningValueSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(TuningValueSet, ClampsAndConverts) {
  const SetCase &c = GetParam();
  Desc d;
  d.type = c.type;
  d.hasMin = c.hasMin;
  d.min = c.min;
  d.hasMax = c.hasMax;
  d.max = c.max;
  // The value keeps the address of d, so d has to outlive it.
  TuningControl::CValue v(&d);
  v.Set(c.input);
  EXPECT_EQ(v.value, c.expected) << c.what;
}

// googletest finds this by argument lookup and prints the case by its text; otherwise it would
// dump the bytes of the struct.
void PrintTo(const SetCase &c, std::ostream *out) { *out << c.what; }

// The limits are applied with the maximum last: with min 2 and max 1 the input 0 ends at 1. A bool
// is stored as exactly 0 or 1, and a tiny input such as -1e-11 counts as 0. Test names are made
// from the texts, and googletest needs them to be unique, so give each new case its own text.
INSTANTIATE_TEST_SUITE_P(
    Cases, TuningValueSet,
    ::testing::Values(SetCase{"bool 0.3 is true", Type::Bool, false, 0, false, 0, 0.3f, 1.0f},
                      SetCase{"bool -1e-11 is false", Type::Bool, false, 0, false, 0, -1e-11f, 0.0f},
                      SetCase{"bool -2 is true", Type::Bool, false, 0, false, 0, -2.0f, 1.0f},
                      SetCase{"above max", Type::Float, true, 0, true, 1, 7.0f, 1.0f},
                      SetCase{"below min", Type::Float, true, 0, true, 1, -2.0f, 0.0f},
                      SetCase{"max wins over a larger min", Type::Float, true, 2, true, 1, 0.0f, 1.0f},
                      SetCase{"min only", Type::Float, true, 2, false, 0, -5.0f, 2.0f},
                      SetCase{"int is not rounded", Type::Int, false, 0, false, 0, 2.75f, 2.75f}),
    [](const ::testing::TestParamInfo<SetCase> &info) { return ParamName(info.param.what); });

TEST(TuningValue, TextByTypeAndCandidates) {
  Desc d;
  // The nearest float to 0.79 shows as 0.7900000215 with ten decimals. The following steps change
  // d and v.value directly, bypassing Set, to see the text alone.
  TuningControl::CValue v(&d, 0.79f);
  EXPECT_EQ(v.ToText(), "0.7900000215");
  d.type = Type::Int;
  // Int text drops the fraction towards zero, so -3.9 gives -3 and not -4.
  v.value = -3.9f;
  EXPECT_EQ(v.ToText(), "-3");
  v.value = 1e20f;  // past the int range: limited, not undefined
  EXPECT_EQ(v.ToText(), "2147483647");
  d.type = Type::Bool;
  v.value = 1e-11f;
  EXPECT_EQ(v.ToText(), "false");
  v.value = 0.5f;
  EXPECT_EQ(v.ToText(), "true");

  d.type = Type::Float;
  d.candidates = {{"Zero", 0.0f}, {"One", 1.0f}, {"Two", 2.0f}};
  // In candidate mode the text is the name of the matching candidate, whatever the type.
  v.candidateMode = true;
  v.value = 1.0f;
  EXPECT_EQ(v.ToText(), "One");
  v.value = 1.7f;
  EXPECT_EQ(v.CandidateIndex(), -1);
  EXPECT_EQ(v.ToText(), "--Undefined--");
  // Matching is strictly within half of 10^precision.
  d.precision = 0;
  // With precision 0 the limit is 0.5. The value 1.4 is 0.4 away from One and matches; 1.5 is
  // exactly 0.5 from both One and Two, so it matches neither.
  v.value = 1.4f;
  EXPECT_EQ(v.CandidateIndex(), 1);
  v.value = 1.5f;
  EXPECT_EQ(v.CandidateIndex(), -1);

  // Text being typed takes precedence over the candidate name and the number, so an unfinished
  // entry such as "12." is shown as it stands.
  v.editText = "12.";
  EXPECT_EQ(v.ToText(), "12.");
}

TEST(TuningValue, UnknownTypeIsReported) {
  Desc d;
  // The cast makes a type that has no text form; the result is then empty and the log gets a
  // message with its place in the source.
  d.type = static_cast<Type>(7);
  TuningControl::CValue v(&d, 1.0f);
  LogCapture log;
  EXPECT_EQ(v.ToText(), "");
  EXPECT_NE(log.Text().find("Error in "), std::string::npos);
  EXPECT_NE(log.Text().find(", line "), std::string::npos);
}

TEST(TuningValue, ApplyTypedText) {
  struct Case {
    const char *typed;
    bool whole;
    float expected;
  };
  // The flag tells whether the whole text was a number. A leading number is used even if more
  // follows, so "0.5x" sets 0.5 but returns false, while "abc" leaves 0.75. Results are clamped to
  // 0 to 1, which turns 1.5 into 1 and -.5 into 0.
  const Case cases[] = {{"1.5", true, 1.0f},   {" 0.25 ", true, 0.25f}, {"-.5", true, 0.0f},
                        {"0.5x", false, 0.5f}, {"abc", false, 0.75f},   {"1e-1", true, 0.1f}};
  for (const Case &c : cases) {
    Desc d;
    d.hasMin = true;
    d.min = 0.0f;
    d.hasMax = true;
    d.max = 1.0f;
    TuningControl::CValue v(&d, 0.75f);
    v.candidateMode = true;
    v.editText = c.typed;
    EXPECT_EQ(v.ApplyText(), c.whole) << c.typed;
    EXPECT_FLOAT_EQ(v.value, c.expected) << c.typed;
    // The typed text is cleared and candidate mode ends even when the text was refused.
    EXPECT_TRUE(v.editText.empty());
    EXPECT_FALSE(v.candidateMode);
  }
  // With nothing typed there is nothing to apply, so false comes back and the value stays; no
  // description is needed for that.
  TuningControl::CValue untouched(nullptr, 3.0f);
  EXPECT_FALSE(untouched.ApplyText());
  EXPECT_EQ(untouched.value, 3.0f);
}

TEST(TuningLeaf, StepsByPowersOfTenAndCyclesCandidates) {
  TuningControl::CLeaf leaf("p");
  Desc d;
  // The step is ten to this power, 0.01 here: 1 goes to 1.01, back to 1 and then to 0.99. The sums
  // are inexact, hence the float comparison with tolerance.
  d.stepExponent = -2;
  leaf.Assign(d, {1.0f});
  leaf.Step(0, +1);
  EXPECT_FLOAT_EQ(leaf.Value(0).value, 1.01f);
  leaf.Step(0, -1);
  leaf.Step(0, -1);
  EXPECT_FLOAT_EQ(leaf.Value(0).value, 0.99f);

  d.candidates = {{"A", 0.0f}, {"B", 1.0f}, {"C", 2.0f}};
  leaf.Assign(d, {2.0f});
  ASSERT_TRUE(leaf.Value(0).candidateMode);
  // With candidates a step moves through the list and wraps: from index 2 up to 0, then from 0
  // down to 2.
  leaf.Step(0, +1);
  EXPECT_EQ(leaf.Value(0).value, 0.0f);
  leaf.Step(0, -1);
  EXPECT_EQ(leaf.Value(0).value, 2.0f);
  // An unmatched value counts as index -1: up gives the first, down the one before the last.
  leaf.Value(0).value = 1.7f;
  leaf.Step(0, +1);
  EXPECT_EQ(leaf.Value(0).value, 0.0f);
  leaf.Value(0).value = 1.7f;
  // From -1 down gives -2, which wraps in a list of three to index 1, the value 1.
  leaf.Step(0, -1);
  EXPECT_EQ(leaf.Value(0).value, 1.0f);
}

TEST(TuningLeaf, AssignNormalisesIntAndBoolAndDoesNotClamp) {
  TuningControl::CLeaf leaf("p");
  Desc d;
  d.type = Type::Int;
  d.stepExponent = -3;
  d.precision = -2;
  d.hasMax = true;
  d.max = 1.0f;
  // Assign stores 5 and 6 although the maximum is 1; limits apply in Set, not here. The numbers
  // also become the loaded values, and the leaf does not count as used.
  leaf.Assign(d, {5.0f, 6.0f});
  EXPECT_EQ(leaf.Description().stepExponent, 0);
  EXPECT_EQ(leaf.Description().precision, 0);
  EXPECT_EQ(leaf.ValueCount(), 2u);
  EXPECT_EQ(leaf.Value(0).value, 5.0f);
  EXPECT_EQ(leaf.Value(0).loadedValue, 5.0f);
  EXPECT_FALSE(leaf.Value(0).used);

  d.type = Type::Bool;
  d.stepExponent = 3;
  d.precision = -3;
  leaf.Assign(d, {1.0f});
  // For a bool the step exponent goes to 0, even from 3, but the precision is kept. For the int
  // above, both negative exponents were raised to 0.
  EXPECT_EQ(leaf.Description().stepExponent, 0);
  EXPECT_EQ(leaf.Description().precision, -3);
  EXPECT_EQ(leaf.ValueCount(), 1u);
}

TEST(TuningTree, HiddenVisibleAndLineCounts) {
  TuningControl tuning;
  tuning.FindOrCreate("A.x");
  tuning.FindOrCreate("A.y");
  TuningControl::CBranch &a = *tuning.Root().FindBranch("A");
  EXPECT_FALSE(a.IsHidden());
  EXPECT_TRUE(a.IsVisible());
  EXPECT_EQ(a.LineCount(), 1);
  a.SetExpanded(true);
  // An expanded branch takes its own line plus those of its children: 1 + 2 = 3.
  EXPECT_EQ(a.LineCount(), 3);

  TuningControl::CLeaf &v = tuning.FindOrCreate("A.v");
  Desc vector;
  vector.isVector = true;
  v.Assign(vector, {1, 2, 3});
  EXPECT_EQ(v.LineCount(), 1);
  v.SetExpanded(true);
  EXPECT_EQ(v.LineCount(), 4);
  // The expanded vector takes 1 + 3 lines, so A has 1 for itself, 2 for x and y and 4 for v, 7 in
  // all.
  EXPECT_EQ(a.LineCount(), 7);

  a.Hide();
  EXPECT_TRUE(a.IsHidden());
  EXPECT_FALSE(a.IsVisible());
  // A hidden branch takes no lines, even though it is still expanded.
  EXPECT_EQ(a.LineCount(), 0);
  EXPECT_FALSE(tuning.Root().IsHidden());
  EXPECT_TRUE(tuning.Root().IsVisible());

  // A branch without children counts as hidden; the root never does.
  tuning.FindOrCreate("E..z");
  EXPECT_TRUE(tuning.Root().FindBranch("E")->FindBranch("")->IsVisible());
  TuningControl empty;
  EXPECT_FALSE(empty.Root().IsHidden());
}

TEST(TuningTree, FilterOpeningCountsAsExpandedUntilExpandedIsSet) {
  TuningControl tuning;
  tuning.FindOrCreate("A.B.C.x");
  TuningControl::CBranch &a = *tuning.Root().FindBranch("A");
  TuningControl::CBranch &c = *a.FindBranch("B")->FindBranch("C");
  EXPECT_FALSE(a.IsExpanded());
  // Opening C for the filter opens the branches above it too, so that C can be reached.
  c.SetFilterOpen(true);
  EXPECT_TRUE(a.IsExpanded());
  EXPECT_TRUE(c.IsExpanded());
  // Setting the expanded state by hand ends the filter's opening for the branch and everything
  // below it that the filter had opened.
  a.SetExpanded(false);
  EXPECT_FALSE(c.IsFilterOpen());
  EXPECT_FALSE(a.IsExpanded());
}

TEST(TuningTree, AnyValueChangedLooksAtFilterVisibleLeaves) {
  TuningControl tuning;
  TuningControl::CLeaf &leaf = tuning.FindOrCreate("A.x");
  // Assign sets value and loadedValue alike, so nothing counts as changed yet.
  leaf.Assign(Desc(), {1.0f, 2.0f});
  EXPECT_FALSE(tuning.AnyValueChanged());
  leaf.Value(1).value = 2.0f + 1e-7f;  // below 2^-23
  EXPECT_FALSE(tuning.AnyValueChanged());
  leaf.Value(1).value = 2.5f;
  EXPECT_TRUE(tuning.AnyValueChanged());
  leaf.Hide();  // hidden, still filter-visible
  EXPECT_TRUE(tuning.AnyValueChanged());
  // Only the filter's visibility takes a leaf out of the comparison: the changed 2.5 is still
  // there but no longer looked at.
  leaf.SetFilterVisible(false);
  EXPECT_FALSE(tuning.AnyValueChanged());
}
