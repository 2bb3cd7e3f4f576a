#pragma once
// The sounds soundgen makes: test signals (tone, chord, ramp, silence) and the show's own sounds, made from
// filtered noise, envelopes and formant filters: animal calls, the fire, the cauldron, the night ambience, the
// voices at the table and the music. Loops are made periodic, so that their end joins their start.

#include <string>
#include <vector>

namespace soundgen {

struct Sound {
  std::string name, format, shape;
  int channels = 1;
  long rate = 44100;
  double seconds = 1.0;
  double frequencyLeft = 440, frequencyRight = 440;
  double amplitude = 0.5;
};

// Every shape the list may name.
const std::vector<std::string>& Shapes();
// True for the shapes whose sound plays in a loop: its last sample leads into its first.
bool IsLoop(const std::string& shape);

// Interleaved samples in [-1, 1]; the same sound for the same line on every run (the seed is the name).
std::vector<float> Synthesise(const Sound& sound);

}  // namespace soundgen
