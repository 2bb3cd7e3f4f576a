// urlmon's user-agent query.
#pragma once

#include "wintypes.h"
#include "winerror.h"

// The system browser's user agent. There is no system browser to ask here: always E_FAIL (callers then use an
// agent of their own), with the buffer left as it was.
HRESULT ObtainUserAgentString(DWORD option, LPSTR userAgent, DWORD *size);
