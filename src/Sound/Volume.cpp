/*
 * Converts between volume percentages and DirectSound's hundredths of a decibel;
 * VolumeToDirectSound gives 0 for 100 percent and -1204 for 50.
 */
#include "Engine/Sound/Volume.h"

#include <cmath>

int VolumeToDirectSound(int percentage) {
  // The logarithm of zero is not finite.
  if (percentage == 0) return -10000;
  const float p = static_cast<float>(percentage);
  return static_cast<int>(std::floor(2000.0f * std::log10(p * p * 0.0001f) + 0.5f));
}

int VolumeFromDirectSound(int hundredthsOfDecibel) {
  if (hundredthsOfDecibel == -10000) return 0;
  return static_cast<int>(std::floor(100.0f * std::pow(10.0f, static_cast<float>(hundredthsOfDecibel) * 0.0002f) + 0.5f));
}
