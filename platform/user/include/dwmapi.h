// The desktop window manager: composition is on wherever windows are drawn through the display server.
#pragma once

#include "wintypes.h"

HRESULT DwmIsCompositionEnabled(BOOL *enabled);
