// A screensaver host's window (XSCREENSAVER_WINDOW) adopted under an Xvfb that the test starts and stops.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Support/XvfbDisplay.h"
#include "fernmoor_user.h"
#include "host_x11.h"
#include "windows.h"

using namespace fernmoor::platform;

namespace {

LRESULT CALLBACK Plain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class HostWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetWindows();
    unsetenv("XSCREENSAVER_WINDOW");
    unsetenv("DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
  }
  // Points the player at the display and hands it the host's window, as xscreensaver does.
  void HandOver(const XvfbDisplay &display, unsigned long host) {
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", host);
    setenv("XSCREENSAVER_WINDOW", id, 1);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Plain;
    wc.lpszClassName = "Direct3D Window";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  HWND MakeShow(int x, int y, int width, int height, DWORD style = WS_POPUP | WS_VISIBLE) {
    return CreateWindowExA(WS_EX_TOPMOST, "Direct3D Window", "Fernmoor", style, x, y, width, height, nullptr,
                           nullptr, nullptr, nullptr);
  }
};

TEST_F(HostWindow, TheFirstPopUpDrawsIntoTheHostsWindowAndLeavesItToTheHost) {
  XvfbDisplay display({640, 480, 24});
  FERNMOOR_REQUIRE_XVFB(display);
  fernmoor::test::HostX11 x11(display.Name());
  ASSERT_TRUE(x11.Connected());
  const unsigned long host = x11.CreateWindow(10, 20, 320, 200);
  ASSERT_NE(host, 0u);
  HandOver(display, host);
  EXPECT_EQ(HostWindowFromEnvironment(), host);

  // The show asks for the whole screen; it gets the host's window, at the host's place and size.
  HWND hwnd = MakeShow(0, 0, 640, 480);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_NE(SdlWindowOf(hwnd), nullptr);
  RECT r;
  ASSERT_TRUE(GetClientRect(hwnd, &r));
  EXPECT_EQ(r.right, 320);
  EXPECT_EQ(r.bottom, 200);
  ASSERT_TRUE(GetWindowRect(hwnd, &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 330);
  EXPECT_EQ(r.bottom, 220);

  // Only one window adopts the host's; a second one is a window of its own, with its own size.
  HWND second = MakeShow(100, 0, 64, 48, WS_POPUP);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(SdlWindowOf(second), SdlWindowOf(hwnd));
  ASSERT_TRUE(GetClientRect(second, &r));
  EXPECT_EQ(r.right, 64);
  EXPECT_EQ(r.bottom, 48);
  EXPECT_TRUE(DestroyWindow(second));

  // Hiding and ending the show neither resizes nor destroys what belongs to the host.
  ShowWindow(hwnd, SW_HIDE);
  EXPECT_TRUE(DestroyWindow(hwnd));
  ResetWindows();
  EXPECT_TRUE(x11.WindowExists(host)) << "the host keeps its window";
  int width = 0, height = 0;
  ASSERT_TRUE(x11.WindowSize(host, width, height));
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 200);
}

TEST_F(HostWindow, AWindowThatIsGoneLeavesTheShowItsOwnWindow) {
  XvfbDisplay display({640, 480, 24});
  FERNMOOR_REQUIRE_XVFB(display);
  // An id no window on the fresh server has: SDL would take it and fail beyond repair; the show makes its own.
  HandOver(display, 0x7fffff0ul);
  HWND hwnd = MakeShow(0, 0, 640, 480);
  ASSERT_NE(hwnd, nullptr);
  RECT r;
  ASSERT_TRUE(GetClientRect(hwnd, &r));
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.bottom, 480);
  EXPECT_TRUE(DestroyWindow(hwnd));
  ResetWindows();  // SDL lets go of the display before the server ends
}

TEST(HostWindowId, DecimalAndHexadecimalIdsAreReadAndMalformedOnesIgnored) {
  struct Case {
    const char *text;
    unsigned long id;
  };
  const Case cases[] = {{"4194311", 4194311ul}, {"0x400007", 0x400007ul}, {"", 0}, {"12abc", 0}, {"-5", 0},
                        {"0xZZ", 0}, {"99999999999999999999999", 0}};
  for (const Case &c : cases) {
    setenv("XSCREENSAVER_WINDOW", c.text, 1);
    EXPECT_EQ(HostWindowFromEnvironment(), c.id) << '"' << c.text << '"';
  }
  unsetenv("XSCREENSAVER_WINDOW");
  EXPECT_EQ(HostWindowFromEnvironment(), 0u);
}

}  // namespace
