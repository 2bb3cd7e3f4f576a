/*
 * Turns an unhandled fault into a minidump and then offers to mail the dump and the log, or keeps
 * them in a local folder. The exception filter only writes the dump and calls the hook;
 * ReportError starts the same executable again with /SHOWEXCEPTION and ends the failing process.
 * The dump is found through the fixed path from DumpPath, so no handle or name has to be passed
 * on. Title, hooks and build hash are file-level state, which has to be set before a fault for the
 * code here to use it.
 */
#include "Engine/Report/CrashReporter.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include <dbghelp.h>
#include <shlobj.h>
#include <winnls.h>

#include "Engine/Report/MailMessage.h"
#include "Engine/Utils/RegistryHelpers.h"
#include "FileBytes.h"

namespace {

const char *const kBaseKey = "Software\\Veltmark\\";
const char *const kQuestion =
    "This 3D screensaver has encountered a problem\nand needs to close. We are sorry for the inconvenience.\n\n"
    "We have created an error report that you can send to us.\nWe will treat this report as confidencial and "
    "anonymous.\nPlease tell Veltmark about this problem.";

CrashReporter::Hook g_ErrorReportHook = nullptr;
CrashReporter::Hook g_ReportSentHook = nullptr;
CrashReporter::ProcessExit g_ProcessExit = nullptr;
// Allocated on first use and never freed, so the title can still be read while other static
// objects are being destroyed.
std::string &Title() {
  static std::string *title = new std::string;
  return *title;
}
// Kept as a fixed text: the filter reads it inside a fault.
char g_BuildHashComment[128] = "Build Hash: ";
// Tells ReportError whether the dump at the fixed path was written by this process or left by an
// earlier one.
std::atomic<bool> g_DumpWritten{false};

std::string ProductKey() { return kBaseKey + Title(); }

// Both separators count, so "C:\logs/run.log" gives "run.log". A path without one comes back
// whole.
std::string LastSeparatorTail(const std::string &path) {
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// A missing file is left out; false only when one that exists cannot be copied.
bool CopyInto(const std::string &from, const std::string &to) {
  std::string bytes;
  if (!ReportFiles::Read(from, bytes)) return true;
  return ReportFiles::Write(to, bytes);
}

// A folder of its own for each kept report, in the user's local application data.
std::string KeptReportFolder() {
  char base[MAX_PATH] = {};
  // TRUE asks the shell to create the folder when it is missing. The empty result on failure is
  // what AskAndSend tests before it copies anything.
  if (!SHGetSpecialFolderPathA(nullptr, base, CSIDL_LOCAL_APPDATA, TRUE)) return "";
  std::string folder = std::string(base) + "\\Veltmark";
  // CreateDirectoryA makes one level at a time, so each level gets a call of its own. A level that
  // is already there only makes the call fail, which is ignored.
  CreateDirectoryA(folder.c_str(), nullptr);
  folder += "\\" + (Title().empty() ? std::string("Error reports") : Title() + " error reports");
  CreateDirectoryA(folder.c_str(), nullptr);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char stamp[64];
  // Local time to the second. The time part has no colons, which Windows does not allow in a
  // folder name: 14:05:07 becomes 140507.
  std::snprintf(stamp, sizeof stamp, "\\%04u-%02u-%02u %02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  folder += stamp;
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

}  // namespace

namespace CrashReporter {

void SetErrorReportHook(Hook hook) { g_ErrorReportHook = hook; }
void SetReportSentHook(Hook hook) { g_ReportSentHook = hook; }
void SetReportTitle(const std::string &title) { Title() = title; }
const std::string &ReportTitle() { return Title(); }
void SetBuildHash(const std::string &hash) {
  // Cut to the buffer's size and terminated in any case, so the filter can take its length with
  // strlen and needs no heap text.
  std::snprintf(g_BuildHashComment, sizeof g_BuildHashComment, "Build Hash: %s", hash.c_str());
}
void SetProcessExit(ProcessExit exit) { g_ProcessExit = exit; }

void ExitWith(int code) {
  // The lines below run only if this function returns; returning does not keep the process alive.
  if (g_ProcessExit != nullptr) g_ProcessExit(code);
  // Inside a fault nothing more of the process may run: no clean-up, no exit handlers.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  // Callers such as ReportError have no return after ExitWith and count on it not coming back.
  std::_Exit(code);
}

void Install() {
  // Suppresses the system's own crash dialog, which would otherwise appear beside the report
  // question. The call sets the whole error mode of the process, not just this flag.
  SetErrorMode(SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(&ExceptionFilter);
}

void CallErrorReportHook() {
  if (g_ErrorReportHook != nullptr) g_ErrorReportHook();
}

std::string DumpPath() {
  char temp[2048] = {};
  const DWORD length = GetTempPathA(sizeof temp, temp);
  // GetTempPathA returns 0 on failure and the needed size when the buffer is too small; both cases
  // fall back to the current folder. Its path already ends in a backslash, so the name follows
  // directly.
  const std::string folder = length > 0 && length < sizeof temp ? std::string(temp, length) : std::string(".\\");
  return folder + "minidump" + ".dmp";
}

bool DumpWrittenHere() { return g_DumpWritten.load(); }

LONG WINAPI ExceptionFilter(EXCEPTION_POINTERS *pointers) {
  HMODULE library = nullptr;
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    std::string own(path, length);
    const size_t separator = own.find_last_of("\\/");
    // The library beside the executable is tried first, by its full path; the plain name below is
    // only the fallback.
    if (separator != std::string::npos) library = LoadLibraryA((own.substr(0, separator + 1) + "DBGHELP.DLL").c_str());
  }
  if (library == nullptr) library = LoadLibraryA("DBGHELP.DLL");
  bool written = false;
  // Looked up at run time, so a missing library or function means no dump, and the hook is still
  // called.
  const auto write = library != nullptr ? reinterpret_cast<MINIDUMPWRITEDUMP>(reinterpret_cast<void (*)()>(
                                              GetProcAddress(library, "MiniDumpWriteDump")))
                                        : nullptr;
  if (write != nullptr) {
    const std::string dump = DumpPath();
    HANDLE file = CreateFileA(dump.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      // FALSE says that the exception pointers are addresses in the calling process.
      MINIDUMP_EXCEPTION_INFORMATION exception{GetCurrentThreadId(), pointers, FALSE};
      // The build hash travels inside the dump as a comment stream, without its terminating zero.
      MINIDUMP_USER_STREAM comment{CommentStreamA, static_cast<ULONG>(std::strlen(g_BuildHashComment)),
                                   g_BuildHashComment};
      MINIDUMP_USER_STREAM_INFORMATION streams{1, &comment};
      written = write(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &exception, &streams,
                      nullptr) != FALSE;
      CloseHandle(file);
    }
  }
  // Stored before the hook runs: a hook that goes on to ReportError would have the new dump
  // deleted while the flag is still false.
  g_DumpWritten.store(written);
  CallErrorReportHook();
  // With a dump written the process is normally ended without further dialogs; without one the
  // system goes on with its usual handling of the fault.
  return written ? EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH;
}

// Six digits, good for a test of equality only: day, month, year does not sort by time.
std::string Today() {
  char text[256] = {};
  if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "ddMMyy", text, sizeof text) <= 0) return "";
  return text;
}

// Doubt counts as not sent: an unreadable value or a failed date gives false, so the report is
// still offered.
bool ReportSentToday() {
  std::string stored;
  if (FAILED(ReadRegistryString(HKEY_LOCAL_MACHINE, ProductKey().c_str(), "LastErrorReportTime", stored, true)))
    return false;
  const std::string today = Today();
  // Without the first test an empty stored value would match a date that could not be formatted.
  return !today.empty() && stored == today;
}

void MarkReportSent() {
  const std::string today = Today();
  if (!today.empty()) WriteRegistryString(HKEY_LOCAL_MACHINE, ProductKey().c_str(), "LastErrorReportTime", today, true);
}

// Each path ends in ExitWith(1), the last one through ShowAndSend.
void ReportError(const std::function<void()> &closeLog, const std::string &logPath) {
  // Once today is marked, a further error just ends the process; the log and the dump are not
  // touched.
  if (ReportSentToday()) ExitWith(1);
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A length equal to MAX_PATH means the path was cut and would not name this executable.
  if (length == 0 || length >= MAX_PATH) ExitWith(1);
  // Only this crash's dump goes with the report: one left by an earlier crash is not this error's.
  if (!DumpWrittenHere()) DeleteFileA(DumpPath().c_str());
  // The quotes keep a path with spaces together, since CreateProcessA gets no application name and
  // takes the program from this text.
  std::string commandLine = "\"" + std::string(path, length) + "\" /SHOWEXCEPTION";
  // Called before the new process starts, so that what it flushes is in the log when the report is
  // made.
  if (closeLog) closeLog();
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    // Closing the handles does not end the new process; it only gives up this one's hold on it.
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    ExitWith(1);
  }
  // Reached only when no second process could be started: the failing process then asks the
  // question itself.
  ShowAndSend({logPath, DumpPath()});
}

// Only a lower-case ".log" at the end is changed: "run.log" becomes "run.txt", while "run.LOG" and
// "minidump.dmp" stay as they are.
std::string AttachmentName(const std::string &path) {
  std::string name = LastSeparatorTail(path);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && name.compare(dot, std::string::npos, ".log") == 0) name = name.substr(0, dot) + ".txt";
  return name;
}

// Returns IDOK when no mail is set up, IDNO when the user did not agree and IDYES when he did.
// keptIn may be null and is written only in the case without mail.
int AskAndSend(const std::vector<std::string> &files, const MailSettings &mail, std::string *keptIn) {
  // The log passes through here too, but AddSymbols leaves a file without the dump header
  // unchanged. Done before the branches, so kept and mailed dumps carry the names alike.
  for (const std::string &file : files) AddSymbols(file);
  if (!mail.IsSet()) {
    // Nowhere to send: the report stays with the user, who is told where.
    const std::string folder = KeptReportFolder();
    bool kept = !folder.empty();
    // The first failed copy stops the rest, and the user is then told that the report was not
    // kept.
    for (const std::string &file : files)
      if (kept) kept = CopyInto(file, folder + "\\" + LastSeparatorTail(file));
    if (keptIn) *keptIn = kept ? folder : std::string();
    const std::string text = std::string(kQuestion) +
                             (kept ? "\n\nThe error report (the log and the dump) was kept in:\n" + folder
                                   : std::string("\n\nThe error report could not be kept."));
    MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
    return IDOK;
  }
  const std::string question = std::string(kQuestion) + "\n\nSend the error report (the log and the dump) to " +
                               mail.recipient + "?";
  const int answer = MessageBoxA(nullptr, question.c_str(), "Error", MB_YESNO | MB_ICONERROR);
  if (answer != IDYES) return IDNO;
  // Called on the user's consent, before the message is built.
  if (g_ReportSentHook != nullptr) g_ReportSentHook();
  MailMessage message;
  message.SetTo(mail.recipient);
  message.SetFrom(mail.senderAddress, mail.senderName);
  message.SetSubject("Crash report data");
  for (const std::string &file : files) message.AddAttachment(file, AttachmentName(file));
  message.Send(mail);
  return IDYES;
}

void ShowAndSend(const std::vector<std::string> &files) {
  AskAndSend(files, ReadMailSettings());
  ExitWith(1);
}

}  // namespace CrashReporter
