/*
 * Checks how a screensaver command line is turned into a mode and a window number. A table of
 * lines is fed one by one through a parameterised fixture, and both fields of each result are
 * compared. The first word is the program itself, so slashes inside it are not switches.
 */
#include "Settings/ScreensaverCommand.h"

#include <gtest/gtest.h>

namespace {

// The window is the number expected from the switch, 0 where none is taken.
struct Case {
  const char *line;
  ScreensaverMode mode;
  unsigned window;
};

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, GivesModeAndWindow) {
  const Case &c = GetParam();
  const ScreensaverCommand command = ParseScreensaverCommandLine(c.line);
  EXPECT_EQ(command.mode, c.mode) << c.line;
  EXPECT_EQ(command.window, c.window) << c.line;
}

// Switches start with / or -, in either case, and the number may follow directly, after a colon or
// after a blank. Plain words before a switch are skipped. No switch at all means Settings, while
// an unknown or bare one means Run. The number is decimal, so 0x12 reads as 0. A quoted path ends
// at its closing quote; without one, the whole line counts as the program.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLine,
    ::testing::Values(Case{"fernmoor-module", ScreensaverMode::Settings, 0},
                      Case{"fernmoor-module ", ScreensaverMode::Settings, 0},
                      Case{"fernmoor-module /c", ScreensaverMode::Settings, 0},
                      Case{"fernmoor-module /c:66050", ScreensaverMode::Settings, 66050},
                      Case{"fernmoor-module /c 66050", ScreensaverMode::Settings, 66050},
                      Case{"fernmoor-module /C5678", ScreensaverMode::Settings, 5678},
                      Case{"fernmoor-module /p 1234", ScreensaverMode::Preview, 1234},
                      Case{"fernmoor-module -P 1234", ScreensaverMode::Preview, 1234},
                      Case{"fernmoor-module other /p 5", ScreensaverMode::Preview, 5},
                      Case{"fernmoor-module /p", ScreensaverMode::Preview, 0},
                      Case{"fernmoor-module /p 0x12", ScreensaverMode::Preview, 0},
                      Case{"fernmoor-module /s", ScreensaverMode::Run, 0},
                      Case{"fernmoor-module -S", ScreensaverMode::Run, 0},
                      Case{"fernmoor-module /x 77", ScreensaverMode::Run, 0},
                      Case{"fernmoor-module /", ScreensaverMode::Run, 0},
                      Case{"fernmoor-module /t", ScreensaverMode::Exit, 0},
                      Case{"fernmoor-module /a 1234", ScreensaverMode::ChangePassword, 0},
                      Case{"fernmoor-module junk words", ScreensaverMode::Settings, 0},
                      Case{"\"/opt/Fern Moor/fernmoor-module\"/p 42", ScreensaverMode::Preview, 42},
                      Case{"\"/opt/Fern Moor/fernmoor-module\" /p 42", ScreensaverMode::Preview, 42},
                      Case{"\"/opt/fernmoor-module", ScreensaverMode::Settings, 0}));

}  // namespace
