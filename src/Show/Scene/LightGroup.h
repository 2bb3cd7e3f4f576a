// The scene's lights gathered by the first word of their names: one set of tuning for the group, and the
// flicker and drift the group's lights share.
#pragma once

#include <string>
#include <vector>

#include "Engine/Scene/NoiseModifiers.h"
#include "Engine/Utils/LocalTimer.h"

class Light;

struct LightGroup {
  std::vector<Light *> lights;
  float power = 1.0f;
  float powerRange = 0.0f;
  float coordScale = 1.0f;
  // Flicker time; its speed is the flicker speed.
  CLocalTimer timer;
  CNoiseTranslation drift;
};

// A light's name with every "." made "_": the name its tuning goes by.
std::string LightTuningName(const std::string &lightName);
// The group of a tuning name: the name up to its first space.
std::string LightGroupName(const std::string &tuningName);
// The text with every character that a regular expression reads as an operator escaped.
std::string EscapeRegex(const std::string &text);

// The tuning setters of a noise: the speeds of its three axis timers, its signed strengths (an axis whose
// strength is above 1e-6 in size is switched on and never off again) and the scales of the position in its
// coordinates.
void SetNoiseSpeeds(CNoiseCoord &noise, float x, float y, float z);
void SetNoiseStrengths(CNoiseCoord &noise, float x, float y, float z);
void SetNoiseCoordScales(CNoiseCoord &noise, float x, float y, float z);
