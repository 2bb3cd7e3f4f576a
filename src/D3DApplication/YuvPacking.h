// The overlay's colour conversion: 32-bit frame pixels (blue, green, red, unused) into packed 4:2:2 YUV, one
// 32-bit word per pair of pixels, in the byte order of the overlay's FourCC.
#pragma once

#include <cstdint>

enum class PackedYuvOrder {
  Uyvy,  // U, Y0, V, Y1
  Yuy2,  // Y0, U, Y1, V
};

struct YuvPair {
  uint8_t u = 0;
  uint8_t y0 = 0;
  uint8_t v = 0;
  uint8_t y1 = 0;
};

// Two pixels (each blue, green, red) converted with integer products and arithmetic shifts only.
YuvPair ConvertPixelPair(const uint8_t *p0, const uint8_t *p1);
// Two pixels that the overlay shader already converted (Y in red, V in green, U in blue): U and V averaged.
YuvPair PackConvertedPair(const uint8_t *p0, const uint8_t *p1);

// Packs `height` rows of `width` pixels. Each row starts its own pitch apart, in the source and in the
// destination alike, so padded rows of a locked surface are read and written where they are. An odd last pixel
// is paired with itself.
void PackYuvRows(const uint8_t *source, int sourcePitch, uint8_t *destination, int destinationPitch, int width,
                 int height, bool packedInput, PackedYuvOrder order);
