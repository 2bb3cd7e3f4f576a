// COM start-up and object creation. The classes that CoCreateInstance can make are registered by the families that
// implement them (DirectShow's filter graph by the audio family).
#pragma once

#include "unknwn.h"
#include "winerror.h"
#include "wintypes.h"

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER)
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_MULTITHREADED 0x0

#define CO_E_NOTINITIALIZED (static_cast<HRESULT>(0x800401F0L))
#define REGDB_E_CLASSNOTREG (static_cast<HRESULT>(0x80040154L))
#define CLASS_E_NOAGGREGATION (static_cast<HRESULT>(0x80040110L))

// S_OK for the thread's first call, S_FALSE when COM is already initialised on it; each call needs a CoUninitialize.
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize();
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID *object);
// A random (version 4, RFC 4122 variant) GUID from the kernel's generator.
HRESULT CoCreateGuid(GUID *guid);

// Process security of COM: there are no out-of-process servers here, so it only answers S_OK (once;
// RPC_E_TOO_LATE for a second call, as Windows does).
#define RPC_C_AUTHN_LEVEL_DEFAULT 0
#define RPC_C_IMP_LEVEL_IMPERSONATE 3
#define EOAC_NONE 0
#define RPC_E_TOO_LATE (static_cast<HRESULT>(0x80010119L))
HRESULT CoInitializeSecurity(LPVOID descriptor, LONG authServices, LPVOID authServiceList, LPVOID reserved1,
                             DWORD authnLevel, DWORD impLevel, LPVOID authList, DWORD capabilities,
                             LPVOID reserved3);

// Ours: makes a class available to CoCreateInstance (in-process servers only).
typedef HRESULT (*FernmoorClassFactory)(REFIID iid, LPVOID *object);
void FernmoorRegisterClass(REFCLSID clsid, FernmoorClassFactory factory);
