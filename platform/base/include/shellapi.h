// Opening a file, a program or an address as the shell would: programs are started with their parameters split
// by Windows' command-line rules, everything else goes to the desktop's opener (xdg-open), always as an argument
// vector and never through a shell.
#pragma once

#include "wintypes.h"

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// Above 32 on success; otherwise one of the SE_ERR_ values. Only the verbs "open" and none are known. The
// child is not waited for.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);
#define ShellExecute ShellExecuteA

// The notification area (the user family keeps the icons; see fernmoor_user.h for what stands for the desktop's
// tray and how tests click an icon).
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010
#define NIIF_NONE 0x00000000
#define NIIF_INFO 0x00000001
#define NIIF_WARNING 0x00000002
#define NIIF_ERROR 0x00000003
#define NOTIFYICON_VERSION 3
#define NOTIFYICON_VERSION_4 4

typedef struct _NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  CHAR szInfo[256];
  union {
    UINT uTimeout;
    UINT uVersion;
  };
  CHAR szInfoTitle[64];
  DWORD dwInfoFlags;
  GUID guidItem;
  HICON hBalloonIcon;
} NOTIFYICONDATAA, *PNOTIFYICONDATAA;
typedef NOTIFYICONDATAA NOTIFYICONDATA;

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data);
#define Shell_NotifyIcon Shell_NotifyIconA
static_assert(sizeof(void *) != 8 || sizeof(NOTIFYICONDATAA) == 528, "NOTIFYICONDATAA keeps Windows' 64-bit layout");
