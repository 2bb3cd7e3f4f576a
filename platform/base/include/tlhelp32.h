// Process snapshots over /proc: every process the system shows, by id, parent, thread count and program name.
#pragma once

#include "wintypes.h"

#define TH32CS_SNAPHEAPLIST 0x00000001
#define TH32CS_SNAPPROCESS 0x00000002
#define TH32CS_SNAPTHREAD 0x00000004
#define TH32CS_SNAPMODULE 0x00000008

typedef struct tagPROCESSENTRY32 {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  CHAR szExeFile[MAX_PATH];
} PROCESSENTRY32, *PPROCESSENTRY32, *LPPROCESSENTRY32;

// Only TH32CS_SNAPPROCESS is kept (other kinds give an empty list); the snapshot is taken at the call and closed
// with CloseHandle. INVALID_HANDLE_VALUE on failure.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// szExeFile is the file name of the program as Windows shows it: the name of the process's executable, else of
// its first argument, else the kernel's short name. dwSize must be at least sizeof(PROCESSENTRY32); past the last
// entry the calls fail with ERROR_NO_MORE_FILES.
BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry);
BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry);
