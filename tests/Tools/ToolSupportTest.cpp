// The tools' shared command line and number reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolSupport.h"

namespace {

struct Parsed {
  bool go;
  int code;
  tool::CommandLine line;
};

// The pointers in argv lead into the strings of args, which is taken by value so the parser gets
// writable text that lives until the call ends. The parsed line is copied out beside its exit
// code, so a test can look at both even when the run is refused.
Parsed Parse(std::vector<std::string> args) {
  // The last two numbers bound the positional names: with 1 and 2, no name and three names are
  // both refused.
  tool::CommandLine line("t", "t [--n N] [--flag] A [B]", {{"--n", true, true}, {"--flag", false, false}}, 1, 2);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  const bool go = line.Parse(static_cast<int>(argv.size()), argv.data());
  return {go, line.ExitCode(), line};
}

}  // namespace

TEST(ToolCommandLine, OptionsValuesAndPositionals) {
  struct Case {
    std::vector<std::string> args;
    bool go;
    int code;
  };
  // Help stops the run too, but with code 0 where a refusal has 2. 1e999 is refused because it
  // exceeds the largest double, about 1.8e308.
  const Case cases[] = {
      {{"t", "a"}, true, 0},
      {{"t", "--n", "2.5", "a", "b"}, true, 0},
      {{"t", "a", "--flag"}, true, 0},
      {{"t", "--", "--flag"}, true, 0},  // after "--" a dash starts a name
      {{"t", "--help"}, false, 0},
      {{"t", "a", "-h"}, false, 0},
      {{"t"}, false, 2},
      {{"t", "a", "b", "c"}, false, 2},
      {{"t", "--n"}, false, 2},
      {{"t", "--n", "x", "a"}, false, 2},
      {{"t", "--n", "1e999", "a"}, false, 2},
      {{"t", "--other", "a"}, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Parsed p = Parse(c.args);
    EXPECT_EQ(p.go, c.go);
    EXPECT_EQ(p.code, c.code);
  }
  const Parsed p = Parse({"t", "--n", "2.5", "a", "--flag"});
  EXPECT_TRUE(p.line.Has("--flag"));
  EXPECT_DOUBLE_EQ(p.line.Number("--n"), 2.5);
  EXPECT_EQ(p.line.Positional(), std::vector<std::string>{"a"});
}

TEST(ToolCommandLine, NumbersAreWholeTexts) {
  double d = 0;
  long l = 0;
  EXPECT_TRUE(tool::ParseNumber("-1.5e2", &d));
  EXPECT_EQ(d, -150.0);
  // strtod alone would accept " 1", "nan" and "inf", and would stop quietly before the x of "1x".
  for (const char* bad : {"", " 1", "1 ", "1x", "nan", "inf", "0x"}) EXPECT_FALSE(tool::ParseNumber(bad, &d)) << bad;
  EXPECT_TRUE(tool::ParseInteger("42", &l));
  EXPECT_EQ(l, 42);
  // The last text has more digits than a 64-bit long can hold.
  for (const char* bad : {"", "4.2", "42a", "99999999999999999999999"}) EXPECT_FALSE(tool::ParseInteger(bad, &l)) << bad;
  EXPECT_EQ(tool::Where("f.txt", 3, "rec", "wrong"), "f.txt:3: rec: wrong");
  EXPECT_EQ(tool::Where("f.txt", 3, "", "wrong"), "f.txt:3: wrong");
}
