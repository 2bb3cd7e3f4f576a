#include "Support/XvfbDisplay.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

namespace {

bool Exists(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

std::string SocketOf(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }

TEST(XvfbDisplay, StartsOnAFreeDisplayAndStopsByItsId) {
  pid_t pid = -1;
  {
    XvfbDisplay display({640, 480, 24});
    FERNMOOR_REQUIRE_XVFB(display);
    pid = display.Pid();
    EXPECT_EQ(display.Name(), ":" + std::to_string(display.Number()));
    EXPECT_TRUE(Exists(SocketOf(display.Number())));
    EXPECT_EQ(kill(pid, 0), 0) << "the server runs while the fixture lives";
  }
  // Reaped, so the id is no longer ours. (Its socket is not checked: another test may take the number at once.)
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST(XvfbDisplay, TwoServersAtOnceTakeTwoDisplays) {
  XvfbDisplay first, second;
  FERNMOOR_REQUIRE_XVFB(first);
  FERNMOOR_REQUIRE_XVFB(second);
  EXPECT_NE(first.Number(), second.Number());
  second.Stop();
  EXPECT_FALSE(second.Started());
  EXPECT_TRUE(Exists(SocketOf(first.Number()))) << "stopping one leaves the other";
}

TEST(XvfbDisplay, AMissingServerIsReportedAsMissing) {
  XvfbDisplay display({}, "fernmoor-no-such-server");
  EXPECT_TRUE(display.Missing());
  EXPECT_FALSE(display.Started());
  EXPECT_NE(display.Error().find("not installed (Debian package xvfb)"), std::string::npos) << display.Error();
}

TEST(XvfbDisplay, AServerThatEndsAtOnceIsAFailureNotASkip) {
  // `false` ends without writing a display number, as a broken server would.
  XvfbDisplay display({}, "false");
  EXPECT_FALSE(display.Missing());
  EXPECT_FALSE(display.Started());
  EXPECT_NE(display.Error().find("ended without telling it was ready"), std::string::npos) << display.Error();
}

}  // namespace
