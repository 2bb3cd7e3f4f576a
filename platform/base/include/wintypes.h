// Base types of the Windows interfaces, as the system's code names them.
#pragma once

#include <cstddef>
#include <cstdint>

#ifndef WINAPI
#define WINAPI
#define APIENTRY
#define CALLBACK
#define STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT
#endif

#ifndef CONST
#define CONST const
#endif
#ifndef VOID
#define VOID void
#endif
#ifndef IN
#define IN
#define OUT
#define OPTIONAL
#endif

typedef void *PVOID, *LPVOID;
typedef const void *LPCVOID;
typedef char CHAR;
typedef unsigned char UCHAR, BYTE, BOOLEAN;
typedef BYTE *PBYTE, *LPBYTE;
typedef short SHORT;
typedef unsigned short USHORT, WORD;
typedef WORD *PWORD, *LPWORD;
typedef int INT, BOOL;
typedef BOOL *PBOOL, *LPBOOL;
typedef unsigned int UINT;
typedef UINT *PUINT;
// LONG and DWORD are 32-bit as on Windows, not the LP64 long.
typedef std::int32_t LONG;
typedef std::uint32_t ULONG, DWORD;
typedef LONG *PLONG, *LPLONG;
typedef DWORD *PDWORD, *LPDWORD;
typedef ULONG *PULONG;
typedef std::int64_t LONGLONG, INT64, LONG64;
typedef std::uint64_t ULONGLONG, UINT64, DWORD64, QWORD, DWORDLONG;
typedef std::int32_t INT32;
typedef std::uint32_t UINT32;
typedef std::int16_t INT16;
typedef std::uint16_t UINT16;
typedef std::int8_t INT8;
typedef std::uint8_t UINT8;
typedef float FLOAT;
typedef double DOUBLE;
typedef std::intptr_t INT_PTR, LONG_PTR, SSIZE_T;
typedef std::uintptr_t UINT_PTR, ULONG_PTR, DWORD_PTR, SIZE_T;
typedef DWORD_PTR *PDWORD_PTR;
typedef SIZE_T *PSIZE_T;
typedef LONG_PTR LPARAM, LRESULT;
typedef UINT_PTR WPARAM;
typedef WORD ATOM;

// Wide characters are the platform's wchar_t (32-bit here); the system's texts are UTF-8.
typedef wchar_t WCHAR;
typedef CHAR *PSTR, *LPSTR;
typedef const CHAR *PCSTR, *LPCSTR;
typedef WCHAR *PWSTR, *LPWSTR;
typedef const WCHAR *PCWSTR, *LPCWSTR;
typedef CHAR TCHAR;
typedef LPSTR LPTSTR;
typedef LPCSTR LPCTSTR;
#ifndef TEXT
#define TEXT(s) s
#define _T(s) s
#endif

typedef LONG HRESULT;

typedef void *HANDLE;
typedef HANDLE *PHANDLE, *LPHANDLE;
#define FERNMOOR_DECLARE_HANDLE(name) struct name##__ { int unused; }; typedef struct name##__ *name
FERNMOOR_DECLARE_HANDLE(HWND);
FERNMOOR_DECLARE_HANDLE(HINSTANCE);
FERNMOOR_DECLARE_HANDLE(HKEY);
FERNMOOR_DECLARE_HANDLE(HMONITOR);
FERNMOOR_DECLARE_HANDLE(HDC);
FERNMOOR_DECLARE_HANDLE(HICON);
FERNMOOR_DECLARE_HANDLE(HMENU);
FERNMOOR_DECLARE_HANDLE(HBITMAP);
FERNMOOR_DECLARE_HANDLE(HBRUSH);
FERNMOOR_DECLARE_HANDLE(HFONT);
FERNMOOR_DECLARE_HANDLE(HRSRC);
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;
typedef HKEY *PHKEY;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif
#define INFINITE 0xFFFFFFFFu

#define MAKEWORD(a, b) (static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8)))
#define MAKELONG(a, b) (static_cast<LONG>((static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff))

typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT *LPCRECT;

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
  LONG cx;
  LONG cy;
} SIZE, *PSIZE, *LPSIZE;

typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef union _ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID, IID, CLSID;
typedef GUID *LPGUID;
typedef const GUID *LPCGUID;
typedef const GUID &REFGUID;
typedef const IID &REFIID;
typedef const CLSID &REFCLSID;

inline bool operator==(const GUID &a, const GUID &b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID &a, const GUID &b) { return !(a == b); }
inline bool IsEqualGUID(const GUID &a, const GUID &b) { return a == b; }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
