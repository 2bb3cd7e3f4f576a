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
