// Pixel-level operations on surface memory, used where the stand-in itself moves pixels.
#pragma once

#include "Resources.h"

namespace fernmoor::d3d9 {

// Whether colours of this format can be written and read as D3DCOLOR.
bool HasColorAccess(D3DFORMAT format);
void WritePixel(BYTE *pixel, D3DFORMAT format, D3DCOLOR color);
D3DCOLOR ReadPixel(const BYTE *pixel, D3DFORMAT format);

void FillRect(CSurface9 &surface, const RECT &rect, D3DCOLOR color);
void FillDepth(CSurface9 &surface, const RECT &rect, DWORD flags, float z, DWORD stencil);
// Copies a rectangle between surfaces of one format, byte for byte (whole blocks for DXT).
void CopyRect(const CSurface9 &source, const RECT &sourceRect, CSurface9 &dest, POINT destPoint);
// Scales with point sampling; converts between formats that HasColorAccess covers.
void StretchPoint(const CSurface9 &source, const RECT &sourceRect, CSurface9 &dest, const RECT &destRect);

}  // namespace fernmoor::d3d9
