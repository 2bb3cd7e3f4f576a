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

// ---------------------------------------------------------------------------------------------------------------
// Locales. The user's locale is the POSIX one of the environment (LC_ALL, then the category — LC_TIME for times
// and dates, LC_MESSAGES for the UI language, LC_MEASUREMENT for the nation — then LANG), such as "de_DE.UTF-8";
// "C" and "POSIX" count as en_US.

#include "winbase.h"

typedef DWORD LCID;
typedef WORD LANGID;
typedef DWORD LCTYPE;
typedef LONG GEOID;
typedef DWORD GEOTYPE;
typedef DWORD GEOCLASS;

#define MAKELANGID(p, s) (static_cast<WORD>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p)))
#define PRIMARYLANGID(l) (static_cast<WORD>(l) & 0x3ff)
#define SUBLANGID(l) (static_cast<WORD>(l) >> 10)
#define MAKELCID(l, sort) (static_cast<DWORD>((static_cast<DWORD>(static_cast<WORD>(sort)) << 16) | static_cast<WORD>(l)))
#define LANGIDFROMLCID(lcid) (static_cast<WORD>(lcid))

#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02
#define SORT_DEFAULT 0x0
#define LANG_USER_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)
#define LANG_SYSTEM_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT)
#define LOCALE_USER_DEFAULT MAKELCID(LANG_USER_DEFAULT, SORT_DEFAULT)
#define LOCALE_SYSTEM_DEFAULT MAKELCID(LANG_SYSTEM_DEFAULT, SORT_DEFAULT)
#define LOCALE_CUSTOM_DEFAULT 0x0c00
#define LOCALE_CUSTOM_UNSPECIFIED 0x1000
#define LOCALE_CUSTOM_UI_DEFAULT 0x1400
#define LOCALE_NEUTRAL 0x0000
#define LOCALE_INVARIANT 0x007f

#define LOCALE_NOUSEROVERRIDE 0x80000000
#define LOCALE_USE_CP_ACP 0x40000000
#define LOCALE_RETURN_NUMBER 0x20000000

#define LOCALE_ILANGUAGE 0x00000001
#define LOCALE_SLANGUAGE 0x00000002
#define LOCALE_SENGLISHLANGUAGENAME 0x00001001
#define LOCALE_SENGLANGUAGE LOCALE_SENGLISHLANGUAGENAME
#define LOCALE_ICOUNTRY 0x00000005
#define LOCALE_SENGLISHCOUNTRYNAME 0x00001002
#define LOCALE_SENGCOUNTRY LOCALE_SENGLISHCOUNTRYNAME
#define LOCALE_IMEASURE 0x0000000D
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004
#define LOCALE_IDEFAULTCODEPAGE 0x0000000B
#define LOCALE_ITIME 0x00000023
#define LOCALE_SISO639LANGNAME 0x00000059
#define LOCALE_SISO3166CTRYNAME 0x0000005A
#define LOCALE_IGEOID 0x0000005B
#define LOCALE_SNAME 0x0000005c

#define GEOCLASS_NATION 16
#define GEOCLASS_REGION 14
#define GEOCLASS_ALL 0
#define GEOID_NOT_AVAILABLE (-1)

#define GEO_NATION 0x0001
#define GEO_ISO2 0x0004
#define GEO_ISO3 0x0005
#define GEO_FRIENDLYNAME 0x0008

#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002


// As on Windows: the count of characters written with the terminator; a size of 0 asks for it; too small a
// buffer fails with ERROR_INSUFFICIENT_BUFFER. With LOCALE_RETURN_NUMBER the buffer receives a DWORD.
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size);
LANGID GetUserDefaultUILanguage();
LANGID GetUserDefaultLangID();
LCID GetUserDefaultLCID();
GEOID GetUserGeoID(GEOCLASS geoClass);
int GetGeoInfoA(GEOID location, GEOTYPE type, LPSTR data, int size, LANGID language);
// Date pictures d dd ddd dddd M MM MMM MMMM y yy yyyy and 'quoted text' (English day and month names). A null
// date is today; a null format is the locale's short date.
int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME *date, LPCSTR format, LPSTR data, int size);
