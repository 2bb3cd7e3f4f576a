#include "Show/Scene/SceneSetters.h"

namespace {

uint32_t TruncatedChannel(float value) {
  // A value above 1 is full, not wrapped into the low byte (1.2 would give a dark 50); below 0, or not a
  // number, is none.
  const float product = value * 255.0f;
  if (product >= 255.0f) return 255;
  if (!(product > 0.0f)) return 0;
  return static_cast<uint32_t>(product);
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
