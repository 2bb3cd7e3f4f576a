// A command line reaches the child as the argument vector Windows' rules make of it, with no shell between.
#include <gtest/gtest.h>

#include <string>

#include "../Support/ParamName.h"
#include "ProcessTestSupport.h"
#include "../Support/TempDir.h"

namespace {

struct SplitCase {
  const char *tail;      // what follows the child's program and its "args <file>" on the line
  const char *expected;  // the arguments it received, "[...]" each
};

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, TheChildGetsTheArgumentsWindowsWouldGive) {
  TempDir dir;
  const std::string out = dir / "args.txt";
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(Start(InQuotes(FERNMOOR_PROCESS_CHILD) + " args " + InQuotes(out) + " " + GetParam().tail, info))
      << GetLastError();
  EXPECT_EQ(Finish(info), 0u);
  std::string expected = GetParam().expected;
  std::string got = ReadWholeFile(out);
  for (char &c : got)
    if (c == '\n') c = ' ';
  while (!got.empty() && got.back() == ' ') got.pop_back();
  EXPECT_EQ(got, expected) << "line tail: " << GetParam().tail;
}

const SplitCase kSplitCases[] = {
    {"plain words", "[plain] [words]"},
    {"\"with blank\" after", "[with blank] [after]"},
    {"tab\tseparated", "[tab] [separated]"},
    {"trailing   ", "[trailing]"},
    {"back\\slash\\", "[back\\slash\\]"},
    {"\"escaped \\\" quote\"", "[escaped \" quote]"},
    {"two\\\\\"grouped part\"", "[two\\grouped part]"},
    {"three\\\\\\\"quote", "[three\\\"quote]"},
    {"\"doubled\"\"quote\"", "[doubled\"quote]"},
    {"\"\" empty", "[] [empty]"},
    {"\"open to the end", "[open to the end]"},
    {"mid\"dle quo\"ted", "[middle quoted]"},
    {";echo $HOME|cat >x *", "[;echo] [$HOME|cat] [>x] [*]"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineSplit, ::testing::ValuesIn(kSplitCases),
                         [](const auto &info) { return ParamName(info.param.tail); });

}  // namespace
