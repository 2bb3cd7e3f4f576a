// Messages sent to a window of another thread: handled on the window's own thread, the sender waiting for the
// answer (and meanwhile handling what is sent to its own windows). Message-only windows: no display is needed.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fernmoor_user.h"
#include "windows.h"

using namespace fernmoor::platform;

namespace {

constexpr UINT kDouble = WM_USER + 1;   // answers twice its wParam
constexpr UINT kAskBack = WM_USER + 2;    // asks the other thread's window, answers its answer plus one
constexpr UINT kDone = WM_USER + 3;       // posted when a worker is through
constexpr UINT kNote = WM_USER + 4;       // only counted

std::atomic<DWORD> g_handledOn{0};
std::atomic<int> g_notes{0};
std::atomic<HWND> g_other{nullptr};

LRESULT CALLBACK Answering(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kDouble:
      g_handledOn = GetCurrentThreadId();
      return static_cast<LRESULT>(wParam * 2);
    case kAskBack:
      return SendMessageA(g_other.load(), kDouble, wParam, 0) + 1;
    case kNote:
      ++g_notes;
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

HWND MakeMessageWindow() {
  return CreateWindowExA(0, "Answering", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// Reads and dispatches until the window gets `until`.
void PumpUntil(HWND hwnd, UINT until) {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    DispatchMessageA(&msg);
    if (msg.hwnd == hwnd && msg.message == until) return;
  }
}

class SentMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Answering;
    wc.lpszClassName = "Answering";
    ASSERT_NE(RegisterClassA(&wc), 0);
    g_handledOn = 0;
    g_notes = 0;
    g_other = nullptr;
  }
  void TearDown() override { ResetWindows(); }
};

TEST_F(SentMessages, TheWindowsOwnThreadHandlesItAndTheSenderGetsTheAnswer) {
  HWND hwnd = MakeMessageWindow();
  ASSERT_NE(hwnd, nullptr);
  LRESULT answer = -1;
  DWORD handledWhenAnswered = 1;
  std::thread sender([&] {
    answer = SendMessageA(hwnd, kDouble, 21, 0);
    handledWhenAnswered = g_handledOn;  // already set: the sender waited for the handling
    PostMessageA(hwnd, kDone, 0, 0);
  });
  PumpUntil(hwnd, kDone);
  sender.join();
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(handledWhenAnswered, GetCurrentThreadId());
}

TEST_F(SentMessages, TwoThreadsThatSendToEachOtherDoNotBlock) {
  HWND mine = MakeMessageWindow();
  ASSERT_NE(mine, nullptr);
  g_other = mine;
  std::atomic<HWND> theirs{nullptr};
  std::atomic<DWORD> theirThread{0};
  std::thread worker([&] {
    theirThread = GetCurrentThreadId();
    theirs = MakeMessageWindow();
    PostMessageA(mine, kDone, 0, 0);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  });
  PumpUntil(mine, kDone);
  ASSERT_NE(theirs.load(), nullptr);
  // Their window asks ours back while we wait for it: we answer 2 * 5 from inside our own send, they add one.
  EXPECT_EQ(SendMessageA(theirs, kAskBack, 5, 0), 11);
  EXPECT_EQ(g_handledOn, GetCurrentThreadId());
  PostThreadMessageA(theirThread, WM_QUIT, 0, 0);
  worker.join();
}

TEST_F(SentMessages, ASenderStillWaitingWhenTheThreadEndsGetsZero) {
  std::atomic<HWND> theirs{nullptr};
  std::atomic<DWORD> theirThread{0};
  std::atomic<bool> end{false};
  std::thread owner([&] {
    theirThread = GetCurrentThreadId();
    theirs = MakeMessageWindow();
    // Ends without reading its queue once the send is waiting there.
    while (!end) std::this_thread::yield();
  });
  while (!theirs) std::this_thread::yield();
  LRESULT answer = -1;
  std::thread sender([&] { answer = SendMessageA(theirs, kDouble, 4, 0); });
  while (SentMessagesWaitingFor(theirThread) == 0) std::this_thread::yield();
  end = true;
  owner.join();
  sender.join();
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(g_handledOn, 0u) << "never handled";
  // Sent afterwards, it fails at once.
  SetLastError(0);
  EXPECT_EQ(SendMessageA(theirs, kDouble, 4, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(SentMessages, ANotifyingSenderDoesNotWait) {
  HWND hwnd = MakeMessageWindow();
  ASSERT_NE(hwnd, nullptr);
  BOOL sent = FALSE;
  // This thread reads nothing until the worker has ended: a waiting send would never return.
  std::thread worker([&] { sent = SendNotifyMessageA(hwnd, kNote, 0, 0); });
  worker.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(g_notes, 0);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "handled inside the look, never returned";
  EXPECT_EQ(g_notes, 1);
}

TEST_F(SentMessages, ASendToAWindowOfThisThreadIsACall) {
  HWND hwnd = MakeMessageWindow();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(SendMessageA(hwnd, kDouble, 8, 0), 16);
  EXPECT_EQ(g_handledOn, GetCurrentThreadId());
  EXPECT_EQ(SentMessagesWaitingFor(GetCurrentThreadId()), 0u);
}

TEST_F(SentMessages, ATimedSendAnswersWithinItsTime) {
  HWND hwnd = MakeMessageWindow();
  ASSERT_NE(hwnd, nullptr);
  DWORD_PTR result = 0;
  EXPECT_NE(SendMessageTimeoutA(hwnd, kDouble, 8, 0, SMTO_NORMAL, 1000, &result), 0);
  EXPECT_EQ(result, 16u);
  LRESULT sent = 0;
  std::thread sender([&] {
    sent = SendMessageTimeoutA(hwnd, kDouble, 21, 0, SMTO_NORMAL, INFINITE, &result);
    PostMessageA(hwnd, kDone, 0, 0);
  });
  PumpUntil(hwnd, kDone);
  sender.join();
  EXPECT_NE(sent, 0);
  EXPECT_EQ(result, 42u);
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeoutA(reinterpret_cast<HWND>(0x7777), kDouble, 1, 0, SMTO_NORMAL, 10, &result), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(SentMessages, ATimedSendToAThreadThatDoesNotReadGivesUpOnTheQueuesClock) {
  HWND hwnd = MakeMessageWindow();
  ASSERT_NE(hwnd, nullptr);
  UseManualTimerClock(true);
  LRESULT sent = -1;
  DWORD error = 0;
  std::thread sender([&] {
    DWORD_PTR result = 0;
    sent = SendMessageTimeoutA(hwnd, kDouble, 3, 0, SMTO_NORMAL, 100, &result);
    error = GetLastError();
  });
  while (SentMessagesWaitingFor(GetCurrentThreadId()) == 0) std::this_thread::yield();
  AdvanceTimerClock(99);
  AdvanceTimerClock(1);
  sender.join();  // this thread read nothing: only the clock ended the wait
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_TIMEOUT));
  // The window still gets it.
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
  EXPECT_EQ(g_handledOn, GetCurrentThreadId());
  UseManualTimerClock(false);
}

}  // namespace
