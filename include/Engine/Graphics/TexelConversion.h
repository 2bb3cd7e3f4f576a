// One texel of a surface row read into four floats (r, g, b, a in 0..1) and written back in another format.
#pragma once

#include <d3d9types.h>

// Unsupported formats leave `rgba` as it was.
void ReadTexel(const void *row, unsigned format, unsigned index, float rgba[4]);
// Writes r, g, b and the alpha (X bits are set to ones). Unsupported formats write nothing.
void WriteTexel(void *row, unsigned format, unsigned index, const float rgba[4]);
// Writes r, g and b only; every other bit of the texel stays as it was.
void WriteTexelColour(void *row, unsigned format, unsigned index, const float rgba[4]);
