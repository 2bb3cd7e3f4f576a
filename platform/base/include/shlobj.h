// The shell's special folders, from the XDG folders of the user.
#pragma once

#include "wintypes.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_MYMUSIC 0x000d
#define CSIDL_MYVIDEO 0x000e
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_PROFILE 0x0028
#define CSIDL_SYSTEMX86 0x0029
#define CSIDL_PROGRAM_FILESX86 0x002a
#define CSIDL_FLAG_CREATE 0x8000

// Fills `path` (MAX_PATH characters) with the folder, Linux separators, no final separator:
//   pictures, documents, music, videos, desktop: XDG_<NAME>_DIR from the environment, else from
//     $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs), else ~/Pictures, ~/Documents ... ~/Desktop;
//   application data: $XDG_CONFIG_HOME (~/.config); local application data: $XDG_DATA_HOME (~/.local/share);
//   common application data: /var/lib; the profile: $HOME;
//   program files (both): $FERNMOOR_PROGRAM_FILES, else $XDG_DATA_HOME/fernmoor/programs;
//   the Windows and system folders: those of GetWindowsDirectoryA and GetSystemDirectoryA.
// A folder that does not exist is made when `create` (or CSIDL_FLAG_CREATE) asks, else the call fails (FALSE,
// ERROR_FILE_NOT_FOUND); an unknown CSIDL fails with ERROR_INVALID_PARAMETER.
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);
#define SHGetSpecialFolderPath SHGetSpecialFolderPathA
