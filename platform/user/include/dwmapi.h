// The desktop window manager: composition is on wherever windows are drawn through the display server.
#pragma once

#include "wintypes.h"

HRESULT DwmIsCompositionEnabled(BOOL *enabled);
// Composition cannot be switched off here; the call answers S_OK as Windows 8 and later do.
#define DWM_EC_DISABLECOMPOSITION 0
#define DWM_EC_ENABLECOMPOSITION 1
HRESULT DwmEnableComposition(UINT action);
