// Umbrella header of the Windows stand-in: the families the system's code calls.
#pragma once

#include "wintypes.h"
#include "winerror.h"
#include "unknwn.h"
#if __has_include("winbase.h")
#include "winbase.h"
#endif
#if __has_include("synchapi.h")
#include "synchapi.h"
#endif
#if __has_include("objbase.h")
#include "objbase.h"
#endif
#if __has_include("winnls.h")
#include "winnls.h"
#endif
#if __has_include("winreg.h")
#include "winreg.h"
#endif
#if __has_include("mmsystem.h")
#include "mmsystem.h"
#endif
#if __has_include("winuser.h")
#include "winuser.h"
#endif
