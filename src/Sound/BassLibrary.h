// The BASS audio library's entry points, resolved at run time when "bass.dll" can be loaded (internal).
#pragma once

#include <windows.h>

typedef DWORD HSTREAM;
typedef DWORD HPLUGIN;

#define BASS_SAMPLE_LOOP 4
#define BASS_CONFIG_GVOL_STREAM 5
#define BASS_ACTIVE_PLAYING 1
#define BASS_POS_BYTE 0

// Each pointer stays null until it is resolved, so test it before a call. Signatures and WINAPI
// must match the DLL: in a 32-bit process a wrong calling convention or argument size unbalances
// the stack.
struct BassLibrary {
  BOOL(WINAPI *Init)(int device, DWORD frequency, DWORD flags, HWND window, const void *clsid) = nullptr;
  BOOL(WINAPI *Free)() = nullptr;
  BOOL(WINAPI *SetConfig)(DWORD option, DWORD value) = nullptr;
  DWORD(WINAPI *GetConfig)(DWORD option) = nullptr;
  DWORD(WINAPI *GetVersion)() = nullptr;
  // Gives 0 on failure; a stream it returns is released with StreamFree.
  HSTREAM(WINAPI *StreamCreateFile)(BOOL memory, const void *file, QWORD offset, QWORD length, DWORD flags) = nullptr;
  BOOL(WINAPI *StreamFree)(HSTREAM stream) = nullptr;
  BOOL(WINAPI *ChannelPlay)(DWORD handle, BOOL restart) = nullptr;
  BOOL(WINAPI *ChannelStop)(DWORD handle) = nullptr;
  // Read it right after a failure, as the next BASS call replaces the code.
  int(WINAPI *ErrorGetCode)() = nullptr;
  DWORD(WINAPI *ChannelIsActive)(DWORD handle) = nullptr;
  DWORD(WINAPI *ChannelFlags)(DWORD handle, DWORD flags, DWORD mask) = nullptr;
  HPLUGIN(WINAPI *PluginLoad)(const char *file, DWORD flags) = nullptr;
  QWORD(WINAPI *ChannelGetPosition)(DWORD handle, DWORD mode) = nullptr;
  // Turns byte positions from ChannelGetPosition or ChannelGetLength into seconds.
  double(WINAPI *ChannelBytes2Seconds)(DWORD handle, QWORD position) = nullptr;
  QWORD(WINAPI *ChannelGetLength)(DWORD handle, DWORD mode) = nullptr;
};

// One set for the process.
extern BassLibrary g_Bass;
