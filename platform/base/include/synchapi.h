// Threads, events and waits of the Windows stand-in, and the handle they share (CloseHandle).
// Unnamed objects only; named ones belong with the application shell's single-instance guard.
#pragma once

#include "winbase.h"
#include "wintypes.h"

#define STILL_ACTIVE 259L
#define CREATE_SUSPENDED 0x00000004
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

typedef DWORD(WINAPI *PTHREAD_START_ROUTINE)(LPVOID parameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

// A thread created with CREATE_SUSPENDED runs its routine only after ResumeThread brings its suspend count to 0.
// There is no forced suspension or termination: a thread ends by returning from its routine.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId);
// Returns the previous suspend count, or (DWORD)-1 for a handle that is not a thread.
DWORD ResumeThread(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCSTR name);
#define CreateEvent CreateEventA
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Threads are signalled when they end; events while set (an auto-reset event is cleared by the wait it releases).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD milliseconds);

BOOL CloseHandle(HANDLE handle);

LONG InterlockedIncrement(LONG volatile *value);
LONG InterlockedDecrement(LONG volatile *value);
LONG InterlockedExchange(LONG volatile *target, LONG value);
LONG InterlockedCompareExchange(LONG volatile *destination, LONG exchange, LONG comparand);
