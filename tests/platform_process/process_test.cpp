// Child processes: their ends and exit codes, forced ends, snapshots, handles to running processes, and the
// program, folder and environment they start with. Every process a test starts, it ends itself.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ProcessTestSupport.h"
#include "../Support/TempDir.h"
#include "tlhelp32.h"

namespace {

const std::string kChild = InQuotes(FERNMOOR_PROCESS_CHILD);

// The snapshot's entry of a process, or an entry with id 0.
PROCESSENTRY32 FindInSnapshot(DWORD pid) {
  PROCESSENTRY32 found{};
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (entry.th32ProcessID == pid) found = entry;
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  CloseHandle(snapshot);
  return found;
}

TEST(Processes, ExitCodesComeBackAfterTheWait) {
  for (const DWORD code : {0u, 1u, 9u, 200u}) {
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(Start(kChild + " exit " + std::to_string(code), info)) << GetLastError();
    EXPECT_NE(info.dwProcessId, 0u);
    EXPECT_EQ(GetProcessId(info.hProcess), info.dwProcessId);
    EXPECT_EQ(Finish(info), code);
  }
}

TEST(Processes, ARunningChildIsStillActiveUntilTerminatedWithTheGivenCode) {
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(Start(kChild + " stay", info));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(TerminateProcess(info.hProcess, 9));
  // The main thread's handle ends with the process, as the settings window's start waits on it.
  EXPECT_EQ(WaitForSingleObject(info.hThread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(Finish(info), 9u);
}

TEST(Processes, TheSnapshotListsAChildByItsProgramFileAndParent) {
  TempDir dir;
  // A program whose file name holds blanks, as a player installed under its product name does.
  const std::string folder = dir / "folder with blanks";
  std::filesystem::create_directories(folder);
  const std::string program = folder + "/Fm Test Screensaver.exe";
  std::filesystem::copy_file(FERNMOOR_PROCESS_CHILD, program);
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(Start(InQuotes(program) + " stay", info)) << GetLastError();

  const PROCESSENTRY32 entry = FindInSnapshot(info.dwProcessId);
  EXPECT_EQ(entry.th32ProcessID, info.dwProcessId);
  EXPECT_STREQ(entry.szExeFile, "Fm Test Screensaver.exe");
  EXPECT_EQ(entry.th32ParentProcessID, GetCurrentProcessId());
  EXPECT_GE(entry.cntThreads, 1u);
  char image[MAX_PATH] = {};
  DWORD size = sizeof(image);
  ASSERT_TRUE(QueryFullProcessImageNameA(info.hProcess, 0, image, &size));
  EXPECT_EQ(std::string(image), program);
  EXPECT_EQ(size, program.size());

  ASSERT_TRUE(TerminateProcess(info.hProcess, 1));
  EXPECT_EQ(Finish(info), 1u);
  EXPECT_EQ(FindInSnapshot(info.dwProcessId).th32ProcessID, 0u);
}

TEST(Processes, TheSnapshotHoldsThisProcessAndRefusesAShortRecord) {
  const PROCESSENTRY32 self = FindInSnapshot(GetCurrentProcessId());
  EXPECT_EQ(self.th32ProcessID, GetCurrentProcessId());
  EXPECT_STREQ(self.szExeFile, "platform_process_tests");
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry) - 4;
  EXPECT_FALSE(Process32First(snapshot, &entry));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
  CloseHandle(snapshot);
}

TEST(Processes, OpenProcessEndsARunningChildByItsId) {
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(Start(kChild + " stay", info));
  HANDLE opened = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, info.dwProcessId);
  ASSERT_NE(opened, nullptr) << GetLastError();
  ASSERT_TRUE(TerminateProcess(opened, 9));
  EXPECT_EQ(WaitForSingleObject(opened, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  // A process that has ended cannot be ended again.
  EXPECT_FALSE(TerminateProcess(opened, 3));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(opened);
  EXPECT_EQ(Finish(info), 9u);
}

TEST(Processes, OpenProcessRefusesMissingProcessesAndOtherUsers) {
  // The id of a child that has ended and been reaped names no process until it is reused.
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(Start(kChild + " exit 0", info));
  const DWORD gone = info.dwProcessId;
  Finish(info);
  for (const DWORD pid : {0u, gone}) {
    if (pid != 0 && FindInSnapshot(pid).th32ProcessID != 0) continue;  // reused meanwhile
    SetLastError(0);
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, pid), nullptr) << pid;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << pid;
  }
  // Another user's process is never opened: the first one the snapshot shows, when the tests are not its owner.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  DWORD stranger = 0;
  for (BOOL more = Process32First(snapshot, &entry); more && !stranger; more = Process32Next(snapshot, &entry)) {
    struct stat owner {};
    if (stat(("/proc/" + std::to_string(entry.th32ProcessID)).c_str(), &owner) == 0 && owner.st_uid != geteuid())
      stranger = entry.th32ProcessID;
  }
  CloseHandle(snapshot);
  if (stranger != 0) {
    SetLastError(0);
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, stranger), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
}

TEST(Processes, TheChildStartsInTheGivenFolderWithTheGivenEnvironment) {
  TempDir dir;
  const std::string out = dir / "where.txt";
  const std::string block = std::string("FM_FIRST=one\0FM_SECOND=two words\0\0", 35);
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(Start(kChild + " where " + InQuotes(out) + " FM_SECOND", info, dir.Path().c_str(), block.data()));
  EXPECT_EQ(Finish(info), 0u);
  EXPECT_EQ(ReadWholeFile(out), std::filesystem::canonical(dir.Path()).string() + "\ntwo words\n");
}

TEST(Processes, TheApplicationNameIsTheProgramAndTheLineOnlyItsArguments) {
  TempDir dir;
  const std::string out = dir / "args.txt";
  PROCESS_INFORMATION info{};
  // The line's first word is only the program's name for itself: the application name is what starts.
  ASSERT_TRUE(Start("not-a-program args " + InQuotes(out) + " one", info, nullptr, nullptr, FERNMOOR_PROCESS_CHILD));
  EXPECT_EQ(Finish(info), 0u);
  EXPECT_EQ(ReadWholeFile(out), "[one]\n");
}

struct RefusalCase {
  const char *name;
  std::string line;
  DWORD creationFlags;
  DWORD error;
};

TEST(Processes, StartsThatCannotHappenFailWithTheirReason) {
  TempDir dir;
  const std::string notExecutable = dir.Write("plain.txt", "text");
  std::filesystem::create_directories(dir / "folder with blanks");
  std::filesystem::copy_file(FERNMOOR_PROCESS_CHILD, dir / "folder with blanks/child");
  const RefusalCase cases[] = {
      {"missing program", InQuotes(dir / "no-such-program"), 0, ERROR_FILE_NOT_FOUND},
      {"missing folder", InQuotes(dir / "no-folder/program"), 0, ERROR_PATH_NOT_FOUND},
      {"not executable", InQuotes(notExecutable), 0, ERROR_ACCESS_DENIED},
      {"a folder", InQuotes(dir.Path()), 0, ERROR_ACCESS_DENIED},
      // Never tried piece by piece: an unquoted path ends at its first blank.
      {"unquoted path with blanks", dir / "folder with blanks/child exit 0", 0, ERROR_FILE_NOT_FOUND},
      {"suspended", kChild + " exit 0", CREATE_SUSPENDED, ERROR_NOT_SUPPORTED},
  };
  for (const RefusalCase &c : cases) {
    std::string line = c.line;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    SetLastError(0);
    EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, c.creationFlags, nullptr, nullptr,
                                &startup, &info))
        << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  std::string line = kChild + " exit 0";
  STARTUPINFOA startup{};
  PROCESS_INFORMATION info{};
  EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              (dir / "no-such-folder").c_str(), &startup, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

}  // namespace
