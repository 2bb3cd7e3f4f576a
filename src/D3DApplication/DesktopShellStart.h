// Whether the player was started by the desktop shell at logon, from a snapshot of the system's processes.
#pragma once

#include <windows.h>

#include <tlhelp32.h>

#include <vector>

// Every process of a snapshot taken now, in the snapshot's order; empty when none can be taken.
std::vector<PROCESSENTRY32> TakeProcessSnapshot();

// True when the process's parent is the first "explorer.exe" of the snapshot (any case).
bool IsStartedByDesktopShell(const std::vector<PROCESSENTRY32> &snapshot, DWORD processId);
