// What the D3DX texture and surface functions share: files on disk and moving pixels in and out of surfaces.
#pragma once

#include <string>
#include <vector>

#include "ImageData.h"

namespace fernmoor::d3dx {

// Windows paths may use '\'; the host wants '/'.
std::string HostPath(LPCSTR path);
HRESULT ReadWholeFile(LPCSTR path, std::vector<BYTE> *out);
// Writes the whole file or, failing, removes what was written.
HRESULT WriteWholeFile(LPCSTR path, const std::vector<BYTE> &data);

// Converts, colour-keys and scales a rectangle of pixels into a rectangle of the surface (null: all of it).
HRESULT LoadPixelsIntoSurface(IDirect3DSurface9 *dest, const RECT *pDestRect, const BYTE *src, D3DFORMAT srcFormat,
                              UINT srcPitch, UINT srcWidth, UINT srcHeight, const PALETTEENTRY *srcPalette,
                              const RECT &srcRect, DWORD filter, D3DCOLOR colorKey);
HRESULT ReadSurface(IDirect3DSurface9 *surface, Surface *out);

}  // namespace fernmoor::d3dx
