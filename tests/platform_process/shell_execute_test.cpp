// ShellExecuteA: programs get their parameters split by Windows' rules, addresses and documents go to the
// desktop's opener, as argument vectors. The opener here is a stand-in script on PATH that tells its arguments and
// working folder through a FIFO, which the test reads (the read waits for the child, not for the clock).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../Support/TempDir.h"
#include "shellapi.h"
#include "windows.h"

namespace {

// Writes its working folder and then each argument on a line of its own to $FERNMOOR_TELL.
const char *kTeller = "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$FERNMOOR_TELL\"\n";

class Opening : public ::testing::Test {
 protected:
  void SetUp() override {
    m_bin = m_dir / "bin";
    mkdir(m_bin.c_str(), 0700);
    MakeProgram(m_bin + "/xdg-open");
    m_program = m_dir / "player";
    MakeProgram(m_program);
    m_fifo = m_dir / "told";
    ASSERT_EQ(mkfifo(m_fifo.c_str(), 0600), 0);
    setenv("FERNMOOR_TELL", m_fifo.c_str(), 1);
    const char *path = std::getenv("PATH");
    m_oldPath = path ? path : "";
    setenv("PATH", (m_bin + ":" + m_oldPath).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", m_oldPath.c_str(), 1);
    unsetenv("FERNMOOR_TELL");
  }
  void MakeProgram(const std::string &path) {
    m_dir.Write(path.substr(m_dir.Path().size() + 1), kTeller);
    chmod(path.c_str(), 0700);
  }
  // What the started child told: its folder first, then its arguments (argv[0] left out).
  std::vector<std::string> Told() {
    const std::string text = ReadWholeFile(m_fifo);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
  static INT_PTR Code(HINSTANCE h) { return reinterpret_cast<INT_PTR>(h); }

  TempDir m_dir;
  std::string m_bin, m_program, m_fifo, m_oldPath;
};

TEST_F(Opening, AProgramGetsItsParametersSplitByWindowsRules) {
  const HINSTANCE result =
      ShellExecuteA(nullptr, nullptr, m_program.c_str(), "/s \"two words\" say\\\"hi\\\" ; $(x)", m_dir.Path().c_str(), 1);
  ASSERT_GT(Code(result), 32);
  EXPECT_EQ(Told(), (std::vector<std::string>{m_dir.Path(), "/s", "two words", "say\"hi\"", ";", "$(x)"}));
}

TEST_F(Opening, AnAddressGoesWholeToTheOpener) {
  const std::string address = "https://fernmoor.example/?source=fernmoor&url=settings_more";
  ASSERT_GT(Code(ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, 1)), 32);
  const std::vector<std::string> told = Told();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1], address);
}

TEST_F(Opening, ADocumentGoesToTheOpenerAndNeverAsAnOption) {
  m_dir.Write("-notes.txt", "text");
  ASSERT_GT(Code(ShellExecuteA(nullptr, nullptr, "-notes.txt", nullptr, m_dir.Path().c_str(), 1)), 32);
  const std::vector<std::string> told = Told();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0], m_dir.Path());
  EXPECT_EQ(told[1], m_dir.Path() + "/-notes.txt");
}

TEST_F(Opening, FailuresAnswerTheirCodes) {
  struct Case {
    const char *verb, *file, *directory;
    INT_PTR code;
  };
  const std::string missing = m_dir / "missing";
  const Case cases[] = {{nullptr, missing.c_str(), nullptr, SE_ERR_FNF},
                        {nullptr, "", nullptr, SE_ERR_FNF},
                        {"print", m_program.c_str(), nullptr, SE_ERR_NOASSOC},
                        {nullptr, m_program.c_str(), missing.c_str(), SE_ERR_PNF}};
  for (const Case &c : cases)
    EXPECT_EQ(Code(ShellExecuteA(nullptr, c.verb, c.file, nullptr, c.directory, 1)), c.code) << c.file;
  // No opener on PATH: nothing knows what to do with an address.
  setenv("PATH", (m_dir / "nothing").c_str(), 1);
  EXPECT_EQ(Code(ShellExecuteA(nullptr, nullptr, "https://fernmoor.example/", nullptr, nullptr, 1)), SE_ERR_NOASSOC);
}

}  // namespace
