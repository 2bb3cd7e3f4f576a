// The screensaver command line: which of the five modes the host asks for, and the window it hands over.
#pragma once

#include <cstdint>
#include <string>

enum class ScreensaverMode : int { Settings = 0, Preview = 1, Run = 2, Exit = 3, ChangePassword = 4 };

struct ScreensaverCommand {
  ScreensaverMode mode = ScreensaverMode::Settings;
  std::uint32_t window = 0;  // 0 when none was given
};

// Reads the full command line, program name included: the first letter after the first "/" or "-" picks the
// mode; the settings and preview modes take the first decimal number after that letter as the window.
ScreensaverCommand ParseScreensaverCommandLine(const std::string &commandLine);
