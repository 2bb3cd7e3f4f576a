// A copy of what a monitor shows, saved as a JPEG file.
#pragma once

#include <string>

#include <d3d9.h>

namespace Screenshot {

// Saves the front buffer of the adapter's swap chain (with useAdapterSwapChain, else swap chain 0) at the
// adapter's display-mode size to `filePath`, or, without one, to NextFreePath(baseName). Failures throw with
// their reason; nothing is overwritten when every numbered name is taken.
int Save(UINT adapter, int useAdapterSwapChain, IDirect3DDevice9 *device, const char *baseName, const char *filePath);

// The first free name "<pictures>\<base> Screenshot NN.jpg" (NN from 01 up to 999) in the user's pictures folder,
// or in the home folder when there is none; empty when all 999 are taken.
std::string NextFreePath(const std::string &baseName);

}  // namespace Screenshot
