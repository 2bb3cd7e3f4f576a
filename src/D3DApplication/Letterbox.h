// Where the main monitor's picture lands on another monitor: as large as fits, keeping its aspect
// ratio, centred; the rest of the target is bars.
#pragma once

#include <windows.h>

struct LetterboxLayout {
  RECT picture{};
  // The bars on both sides of the picture (left and right, or above and below); empty when the
  // picture fills that side.
  RECT bars[2]{};
  int barCount = 0;
};

LetterboxLayout FitKeepingAspect(UINT sourceWidth, UINT sourceHeight, UINT targetWidth, UINT targetHeight);
