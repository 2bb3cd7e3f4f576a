// GCC 12 reports a false maybe-uninitialized inside std::function when it inlines the regex compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "Engine/Utils/ExternLog.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/LogFile.h"

#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../Support/TempDir.h"

namespace {

// Expected texts never put "@" in front of this, because the log writes the warning without a time
// stamp.
const char WARNING[] = "WARNING! Maximum lines count was reached. Logging was suspended.\n";
// Ten digits in groups of two, two, two and four, then " - ": 16 characters in all. Text of this
// shape inside a message would be replaced by Unstamped as well, so test messages must not contain
// it.
const std::regex STAMP("\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\\d - ");

// The text with every time stamp replaced by "@", so expectations read plainly.
std::string Unstamped(const std::string &text) { return std::regex_replace(text, STAMP, "@"); }

// std::getline drops the line feed, and a final line feed adds no empty last entry: "a\n\nb\n"
// gives "a", "" and "b".
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(Log, StampHasTheFixedFormat) {
  CLogFile log;
  CLog::Print(&log, "hello %d\n", 42);
  // regex_match must cover the whole text, so anything extra before the stamp or after the line
  // feed fails.
  EXPECT_TRUE(std::regex_match(log.GetText(), std::regex("\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\\d - hello 42\n")))
      << log.GetText();
}

// A stamp belongs to the start of a line, not to a message. In the fourth case "a\n\nb" stamps
// three lines, the empty one included. " continued\n" then finds the line of "b" still open and
// gets no stamp, while "next\n" starts a new line and gets one.
TEST(Log, StampsEachLineThatBeginsInAMessage) {
  struct Case {
    std::vector<const char *> messages;
    const char *expected;
  };
  const Case cases[] = {
      {{"a\n"}, "@a\n"},
      {{"A\nB\n"}, "@A\n@B\n"},
      {{"part one, ", "part two\n"}, "@part one, part two\n"},
      {{"a\n\nb", " continued\n", "next\n"}, "@a\n@\n@b continued\n@next\n"},
      {{"\n", "x"}, "@\n@x"},
  };
  for (const Case &c : cases) {
    CLogFile log;
    // The message goes in as an argument of "%s", so it is never read as a format itself.
    for (const char *message : c.messages) EXPECT_TRUE(CLog::Print(&log, "%s", message));
    EXPECT_EQ(Unstamped(log.GetText()), c.expected);
  }
}

TEST(Log, OneMessageCarriesOneTimeOnEveryLine) {
  CLogFile log;
  CLog::Print(&log, "1\n2\n3\n");
  std::smatch first;
  const std::string text = log.GetText();
  ASSERT_TRUE(std::regex_search(text, first, STAMP));
  // The first stamp found is the reference, and every line must begin with exactly those
  // characters. A clock read once per line could differ between them.
  for (const std::string &line : Lines(text)) EXPECT_EQ(line.substr(0, first.length()), first.str());
}

// A cut message gets a line feed of its own, so the next message starts on a fresh, stamped line.
// A message of exactly MAX_MESSAGE_CHARS is not cut, gets nothing added, and "next" carries on its
// line. The 20000 characters must stay above the limit for the first two cases to be cut at all.
TEST(Log, CutsAMessageLongerThanItsBufferAndEndsItsLine) {
  const std::size_t max = CLog::MAX_MESSAGE_CHARS;
  const std::string kept(max, 'm');
  struct Case {
    const char *what;
    std::string message;
    std::string expected;  // with "next\n" printed after the message
  };
  const Case cases[] = {
      {"cut, no line feed", std::string(20000, 'm'), std::string("@") + kept + "\n@next\n"},
      {"cut, its line feed lost", std::string(20000, 'm') + "\n", std::string("@") + kept + "\n@next\n"},
      {"at the limit, not cut: the line goes on", kept, std::string("@") + kept + "next\n"},
      {"one below the limit with its line feed", std::string(max - 1, 'm') + "\n",
       std::string("@") + std::string(max - 1, 'm') + "\n@next\n"},
  };
  for (const Case &c : cases) {
    CLogFile log;
    CLog::Print(&log, "%s", c.message.c_str());
    CLog::Print(&log, "next\n");
    EXPECT_EQ(Unstamped(log.GetText()), c.expected) << c.what;
  }

  // A message of line feeds only grows by a stamp per line; none of that may overflow.
  CLogFile feeds;
  const std::string newlines(20000, '\n');
  CLog::Print(&feeds, "%s", newlines.c_str());
  const std::string text = Unstamped(feeds.GetText());
  // The message is cut to MAX_MESSAGE_CHARS line feeds, and each becomes "@\n", two characters.
  // The last one kept already ends its line, so no further line feed is added.
  EXPECT_EQ(text.size(), CLog::MAX_MESSAGE_CHARS * 2);
  EXPECT_EQ(text.substr(0, 4), "@\n@\n");
}

// With a limit of 2 the third message brings the warning instead of its own text, but it is held
// and not lost.
TEST(Log, ThrottleWritesTheWarningAndHoldsTheRest) {
  CLogFile log;
  log.SetMaxLines(2);
  CLog::Print(&log, "one\n");
  CLog::Print(&log, "two\n");
  CLog::Print(&log, "three\n");
  EXPECT_EQ(Unstamped(log.GetText()), std::string("@one\n@two\n") + WARNING);

  // -1 lifts the limit and writes out what was held. The held line comes after the warning and
  // carries a stamp like any other.
  log.SetMaxLines(-1);
  EXPECT_EQ(Unstamped(log.GetText()), std::string("@one\n@two\n") + WARNING + "@three\n");
  CLog::Print(&log, "four\n");
  EXPECT_EQ(Unstamped(log.GetText()), std::string("@one\n@two\n") + WARNING + "@three\n@four\n");
}

// A limit of 0 holds messages from the first one on, and not even the warning is written. Of the
// twelve messages m1 and m2 are pushed out, so m3 to m12 come back in their order.
TEST(Log, SuspendedLogKeepsOnlyTheLastTenMessages) {
  CLogFile log;
  log.SetMaxLines(0);
  for (int i = 1; i <= 12; ++i) CLog::Print(&log, "m%d\n", i);
  EXPECT_EQ(log.GetText(), "");

  // A new count leaves the held messages held.
  log.SetMaxLines(5);
  EXPECT_EQ(log.GetText(), "");

  log.SetMaxLines(-1);
  std::string expected;
  for (int i = 3; i <= 12; ++i) expected += "@m" + std::to_string(i) + "\n";
  EXPECT_EQ(Unstamped(log.GetText()), expected);
}

// The limit counts Print calls, not line feeds: the three lines of the first message pass whole
// under a limit of 1, and the second call brings the warning.
TEST(Log, EachWriteCountsAsOneLine) {
  CLogFile log;
  log.SetMaxLines(1);
  CLog::Print(&log, "a\nb\nc\n");
  CLog::Print(&log, "held\n");
  EXPECT_EQ(Unstamped(log.GetText()), std::string("@a\n@b\n@c\n") + WARNING);
}

// The memory text holds everything printed, whereas the file gets just what is printed between
// Open and Close. Earlier text is not copied into it.
TEST(Log, FileReceivesEveryMessageAtOnce) {
  TempDir dir;
  CLogFile log;
  CLog::Print(&log, "before open\n");
  ASSERT_TRUE(log.Open((dir / "player.log").c_str()));
  EXPECT_EQ(log.GetFileName(), dir / "player.log");

  CLog::Print(&log, "in the file\n");
  // Flushed per message: the file is complete while the log is still open.
  EXPECT_EQ(Unstamped(ReadWholeFile(dir / "player.log")), "@in the file\n");
  EXPECT_EQ(Unstamped(log.GetText()), "@before open\n@in the file\n");

  EXPECT_TRUE(log.Close());
  CLog::Print(&log, "after close\n");
  EXPECT_EQ(Unstamped(ReadWholeFile(dir / "player.log")), "@in the file\n");
  EXPECT_EQ(Unstamped(log.GetText()), "@before open\n@in the file\n@after close\n");
}

TEST(Log, OpenKeepsTheFullPathWhateverTheSeparators) {
  TempDir dir;
  // Puts a real folder "sub" in place for the path "sub/../player.log" to go through.
  dir.Write("sub/keep.txt", "");
  for (const std::string &path : {dir / "sub/../player.log", dir.Path() + "\\player.log", dir / "./player.log"}) {
    CLogFile log;
    ASSERT_TRUE(log.Open(path.c_str())) << path;
    EXPECT_EQ(log.GetFileName(), dir / "player.log");
    CLog::Print(&log, "x\n");
    // The three spellings name one file, and each Open empties it, so one line is found every time
    // rather than a growing number.
    EXPECT_EQ(Unstamped(ReadWholeFile(dir / "player.log")), "@x\n");
  }
}

TEST(Log, OpenTruncatesAnEarlierFile) {
  TempDir dir;
  dir.Write("player.log", "old contents\n");
  CLogFile log;
  ASSERT_TRUE(log.Open((dir / "player.log").c_str()));
  EXPECT_EQ(ReadWholeFile(dir / "player.log"), "");
}

TEST(Log, FailedOpenKeepsEverythingInMemory) {
  TempDir dir;
  CLogFile log;
  CLog::Print(&log, "kept\n");
  EXPECT_FALSE(log.Open((dir / "missing-folder/player.log").c_str()));
  // An empty name fails like a missing folder does, and neither attempt leaves a file name behind.
  EXPECT_FALSE(log.Open(""));
  EXPECT_EQ(log.GetFileName(), "");
  CLog::Print(&log, "still kept\n");
  EXPECT_EQ(Unstamped(log.GetText()), "@kept\n@still kept\n");
}

TEST(Log, CloseWithoutFileOnlyReturnsTrue) {
  CLogFile log;
  CLog::Print(&log, "x\n");
  EXPECT_TRUE(log.Close());
  EXPECT_TRUE(log.Close());
  EXPECT_EQ(Unstamped(log.GetText()), "@x\n");
}

TEST(Log, ConcurrentWritersNeverMixMessages) {
  TempDir dir;
  CLogFile log;
  ASSERT_TRUE(log.Open((dir / "threads.log").c_str()));
  constexpr int THREADS = 8;
  constexpr int MESSAGES = 300;
  std::vector<std::thread> writers;
  for (int t = 0; t < THREADS; ++t) {
    // The thread number is captured by value because the loop changes it; the log is shared by
    // reference and outlives the threads, which are joined below.
    writers.emplace_back([&log, t] {
      for (int m = 0; m < MESSAGES; ++m) {
        // Two prints make one line; another thread may still come between them, but not inside either.
        CLog::Print(&log, "thread %d message %04d first line\nthread %d message %04d ", t, m, t, m);
        CLog::Print(&log, "second line\n");
      }
    });
  }
  for (std::thread &writer : writers) writer.join();

  const std::string text = log.GetText();
  EXPECT_EQ(ReadWholeFile(dir / "threads.log"), text);
  // A line may have one stamp, at its start, followed by whole pieces in any mix. The empty
  // alternative covers a head still waiting for its "second line", as in "thread 1 message 0000
  // thread 2 message 0000 first line". A torn piece matches nothing. The pattern allows one digit
  // for the thread and four for the message, so THREADS may not exceed 10 nor MESSAGES 10000.
  const std::regex line("(\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\\d - )?(thread \\d message \\d{4} (first line|)|second line)+");
  std::size_t firstLines = 0;
  for (const std::string &l : Lines(text)) {
    EXPECT_TRUE(std::regex_match(l, line)) << l;
    if (l.find("first line") != std::string::npos) ++firstLines;
  }
  // 8 threads with 300 messages each give 2400 first lines, so none was lost.
  EXPECT_EQ(firstLines, static_cast<std::size_t>(THREADS * MESSAGES));
}

TEST(Log, PrintWithoutALogGoesToTheMainLog) {
  // The main log is shared by the whole process and may already hold text, so only what is added
  // after this point is compared.
  const std::string before = GetMainLog().GetText();
  EXPECT_TRUE(CLog::Print("main log line %s\n", "here"));
  const std::string after = GetMainLog().GetText();
  ASSERT_GT(after.size(), before.size());
  EXPECT_EQ(Unstamped(after.substr(before.size())), "@main log line here\n");
  EXPECT_EQ(&GetMainLog(), &GetMainLog());
  // The cast selects the overload that takes a log; with a null log it returns false.
  EXPECT_FALSE(CLog::Print(static_cast<CLog *>(nullptr), "nowhere\n"));
}

// The extern log only keeps the pointer to the other log: what is printed to it does not show up
// there.
TEST(Log, ExternLogIsAFileLogOfItsOwn) {
  CLogFile main;
  CExternLog extern_(&main);
  EXPECT_EQ(extern_.GetOther(), &main);
  CLog::Print(&extern_, "own\n");
  EXPECT_EQ(Unstamped(extern_.GetText()), "@own\n");
  EXPECT_EQ(main.GetText(), "");
}
