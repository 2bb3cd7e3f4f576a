// DbgHelp: the dump writer and the symbol look-up of a dump's addresses. Found at run time through
// LoadLibraryA("DBGHELP.DLL") and GetProcAddress, as on Windows, or called directly.
//
// The dump is this platform's own text ("FERNMOOR MINIDUMP 1"): the process and thread, the exception code, the
// signal, the faulting and touched addresses, the registers, the return addresses of the faulting thread's stack
// (the fault's own first), the mapped modules ("/proc/self/maps"), and each user stream's text (a comment stream
// carries the build hash, for one).
#pragma once

#include "errhandlingapi.h"
#include "wintypes.h"

typedef std::uint32_t ULONG32;
typedef DWORD64 *PDWORD64;

typedef enum _MINIDUMP_TYPE { MiniDumpNormal = 0x00000000 } MINIDUMP_TYPE;

#define CommentStreamA 10

typedef struct _MINIDUMP_EXCEPTION_INFORMATION {
  DWORD ThreadId;
  PEXCEPTION_POINTERS ExceptionPointers;
  BOOL ClientPointers;
} MINIDUMP_EXCEPTION_INFORMATION, *PMINIDUMP_EXCEPTION_INFORMATION;

typedef struct _MINIDUMP_USER_STREAM {
  ULONG32 Type;
  ULONG BufferSize;
  PVOID Buffer;
} MINIDUMP_USER_STREAM, *PMINIDUMP_USER_STREAM;

typedef struct _MINIDUMP_USER_STREAM_INFORMATION {
  ULONG UserStreamCount;
  PMINIDUMP_USER_STREAM UserStreamArray;
} MINIDUMP_USER_STREAM_INFORMATION, *PMINIDUMP_USER_STREAM_INFORMATION;

// Callbacks are not called here.
typedef struct _MINIDUMP_CALLBACK_INFORMATION *PMINIDUMP_CALLBACK_INFORMATION;

// Only the calling process can be written; meant to be called from the filter (nothing of it allocates).
BOOL WINAPI MiniDumpWriteDump(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_TYPE dumpType,
                              PMINIDUMP_EXCEPTION_INFORMATION exceptionParam,
                              PMINIDUMP_USER_STREAM_INFORMATION userStreamParam,
                              PMINIDUMP_CALLBACK_INFORMATION callbackParam);
typedef BOOL(WINAPI *MINIDUMPWRITEDUMP)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                        PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

// Symbols of the addresses in a dump. A module is given by its file and the base it had in the dumped process
// (the start of its first mapping in the dump's module map); its ELF symbol tables give the names.
#define MAX_SYM_NAME 2000
#define SYMOPT_UNDNAME 0x00000002

typedef struct _SYMBOL_INFO {
  ULONG SizeOfStruct;
  ULONG TypeIndex;
  DWORD64 Reserved[2];
  ULONG Index;
  ULONG Size;
  DWORD64 ModBase;
  ULONG Flags;
  DWORD64 Value;
  DWORD64 Address;
  ULONG Register;
  ULONG Scope;
  ULONG Tag;
  ULONG NameLen;
  ULONG MaxNameLen;
  CHAR Name[1];
} SYMBOL_INFO, *PSYMBOL_INFO;

// SYMOPT_UNDNAME gives demangled names.
DWORD WINAPI SymSetOptions(DWORD options);
// Only with invadeProcess FALSE: the modules come from SymLoadModuleEx.
BOOL WINAPI SymInitialize(HANDLE process, PCSTR userSearchPath, BOOL invadeProcess);
// `imageName` is the module's file; the file handle, module name, size, data and flags are not used. Returns the
// base, 0 when the file is not a 64-bit ELF file.
DWORD64 WINAPI SymLoadModuleEx(HANDLE process, HANDLE file, PCSTR imageName, PCSTR moduleName, DWORD64 baseOfDll,
                               DWORD dllSize, PVOID data, DWORD flags);
// The function that holds the address, its name in `symbol->Name` (MaxNameLen characters with the terminator).
BOOL WINAPI SymFromAddr(HANDLE process, DWORD64 address, PDWORD64 displacement, PSYMBOL_INFO symbol);
BOOL WINAPI SymCleanup(HANDLE process);
