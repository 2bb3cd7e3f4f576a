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
