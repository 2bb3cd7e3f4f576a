/*
 * Derives tuning and group names from light names, escapes text for regular expressions, and
 * writes tuned values into a noise's timers and coordinates.
 */
#include "Show/Scene/LightGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

std::string LightTuningName(const std::string &lightName) {
  std::string name = lightName;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

// "Lamp 03" gives "Lamp"; without a space, find returns npos and the whole name is the group.
std::string LightGroupName(const std::string &tuningName) { return tuningName.substr(0, tuningName.find(' ')); }

std::string EscapeRegex(const std::string &text) {
  std::string escaped;
  escaped.reserve(text.size() * 2);
  for (char c : text) {
    // strchr also finds the string's terminator, so a null character has to be ruled out first.
    if (c != '\0' && std::strchr("\\^$.|?*+()[]{}", c) != nullptr) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

void SetNoiseSpeeds(CNoiseCoord &noise, float x, float y, float z) {
  noise.m_TimerX.SetSpeed(x);
  noise.m_TimerY.SetSpeed(y);
  noise.m_TimerZ.SetSpeed(z);
}

void SetNoiseStrengths(CNoiseCoord &noise, float x, float y, float z) {
  constexpr float threshold = 1e-6f;
  noise.m_Amplitudes[0] = x;
  noise.m_Amplitudes[1] = y;
  noise.m_Amplitudes[2] = z;
  noise.m_Signed = true;
  // Flags are only ever set here, so a strength back at 0 leaves its axis on.
  if (std::fabs(x) > threshold) noise.m_XOn = true;
  if (std::fabs(y) > threshold) noise.m_YOn = true;
  if (std::fabs(z) > threshold) noise.m_ZOn = true;
}

void SetNoiseCoordScales(CNoiseCoord &noise, float x, float y, float z) {
  noise.m_Frequencies[0] = x;
  noise.m_Frequencies[1] = y;
  noise.m_Frequencies[2] = z;
}
