// Processor identification, memory and the edition answer of the system information the log reads.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "intrin.h"
#include "winbase.h"

// Runs the x86 cpuid instruction with the leaf in EAX and the subleaf in ECX. The results go out
// in the order EAX, EBX, ECX, EDX.
void __cpuidex(int info[4], int function, int subFunction) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  __asm__ __volatile__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(function), "c"(subFunction));
  info[0] = static_cast<int>(a);
  info[1] = static_cast<int>(b);
  info[2] = static_cast<int>(c);
  info[3] = static_cast<int>(d);
}

// Passes subleaf 0 explicitly, since some leaves read ECX and would otherwise depend on what it
// held.
void __cpuid(int info[4], int function) { __cpuidex(info, function, 0); }

BOOL GetProductInfo(DWORD, DWORD, DWORD, DWORD, PDWORD productType) {
  if (!productType) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *productType = PRODUCT_PROFESSIONAL;
  return TRUE;
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status) {
  // The caller must fill in dwLength before the call.
  if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::ifstream in("/proc/meminfo");
  if (!in) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  DWORDLONG total = 0, available = 0, swapTotal = 0, swapFree = 0;
  std::string key;
  DWORDLONG value = 0;
  std::string unit;
  while (in >> key >> value) {
    // Drops the rest of the line, usually " kB", so that the next read starts at a key; lines
    // without a unit work too.
    std::getline(in, unit);
    if (key == "MemTotal:") total = value * 1024;
    else if (key == "MemAvailable:") available = value * 1024;
    else if (key == "SwapTotal:") swapTotal = value * 1024;
    else if (key == "SwapFree:") swapFree = value * 1024;
  }
  status->ullTotalPhys = total;
  status->ullAvailPhys = available;
  // With 16 GB in total and 4 GB available this gives 75. A missing MemTotal gives 0 instead of a
  // division by zero.
  status->dwMemoryLoad = total ? static_cast<DWORD>((total - available) * 100 / total) : 0;
  status->ullTotalPageFile = total + swapTotal;
  status->ullAvailPageFile = available + swapFree;
  status->ullTotalVirtual = 0x7FFFFFFEFFFFull;  // the 47-bit user address space
  status->ullAvailVirtual = status->ullTotalVirtual;
  status->ullAvailExtendedVirtual = 0;
  return TRUE;
}
