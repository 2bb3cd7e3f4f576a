// System parameters the player changes and restores: the user's screensaver-running flag (seen from a second
// process), the desktop wallpaper in the registry, and the system colours.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "../Support/TempDir.h"
#include "windows.h"

#ifndef FERNMOOR_SYSTEM_PARAMETERS_HELPER
#error "the helper's path is given by the build"
#endif

namespace {

// Keeps each test's stored state in a temporary directory of its own and gives it one hidden
// pop-up window, whose queue shows what the system calls announce. Changes made through the API
// are checked from three sides: by reading back in this process, by a helper process, and through
// the registry calls. Tests count announcements with Posted, so the queue has to be empty
// beforehand.
class SystemParameters : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the first platform call. The helper process is started without an environment
    // block of its own, so it inherits both variables and looks in the same directories.
    setenv("FERNMOOR_OBJECT_DIR", (m_dir / "objects").c_str(), 1);
    setenv("FERNMOOR_REGISTRY_DIR", (m_dir / "registry").c_str(), 1);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "Parameters Window";
    // The result is not asserted, since nothing here unregisters the class and a later test in the
    // same process finds the name taken. The window check below is what counts.
    RegisterClassA(&wc);
    m_window = CreateWindowExA(0, "Parameters Window", "", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(m_window, nullptr);
    Drain();
  }
  void TearDown() override {
    DestroyWindow(m_window);
    unsetenv("FERNMOOR_OBJECT_DIR");
    unsetenv("FERNMOOR_REGISTRY_DIR");
  }
  // The messages of one kind that were posted to the window, taken from its queue.
  int Posted(UINT message, WPARAM *wParam = nullptr) {
    int count = 0;
    MSG msg;
    // The same number as lower and upper bound leaves other kinds of message in the queue.
    // Messages are removed without being dispatched, so a second call counts new ones. With
    // several matches wParam keeps the last; with none it is left untouched.
    while (PeekMessageA(&msg, m_window, message, message, PM_REMOVE)) {
      ++count;
      if (wParam) *wParam = msg.wParam;
    }
    return count;
  }
  void Drain() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  // What a second process of the user reads of the screensaver-running flag.
  static DWORD FlagSeenElsewhere() {
    // The quotes keep a path with spaces together as one program name. A std::string is used
    // because CreateProcessA wants a command line it may write to.
    std::string line = std::string("\"") + FERNMOOR_SYSTEM_PARAMETERS_HELPER + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
      return 100 + GetLastError();
    WaitForSingleObject(info.hProcess, INFINITE);
    // Stays 99 if the exit code cannot be read. Like 100 plus the error for a failed start, it
    // cannot be mistaken for the helper's own answers 0, 1 and 2.
    DWORD code = 99;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code;
  }
  TempDir m_dir;
  HWND m_window = nullptr;
};

TEST_F(SystemParameters, TheScreensaverRunningFlagIsTheUsersWhileItsSetterHoldsIt) {
  // Starts as the opposite of the expected answer, so a call that succeeds without writing would
  // fail the next check.
  BOOL running = TRUE;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0));
  EXPECT_FALSE(running);
  EXPECT_EQ(FlagSeenElsewhere(), 0u);

  BOOL previous = TRUE;
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, &previous, 0));
  EXPECT_FALSE(previous);
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0));
  EXPECT_TRUE(running);
  EXPECT_EQ(FlagSeenElsewhere(), 1u);
  // Setting it twice holds it once: one clear ends it.
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, &previous, 0));
  EXPECT_TRUE(previous);

  ASSERT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, &previous, 0));
  EXPECT_TRUE(previous);
  EXPECT_EQ(FlagSeenElsewhere(), 0u);
  // The setter accepts a null pointer when the old value is not wanted. The getter has nowhere to
  // put its answer and is refused.
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, nullptr, 0));
}

TEST_F(SystemParameters, TheDesktopWallpaperIsKeptInTheRegistryAndAnnounced) {
  char path[MAX_PATH] = "unchanged";
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, path, 0));
  EXPECT_STREQ(path, "") << "a desktop without a wallpaper";

  const std::string picture = m_dir / "a picture.jpg";
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char *>(picture.c_str()),
                                    SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE));
  WPARAM which = 0;
  EXPECT_EQ(Posted(WM_SETTINGCHANGE, &which), 1);
  EXPECT_EQ(which, static_cast<WPARAM>(SPI_SETDESKWALLPAPER));
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, path, 0));
  EXPECT_EQ(std::string(path), picture);

  // The value the wallpaper mode watches is the one written.
  HKEY key = nullptr;
  // Read through the registry calls and not through SystemParametersInfoA, so a value merely
  // remembered in memory would not pass.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  char value[MAX_PATH] = {};
  DWORD size = sizeof(value), type = 0;
  ASSERT_EQ(RegQueryValueExA(key, "WallPaper", nullptr, &type, reinterpret_cast<BYTE *>(value), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::string(value), picture);

  // Without the change flag nobody is told; a buffer too small for the path is refused.
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char *>("/other.png"), 0));
  EXPECT_EQ(Posted(WM_SETTINGCHANGE), 0);
  // The path just set, "/other.png", needs 11 bytes with its terminator, and this buffer has 4.
  char small[4] = "abc";
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof(small), small, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(SystemParameters, SystemColoursChangeForThisProcessAndAreAnnounced) {
  const COLORREF background = GetSysColor(COLOR_BACKGROUND);
  EXPECT_EQ(background, RGB(0, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  // The indexes just below and just above the valid range answer 0. That is also the value of
  // black, so 0 alone does not mark an index as bad.
  EXPECT_EQ(GetSysColor(-1), 0u);
  EXPECT_EQ(GetSysColor(COLOR_MENUBAR + 1), 0u);

  const INT which[] = {COLOR_BACKGROUND};
  const COLORREF key[] = {RGB(16, 0, 16)};
  ASSERT_TRUE(SetSysColors(1, which, key));
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), RGB(16, 0, 16));
  EXPECT_EQ(Posted(WM_SYSCOLORCHANGE), 1);

  // One bad index refuses the whole call.
  const INT mixed[] = {COLOR_BACKGROUND, 99};
  const COLORREF values[] = {RGB(1, 2, 3), RGB(4, 5, 6)};
  // The first pair is valid and the second is not. Had the pairs been applied one by one, the
  // background would now be RGB(1, 2, 3).
  EXPECT_FALSE(SetSysColors(2, mixed, values));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), RGB(16, 0, 16));

  // The colours belong to the whole process, so the saved one is put back for the tests that
  // follow.
  const COLORREF restore[] = {background};
  ASSERT_TRUE(SetSysColors(1, which, restore));
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), background);
  Drain();
}

}  // namespace
