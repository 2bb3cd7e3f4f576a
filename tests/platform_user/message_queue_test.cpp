/*
 * Exercises the thread message queue: posting, filtered peeks, the quit request, timers, dispatch
 * to procedures and the characters made from key messages. The tests run on one thread and share
 * its queue, so they start by draining it. Messages come from the test itself, from a helper
 * thread or from a timer that falls due, and are taken with PeekMessageA or GetMessageA, then in
 * some tests passed to DispatchMessageA. The recording callbacks write to file-level lists, which
 * a test clears before it relies on them.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fernmoor_user.h"
#include "windows.h"

namespace {

void DrainQueue() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

std::vector<UINT_PTR> g_fired;
void CALLBACK RecordTimer(HWND, UINT message, UINT_PTR id, DWORD) {
  if (message == WM_TIMER) g_fired.push_back(id);
}

// Makes a handle out of a number. PostMessageA accepts it once RegisterWindowRoute has named its
// thread, and refuses it again after UnregisterWindowRoute.
HWND FakeWindow(int n) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1000 + n)); }

std::vector<UINT> g_windowMessages;
LRESULT CALLBACK RecordWindow(HWND, UINT message, WPARAM, LPARAM) {
  g_windowMessages.push_back(message);
  // An arbitrary value that lets the test see DispatchMessageA hand back the procedure's own
  // result.
  return 42;
}

}  // namespace

TEST(MessageQueue, PostedMessagesComeInOrderThenQuit) {
  DrainQueue();
  ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 1, 10, 20));
  ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 2, 0, 0));
  // The quit request is held back rather than queued in line: the message posted after it is still
  // delivered first.
  PostQuitMessage(7);
  ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 3, 0, 0));

  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(msg.wParam, 10u);
  EXPECT_EQ(msg.lParam, 20);
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
  // A posted message still goes before the quit request, whenever it was posted.
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3));
  // GetMessageA returns FALSE for WM_QUIT but still fills in the message, with the exit code 7 in
  // wParam. The peek below shows that the request is delivered once and then gone.
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, PeekFiltersAndNoRemoveLeavesTheMessage) {
  DrainQueue();
  PostMessageA(nullptr, WM_USER + 5, 0, 0);
  PostMessageA(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
  MSG msg;
  // The filter has to skip the WM_USER + 5 message that is ahead in the queue. PM_NOREMOVE leaves
  // the key message, so the same peek with PM_REMOVE finds it again, and a third finds nothing.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_ESCAPE));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
  // Thread messages only (-1) still finds the thread message.
  ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
  EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
}

// The timers of a test follow the manual clock, so each WM_TIMER is due exactly when the test says.
class ManualTimerClock {
 public:
  ManualTimerClock() { fernmoor::platform::UseManualTimerClock(true); }
  // A failed ASSERT returns from the test at once, so the switch back to the real clock is in the
  // destructor, which still runs then.
  ~ManualTimerClock() { fernmoor::platform::UseManualTimerClock(false); }
  // A copy would turn the manual clock off when it is destroyed, while the first object is still
  // in use.
  ManualTimerClock(const ManualTimerClock &) = delete;
  ManualTimerClock &operator=(const ManualTimerClock &) = delete;
};

TEST(MessageQueue, ThreadTimerRunsItsProcedureThroughDispatch) {
  DrainQueue();
  const ManualTimerClock clock;
  g_fired.clear();
  // With no window the requested id 0 is ignored and a new id is returned, so two equal calls give
  // two separate timers.
  const UINT_PTR a = SetTimer(nullptr, 0, 10, RecordTimer);
  const UINT_PTR b = SetTimer(nullptr, 0, 10, RecordTimer);
  ASSERT_NE(a, 0u);
  ASSERT_NE(a, b);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // not due yet
  // In each period both timers fall due once, so two messages are ready and a third peek finds
  // none. Two periods give a, b, a, b.
  for (int period = 0; period < 2; ++period) {
    fernmoor::platform::AdvanceTimerClock(10);
    for (int timer = 0; timer < 2; ++timer) {
      ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
      EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
      EXPECT_EQ(msg.hwnd, nullptr);
      DispatchMessageA(&msg);
    }
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  }
  EXPECT_EQ(g_fired, (std::vector<UINT_PTR>{a, b, a, b}));
  EXPECT_TRUE(KillTimer(nullptr, a));
  EXPECT_TRUE(KillTimer(nullptr, b));
  EXPECT_FALSE(KillTimer(nullptr, b));
  // Three more periods pass without a message, which shows that the killed timers no longer fire.
  fernmoor::platform::AdvanceTimerClock(30);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, LateTimerIsOneMessageNotABacklog) {
  DrainQueue();
  const ManualTimerClock clock;
  const UINT_PTR id = SetTimer(nullptr, 0, 10, nullptr);
  // The late message is taken at 60, so the next is due at 70 and not at a multiple missed before:
  // at 69 there is nothing, at 70 there is one message.
  fernmoor::platform::AdvanceTimerClock(60);  // six periods late
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.wParam, id);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // The next one is a whole period after the late one was taken.
  fernmoor::platform::AdvanceTimerClock(9);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  fernmoor::platform::AdvanceTimerClock(1);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, id);
  KillTimer(nullptr, id);
}

TEST(MessageQueue, WindowMessagesReachTheWindowsProcedureOnItsThread) {
  DrainQueue();
  g_windowMessages.clear();
  const HWND window = FakeWindow(1);
  fernmoor::platform::RegisterWindowRoute(window, GetCurrentThreadId(), RecordWindow);
  // Posted from another thread, delivered to the window's thread.
  std::thread([&] { EXPECT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0)); }).join();
  // A timer that belongs to a window keeps the id its caller chose, here 5. This test uses the
  // real clock, so the second GetMessageA waits until the 10 ms are over.
  ASSERT_TRUE(SetTimer(window, 5, 10, nullptr));
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, window, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
  EXPECT_EQ(DispatchMessageA(&msg), 42);
  ASSERT_TRUE(GetMessageA(&msg, window, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.wParam, 5u);
  // The timer has no procedure of its own, so its message goes to the window's procedure.
  DispatchMessageA(&msg);
  EXPECT_EQ(g_windowMessages, (std::vector<UINT>{WM_CLOSE, WM_TIMER}));
  EXPECT_TRUE(KillTimer(window, 5));
  fernmoor::platform::UnregisterWindowRoute(window);
  // Cleared first, so that the code checked below must come from the failing post.
  SetLastError(0);
  EXPECT_FALSE(PostMessageA(window, WM_CLOSE, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(MessageQueue, GetMessageWaitsForAPostFromAnotherThread) {
  DrainQueue();
  // Read before the helper starts, because the same call inside the lambda would give the helper's
  // own id.
  const DWORD me = GetCurrentThreadId();
  std::thread poster([me] {
    // Gives this thread time to be waiting inside GetMessageA before the post arrives; the result
    // is the same if it is not.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(PostThreadMessageA(me, WM_USER + 9, 1, 2));
  });
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 9));
  poster.join();
  SetLastError(0);
  EXPECT_FALSE(PostThreadMessageA(0xFFFFFFF0u, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST(MessageQueue, TranslateMessageAddsCharacters) {
  DrainQueue();
  // With Shift up and Caps Lock off, the key 'A' has to give the lower-case character.
  fernmoor::platform::ResetInput();
  MSG key{};
  key.message = WM_KEYDOWN;
  key.wParam = 'A';
  // The key message is passed in directly and not posted, so the WM_CHAR made from it is the one
  // message in the queue.
  EXPECT_TRUE(TranslateMessage(&key));
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>('a'));
  key.message = WM_MOUSEMOVE;
  EXPECT_FALSE(TranslateMessage(&key));
}
