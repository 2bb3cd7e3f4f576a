/*
 * Checks that injected keys, buttons, motion and cursor positions show up in the Windows-style
 * state calls, in separate mouse readers and as messages to one chosen window. The tests share the
 * process's input state and the calling thread's message queue, so the fixture resets both before
 * a test body runs. Most tests then inject input and read it back on the same thread, and many
 * reads change what the next read gives, so the order of the lines matters.
 */
#include <vector>

#include <gtest/gtest.h>

#include "fernmoor_user.h"
#include "windows.h"

using namespace fernmoor::platform;

class InputState : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInput();
    SetInputWindow(nullptr);
    MSG msg;
    // PeekMessageA does not wait, so the loop ends as soon as the queue is empty.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void TearDown() override { SetInputWindow(nullptr); }
};

TEST_F(InputState, KeyStateHasDownAndToggleBits) {
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
  // The toggle bit flips on the press and not on the release: the first press and release leave 1,
  // the second pair brings it back to 0.
  InjectKey(VK_CAPITAL, true);
  EXPECT_LT(GetKeyState(VK_CAPITAL), 0);
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  InjectKey(VK_CAPITAL, false);
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
  InjectKey(VK_CAPITAL, true);
  InjectKey(VK_CAPITAL, false);
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
  EXPECT_EQ(GetKeyState(0), 0);
  EXPECT_EQ(GetKeyState(300), 0);
}

TEST_F(InputState, AsyncKeyStateReportsAPressOnce) {
  InjectKey('W', true);
  InjectKey('W', false);
  EXPECT_EQ(GetAsyncKeyState('W'), 1);
  EXPECT_EQ(GetAsyncKeyState('W'), 0);
  InjectKey('W', true);
  // The result is a signed short, so with the down bit set it is negative; the cast lets it
  // compare with 0x8001.
  EXPECT_EQ(static_cast<unsigned short>(GetAsyncKeyState('W')), 0x8001u);
  EXPECT_EQ(static_cast<unsigned short>(GetAsyncKeyState('W')), 0x8000u);
}

TEST_F(InputState, SidedModifiersDriveTheGenericKey) {
  InjectKey(VK_LCONTROL, true);
  InjectKey(VK_RCONTROL, true);
  // The right key is still held here, so the generic key has to stay down until that one is
  // released too.
  InjectKey(VK_LCONTROL, false);
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  InjectKey(VK_RCONTROL, false);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

TEST_F(InputState, MouseButtonsAreKeysToo) {
  InjectMouseButton(0, true);
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
  InjectMouseButton(2, true);
  EXPECT_LT(GetKeyState(VK_MBUTTON), 0);
  InjectMouseButton(0, false);
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(InputState, CursorMovesAndIsSet) {
  POINT p{-1, -1};
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 0);
  InjectCursorPos(100, 50);
  // Motion is added to the injected position: 100 + 5 = 105 and 50 - 10 = 40.
  InjectMouseMotion(5, -10, 0);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 105);
  EXPECT_EQ(p.y, 40);
  EXPECT_TRUE(SetCursorPos(7, 8));
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, 8);
  EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST_F(InputState, ShowCursorKeepsACounter) {
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(CursorShowCount(), 0);
}

TEST_F(InputState, EachMouseReaderGetsItsOwnDeltas) {
  const int a = OpenMouseReader();
  InjectMouseMotion(3, 4, 120);
  // Opened after the first motion, so b sees just the second one, while a sums both: 3 + 1 = 4 and
  // 4 + 1 = 5.
  const int b = OpenMouseReader();
  InjectMouseMotion(1, 1, 0);
  MouseDelta da = ReadMouseReader(a);
  EXPECT_EQ(da.dx, 4);
  EXPECT_EQ(da.dy, 5);
  EXPECT_EQ(da.wheel, 120);
  MouseDelta db = ReadMouseReader(b);
  EXPECT_EQ(db.dx, 1);
  EXPECT_EQ(db.wheel, 0);
  // A read empties the reader's totals.
  da = ReadMouseReader(a);
  EXPECT_EQ(da.dx, 0);
  CloseMouseReader(a);
  CloseMouseReader(b);
  EXPECT_EQ(ReadMouseReader(a).dx, 0);
}

TEST_F(InputState, InputIsPostedToTheInputWindow) {
  const HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x2000));
  // The handle is a bare number; the route ties it to this thread. It needs no procedure because
  // the messages are peeked and not dispatched.
  RegisterWindowRoute(window, GetCurrentThreadId(), nullptr);
  SetInputWindow(window);
  InjectKey(VK_ESCAPE, true);
  InjectMouseButton(1, true);
  InjectMouseMotion(2, 3, 0);
  std::vector<UINT> seen;
  MSG msg;
  while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) seen.push_back(msg.message);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, WM_RBUTTONDOWN, WM_MOUSEMOVE}));
  UnregisterWindowRoute(window);
}
