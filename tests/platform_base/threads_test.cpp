/*
 * Checks the Win32 calls for locking, process and module queries, version checks, group
 * membership, string comparison and global memory on a POSIX system. Expected values come from the
 * host where it can supply them, such as getpid, geteuid and the os-release file, and are literals
 * elsewhere. Many cases read GetLastError directly after a failing call, so no other call may be
 * put between the two. Several tests set environment variables before the first call that depends
 * on them, and that order has to stay.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../Support/TempDir.h"
#include "windows.h"

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));  // the owner may enter again
  bool otherGotIn = true;
  // The attempt has to come from another thread, because the owner would be let in again. Joining
  // at once makes the plain bool readable here without further synchronisation.
  std::thread([&] { otherGotIn = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(otherGotIn);
  LeaveCriticalSection(&section);
  // Two entries need two leaves. After the first leave the count is still 1, so the other thread
  // is kept out.
  std::thread([&] { otherGotIn = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(otherGotIn);  // still held once
  LeaveCriticalSection(&section);
  std::thread([&] {
    otherGotIn = TryEnterCriticalSection(&section);
    // The thread that got in has to leave by itself, since ownership belongs to it and the section
    // is deleted below.
    if (otherGotIn) LeaveCriticalSection(&section);
  }).join();
  EXPECT_TRUE(otherGotIn);
  DeleteCriticalSection(&section);
}

TEST(CriticalSection, SerializesUpdates) {
  CRITICAL_SECTION section;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&section, 4000));
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        // Entering twice makes the threads contend for a section with a nested count. If the inner
        // leave released it, the increments could overlap.
        EnterCriticalSection(&section);
        EnterCriticalSection(&section);
        ++counter;
        LeaveCriticalSection(&section);
        LeaveCriticalSection(&section);
      }
    });
  for (auto &t : threads) t.join();
  // 8 threads times 10000 rounds. The counter is a plain long, so updates lost to missing
  // exclusion would make the sum fall short.
  EXPECT_EQ(counter, 80000);
  DeleteCriticalSection(&section);
}

TEST(Process, IdentifiersAndSystemInformation) {
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  DWORD otherThread = 0;
  std::thread([&] { otherThread = GetCurrentThreadId(); }).join();
  EXPECT_NE(otherThread, GetCurrentThreadId());
  EXPECT_NE(GetCurrentThreadId(), 0u);

  // Starts as TRUE so that the FALSE expected below must have been written by the call.
  BOOL wow64 = TRUE;
  EXPECT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
  EXPECT_FALSE(wow64);
  SYSTEM_INFO info{};
  GetNativeSystemInfo(&info);
  EXPECT_GE(info.dwNumberOfProcessors, 1u);
  EXPECT_GE(info.dwPageSize, 4096u);
#if defined(__x86_64__)
  EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
#endif
}

TEST(Process, KernelExportsAreFoundByName) {
  HMODULE kernel = GetModuleHandleA("kernel32");
  ASSERT_NE(kernel, nullptr);
  // Module names match without regard to case, and with or without the .dll ending.
  EXPECT_EQ(GetModuleHandleA("KERNEL32.DLL"), kernel);
  typedef BOOL(WINAPI * IsWow64ProcessProc)(HANDLE, PBOOL);
  typedef void(WINAPI * GetNativeSystemInfoProc)(LPSYSTEM_INFO);
  // The step through void (*)() is there for the compiler: GCC's check on casts between function
  // types accepts that type as a neutral one, while a direct cast may be warned about.
  auto isWow64 = reinterpret_cast<IsWow64ProcessProc>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "IsWow64Process")));
  auto nativeInfo =
      reinterpret_cast<GetNativeSystemInfoProc>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetNativeSystemInfo")));
  ASSERT_NE(isWow64, nullptr);
  ASSERT_NE(nativeInfo, nullptr);
  BOOL wow64 = TRUE;
  EXPECT_TRUE(isWow64(GetCurrentProcess(), &wow64));
  EXPECT_FALSE(wow64);
  EXPECT_EQ(GetProcAddress(kernel, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetModuleHandleA("nosuchmodule.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(Process, TheKernelsVersionIsFoundInNtdllAndAgreesWithGetVersionEx) {
  HMODULE ntdll = LoadLibraryA("ntdll.dll");
  ASSERT_NE(ntdll, nullptr);
  EXPECT_EQ(GetModuleHandleA("NTDLL"), ntdll);
  auto rtlGetVersion =
      reinterpret_cast<RtlGetVersionProc>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetVersion")));
  ASSERT_NE(rtlGetVersion, nullptr);
  RTL_OSVERSIONINFOW kernel{};
  // The caller states the structure's size before the call. The size of 3 used further down shows
  // that a wrong one is refused.
  kernel.dwOSVersionInfoSize = sizeof kernel;
  ASSERT_EQ(rtlGetVersion(&kernel), STATUS_SUCCESS);
  OSVERSIONINFOA user{};
  user.dwOSVersionInfoSize = sizeof user;
  ASSERT_TRUE(GetVersionExA(&user));
  EXPECT_EQ(kernel.dwMajorVersion, user.dwMajorVersion);
  EXPECT_EQ(kernel.dwMinorVersion, user.dwMinorVersion);
  EXPECT_EQ(kernel.dwBuildNumber, user.dwBuildNumber);
  EXPECT_EQ(kernel.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  // The kernel's structure holds wide characters and the other one narrow ones. Building the
  // wstring from the narrow range widens it character by character, which is exact for ASCII text.
  EXPECT_EQ(std::wstring(kernel.szCSDVersion), std::wstring(user.szCSDVersion, user.szCSDVersion + std::strlen(user.szCSDVersion)));
  kernel.dwOSVersionInfoSize = 3;
  EXPECT_EQ(rtlGetVersion(&kernel), STATUS_INVALID_PARAMETER);
  EXPECT_EQ(rtlGetVersion(nullptr), STATUS_INVALID_PARAMETER);
  EXPECT_EQ(GetProcAddress(ntdll, "NtQuerySystemInformation"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(ntdll));
}

TEST(Process, LibrariesThatDoNotExistFailToLoad) {
  EXPECT_EQ(LoadLibraryA("C:\\Windows\\System32\\ExecDLL.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // The address of errno is a valid pointer but no module, so FreeLibrary has to recognise its own
  // handles rather than accept whatever is not null.
  EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&errno)));
  HMODULE kernel = LoadLibraryA("kernel32.dll");
  EXPECT_EQ(kernel, GetModuleHandleA("kernel32"));
  EXPECT_TRUE(FreeLibrary(kernel));
}

TEST(Process, ExecutablePathComesFromTheSystem) {
  char path[4096];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  ASSERT_GT(length, 0u);
  EXPECT_EQ(path[0], '/');
  EXPECT_EQ(GetFileAttributesA(path) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // The program's own handle and null name the same module, so both calls give the same length.
  EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), path, sizeof(path)), length);
  // A buffer too small gets the cut path and the size, as on Windows.
  char small[8];
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof(small)), 8u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Eight bytes hold seven characters of the path and the terminating zero, although the returned
  // length is 8.
  EXPECT_EQ(std::string(small), std::string(path, 7));
}

TEST(Process, ProgramWithoutResourcesFindsNone) {
  EXPECT_EQ(FindResourceA(nullptr, "NEWFONT.FNT", RT_RCDATA), nullptr);
  // This code differs from the ones for an unknown type or name: it says that the module has no
  // resources at all.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(108), "CONTROLFILE"), nullptr);
  EXPECT_FALSE(EnumResourceTypesA(nullptr, [](HMODULE, LPSTR, LONG_PTR) -> BOOL { return TRUE; }, 0));
}

TEST(Process, DebugOutputGoesToStandardErrorOnlyWhenAsked) {
  // The setting is read once per process; each test case runs in a process of its own.
  setenv("FERNMOOR_DEBUG_OUTPUT", "1", 1);
  ::testing::internal::CaptureStderr();
  // The captured text must equal the first message alone, so the null message that follows may
  // neither crash nor print anything.
  OutputDebugStringA("debug line\n");
  OutputDebugStringA(nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "debug line\n");
}

TEST(Process, CommandLineQuotesArgumentsAsWindowsDoes) {
  // Starts a helper program with awkward arguments and reads what it prints through a pipe. The
  // helper needs a process of its own because its command line is fixed when it starts.
  const char *self = FERNMOOR_COMMAND_LINE_ECHO;
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(pipeEnds[1], 1);
    // The argument list is variadic, so the end marker is cast to a real char pointer; a bare null
    // constant is not sure to be passed as one.
    execl(self, self, "with blank", "quo\"te", "tail\\ end\\", "",
          "plain", static_cast<char *>(nullptr));
    // Reached only if execl failed. _exit leaves without running the exit handlers inherited from
    // the test program, and 127 makes the parent's status check fail.
    _exit(127);
  }
  // The parent must give up its write end, or read would never report the end of the data once the
  // child has finished.
  close(pipeEnds[1]);
  std::string output;
  char chunk[4096];
  ssize_t n;
  while ((n = read(pipeEnds[0], chunk, sizeof(chunk))) > 0) output.append(chunk, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  // Waiting comes after the pipe is drained. In the other order a child with more output than the
  // pipe holds would block, and both sides would wait for ever.
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string expected = std::string("<") + self +
                               " \"with blank\" \"quo\\\"te\" "
                               "\"tail\\ end\\\\\" \"\" plain>";
  EXPECT_NE(output.find(expected), std::string::npos) << output;
}

TEST(Process, SystemFoldersAreMadeWhereTheSettingSays) {
  TempDir dir;
  // The setting is written with a backslash, yet the path comes back with a slash, so the
  // separator is converted on the way.
  setenv("FERNMOOR_SYSTEM_DIR", (dir.Path() + "\\system32").c_str(), 1);
  char buffer[MAX_PATH];
  const UINT length = GetSystemDirectoryA(buffer, MAX_PATH);
  EXPECT_EQ(std::string(buffer), dir / "system32");
  EXPECT_EQ(length, std::string(buffer).size());
  EXPECT_TRUE(GetFileAttributesA(buffer) & FILE_ATTRIBUTE_DIRECTORY);
  char wow64[MAX_PATH];
  EXPECT_EQ(GetSystemWow64DirectoryA(wow64, MAX_PATH), length);
  EXPECT_STREQ(wow64, buffer);
  // The Windows folder is the parent of the configured system folder, so its length is that of the
  // temporary directory alone.
  EXPECT_EQ(GetWindowsDirectoryA(buffer, MAX_PATH), dir.Path().size());
  EXPECT_EQ(std::string(buffer), dir.Path());
  // When the buffer is too small the result is the size needed, terminator included, hence one
  // more than the length returned on success.
  EXPECT_EQ(GetSystemDirectoryA(buffer, 2), length + 1);
  // What the screensaver's launcher looks for there is not a loadable library here.
  EXPECT_EQ(LoadLibraryA((dir / "system32\\ExecDLL.dll").c_str()), nullptr);
}

TEST(Process, VersionAndErrorMode) {
  OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  // The extended structure begins with the same fields as the basic one, which is why the cast
  // works; the size field tells the call which of the two it was given.
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&info)));
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  // Folds the version into one number: 6.1 gives 601 and 10.0 gives 1000, so the minor number
  // cannot outweigh the major one.
  EXPECT_GE(info.dwMajorVersion * 100 + info.dwMinorVersion, 601u);
  // rfind with start position 0 can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(std::string(info.szCSDVersion).rfind("Linux ", 0), 0u);
  // The distribution's own name follows the kernel's release where the machine's os-release gives one.
  std::string pretty;
  for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::string text = ReadWholeFile(path);
    const size_t at = text.find("PRETTY_NAME=\"");
    if (at == std::string::npos) continue;
    // 13 is the length of PRETTY_NAME=" with its opening quote. The name runs from there up to the
    // next quote.
    pretty = text.substr(at + 13, text.find('"', at + 13) - at - 13);
    break;
  }
  if (!pretty.empty()) {
    const std::string version = info.szCSDVersion;
    // Compares the tail of the text, as long as the name plus one character, with the name and a
    // closing parenthesis.
    EXPECT_EQ(version.substr(version.size() - pretty.size() - 1), pretty + ")") << version;
  }
  OSVERSIONINFOA small{};
  small.dwOSVersionInfoSize = sizeof(small);
  EXPECT_TRUE(GetVersionExA(&small));
  small.dwOSVersionInfoSize = 3;
  EXPECT_FALSE(GetVersionExA(&small));

  // SetErrorMode returns the mode it replaces. The first call thus reports the initial 0, and the
  // second reports the flag while clearing it.
  EXPECT_EQ(SetErrorMode(SEM_NOGPFAULTERRORBOX), 0u);
  EXPECT_EQ(SetErrorMode(0), static_cast<UINT>(SEM_NOGPFAULTERRORBOX));
}

TEST(Process, TokenMembershipOfWellKnownGroups) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  // The count says how many of the two numbers belong to the identifier. In the last row it is 1,
  // so the built-in domain stands alone and is not a group the user belongs to. Membership of the
  // administrators follows the effective user: true only for root.
  const struct {
    SID_IDENTIFIER_AUTHORITY *authority;
    BYTE count;
    DWORD rid0, rid1;
    bool member;
  } cases[] = {
      {&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, geteuid() == 0},
      {&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, true},
      {&world, 1, SECURITY_WORLD_RID, 0, true},
      {&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, 0x999, false},
      {&nt, 1, SECURITY_BUILTIN_DOMAIN_RID, 0, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rid1);
    PSID sid = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(c.authority, c.count, c.rid0, c.rid1, 0, 0, 0, 0, 0, 0, &sid));
    // Starts as the opposite of the expected answer, so a call that succeeds without writing its
    // result is caught.
    BOOL member = !c.member;
    EXPECT_TRUE(CheckTokenMembership(nullptr, sid, &member));
    EXPECT_EQ(member != FALSE, c.member);
    // A process handle is not a token, so the call must fail instead of answering for the current
    // user.
    EXPECT_FALSE(CheckTokenMembership(GetCurrentProcess(), sid, &member));
    EXPECT_EQ(FreeSid(sid), nullptr);
  }
  PSID sid;
  // An identifier made this way has at most 8 sub-authorities, so a count of 9 is refused.
  EXPECT_FALSE(AllocateAndInitializeSid(&nt, 9, 0, 0, 0, 0, 0, 0, 0, 0, &sid));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Process, LstrcmpIsCaseSensitive) {
  EXPECT_EQ(lstrcmpA("Direct3D Window", "Direct3D Window"), 0);
  EXPECT_NE(lstrcmpA("Direct3D Window", "direct3d window"), 0);
  EXPECT_LT(lstrcmpA("a", "b"), 0);
  EXPECT_GT(lstrcmpA("b", "a"), 0);
  EXPECT_LT(lstrcmpA(nullptr, "a"), 0);
}

TEST(Process, LstrcmpiComparesLettersWithoutCase) {
  const struct {
    const char *a, *b;
    int order;
  } cases[] = {
      {"Float4", "FLOAT4", 0}, {"variable:", "Variable:", 0}, {".DDS", ".dds", 0}, {"", "", 0},
      {"a", "B", -1},          {"B", "a", 1},                 {"ab", "A", 1},     {"A", "ab", -1},
      // Letters fold to lower case, so '_' sorts before them, as on Windows.
      {"_", "A", -1},          {nullptr, "a", -1},            {"a", nullptr, 1},  {nullptr, nullptr, 0},
  };
  for (const auto &c : cases) {
    const int order = lstrcmpiA(c.a, c.b);
    // Only the sign of the result is compared, since its size carries no meaning. Null is replaced
    // before printing because streaming a null char pointer is undefined.
    EXPECT_EQ((order > 0) - (order < 0), c.order) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
  }
}

TEST(GlobalMemory, MovableBlocksAreReachedThroughTheirLock) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 5u);
  auto *data = static_cast<char *>(GlobalLock(block));
  ASSERT_NE(data, nullptr);
  EXPECT_NE(static_cast<void *>(data), block);  // the handle is not the address
  // Five bytes take the four letters and the terminating zero, filling the block exactly.
  std::memcpy(data, "jpeg", 5);
  // Locks are counted. This second one returns the same address and raises the count to 2, which
  // is why two unlocks follow.
  EXPECT_EQ(GlobalLock(block), data);
  EXPECT_TRUE(GlobalUnlock(block));   // still locked once
  // FALSE alone is ambiguous. The last error tells the final unlock, NO_ERROR, from one unlock too
  // many, ERROR_NOT_LOCKED.
  EXPECT_FALSE(GlobalUnlock(block));  // now unlocked
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_STREQ(static_cast<char *>(GlobalLock(block)), "jpeg");
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalSize(block), 0u);  // freed: no longer a block
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(GlobalMemory, FixedAndZeroedBlocks) {
  HGLOBAL fixed = GlobalAlloc(GPTR, 64);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(GlobalLock(fixed), fixed);  // a fixed block is named by its address
  const auto *bytes = static_cast<const unsigned char *>(fixed);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(bytes[i], 0);
  EXPECT_EQ(GlobalSize(fixed), 64u);
  EXPECT_EQ(GlobalFree(fixed), nullptr);
  // A movable block of size 0 still has a handle, so null is left to mean failure.
  HGLOBAL empty = GlobalAlloc(GHND, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GlobalSize(empty), 0u);
  EXPECT_EQ(GlobalFree(empty), nullptr);
  int notABlock = 0;
  EXPECT_EQ(GlobalLock(&notABlock), nullptr);
  EXPECT_EQ(GlobalLock(reinterpret_cast<HGLOBAL>(static_cast<ULONG_PTR>(1))), nullptr);
  // GlobalFree reports failure by returning the handle it was given, and success by returning
  // null.
  EXPECT_EQ(GlobalFree(&notABlock), static_cast<HGLOBAL>(&notABlock));
  EXPECT_EQ(GlobalAlloc(0x8000, 4), nullptr);
}

namespace {

// The running system answers as Windows 10 build 19045, service pack 0.
TEST(Process, VersionConditionsAreCheckedAsWindowsChecksThem) {
  // One version question: the version asked about, the comparison applied to its three fields, and
  // whether the running system meets it.
  struct Case {
    const char *what;
    DWORD major, minor;
    WORD servicePack;
    BYTE condition;
    bool met;
  };
  const Case cases[] = {
      {"Windows 8 or later (6.2, sp 0)", 6, 2, 0, VER_GREATER_EQUAL, true},
      {"10.0 itself", 10, 0, 0, VER_GREATER_EQUAL, true},
      {"a later minor than ours", 10, 1, 0, VER_GREATER_EQUAL, false},
      {"an earlier major with a later minor is still earlier", 6, 9, 9, VER_GREATER_EQUAL, true},
      {"exactly 10.0 sp 0", 10, 0, 0, VER_EQUAL, true},
      {"below 6.2", 6, 2, 0, VER_LESS, false},
  };
  for (const Case &c : cases) {
    OSVERSIONINFOEXW asked{};
    asked.dwOSVersionInfoSize = sizeof asked;
    asked.dwMajorVersion = c.major;
    asked.dwMinorVersion = c.minor;
    asked.wServicePackMajor = c.servicePack;
    ULONGLONG mask = 0;
    // Each call adds the condition for one field to the mask it receives, so the result has to be
    // passed on to the next call.
    mask = VerSetConditionMask(mask, VER_MAJORVERSION, c.condition);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, c.condition);
    mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, c.condition);
    SetLastError(0);
    EXPECT_EQ(VerifyVersionInfoW(&asked, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != FALSE,
              c.met)
        << c.what;
    if (!c.met) EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OLD_WIN_VERSION)) << c.what;
  }
  OSVERSIONINFOEXW build{};
  build.dwBuildNumber = 22000;  // Windows 11
  // 19045 is below 22000, so asking for at least that build fails.
  EXPECT_FALSE(VerifyVersionInfoW(&build, VER_BUILDNUMBER, VerSetConditionMask(0, VER_BUILDNUMBER, VER_GREATER_EQUAL)));
  build.dwBuildNumber = 19045;
  EXPECT_TRUE(VerifyVersionInfoW(&build, VER_BUILDNUMBER, VerSetConditionMask(0, VER_BUILDNUMBER, VER_EQUAL)));
  // Without a field to compare the question is malformed, which is reported differently from a
  // version that does not match.
  EXPECT_FALSE(VerifyVersionInfoW(&build, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
}

}  // namespace
