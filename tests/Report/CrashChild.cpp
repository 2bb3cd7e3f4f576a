// A small player for the crash tests: it installs the crash handling as the player does, then crashes on purpose
// ("crash") or hits a fatal error without a crash ("fatal"). Relaunched with "/SHOWEXCEPTION" it runs the report
// dialog, answering as FERNMOOR_TEST_ANSWER says ("yes" or "no"), and tells the test on the FIFO
// FERNMOOR_TEST_FIFO what it did before it ends.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fernmoor_user.h>
#include <windows.h>

#include "Engine/Report/CrashReporter.h"
#include "Engine/Report/ReportSettings.h"

namespace {

std::string Env(const char *name) {
  const char *value = std::getenv(name);
  return value ? value : "";
}

void Tell(const std::string &line) {
  const int fifo = open(Env("FERNMOOR_TEST_FIFO").c_str(), O_WRONLY | O_CLOEXEC);
  if (fifo < 0) return;
  const std::string text = line + "\n";
  (void)!write(fifo, text.data(), text.size());
  close(fifo);
}

void ReportErrorHook() { CrashReporter::ReportError(nullptr, Env("FERNMOOR_TEST_LOG")); }

int g_Answered = 0;
std::string g_Caption;

void EndOfReport(int code) {
  Tell("report answer=" + std::to_string(g_Answered) + " caption=" + g_Caption + " exit=" + std::to_string(code));
}

// A write to an address no page holds, past the sanitizers (which would stop the program first).
__attribute__((no_sanitize("address", "undefined"), noinline)) void CrashOnPurpose() {
  volatile std::uintptr_t where = 8;
  *reinterpret_cast<volatile int *>(where) = 42;
}

}  // namespace

int main(int argc, char **argv) {
  CrashReporter::SetReportTitle("Fernmoor Test");
  const std::string commandLine = GetCommandLineA();
  if (commandLine.find("/SHOWEXCEPTION") != std::string::npos) {
    const bool yes = Env("FERNMOOR_TEST_ANSWER") == "yes";
    fernmoor::platform::SetMessageBoxHook([yes](const std::string &, const std::string &caption, UINT type) {
      g_Caption = caption;
      g_Answered = (type & MB_YESNO) == MB_YESNO ? (yes ? IDYES : IDNO) : IDOK;
      return g_Answered;
    });
    CrashReporter::SetReportSentHook(&CrashReporter::MarkReportSent);
    CrashReporter::SetProcessExit(&EndOfReport);
    CrashReporter::ShowAndSend({Env("FERNMOOR_TEST_LOG"), CrashReporter::DumpPath()});
  }
  CrashReporter::SetErrorReportHook(&ReportErrorHook);
  CrashReporter::SetBuildHash("fernmoor_42");
  CrashReporter::Install();
  if (argc > 1 && std::strcmp(argv[1], "fatal") == 0) {
    CrashReporter::CallErrorReportHook();
    return 3;  // not reached: the report ends the process
  }
  CrashOnPurpose();
  return 4;
}
