#include "Engine/Graphics/TexelConversion.h"

#include <cstring>

namespace {

struct Channel {
  unsigned shift;
  unsigned bits;
};

// Channel layout of a supported format; bits 0 means the format lacks the channel.
struct Layout {
  unsigned format;
  unsigned bytes;
  Channel r, g, b, a;
  bool alphaIsX;  // the alpha bits are unused padding
};

constexpr Layout kLayouts[] = {
    {D3DFMT_R8G8B8, 3, {16, 8}, {8, 8}, {0, 8}, {0, 0}, false},
    {D3DFMT_A8R8G8B8, 4, {16, 8}, {8, 8}, {0, 8}, {24, 8}, false},
    {D3DFMT_X8R8G8B8, 4, {16, 8}, {8, 8}, {0, 8}, {24, 8}, true},
    {D3DFMT_R5G6B5, 2, {11, 5}, {5, 6}, {0, 5}, {0, 0}, false},
    {D3DFMT_X1R5G5B5, 2, {10, 5}, {5, 5}, {0, 5}, {15, 1}, true},
    {D3DFMT_A1R5G5B5, 2, {10, 5}, {5, 5}, {0, 5}, {15, 1}, false},
    {D3DFMT_A4R4G4B4, 2, {8, 4}, {4, 4}, {0, 4}, {12, 4}, false},
    {D3DFMT_A8R3G3B2, 2, {5, 3}, {2, 3}, {0, 2}, {8, 8}, false},
    {D3DFMT_X4R4G4B4, 2, {8, 4}, {4, 4}, {0, 4}, {12, 4}, true},
    {D3DFMT_V8U8, 2, {0, 8}, {8, 8}, {0, 0}, {0, 0}, false},
    {D3DFMT_L6V5U5, 2, {0, 5}, {5, 5}, {10, 6}, {0, 0}, false},
};

const Layout *Find(unsigned format) {
  for (const Layout &layout : kLayouts)
    if (layout.format == format) return &layout;
  return nullptr;
}

unsigned Max(const Channel &c) { return (1u << c.bits) - 1u; }

float Get(unsigned texel, const Channel &c) {
  if (!c.bits) return 0.0f;
  return static_cast<float>((texel >> c.shift) & Max(c)) / static_cast<float>(Max(c));
}

void Put(unsigned &texel, const Channel &c, float value) {
  if (!c.bits) return;
  int v = static_cast<int>(value * static_cast<float>(Max(c)));
  if (v < 0) v = 0;
  if (static_cast<unsigned>(v) > Max(c)) v = static_cast<int>(Max(c));
  texel = (texel & ~(Max(c) << c.shift)) | (static_cast<unsigned>(v) << c.shift);
}

// Writes the colour channels, and the alpha channel too when asked; the other bits of the texel stay.
void Write(void *row, unsigned format, unsigned index, const float rgba[4], bool alpha) {
  const Layout *layout = Find(format);
  if (!layout || !row || !rgba) return;
  unsigned char *p = static_cast<unsigned char *>(row) + index * layout->bytes;
  unsigned texel = 0;
  std::memcpy(&texel, p, layout->bytes);
  Put(texel, layout->r, rgba[0]);
  Put(texel, layout->g, rgba[1]);
  Put(texel, layout->b, rgba[2]);
  // A converted texture must not keep whatever the destination held in its alpha: alpha takes the
  // value read, padding bits are set as the device sets them (all ones).
  if (alpha) Put(texel, layout->a, layout->alphaIsX ? 1.0f : rgba[3]);
  std::memcpy(p, &texel, layout->bytes);
}

}  // namespace

void ReadTexel(const void *row, unsigned format, unsigned index, float rgba[4]) {
  const Layout *layout = Find(format);
  if (!layout || !row || !rgba) return;
  unsigned texel = 0;
  std::memcpy(&texel, static_cast<const unsigned char *>(row) + index * layout->bytes, layout->bytes);
  rgba[0] = Get(texel, layout->r);
  rgba[1] = Get(texel, layout->g);
  rgba[2] = Get(texel, layout->b);
  rgba[3] = Get(texel, layout->a);
}

void WriteTexel(void *row, unsigned format, unsigned index, const float rgba[4]) {
  Write(row, format, index, rgba, true);
}

void WriteTexelColour(void *row, unsigned format, unsigned index, const float rgba[4]) {
  Write(row, format, index, rgba, false);
}
