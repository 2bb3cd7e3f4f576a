// Code pages and character conversion. CP_ACP, CP_OEMCP and CP_THREAD_ACP are UTF-8 here; 1251 and 1252 (and
// any other code page iconv knows as "CP<n>") convert through iconv. WCHAR is the platform's 32-bit wchar_t.
#pragma once

#include "wintypes.h"
#include "winerror.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_SYMBOL 42
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

#define ERROR_NO_UNICODE_TRANSLATION 1113L

typedef const CHAR *LPCCH;
typedef const WCHAR *LPCWCH;

// Sizes count characters of the destination (bytes for multi-byte, WCHARs for wide). A source length of -1 means
// "up to and including the terminating zero"; a destination size of 0 asks for the size needed.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH source, int sourceLength, LPWSTR destination,
                        int destinationLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH source, int sourceLength, LPSTR destination,
                        int destinationLength, LPCCH defaultChar, LPBOOL usedDefaultChar);
UINT GetACP();
UINT GetOEMCP();
