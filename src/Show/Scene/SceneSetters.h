// The small conversions of the scene's tuning setters: colours into 32-bit values, degrees into radians.
#pragma once

#include <cstdint>

// 0xFF000000 | R << 16 | G << 8 | B with each channel the integer part of value x 255, limited to 0..255.
uint32_t PackColourTruncating(float r, float g, float b);
// As above, but each channel 255 from 1 up, 0 from 0 down, else the integer part of value x 255 + 0.5.
uint32_t PackColourRounding(float r, float g, float b);
// One rounded channel.
uint32_t RoundColourChannel(float value);
// A, R, G, B from the high byte down, each channel rounded.
uint32_t PackColourRounding(float r, float g, float b, float a);

// Degrees to radians as the scene's setters convert them; the rotating objects use one unit more.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRotationDegreesToRadians = 0.017453294f;
