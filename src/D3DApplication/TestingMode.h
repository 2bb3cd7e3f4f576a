// The testing mode of the command line: "/TESTINGMODE=shots,seconds before the first shot,seconds
// between shots". The run steps scene time 0.04 s a frame, 25 frames a scene second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestingMode {
  static constexpr unsigned int FRAMES_PER_SECOND = 25;
  static constexpr double FRAME_STEP = 0.04;

  bool enabled = false;
  unsigned int shots = 0;
  unsigned int secondsBeforeFirstShot = 0;
  unsigned int secondsBetweenShots = 0;
  // Why a switch that looked like the testing mode was not taken; empty otherwise.
  std::string error;

  // Frames rendered before shot i (1-based).
  std::uint64_t FramesBeforeShot(unsigned int shot) const;
  // The screenshot file of shot i: the product name followed by two digits and ".jpg".
  static std::string ShotFileName(const std::string &productName, unsigned int shot);
};

// Finds the switch in the command line; a number too large for 32 bits leaves the mode off, with
// the reason in `error`.
TestingMode ParseTestingMode(const std::string &commandLine);
