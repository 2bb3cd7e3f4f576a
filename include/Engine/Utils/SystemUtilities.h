// Small Windows helpers of the settings program: a registry value's removal, the processor clock, a file's length,
// starting a program, the user's clock and temperature preferences and the administrator question. They keep no
// state and report failure only through their results.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

// Removes the value. Asks the 64-bit registry view when allowed and this is a 32-bit process on 64-bit Windows.
// 0 on success, E_FAIL otherwise.
HRESULT DeleteRegValue(HKEY root, const char *subKey, const char *valueName, bool allow64BitView);

// Processor cycles in 50 ms of busy waiting on the performance counter, less the cost of the counter calls, per
// microsecond. Blocks the thread for about 50 ms.
std::int64_t EstimateCpuMHz();

// The same measurement made by the constructor.
struct CpuClockEstimate {
  CpuClockEstimate();
  std::int32_t megahertz = -1;
};

// The file's size in bytes; 0, and false in `opened`, when it cannot be opened.
std::int64_t GetFileLength(const char *path, bool *opened = nullptr);

// Starts the program with the parameters and does not wait for it. The program (when given) is the first argument
// of the new process, the parameters follow, split by Windows' command-line rules; no shell ever runs them. Without
// a program the parameters' first word names it. True when it was started.
bool LaunchProcess(const std::string &program, const std::string &parameters, bool useShell);

bool Uses24HourClock();
// False only for users located in Belize or the United States.
bool UsesCelsius();
// Membership of the Administrators group.
bool IsUserAdmin();
