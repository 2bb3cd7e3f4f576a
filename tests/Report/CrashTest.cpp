// Crash handling: a child that crashes on purpose writes its dump and is relaunched in report mode, which mails
// the log and this crash's dump to an SMTP server the test runs on 127.0.0.1 once the user agrees; and the
// report dialog, the daily limit and the kept report in this process.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fernmoor_user.h>
#include <windows.h>

#include "Engine/Report/CrashReporter.h"
#include "Engine/Report/MailMessage.h"
#include "Engine/Utils/RegistryHelpers.h"

#include "../Support/LoopbackSmtpServer.h"
#include "../Support/TempDir.h"

// Some tests run CRASH_CHILD as a process of its own and read its outcome from the exit code, a
// FIFO and the loopback mail server. Others call CrashReporter directly, with a hook answering the
// message box and the process exit turned into an exception. SetUp points the registry, the
// temporary directory and the data directory into the test's own directory through environment
// variables, which the child inherits through environ. Mail settings and stored values must
// therefore be written before RunChild.
extern char **environ;

namespace {

// The last part has to equal the title given to SetReportTitle in SetUp, as the day of the last
// report is kept under that name. The mail settings lie one level higher.
const char *const kProductKey = "Software\\Veltmark\\Fernmoor Test";

// Reads in binary so that line ends stay as they are. A file that cannot be opened gives an empty
// string.
std::string Read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ExitCalled {
  int code;
};
// The code that asks for the exit must not run on, and must not end the test program either.
// Throwing does both and carries the exit code to the test.
void ThrowExit(int code) { throw ExitCalled{code}; }

class Crash : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("FERNMOOR_REGISTRY_DIR", (m_Dir / "registry").c_str(), 1);
    setenv("TMPDIR", (m_Dir / "tmp").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_Dir / "data").c_str(), 1);
    // Both directories must exist before a test writes a dump into tmp or a report is kept under
    // data.
    mkdir((m_Dir / "tmp").c_str(), 0700);
    mkdir((m_Dir / "data").c_str(), 0700);
    m_Log = m_Dir.Write("Fernmoor Test.log", "12:00:00:0000 - Fernmoor Test 1.0\n");
    // The child has no other way to learn the log's path; its command line carries only the mode.
    setenv("FERNMOOR_TEST_LOG", m_Log.c_str(), 1);
    CrashReporter::SetReportTitle("Fernmoor Test");
    CrashReporter::SetProcessExit(&ThrowExit);
  }
  void TearDown() override {
    // The hooks belong to the whole process and some capture a test's local variables by
    // reference, so none may outlive its test.
    CrashReporter::SetProcessExit(nullptr);
    CrashReporter::SetReportSentHook(nullptr);
    fernmoor::platform::SetMessageBoxHook(nullptr);
    for (const char *name : {"FERNMOOR_REGISTRY_DIR", "TMPDIR", "XDG_DATA_HOME", "FERNMOOR_TEST_LOG",
                             "FERNMOOR_TEST_FIFO", "FERNMOOR_TEST_ANSWER"})
      unsetenv(name);
  }
  void SetMailServer(const std::string &server) {
    for (const auto &[name, value] : {std::pair<const char *, std::string>{"ReportMailServer", server},
                                      {"ReportMailFrom", "player@fernmoor.example"},
                                      {"ReportMailFromName", "Fernmoor Player"},
                                      {"ReportMailTo", "reports@fernmoor.example"}})
      WriteRegistryString(HKEY_LOCAL_MACHINE, "Software\\Veltmark", name, value, true);
  }
  // Empty when no report has been marked as sent, because a failed read leaves the text untouched.
  static std::string Stored() {
    std::string text;
    ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "LastErrorReportTime", text, true);
    return text;
  }

  // Runs the child with `mode`; its exit code, and the line the report process told (empty when none came).
  std::pair<int, std::string> RunChild(const char *mode, const char *answer) {
    const std::string fifo = m_Dir / "report.fifo";
    // A test that calls RunChild twice finds the FIFO already there; mkfifo then fails and the
    // existing one is used again.
    mkfifo(fifo.c_str(), 0600);
    setenv("FERNMOOR_TEST_FIFO", fifo.c_str(), 1);
    setenv("FERNMOOR_TEST_ANSWER", answer, 1);
    // Open before the child starts, so the report process's open for writing never waits.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::vector<char *> argv = {const_cast<char *>(CRASH_CHILD), const_cast<char *>(mode), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, CRASH_CHILD, nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    // A signal can interrupt waitpid, which then returns -1 although the child is still to be
    // waited for.
    while (waitpid(pid, &status, 0) < 0) {
    }
    std::string line;
    // The relaunched report process is not this test's child: it ends on its own once it has told its line.
    // The bound is for a broken machine only.
    for (int polls = 0; line.find('\n') == std::string::npos && polls < 600; ++polls) {
      // Each round waits at most 100 ms, so 600 silent rounds take about a minute.
      pollfd fd{reader, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t got = read(reader, buffer, sizeof buffer);
      // The line may come in pieces and is collected until its newline. An end of file or an error
      // adds nothing and only uses up a round.
      if (got > 0) line.append(buffer, static_cast<size_t>(got));
    }
    close(reader);
    // Exit codes end at 255, so a death by signal cannot be mistaken for one: signal 11 gives
    // 1011.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status), line};
  }

  TempDir m_Dir;
  std::string m_Log;
};

TEST_F(Crash, ACrashWritesItsDumpAndTheRelaunchedReportMailsItOnceTheUserAgrees) {
  LoopbackSmtpServer server;
  SetMailServer(server.Server());
  const auto [code, told] = RunChild("crash", "yes");
  // The crash handling ends the child with 1. An unhandled crash would give 1011 here, and a write
  // that did not crash 4.
  EXPECT_EQ(code, 1);
  EXPECT_EQ(told, "report answer=" + std::to_string(IDYES) + " caption=Error exit=1\n");

  // The child writes to address 8, hence "Accessed: 0x8". The symbols must name CrashOnPurpose and
  // its caller main, which shows that the stack was walked beyond the crashing function.
  const std::string dump = Read(m_Dir / "tmp/minidump.dmp");
  for (const char *piece : {"FERNMOOR MINIDUMP 1\n", "\nException: 0xc0000005\n", "\nSignal: 11\n", "\nAccessed: 0x8\n",
                            "\nRegisters:\n", "\nrip=0x", "\nStack:\n0x", "\nModules:\n", "crash_child\n",
                            "\nStream 10:\nBuild Hash: fernmoor_42\n", "\nSymbols:\n0x",
                            "crash_child!(anonymous namespace)::CrashOnPurpose()+0x", "crash_child!main+0x", "\nEnd\n"})
    EXPECT_NE(dump.find(piece), std::string::npos) << piece << " in\n" << dump.substr(0, 2000);

  const std::vector<LoopbackSmtpServer::Mail> mails = server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  // The expected mail is built from the same two files, so the check covers the attachments'
  // order, the log's change to .txt and the dump as it was after its symbols were added.
  MailMessage expected;
  expected.SetTo("reports@fernmoor.example");
  expected.SetFrom("player@fernmoor.example", "Fernmoor Player");
  expected.SetSubject("Crash report data");
  expected.AddAttachment(m_Log, "Fernmoor Test.txt");
  expected.AddAttachment(m_Dir / "tmp/minidump.dmp", "minidump.dmp");
  EXPECT_EQ(mails[0].data, expected.Text());
  // The relaunched process stored the day, and this process sees it because both use the same
  // registry directory.
  EXPECT_EQ(Stored(), CrashReporter::Today());
}

TEST_F(Crash, AFatalErrorWithoutACrashSendsNoStaleDumpAndDontSendSendsNothing) {
  LoopbackSmtpServer server;
  SetMailServer(server.Server());
  // Planted before the run. The "fatal" mode does not crash and so writes no dump of its own,
  // which means that a dump in the mail could only be this old one.
  m_Dir.Write("tmp/minidump.dmp", "FERNMOOR MINIDUMP 1\nfrom an earlier crash\n");
  auto [code, told] = RunChild("fatal", "yes");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(told, "report answer=" + std::to_string(IDYES) + " caption=Error exit=1\n");
  std::vector<LoopbackSmtpServer::Mail> mails = server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].data.find("filename=\"Fernmoor Test.txt\""), std::string::npos);
  EXPECT_EQ(mails[0].data.find("minidump.dmp"), std::string::npos);
  EXPECT_EQ(mails[0].data.find("boundary"), std::string::npos);  // one attachment: no multipart

  // Another day (the date forgotten): the dialog again, and "Don't send" sends and stores nothing.
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kProductKey);
  std::tie(code, told) = RunChild("fatal", "no");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(told, "report answer=" + std::to_string(IDNO) + " caption=Error exit=1\n");
  // The server keeps what it received earlier, so 1 is the mail of the first run.
  EXPECT_EQ(server.Mails().size(), 1u);
  EXPECT_EQ(Stored(), "");
}

TEST_F(Crash, AReportSentTodayEndsTheNextErrorWithoutADialogOrARelaunch) {
  WriteRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "LastErrorReportTime", CrashReporter::Today(), true);
  bool logClosed = false;
  try {
    CrashReporter::ReportError([&] { logClosed = true; }, m_Log);
    // Reached only when ReportError comes back, which it must not do even when there is nothing to
    // show.
    FAIL() << "ReportError returned";
  } catch (const ExitCalled &exit) {
    EXPECT_EQ(exit.code, 1);
  }
  // The log is closed only on the way to a relaunch.
  EXPECT_FALSE(logClosed);
}

TEST_F(Crash, WithoutAMailServerTheReportIsKeptAndTheDialogSaysWhere) {
  const std::string dump = m_Dir.Write("tmp/minidump.dmp", "FERNMOOR MINIDUMP 1\n");
  std::string text;
  fernmoor::platform::SetMessageBoxHook([&](const std::string &shown, const std::string &, UINT type) {
    text = shown;
    // Without a server there is nothing to agree to, so the box must not ask a yes or no question.
    EXPECT_EQ(type & MB_YESNO, 0u);
    return IDOK;
  });
  std::string folder;
  EXPECT_EQ(CrashReporter::AskAndSend({m_Log, dump}, MailSettings{}, &folder), IDOK);
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(text.find("The error report (the log and the dump) was kept in:\n" + folder), std::string::npos) << text;
  // The folder is given with backslashes, as the user sees it; the file functions here need
  // slashes.
  std::string native = folder;
  for (char &c : native)
    if (c == '\\') c = '/';
  // rfind with position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(native.rfind(m_Dir / "data/Veltmark/Fernmoor Test error reports/", 0), 0u) << native;
  EXPECT_EQ(Read(native + "/Fernmoor Test.log"), Read(m_Log));
  EXPECT_EQ(Read(native + "/minidump.dmp"), "FERNMOOR MINIDUMP 1\n");
  // A kept report does not count as sent, so it leaves the daily limit unused.
  EXPECT_EQ(Stored(), "");
}

TEST_F(Crash, DontSendAndTheCloseBoxSendNothingAndStoreNothing) {
  LoopbackSmtpServer server;
  MailSettings mail;
  mail.server = server.Server();
  mail.senderAddress = "player@fernmoor.example";
  mail.recipient = "reports@fernmoor.example";
  // Set before the refusals, so an empty Stored() after them shows that the hook was not called.
  CrashReporter::SetReportSentHook(&CrashReporter::MarkReportSent);
  fernmoor::platform::SetMessageBoxHook([](const std::string &, const std::string &, UINT) { return IDNO; });
  EXPECT_EQ(CrashReporter::AskAndSend({m_Log}, mail), IDNO);
  fernmoor::platform::SetMessageBoxHook([](const std::string &, const std::string &, UINT) { return IDCANCEL; });
  // The close box arrives as IDCANCEL but is reported to the caller as IDNO.
  EXPECT_EQ(CrashReporter::AskAndSend({m_Log}, mail), IDNO);
  EXPECT_TRUE(server.Mails().empty());
  EXPECT_EQ(Stored(), "");
  fernmoor::platform::SetMessageBoxHook([](const std::string &, const std::string &, UINT) { return IDYES; });
  // An attachment that does not exist does not stop the mail; the log still goes out.
  EXPECT_EQ(CrashReporter::AskAndSend({m_Log, m_Dir / "tmp/none.dmp"}, mail), IDYES);
  EXPECT_EQ(server.Mails().size(), 1u);
  EXPECT_EQ(Stored(), CrashReporter::Today());
}

// A function of this program whose name the dump's symbols must give back.
__attribute__((noinline)) int KnownFunctionOfTheTest(int x) { return x * 3 + 1; }

TEST_F(Crash, TheReportNamesTheFunctionsOfTheDumpsStack) {
  const auto address = reinterpret_cast<std::uintptr_t>(&KnownFunctionOfTheTest);
  char frames[64];
  // Addresses one and two bytes into the function must come back as its name with +0x1 and +0x2.
  std::snprintf(frames, sizeof frames, "0x%llx\n0x%llx\n", static_cast<unsigned long long>(address + 1),
                static_cast<unsigned long long>(address + 2));
  // The module list is this process's own memory map, which lets the addresses be traced to this
  // program. 0x10 lies in no module and must be listed with a question mark.
  const std::string path = m_Dir.Write("tmp/minidump.dmp", std::string("FERNMOOR MINIDUMP 1\nStack:\n") + frames +
                                                              "0x10\nModules:\n" + Read("/proc/self/maps") + "End\n");
  EXPECT_TRUE(CrashReporter::AddSymbols(path));
  const std::string dump = Read(path);
  const size_t symbols = dump.find("\nSymbols:\n");
  ASSERT_NE(symbols, std::string::npos) << dump.substr(0, 400);
  // The search starts at the symbols, so text from the earlier sections cannot satisfy it.
  EXPECT_NE(dump.find("KnownFunctionOfTheTest(int)+0x1\n", symbols), std::string::npos)
      << dump.substr(symbols);
  EXPECT_NE(dump.find("KnownFunctionOfTheTest(int)+0x2\n", symbols), std::string::npos);
  EXPECT_NE(dump.find("0x10 ?\n", symbols), std::string::npos);
  // The symbols go in before the closing line, which has to stay the last one.
  EXPECT_EQ(dump.substr(dump.size() - 4), "End\n");
  // Done once: a second pass leaves the dump as it is; a file that is no dump is left alone.
  EXPECT_TRUE(CrashReporter::AddSymbols(path));
  EXPECT_EQ(Read(path), dump);
  EXPECT_FALSE(CrashReporter::AddSymbols(m_Log));
  EXPECT_EQ(Read(m_Log), "12:00:00:0000 - Fernmoor Test 1.0\n");
}

TEST(CrashReport, AttachmentNames) {
  // Both kinds of slash end the folder part. Only a lower-case ".log" at the very end becomes
  // ".txt", so "Fernmoor.LOG" and "archive.log.gz" keep their names.
  const std::pair<const char *, const char *> cases[] = {
      {"C:\\Windows\\SysWOW64\\Fernmoor 3D Screensaver.log", "Fernmoor 3D Screensaver.txt"},
      {"/var/log/Fernmoor.log", "Fernmoor.txt"},
      {"C:\\Logs\\Fernmoor.LOG", "Fernmoor.LOG"},
      {"C:\\Temp\\minidump.dmp", "minidump.dmp"},
      {"C:\\Temp\\README", "README"},
      {"archive.log.gz", "archive.log.gz"},
  };
  for (const auto &[path, name] : cases) EXPECT_EQ(CrashReporter::AttachmentName(path), name) << path;
}

}  // namespace
