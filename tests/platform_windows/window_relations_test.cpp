// The walk over a window's relatives: first child, next and previous siblings, owner.
#include <gtest/gtest.h>

#include "../Support/PlainWindows.h"
#include "fernmoor_user.h"

using namespace fernmoor::platform;

namespace {

class WindowRelations : public ::testing::Test {
protected:
  // GoogleTest runs this even when an ASSERT has cut the test short, so the reset does not depend
  // on a test reaching its end.
  void TearDown() override { ResetWindows(); }
  static HWND Make(const char *title, DWORD style, HWND parent) { return MakePlainWindow(title, style, parent); }
};

}  // namespace

TEST_F(WindowRelations, ChildrenComeInTheOrderTheyWereMade) {
  HWND dialog = Make("Dialog", WS_POPUP, nullptr);
  ASSERT_NE(dialog, nullptr);
  HWND first = Make("OK", WS_CHILD, dialog);
  HWND second = Make("Cancel", WS_CHILD, dialog);
  HWND third = Make("Remove", WS_CHILD, dialog);
  // Hangs under second rather than dialog, so the sibling chain below must still end at third, and
  // first must report no child at all.
  HWND grandchild = Make("Inner", WS_CHILD, second);
  EXPECT_EQ(GetTopWindow(dialog), first);
  EXPECT_EQ(GetWindow(dialog, GW_CHILD), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), third);
  EXPECT_EQ(GetWindow(third, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(third, GW_HWNDPREV), second);
  EXPECT_EQ(GetWindow(first, GW_HWNDPREV), nullptr);
  EXPECT_EQ(GetWindow(second, GW_HWNDFIRST), first);
  EXPECT_EQ(GetWindow(second, GW_HWNDLAST), third);
  EXPECT_EQ(GetTopWindow(second), grandchild);
  EXPECT_EQ(GetTopWindow(first), nullptr);
  // Taking out the middle child must join its neighbours: the next of first changes from second to
  // third.
  DestroyWindow(second);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), third);
}

TEST_F(WindowRelations, OwnersAndBadHandles) {
  HWND owner = Make("Owner", WS_POPUP, nullptr);
  HWND owned = Make("Owned", WS_POPUP, owner);
  // Takes the same third argument as owned, but WS_CHILD makes that window a parent and not an
  // owner, so GW_OWNER gives null here.
  HWND child = Make("Child", WS_CHILD, owner);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetWindow(child, GW_OWNER), nullptr);
  HWND bogus = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7fff0000));
  // Clears the thread's last error, so the code checked below can only come from the lookup on the
  // bad handle.
  SetLastError(0);
  EXPECT_EQ(GetWindow(bogus, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(GetWindow(owner, 99), nullptr);
}
