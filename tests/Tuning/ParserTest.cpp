/*
 * Feeds single lines to the loader of a TuningControl and checks what each leaves in the tree, in
 * the loader and in the log. The result of ParseLine says only whether a statement was recognised;
 * leftover text, unknown type words, surplus values and duplicate names are accepted and show up
 * as messages. The tree, line number and cursor path carry over from one call to the next, so the
 * table-driven tests make a new tree for each case. Messages are counted by substring in a
 * LogCapture opened before the line is parsed.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Tuning/TuningControl.h"
#include "TuningTestSupport.h"

using Type = TuningControl::ValueType;

namespace {
const char *kNotVector = "Ошибка файла настроек: невекторный параметр содержит более одного значения.\n";
// This and the next text are only the start of a message; the name or the position follows, so one
// constant matches them all.
const char *kDuplicate = "ошибка файла настроек: неуникальное имя параметра ...";
const char *kTrailing = "Get : Error: Expected command or object tag [Line: ";
} // namespace

TEST(TuningFileReader, WhichLinesAreAccepted) {
  struct Case {
    const char *line;
    bool accepted;
  };
  // A line passes once one full statement has been read, whatever follows it. A dot needs a name
  // part on both sides, and "%A" passes even though the tree is empty. "#" marks a hidden
  // parameter and does not open a comment, so "# not a comment" is refused.
  const Case cases[] = {
      {"", true},
      {"\n", true},
      {"\r\n", true},
      {"\rA junk", true},  // a line that starts with CR is not parsed at all
      {"   ", false},      // blanks only are no statement
      {"Name", false},     // a name without a value
      {"Name.", false},
      {"#Name", false},
      {"A 1", true},
      {"  A.B.C -1.5e+2  ", true},
      {"A .5", true},
      {"A 5.", true},
      {"A inf", true},
      {"A 1 junk", true},  // taken; the rest is reported
      {"A. 1", false},
      {".A 1", false},
      {"A[] 1; 2", true},
      {"%A", true},
      {"%A.B[]", true},
      {"% A", true},
      {"%", false},
      {"(A.B)", true},
      {"( A.B )", true},
      {"()", false},
      {"(A", false},
      {"\\ comment", true},
      {"  / comment", true},
      {"; comment", true},
      {"# not a comment", false},
      {"A +", false},
      {"A .", false},
      {"A e5", false},
  };
  for (const Case &c : cases) {
    TuningControl tuning;
    EXPECT_EQ(tuning.Loader().ParseLine(c.line), c.accepted) << '"' << c.line << '"';
  }
}

TEST(TuningFileReader, ParameterLineElements) {
  TuningControl tuning;
  auto &loader = tuning.Loader();
  // The order is name, value, step, range in angle brackets, then precision or type in
  // parentheses. Here 0.79 is the value, the step near 0.01 is kept as the exponent -2, and (-3)
  // is the precision.
  ASSERT_TRUE(loader.ParseLine("#Tuning.Colors.ActiveAdd.r 0.7900000215 0.0099999998 <0.0000000000, 1.0000000000> (-3)"));
  const TuningControl::CLeaf &r = tuning.FindOrCreate("Tuning.Colors.ActiveAdd.r");
  EXPECT_TRUE(r.IsHidden());
  EXPECT_FLOAT_EQ(r.Value(0).value, 0.79f);
  // Directly after a load the current value and the loaded one are the same float, so an exact
  // comparison is right.
  EXPECT_EQ(r.Value(0).loadedValue, r.Value(0).value);
  EXPECT_EQ(r.Description().stepExponent, -2);
  EXPECT_TRUE(r.Description().hasMin);
  EXPECT_TRUE(r.Description().hasMax);
  EXPECT_EQ(r.Description().min, 0.0f);
  EXPECT_EQ(r.Description().max, 1.0f);
  EXPECT_EQ(r.Description().precision, -3);
  EXPECT_EQ(r.Description().type, Type::Float);

  ASSERT_TRUE(loader.ParseLine("#Tuning.Pos.x 10.0000000000 10.0000000000 <0.0000000000, > (int)"));
  const TuningControl::CLeaf &x = tuning.FindOrCreate("Tuning.Pos.x");
  EXPECT_EQ(x.Description().type, Type::Int);
  EXPECT_EQ(x.Description().stepExponent, 1);
  EXPECT_TRUE(x.Description().hasMin);
  // Nothing stands after the comma in "<0.0000000000, >", so that side stays open.
  EXPECT_FALSE(x.Description().hasMax);
  EXPECT_EQ(x.Description().precision, 0);  // raised for Int

  ASSERT_TRUE(loader.ParseLine("Tuning.EnableDraw 0.0000000000 (bool)"));
  EXPECT_EQ(tuning.FindOrCreate("Tuning.EnableDraw").Description().type, Type::Bool);
  EXPECT_FALSE(tuning.FindOrCreate("Tuning.EnableDraw").IsHidden());

  ASSERT_TRUE(loader.ParseLine("Fog.Mode 1.0000000000 {D3DFOG_NONE = 0.000000} {D3DFOG_EXP = 1.000000} "
                               "{D3DFOG_EXP2 = 2.000000} {D3DFOG_LINEAR = 3.000000}"));
  const TuningControl::CLeaf &mode = tuning.FindOrCreate("Fog.Mode");
  ASSERT_EQ(mode.Description().candidates.size(), 4u);
  EXPECT_EQ(mode.Description().candidates[3], (TuningControl::Candidate{"D3DFOG_LINEAR", 3.0f}));
  EXPECT_TRUE(mode.Value(0).candidateMode);
  // The value 1 equals that of D3DFOG_EXP, so the text is the candidate's name and not a number.
  EXPECT_EQ(mode.Value(0).ToText(), "D3DFOG_EXP");

  ASSERT_TRUE(loader.ParseLine("R 0.5 <, -2>"));
  EXPECT_FALSE(tuning.FindOrCreate("R").Description().hasMin);
  EXPECT_TRUE(tuning.FindOrCreate("R").Description().hasMax);
  EXPECT_EQ(tuning.FindOrCreate("R").Description().max, -2.0f);
}

TEST(TuningFileReader, StepExponents) {
  struct Case {
    const char *step;
    int exponent;
  };
  // The exponents follow the base-ten logarithm cut toward zero: 99 gives 1.99 and so 1, 0.3 gives
  // -0.52 and so 0. A step a hair above a power of ten, such as 0.1000000015, still counts as that
  // power. Zero, negative steps and 0.00000000001 give 0.
  const Case cases[] = {{"0.5", 0},          {"0.0099999998", -2}, {"0.01", -2}, {"0.0010000000", -3},
                        {"10", 1},           {"1", 0},             {"99", 1},   {"1e-10", -10},
                        {"0.00000000001", 0}, {"-10", 0},          {"0", 0},    {"1000000", 6},
                        // A float step as the writer gives it reads back as the same power of ten.
                        {"0.1000000015", -1}, {"0.1", -1},         {"0.0001000000", -4}, {"0.3", 0},
                        {"5", 0},             {"0.9999999", 0}};
  for (const Case &c : cases) {
    TuningControl tuning;
    ASSERT_TRUE(tuning.Loader().ParseLine(std::string("S 1 ") + c.step)) << c.step;
    EXPECT_EQ(tuning.FindOrCreate("S").Description().stepExponent, c.exponent) << c.step;
  }
}

TEST(TuningFileReader, VectorAndNonVectorValues) {
  TuningControl tuning;
  {
    LogCapture log;
    ASSERT_TRUE(tuning.Loader().ParseLine("P 1; 2"));
    EXPECT_EQ(log.Count(kNotVector), 1u);
    EXPECT_EQ(tuning.FindOrCreate("P").ValueCount(), 1u);
    // In a plain parameter the second value replaces the first, so 2 is left and the count stays
    // at one.
    EXPECT_EQ(tuning.FindOrCreate("P").Value(0).value, 2.0f);
  }
  {
    LogCapture log;
    ASSERT_TRUE(tuning.Loader().ParseLine("V[] 1; 2 ;3"));
    EXPECT_EQ(log.Count(kNotVector), 0u);
    // The brackets mark the line as a vector but are not part of the name, so the lookup uses "V".
    const TuningControl::CLeaf &v = tuning.FindOrCreate("V");
    EXPECT_TRUE(v.Description().isVector);
    ASSERT_EQ(v.ValueCount(), 3u);
    EXPECT_EQ(v.Value(2).value, 3.0f);
  }
  {
    // "inf" only stands first and gives 0.
    LogCapture log;
    ASSERT_TRUE(tuning.Loader().ParseLine("I inf"));
    EXPECT_EQ(tuning.FindOrCreate("I").Value(0).value, 0.0f);
    EXPECT_TRUE(log.Empty());
    ASSERT_TRUE(tuning.Loader().ParseLine("J[] 1; inf"));
    // A separator with no number after it ends the list: the 1 is kept, the rest is reported as
    // trailing text, and the line still passes.
    EXPECT_EQ(tuning.FindOrCreate("J").ValueCount(), 1u);
    EXPECT_EQ(log.Count(kTrailing), 1u);
  }
}

TEST(TuningFileReader, TypeWordsAndPrecision) {
  struct Case {
    const char *suffix;
    Type type;
    int precision;
    bool unknownMessage;
  };
  // With no number in the parentheses the precision is -5, except for int, which gives 0. An
  // unknown word leaves the type at Float and is reported.
  const Case cases[] = {{"(bool)", Type::Bool, -5, false},  {"(int)", Type::Int, 0, false},
                        {"(float)", Type::Float, -5, false}, {"(double)", Type::Float, -5, true},
                        {"( _x1 )", Type::Float, -5, true},  {"(4)", Type::Float, 4, false},
                        {"(-3)", Type::Float, -3, false},    {"(+2)", Type::Float, 2, false}};
  for (const Case &c : cases) {
    TuningControl tuning;
    LogCapture log;
    ASSERT_TRUE(tuning.Loader().ParseLine(std::string("T 1 ") + c.suffix)) << c.suffix;
    const TuningControl::CLeaf &t = tuning.FindOrCreate("T");
    EXPECT_EQ(t.Description().type, c.type) << c.suffix;
    EXPECT_EQ(t.Description().precision, c.precision) << c.suffix;
    EXPECT_EQ(log.Count("Ошибка файла настроек: неизвестный тип параметра: "), c.unknownMessage ? 1u : 0u) << c.suffix;
    // Even an unknown word is consumed together with its parentheses, so nothing is left to be
    // reported as trailing text.
    EXPECT_EQ(log.Count(kTrailing), 0u) << c.suffix;
  }
  TuningControl tuning;
  LogCapture log;
  ASSERT_TRUE(tuning.Loader().ParseLine("T 1 (double)"));
  // The table matches only the start of this message; here the word itself and the blank before
  // the line end are checked too.
  EXPECT_EQ(log.Count("Ошибка файла настроек: неизвестный тип параметра: double \n"), 1u);
}

TEST(TuningFileReader, DuplicateNamesAreReportedAndTheLaterLineWins) {
  TuningControl tuning;
  LogCapture log;
  ASSERT_TRUE(tuning.Loader().ParseLine("A.B 1 (int)"));
  EXPECT_TRUE(log.Empty());
  ASSERT_TRUE(tuning.Loader().ParseLine("A.B 2"));
  EXPECT_EQ(log.Count(std::string(kDuplicate) + "A.B\n"), 1u);
  EXPECT_EQ(tuning.FindOrCreate("A.B").Value(0).value, 2.0f);
  // The later line replaces the whole description and not just the value: the int of the first
  // line is gone.
  EXPECT_EQ(tuning.FindOrCreate("A.B").Description().type, Type::Float);
}

TEST(TuningFileReader, TrailingTextNamesTheRealLineAndColumn) {
  TuningControl tuning;
  auto &loader = tuning.Loader();
  LogCapture log;
  loader.SetLineNumber(1);
  EXPECT_TRUE(loader.ParseLine("A 1"));
  EXPECT_TRUE(loader.ParseLine("B 1 2 junk"));
  EXPECT_TRUE(loader.ParseLine("\tC\t1 <0, 1> ?"));
  EXPECT_TRUE(loader.ParseLine("%A extra"));
  EXPECT_EQ(log.Count("Get : Error: Expected command or object tag [Line: 2; Column: 7]\n"), 1u) << log.Text();
  // Tab stops every 4 columns: the tab takes column 1 to 5, C is 5, the tab after it goes to 9.
  EXPECT_EQ(log.Count("Get : Error: Expected command or object tag [Line: 3; Column: 18]\n"), 1u) << log.Text();
  // "%A" takes columns 1 and 2 and the blank column 3, so the leftover word starts at 4.
  EXPECT_EQ(log.Count("[Line: 4; Column: 4]\n"), 1u) << log.Text();
  EXPECT_TRUE(tuning.Exists("B"));
  EXPECT_TRUE(tuning.Exists("C"));
}

TEST(TuningFileReader, PartialOptionalElementsLeaveTheRestUnread) {
  struct Case {
    const char *line;
    bool hasMin;
    bool hasMax;
    std::size_t candidates;
    int precision;
  };
  // An optional element counts only when complete: "<0, 1" without its closing bracket sets
  // neither bound. Each candidate stands alone, so X survives the broken Y. "<,>" is complete with
  // both sides open, and the precision after it is still read.
  const Case cases[] = {{"A 1 <0, 1", false, false, 0, -5},
                        {"A 1 <0 1>", false, false, 0, -5},
                        {"A 1 (3.5)", false, false, 0, -5},
                        {"A 1 {X = 1} {Y = }", false, false, 1, -5},
                        {"A 1 {X = 1}{Y=2}", false, false, 2, -5},
                        {"A 1 <,> (2)", false, false, 0, 2}};
  for (const Case &c : cases) {
    TuningControl tuning;
    LogCapture log;
    ASSERT_TRUE(tuning.Loader().ParseLine(c.line)) << c.line;
    const auto &d = tuning.FindOrCreate("A").Description();
    EXPECT_EQ(d.hasMin, c.hasMin) << c.line;
    EXPECT_EQ(d.hasMax, c.hasMax) << c.line;
    EXPECT_EQ(d.candidates.size(), c.candidates) << c.line;
    EXPECT_EQ(d.precision, c.precision) << c.line;
  }
}

TEST(TuningFileReader, ExpandedEntriesAndCursorLineCreateNothing) {
  TuningControl tuning;
  auto &loader = tuning.Loader();
  ASSERT_TRUE(loader.ParseLine("Fog.Controller.Speed 1"));
  ASSERT_TRUE(loader.ParseLine("Vec[] 1; 2"));
  ASSERT_TRUE(loader.ParseLine("%Fog.Controller "));
  ASSERT_TRUE(loader.ParseLine("%Vec[] "));
  ASSERT_TRUE(loader.ParseLine("%Missing.Branch"));
  ASSERT_TRUE(loader.ParseLine("%Fog.Controller.Speed"));  // a parameter is not a branch
  ASSERT_TRUE(loader.ParseLine("(No.Such.Entry) "));
  EXPECT_TRUE(tuning.Root().FindBranch("Fog")->FindBranch("Controller")->IsExpanded());
  // Only the last branch of the path is expanded; its parents keep their state.
  EXPECT_FALSE(tuning.Root().FindBranch("Fog")->IsExpanded());
  EXPECT_TRUE(tuning.FindOrCreate("Vec").IsExpanded());
  EXPECT_EQ(tuning.Root().FindBranch("Missing"), nullptr);
  EXPECT_FALSE(tuning.Exists("No.Such.Entry"));
  // The cursor path is stored as name parts without looking for the entry, so it may name
  // something that does not exist.
  EXPECT_EQ(loader.CursorPath(), (std::vector<std::string>{"No", "Such", "Entry"}));
  // The path is kept across lines until the next cursor line.
  ASSERT_TRUE(loader.ParseLine("Other 1"));
  EXPECT_EQ(loader.CursorPath().size(), 3u);
  ASSERT_TRUE(loader.ParseLine("(Fog)"));
  // A new cursor line replaces the old path and does not add to it.
  EXPECT_EQ(loader.CursorPath(), (std::vector<std::string>{"Fog"}));
}

TEST(TuningFileReader, ModeValueIsKept) {
  TuningControl tuning;
  EXPECT_TRUE(tuning.Loader().ParseLine("A 1", 3));
  // The second argument of ParseLine stays readable in the loader after the call.
  EXPECT_EQ(tuning.Loader().Mode(), 3);
}

TEST(TuningFileReader, BytesOutsideAsciiAreNotNameCharacters) {
  TuningControl tuning;
  EXPECT_FALSE(tuning.Loader().ParseLine("\xd0\x9f 1"));
  EXPECT_FALSE(tuning.Loader().ParseLine("A\xd0\x9f 1"));
  // The capture opens after the two refused lines, so the count below covers just the accepted
  // one.
  LogCapture log;
  EXPECT_TRUE(tuning.Loader().ParseLine("A 1\xd0\x9f"));  // taken, the rest reported
  EXPECT_EQ(log.Count("[Line: "), 1u);
  // The length is given because a plain literal would end at the NUL and leave "A", which is
  // refused anyway for having no value.
  EXPECT_FALSE(tuning.Loader().ParseLine(std::string("A\0 1", 4)));
}

TEST(TuningFileReader, NumbersPastTheFloatRangeStayFinite) {
  TuningControl tuning;
  ASSERT_TRUE(tuning.Loader().ParseLine("Big[] 1e39; -1e300 1e300 <-1e40, 1e40> {Huge = 1e50}"));
  const TuningControl::CLeaf &big = tuning.FindOrCreate("Big");
  // 1e39 fits a double but not a float, whose largest value is about 3.4e38, so it is held at that
  // limit instead of becoming infinite.
  EXPECT_EQ(big.Value(0).value, std::numeric_limits<float>::max());
  EXPECT_EQ(big.Value(1).value, -std::numeric_limits<float>::max());
  // The step 1e300 is held at the float limit as well, and the power of ten in 3.4e38 is 38.
  EXPECT_EQ(big.Description().stepExponent, 38);
  EXPECT_EQ(big.Description().min, -std::numeric_limits<float>::max());
  EXPECT_EQ(big.Description().max, std::numeric_limits<float>::max());
  EXPECT_EQ(big.Description().candidates.at(0).value, std::numeric_limits<float>::max());
  // Beyond double: no number at all.
  EXPECT_FALSE(tuning.Loader().ParseLine("Bigger 1e400"));
}
