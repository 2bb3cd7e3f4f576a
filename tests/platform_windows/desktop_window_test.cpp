// Under an Xvfb the test starts: a window inside the desktop's layer is a desktop window of the display, on
// every workspace, at the bottom of the stacking order, or just above the desktop's own background window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Support/DesktopX11.h"
#include "Support/PlainWindows.h"
#include "Support/XvfbDisplay.h"
#include "fernmoor_user.h"
#include "host_x11.h"
#include "windows.h"

using namespace fernmoor::platform;

namespace {

const char kDesktopType[] = "_NET_WM_WINDOW_TYPE_DESKTOP";

class DesktopWindow : public ::testing::Test {
protected:
  void TearDown() override {
    ResetWindows();
    unsetenv("DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
  }
  static void UseDisplay(const XvfbDisplay &display) {
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  // The layer behind the icons, as the wallpaper finds it.
  static HWND BackgroundLayer() {
    HWND progman = FindWindowA("Progman", "Program Manager");
    if (!progman) return nullptr;
    SendMessageA(progman, 0x052C, 13, 1);
    for (HWND w = FindWindowExA(nullptr, nullptr, "WorkerW", nullptr); w; w = FindWindowExA(nullptr, w, "WorkerW", nullptr))
      if (FindWindowExA(w, nullptr, "SHELLDLL_DefView", nullptr)) return FindWindowExA(nullptr, w, "WorkerW", nullptr);
    return nullptr;
  }
  static size_t PlaceOf(const std::vector<unsigned long> &order, unsigned long window) {
    return static_cast<size_t>(std::find(order.begin(), order.end(), window) - order.begin());
  }
};

}  // namespace

TEST_F(DesktopWindow, TheWallpapersWindowIsADesktopWindowBelowAllOthers) {
  XvfbDisplay display({640, 480, 24});
  FERNMOOR_REQUIRE_XVFB(display);
  fernmoor::test::DesktopX11 x11(display.Name());
  ASSERT_TRUE(x11.Connected());
  fernmoor::test::HostX11 other(display.Name());
  // Another program's window is there first.
  const unsigned long application = other.CreateWindow(100, 100, 200, 150);
  ASSERT_NE(application, 0u);
  UseDisplay(display);

  HWND layer = BackgroundLayer();
  ASSERT_NE(layer, nullptr);
  HWND wallpaper = MakePlainWindow("Fernmoor 3D Animated Wallpaper", WS_CHILD | WS_VISIBLE, layer);
  ASSERT_NE(wallpaper, nullptr);
  // A normal window of ours made afterwards still goes above it.
  HWND popup = MakePlainWindow("Other", WS_POPUP | WS_VISIBLE, nullptr);
  ASSERT_NE(popup, nullptr);

  const std::vector<unsigned long> desktops = x11.WindowsOfType(kDesktopType);
  ASSERT_EQ(desktops.size(), 1u);
  const unsigned long window = desktops.front();
  EXPECT_TRUE(x11.IsMapped(window));
  EXPECT_EQ(x11.Workspace(window), 0xFFFFFFFFll);
  EXPECT_TRUE(x11.HasState(window, "_NET_WM_STATE_SKIP_TASKBAR"));
  const std::vector<unsigned long> order = x11.StackingOrder();
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), window);
  EXPECT_LT(PlaceOf(order, window), PlaceOf(order, application));

  // Hidden and shown again, it goes back to the bottom.
  ShowWindow(wallpaper, SW_HIDE);
  EXPECT_FALSE(x11.IsMapped(window));
  ShowWindow(wallpaper, SW_SHOWNA);
  EXPECT_TRUE(x11.IsMapped(window));
  EXPECT_EQ(x11.StackingOrder().front(), window);
  // The windows go while their display is still there.
  ResetWindows();
  EXPECT_TRUE(x11.WindowsOfType(kDesktopType).empty());
}

TEST_F(DesktopWindow, WhereTheDesktopDrawsItsOwnBackgroundTheWallpaperGoesJustAboveIt) {
  XvfbDisplay display({640, 480, 24});
  FERNMOOR_REQUIRE_XVFB(display);
  fernmoor::test::DesktopX11 x11(display.Name());
  ASSERT_TRUE(x11.Connected());
  const unsigned long background = x11.CreateDesktopBackground(640, 480);
  ASSERT_NE(background, 0u);
  fernmoor::test::HostX11 other(display.Name());
  const unsigned long application = other.CreateWindow(10, 10, 100, 100);
  UseDisplay(display);

  HWND layer = BackgroundLayer();
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(MakePlainWindow("Fernmoor 3D Animated Wallpaper", WS_CHILD | WS_VISIBLE, layer), nullptr);
  const std::vector<unsigned long> desktops = x11.WindowsOfType(kDesktopType);
  ASSERT_EQ(desktops.size(), 2u);
  const unsigned long ours = desktops[0] == background ? desktops[1] : desktops[0];
  const std::vector<unsigned long> order = x11.StackingOrder();
  EXPECT_EQ(PlaceOf(order, ours), PlaceOf(order, background) + 1);
  EXPECT_LT(PlaceOf(order, ours), PlaceOf(order, application));
  ResetWindows();
}
