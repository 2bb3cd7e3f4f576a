/*
 * Converts scene visibility and float colours into the alpha and packed colours of the fade.
 */
#include "D3DApplication/Fade.h"

namespace {

DWORD Channel(float value) {
  if (!(value > 0.0f)) return 0;  // NaN falls here too
  if (value >= 1.0f) return 255;
  return static_cast<DWORD>(value * 255.0f + 0.5f);
}

}  // namespace

float FadeAlpha(float sceneVisibility) { return 1.0f - sceneVisibility; }

BYTE LoadingImageAlpha(float fadeAlpha) {
  if (!(fadeAlpha > 0.0f)) return 0;
  if (fadeAlpha >= 1.0f) return 255;
  // Truncates where Channel rounds: 0.5 gives 127 here and 128 there.
  return static_cast<BYTE>(fadeAlpha * 255.0f);
}

D3DCOLOR PackFadeColour(float r, float g, float b, float a) {
  return (Channel(a) << 24) | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}
