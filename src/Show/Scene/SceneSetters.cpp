#include "Show/Scene/SceneSetters.h"

namespace {

uint32_t TruncatedChannel(float value) {
  // The product goes through a wide integer so that values above 1 wrap in the low byte; what no integer holds
  // (not a number, far out of range) gives 0.
  const float product = value * 255.0f;
  if (!(product > -9.0e18f && product < 9.0e18f)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(product)) & 0xFFu;
}

}  // namespace

uint32_t PackColourTruncating(float r, float g, float b) {
  return 0xFF000000u | TruncatedChannel(r) << 16 | TruncatedChannel(g) << 8 | TruncatedChannel(b);
}

uint32_t RoundColourChannel(float value) {
  if (value >= 1.0f) return 255;
  if (value > 0.0f) return static_cast<uint32_t>(value * 255.0f + 0.5f);
  return 0;
}

uint32_t PackColourRounding(float r, float g, float b) {
  return 0xFF000000u | RoundColourChannel(r) << 16 | RoundColourChannel(g) << 8 | RoundColourChannel(b);
}

uint32_t PackColourRounding(float r, float g, float b, float a) {
  return RoundColourChannel(a) << 24 | RoundColourChannel(r) << 16 | RoundColourChannel(g) << 8 |
         RoundColourChannel(b);
}
