// WinINet's HTTP requests over libcurl: a session, a connection to one host and port, requests on it. With
// INTERNET_FLAG_ASYNC a request runs on a thread of its own, bounded in time, and ends with
// INTERNET_STATUS_REQUEST_COMPLETE to the session's status callback; no call waits for the network.
#pragma once

#include "wintypes.h"
#include "winerror.h"

typedef void *HINTERNET;
typedef HINTERNET *LPHINTERNET;
typedef WORD INTERNET_PORT;

#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443
#define INTERNET_SERVICE_HTTP 3

#define INTERNET_FLAG_RELOAD 0x80000000u
#define INTERNET_FLAG_ASYNC 0x10000000u
#define INTERNET_FLAG_SECURE 0x00800000u
#define INTERNET_FLAG_KEEP_CONNECTION 0x00400000u
#define INTERNET_FLAG_NO_COOKIES 0x00080000u

#define INTERNET_STATUS_REQUEST_COMPLETE 100
#define INTERNET_STATUS_COOKIE_HISTORY 327

#define ERROR_IO_PENDING 997L
#define ERROR_INTERNET_TIMEOUT 12002L
#define ERROR_INTERNET_INVALID_URL 12005L
#define ERROR_INTERNET_OPERATION_CANCELLED 12017L
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007L
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018L
#define ERROR_INTERNET_CANNOT_CONNECT 12029L
#define ERROR_INTERNET_CONNECTION_ABORTED 12030L
#define ERROR_INTERNET_SECURE_FAILURE 12175L

// What INTERNET_STATUS_REQUEST_COMPLETE carries: TRUE or FALSE, and the error of a failed request.
typedef struct {
  DWORD_PTR dwResult;
  DWORD dwError;
} INTERNET_ASYNC_RESULT, *LPINTERNET_ASYNC_RESULT;

// What INTERNET_STATUS_COOKIE_HISTORY would carry (never sent here: requests keep no cookies).
typedef struct {
  BOOL fAccepted;
  BOOL fLeashed;
  BOOL fDowngraded;
  BOOL fRejected;
} InternetCookieHistory;

typedef void (CALLBACK *INTERNET_STATUS_CALLBACK)(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information,
                                                 DWORD informationLength);
typedef INTERNET_STATUS_CALLBACK *LPINTERNET_STATUS_CALLBACK;
#define INTERNET_INVALID_STATUS_CALLBACK (reinterpret_cast<INTERNET_STATUS_CALLBACK>(-1))

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags);
// The session's callback (every handle made from it reports through it); the previous one is returned.
INTERNET_STATUS_CALLBACK InternetSetStatusCallback(HINTERNET handle, INTERNET_STATUS_CALLBACK callback);
// Only INTERNET_SERVICE_HTTP; user and password are not sent. Nothing is connected until a request is sent.
HINTERNET InternetConnectA(HINTERNET session, LPCSTR serverName, INTERNET_PORT port, LPCSTR userName,
                           LPCSTR password, DWORD service, DWORD flags, DWORD_PTR context);
// INTERNET_FLAG_SECURE makes it https (the certificate checked); the version and accept types are not used.
HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName, LPCSTR version, LPCSTR referrer,
                           LPCSTR *acceptTypes, DWORD flags, DWORD_PTR context);
// Headers are CR LF separated lines (length -1: up to the terminator). Asynchronous sessions answer FALSE with
// ERROR_IO_PENDING and report the end through the callback; others wait for the answer.
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength);
// Closing a session lets its running requests finish within a short grace, then stops them and waits for their
// threads, so nothing of the session outlives the call.
BOOL InternetCloseHandle(HINTERNET handle);

#define InternetOpen InternetOpenA
#define InternetConnect InternetConnectA
#define HttpOpenRequest HttpOpenRequestA
#define HttpSendRequest HttpSendRequestA
