/*
 * Packs rows of 32-bit pixels into 4:2:2 words: both pixels of a pair keep their own Y and share
 * one U and one V. PackYuvRows walks the rows, has each pair either converted from colour or only
 * averaged when the shader has converted it, and then orders the four bytes.
 */
#include "D3DApplication/YuvPacking.h"

#include <cstddef>

namespace {

// ">> 7" of a signed product, as the overlay's integer arithmetic has it.
inline int Scaled(int factor, int value) { return (factor * value) >> 7; }

// Clamps, because a plain cast would wrap a value such as 260 round to 4.
inline uint8_t Byte(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

}  // namespace

YuvPair ConvertPixelPair(const uint8_t *p0, const uint8_t *p1) {
  const int b0 = p0[0], g0 = p0[1], r0 = p0[2];
  const int b1 = p1[0], g1 = p1[1], r1 = p1[2];
  YuvPair pair;
  // White gives 25 + 129 + 63 + 16 = 233, and black gives 16. Each product is shifted before the
  // sum, so merging the shifts would change the rounding.
  pair.y0 = Byte(Scaled(13, b0) + Scaled(65, g0) + (r0 >> 2) + 16);
  pair.y1 = Byte(Scaled(13, b1) + Scaled(65, g1) + (r1 >> 2) + 16);
  // The 256 becomes an offset of 128 after the halving: two black pixels give 128, two pure blue
  // ones (111 + 111 + 256) >> 1 = 239.
  pair.u = Byte((Scaled(56, b1) + Scaled(56, b0) - Scaled(37, g1) - Scaled(19, r1) - Scaled(37, g0) - Scaled(19, r0) +
                 256) >>
                1);
  pair.v = Byte((Scaled(56, r1) + Scaled(56, r0) - Scaled(47, g1) - Scaled(9, b1) - Scaled(47, g0) - Scaled(9, b0) +
                 256) >>
                1);
  return pair;
}

YuvPair PackConvertedPair(const uint8_t *p0, const uint8_t *p1) {
  YuvPair pair;
  pair.u = static_cast<uint8_t>((p0[0] + p1[0]) >> 1);
  pair.y0 = p0[2];
  pair.v = static_cast<uint8_t>((p0[1] + p1[1]) >> 1);
  pair.y1 = p1[2];
  return pair;
}

void PackYuvRows(const uint8_t *source, int sourcePitch, uint8_t *destination, int destinationPitch, int width,
                 int height, bool packedInput, PackedYuvOrder order) {
  if (source == nullptr || destination == nullptr || width <= 0 || height <= 0) return;
  for (int row = 0; row < height; ++row) {
    // The offset is computed in ptrdiff_t, so a large row times pitch does not overflow int.
    const uint8_t *in = source + static_cast<std::ptrdiff_t>(row) * sourcePitch;
    uint8_t *out = destination + static_cast<std::ptrdiff_t>(row) * destinationPitch;
    for (int x = 0; x < width; x += 2) {
      const uint8_t *p0 = in + x * 4;
      const uint8_t *p1 = x + 1 < width ? p0 + 4 : p0;
      const YuvPair pair = packedInput ? PackConvertedPair(p0, p1) : ConvertPixelPair(p0, p1);
      // Output takes two bytes a pixel, so the pair at x = 4 starts at byte 8. An odd width still
      // writes a full last word: 5 pixels need 12 bytes.
      uint8_t *word = out + x * 2;
      if (order == PackedYuvOrder::Uyvy) {
        word[0] = pair.u;
        word[1] = pair.y0;
        word[2] = pair.v;
        word[3] = pair.y1;
      } else {
        word[0] = pair.y0;
        word[1] = pair.u;
        word[2] = pair.y1;
        word[3] = pair.v;
      }
    }
  }
}
