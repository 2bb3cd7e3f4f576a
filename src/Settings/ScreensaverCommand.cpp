/*
 * Reads the screensaver mode and an optional window number from the full command line. The first
 * switch after the program name decides; later ones are ignored.
 */
#include "ScreensaverCommand.h"

#include <cstdlib>

ScreensaverCommand ParseScreensaverCommandLine(const std::string &line) {
  ScreensaverCommand command;
  size_t at = 0;
  // The program name is skipped first, because its path may contain "-" or "/" that would pass for
  // a switch.
  if (!line.empty() && line[0] == '"') {
    const size_t close = line.find('"', 1);
    at = close == std::string::npos ? line.size() : close + 1;
  } else {
    const size_t blank = line.find(' ');
    at = blank == std::string::npos ? line.size() : blank + 1;
  }
  if (at >= line.size()) return command;
  const size_t sw = line.find_first_of("/-", at);
  if (sw == std::string::npos) return command;
  const char letter = sw + 1 < line.size() ? line[sw + 1] : '\0';
  switch (letter) {
    case 'c': case 'C': command.mode = ScreensaverMode::Settings; break;
    case 'p': case 'P': command.mode = ScreensaverMode::Preview; break;
    case 't': case 'T': command.mode = ScreensaverMode::Exit; return command;
    case 'a': case 'A': command.mode = ScreensaverMode::ChangePassword; return command;
    default: command.mode = ScreensaverMode::Run; return command;
  }
  // Starting past the letter lets any separator stand before the number: "/c:1234" and "/p 1234"
  // both give 1234. Without digits the window keeps its default.
  const size_t digits = sw + 2 <= line.size() ? line.find_first_of("0123456789", sw + 2) : std::string::npos;
  if (digits != std::string::npos) command.window = static_cast<std::uint32_t>(std::atol(line.c_str() + digits));
  return command;
}
