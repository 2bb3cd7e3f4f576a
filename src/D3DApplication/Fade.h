// The fade from the loading screen into the scene.
#pragma once

#include <d3d9types.h>

// From this scene visibility on the scene shows fully and the loading image goes.
constexpr float FADE_DONE_VISIBILITY = 254.0f / 255.0f;

// The fade's alpha for a scene visibility: 1 - visibility.
float FadeAlpha(float sceneVisibility);
// The alpha of the loading image drawn over the scene (fade alpha x 255, truncated).
BYTE LoadingImageAlpha(float fadeAlpha);
// A colour of four floats packed as ARGB: each channel clamped to [0, 1], x 255, rounded.
D3DCOLOR PackFadeColour(float r, float g, float b, float a);
