// Threads, events, mutexes and waits of the Windows stand-in, and the handle they share (CloseHandle).
// Named events and mutexes are seen by every process of the user and end with the last process that holds one.
#pragma once

#include "winbase.h"
#include "wintypes.h"

#define STILL_ACTIVE 259L
#define CREATE_SUSPENDED 0x00000004
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_ABANDONED_0 0x00000080L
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

// Access rights of OpenEventA and OpenMutexA (accepted; every handle may wait and signal).
#define SYNCHRONIZE 0x00100000L
#define EVENT_MODIFY_STATE 0x0002
#define EVENT_ALL_ACCESS 0x001F0003
#define MUTEX_MODIFY_STATE 0x0001
#define MUTEX_ALL_ACCESS 0x001F0001

// With a name the event is the user's across processes: when it exists already, the handle is to it and
// GetLastError() is ERROR_ALREADY_EXISTS (183); a mutex of that name is ERROR_INVALID_HANDLE.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCSTR name);
HANDLE OpenEventA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);
#define CreateEvent CreateEventA
#define OpenEvent OpenEventA
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// A mutex belongs to the thread that created it owned or whose wait took it; the owner may take it again and
// must release it as often. A mutex whose owning process ended is taken with WAIT_ABANDONED.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);
HANDLE OpenMutexA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);
#define CreateMutex CreateMutexA
#define OpenMutex OpenMutexA
#define ERROR_NOT_OWNER 288L

// Threads are signalled when they end; events while set (an auto-reset event is cleared by the wait it releases);
// mutexes while no thread owns them (the wait takes ownership).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD milliseconds);

BOOL CloseHandle(HANDLE handle);

LONG InterlockedIncrement(LONG volatile *value);
LONG InterlockedDecrement(LONG volatile *value);
LONG InterlockedExchange(LONG volatile *target, LONG value);
LONG InterlockedCompareExchange(LONG volatile *destination, LONG exchange, LONG comparand);
