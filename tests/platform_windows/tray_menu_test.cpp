// The notification area's icons as Shell_NotifyIconA keeps them, the tray's clicks and restart, and pop-up
// menus tracked through the chooser that stands for the user.
#include <gtest/gtest.h>

#include <shellapi.h>

#include <cstring>

#include "../Support/PlainWindows.h"
#include "fernmoor_user.h"

using namespace fernmoor::platform;

namespace {

// Drives the notification area and pop-up menus without a user: icons go in through
// Shell_NotifyIconA, clicks and choices are simulated, and the results are read from the kept icon
// list or the thread's queue. Chooser, icons and windows outlast a test object, so TearDown clears
// all three. The chooser matters most, because one test installs a lambda that refers to its own
// local variable.
class TrayAndMenus : public ::testing::Test {
protected:
  void SetUp() override {
    window = MakePlainWindow("Tray owner", WS_POPUP, nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    SetPopupMenuChooser(nullptr);
    ResetNotifyIcons();
    ResetWindows();
  }
  // Builds a complete request for one icon of the test window. Window and id together name the
  // icon, and uFlags says which of the other fields count.
  NOTIFYICONDATAA Icon(UINT id) const {
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = id;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_USER + 1000;
    data.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(100));
    std::strcpy(data.szTip, "Fernmoor 3D Animated Wallpaper");
    return data;
  }
  // Takes the next message without dispatching it, so the window procedure does not see it here.
  // False means the queue is empty.
  static bool Next(MSG &message) { return PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE; }

  HWND window = nullptr;
};

}  // namespace

TEST_F(TrayAndMenus, IconsAreAddedChangedAndRemovedWithTheirBalloons) {
  NOTIFYICONDATAA icon = Icon(15);
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &icon));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &icon));  // already there
  ASSERT_EQ(NotifyIcons().size(), 1u);
  EXPECT_EQ(NotifyIcons()[0].tip, "Fernmoor 3D Animated Wallpaper");
  EXPECT_EQ(NotifyIcons()[0].callbackMessage, static_cast<UINT>(WM_USER + 1000));

  NOTIFYICONDATAA balloon = icon;
  // The copy keeps the window and id that find the icon, but the flags now name the balloon fields
  // alone. The tip is therefore not rewritten, as checked below.
  balloon.uFlags = NIF_INFO;
  balloon.dwInfoFlags = NIIF_INFO;
  balloon.uTimeout = 3000;
  std::strcpy(balloon.szInfoTitle, "Fernmoor");
  std::strcpy(balloon.szInfo, "Wallpaper has been stopped.");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &balloon));
  ASSERT_EQ(NotifyIcons()[0].balloons.size(), 1u);
  EXPECT_EQ(NotifyIcons()[0].balloons[0].text, "Wallpaper has been stopped.");
  EXPECT_EQ(NotifyIcons()[0].balloons[0].title, "Fernmoor");
  EXPECT_EQ(NotifyIcons()[0].balloons[0].timeout, 3000u);
  EXPECT_EQ(NotifyIcons()[0].tip, "Fernmoor 3D Animated Wallpaper");  // a balloon leaves the tip

  // Id 16 was never added, so there is nothing to change or delete.
  NOTIFYICONDATAA other = Icon(16);
  EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &other));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &other));
  EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &icon));
  EXPECT_TRUE(NotifyIcons().empty());
  NOTIFYICONDATAA bad = icon;
  bad.hWnd = nullptr;
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &bad));
}

TEST_F(TrayAndMenus, AClickPostsTheCallbackAndARestartedTaskbarIsAnnounced) {
  NOTIFYICONDATAA icon = Icon(15);
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &icon));
  // No icon has id 99, so this click must post nothing. If it did, Next would take that message
  // first and the wParam check for 15 would fail.
  EXPECT_FALSE(ClickNotifyIcon(window, 99, WM_RBUTTONUP));
  ASSERT_TRUE(ClickNotifyIcon(window, 15, WM_RBUTTONUP));
  MSG message{};
  ASSERT_TRUE(Next(message));
  EXPECT_EQ(message.hwnd, window);
  // The message number is the one the icon was added with, wParam carries the icon's id and lParam
  // the mouse message.
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 1000));
  EXPECT_EQ(message.wParam, 15u);
  EXPECT_EQ(message.lParam, WM_RBUTTONUP);

  RestartTaskbar();
  EXPECT_TRUE(NotifyIcons().empty());
  ASSERT_TRUE(Next(message));
  EXPECT_EQ(message.message, RegisterWindowMessageA("TaskbarCreated"));
  // The same add would be refused if the icon were still there, so this also shows that the
  // restart dropped it and that the owner has to add it again.
  EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &icon));
}

TEST_F(TrayAndMenus, TheChooserPicksAnItemAndOnlyAChoosableItemIsTaken) {
  HMENU menu = CreatePopupMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(AppendMenuA(menu, MF_STRING | MF_GRAYED | MF_DISABLED, 1002, "Start"));
  ASSERT_TRUE(AppendMenuA(menu, MF_STRING, 1003, "Stop"));
  ASSERT_TRUE(AppendMenuA(menu, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuA(menu, MF_STRING | MF_CHECKED, 1006, "Run at Windows startup"));
  // The separator counts as an item, which is why the chooser and LastPopupMenu also see four.
  EXPECT_EQ(GetMenuItemCount(menu), 4);

  POINT seen{};
  SetPopupMenuChooser([&](const std::vector<PopupMenuItem> &items, POINT at) {
    seen = at;
    EXPECT_EQ(items.size(), 4u);
    return 1003u;
  });
  // With TPM_RETURNCMD the return value is the chosen id itself, so 0 has to mean that nothing was
  // chosen.
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_NONOTIFY | TPM_RETURNCMD, 40, 30, 0, window, nullptr), 1003);
  EXPECT_EQ(seen.x, 40);
  EXPECT_EQ(seen.y, 30);
  const std::vector<PopupMenuItem> last = LastPopupMenu();
  ASSERT_EQ(last.size(), 4u);
  EXPECT_EQ(last[0].text, "Start");
  EXPECT_TRUE(last[0].flags & MF_GRAYED);
  EXPECT_TRUE(last[2].flags & MF_SEPARATOR);
  EXPECT_TRUE(last[3].flags & MF_CHECKED);

  // A grey item, an unknown one and no chooser at all dismiss the menu.
  SetPopupMenuChooser([](const std::vector<PopupMenuItem> &, POINT) { return 1002u; });
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, window, nullptr), 0);
  SetPopupMenuChooser([](const std::vector<PopupMenuItem> &, POINT) { return 4242u; });
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, window, nullptr), 0);
  SetPopupMenuChooser(nullptr);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, window, nullptr), 0);

  // Without TPM_RETURNCMD the choice arrives as WM_COMMAND.
  SetPopupMenuChooser([](const std::vector<PopupMenuItem> &, POINT) { return 1006u; });
  // CheckMenuItem answers with the state before the change: the item was appended checked, so
  // MF_CHECKED comes back although it is now unchecked.
  EXPECT_EQ(CheckMenuItem(menu, 1006, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  // Here the return value reports success, and the id 1006 travels in the low word of the posted
  // message's wParam.
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 0, 0, 0, window, nullptr));
  MSG message{};
  ASSERT_TRUE(Next(message));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(LOWORD(message.wParam), 1006);
  EXPECT_TRUE(DestroyMenu(menu));
  // The first call used up the handle, so destroying or tracking it again fails.
  EXPECT_FALSE(DestroyMenu(menu));
  EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, window, nullptr));
}
