// Crash handling and the error report: the unhandled-exception filter that writes the dump, the relaunch in
// error-report mode with its daily limit, and the report dialog that asks before anything is sent.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include <errhandlingapi.h>

#include "Engine/Report/ReportSettings.h"

namespace CrashReporter {

using Hook = void (*)();
// The application's error report (called by the filter after the dump, and by the frame after a fatal error).
void SetErrorReportHook(Hook hook);
// Called when the user chose to send.
void SetReportSentHook(Hook hook);
// The product title: it names the product's registry key and the kept reports' folder.
void SetReportTitle(const std::string &title);
const std::string &ReportTitle();
// Written into the dump.
void SetBuildHash(const std::string &hash);
// Where the process ends (exit code): by default at once; a test's hook throws instead.
using ProcessExit = void (*)(int code);
void SetProcessExit(ProcessExit exit);
[[noreturn]] void ExitWith(int code);

// SEM_NOGPFAULTERRORBOX and the filter below.
void Install();
LONG WINAPI ExceptionFilter(EXCEPTION_POINTERS *pointers);
void CallErrorReportHook();
// The dump's path: the temporary folder (".\" without one) and "minidump.dmp".
std::string DumpPath();
// Whether this process wrote the dump (a crash); a fatal error without a crash has none.
bool DumpWrittenHere();

// Today as "ddMMyy", and whether a report was sent today (LastErrorReportTime of the product's key).
std::string Today();
bool ReportSentToday();
// Stores today's date as LastErrorReportTime; failures are ignored.
void MarkReportSent();

// The relaunch: ends the process (code 1) when a report was sent today; otherwise drops a dump this process did
// not write, closes the log, starts the player again with "/SHOWEXCEPTION" and ends; when that start fails it
// reports from here.
[[noreturn]] void ReportError(const std::function<void()> &closeLog, const std::string &logPath);

// Adds the names of the dump's stack addresses (its "Symbols:" part), looked up in the modules its map names;
// false when the file is not a dump of ours or has no stack. Done once per dump.
bool AddSymbols(const std::string &dumpPath);

// A file's name in the mail: the part after the last separator, ".log" (exactly) shown as ".txt".
std::string AttachmentName(const std::string &path);
// The report dialog (a dump among the files gets its symbols first). With a mail server set: asks, and on "yes" calls the report-sent hook and mails the files
// that exist; the answer (IDYES or IDNO). Without one: keeps the files in the user's folder and says where
// (IDOK); `keptIn` receives the folder.
int AskAndSend(const std::vector<std::string> &files, const MailSettings &mail, std::string *keptIn = nullptr);
// AskAndSend with the stored mail settings, then the end of the process with exit code 1.
[[noreturn]] void ShowAndSend(const std::vector<std::string> &files);

}  // namespace CrashReporter
