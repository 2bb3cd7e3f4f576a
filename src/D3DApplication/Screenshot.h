// A copy of what a monitor shows, saved as a JPEG file.
#pragma once

#include <string>

#include <d3d9.h>

namespace Screenshot {

// Saves the front buffer of the adapter's swap chain (with useAdapterSwapChain, else swap chain 0) at the
// adapter's display-mode size to `filePath`. Failures throw with their reason.
int Save(UINT adapter, int useAdapterSwapChain, IDirect3DDevice9 *device, const char *filePath);

}  // namespace Screenshot
