// Helpers shared by the texture and render-target objects.
#pragma once

#include <d3d9.h>

// 2 to the power of log2(value) rounded to the nearest integer, halves up: 3 -> 4, 5 -> 4, 700 -> 512.
UINT NearestPowerOfTwo(UINT value);
// The enumerator's name, such as "D3DFMT_A8R8G8B8", or "UNKNOWN FORMAT".
const char *GetFormatName(D3DFORMAT format);
