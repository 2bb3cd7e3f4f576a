// Starting the process tests' child and reading what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "windows.h"

#ifndef FERNMOOR_PROCESS_CHILD
#error "the child's path is given by the build"
#endif

// The text in double quotes, as a command line holds a path with blanks.
inline std::string InQuotes(const std::string &text) { return "\"" + text + "\""; }

// Starts `line` as CreateProcessA does with no application name; the handles are the caller's to close.
inline bool Start(const std::string &line, PROCESS_INFORMATION &info, const char *folder = nullptr,
                  const char *environment = nullptr, const char *application = nullptr) {
  std::string writable = line;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  return CreateProcessA(application, writable.empty() ? nullptr : writable.data(), nullptr, nullptr, FALSE, 0,
                        const_cast<char *>(environment), folder, &startup, &info) != FALSE;
}

// Waits for the end of a started child and gives its exit code (closing both handles).
inline DWORD Finish(PROCESS_INFORMATION &info) {
  EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0xDEAD;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return code;
}
