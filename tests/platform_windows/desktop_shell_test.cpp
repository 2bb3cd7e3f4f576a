// The desktop shell's windows: "Progman", the layer its message 0x052C makes behind the icons, and the windows
// that go into that layer, each drawn in a window of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../Support/PlainWindows.h"
#include "fernmoor_user.h"

using namespace fernmoor::platform;

namespace {

class DesktopShell : public ::testing::Test {
protected:
  void TearDown() override { ResetWindows(); }

  static HWND Progman() { return FindWindowA("Progman", "Program Manager"); }
  static void Spawn() {
    DWORD_PTR answer = 1;
    EXPECT_NE(SendMessageTimeoutA(Progman(), 0x052C, 13, 1, SMTO_NORMAL, 1000, &answer), 0);
  }
  // The layer behind the icons as programs find it: the WorkerW after the one that holds the icon view.
  static HWND BackgroundLayer() {
    for (HWND w = FindWindowExA(nullptr, nullptr, "WorkerW", nullptr); w; w = FindWindowExA(nullptr, w, "WorkerW", nullptr))
      if (FindWindowExA(w, nullptr, "SHELLDLL_DefView", nullptr)) return FindWindowExA(nullptr, w, "WorkerW", nullptr);
    return nullptr;
  }
  static std::vector<HWND> TopLevel() {
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND hwnd, LPARAM list) {
          reinterpret_cast<std::vector<HWND> *>(list)->push_back(hwnd);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
  }
};

}  // namespace

TEST_F(DesktopShell, ProgmanIsThereAndMakesItsLayerOnceOnItsMessage) {
  HWND progman = Progman();
  ASSERT_NE(progman, nullptr);
  EXPECT_EQ(Progman(), progman);
  char title[64] = {};
  GetWindowTextA(progman, title, sizeof title);
  EXPECT_STREQ(title, "Program Manager");
  EXPECT_EQ(FindWindowExA(nullptr, nullptr, "WorkerW", nullptr), nullptr);

  Spawn();
  HWND layer = BackgroundLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(FindWindowExA(layer, nullptr, "SHELLDLL_DefView", nullptr), nullptr);
  Spawn();
  EXPECT_EQ(BackgroundLayer(), layer);
  int workers = 0;
  for (HWND w = FindWindowExA(nullptr, nullptr, "WorkerW", nullptr); w; w = FindWindowExA(nullptr, w, "WorkerW", nullptr))
    ++workers;
  EXPECT_EQ(workers, 2);
  // The layers are top-level windows as on Windows, without a window of the display; "Progman" is ours alone.
  const std::vector<HWND> top = TopLevel();
  EXPECT_EQ(std::find(top.begin(), top.end(), progman), top.end());
  EXPECT_NE(std::find(top.begin(), top.end(), layer), top.end());
  EXPECT_EQ(SdlWindowOf(layer), nullptr);
}

TEST_F(DesktopShell, AChildOfTheLayerIsDrawnInAWindowOfItsOwnAtItsPlace) {
  ASSERT_NE(Progman(), nullptr);
  Spawn();
  HWND layer = BackgroundLayer();
  ASSERT_NE(layer, nullptr);
  HWND first = MakePlainWindow("Wallpaper", WS_CHILD | WS_VISIBLE, layer);
  HWND second = MakePlainWindow("Wallpaper 2", WS_CHILD | WS_VISIBLE, layer);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(SdlWindowOf(first), nullptr);
  EXPECT_NE(SdlWindowOf(second), nullptr);
  EXPECT_NE(SdlWindowOf(first), SdlWindowOf(second));
  EXPECT_EQ(GetParent(first), layer);
  RECT rect{};
  GetWindowRect(first, &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.right - rect.left, 50);
  // A window inside the desktop never takes the activation.
  EXPECT_NE(GetForegroundWindow(), first);
  DestroyWindow(first);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_NE(SdlWindowOf(second), nullptr);
}

TEST_F(DesktopShell, TheShellIsMadeAgainAfterTheWindowsWentAway) {
  HWND before = Progman();
  ASSERT_NE(before, nullptr);
  Spawn();
  ResetWindows();
  EXPECT_EQ(FindWindowExA(nullptr, nullptr, "WorkerW", nullptr), nullptr);
  ASSERT_NE(Progman(), nullptr);
  Spawn();
  EXPECT_NE(BackgroundLayer(), nullptr);
}
