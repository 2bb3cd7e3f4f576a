// Per-thread message queues as Windows orders them: messages sent from other threads are handled first (inside
// the calls that read the queue), then posted messages, then input (keys and the mouse, moves folded into the
// latest), then the quit request, then WM_PAINT for a window that needs it, then due timers.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "SharedWindows.h"
#include "WindowTable.h"
#include "windows.h"
#include "fernmoor_user.h"
#include "winuser.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapseMs;
  TIMERPROC proc;
  Clock::time_point due;
};

struct Queue;

// A message sent from another thread: the sender waits until the window's own thread has handled it.
struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::shared_ptr<Queue> sender;  // null when nobody waits (SendNotifyMessage)
  LRESULT result = 0;
  bool done = false;  // guarded by the sender's mutex
};

struct Queue {
  DWORD threadId = 0;
  std::mutex mutex;
  std::condition_variable wake;
  bool closed = false;  // the thread has ended: nothing more is sent here
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::deque<MSG> posted;
  std::deque<MSG> input;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  DWORD lastMessageTime = 0;
};

struct Route {
  DWORD threadId;
  WNDPROC proc;
  RECT rect;
  POINT clientOrigin;
};

std::mutex g_registryMutex;
std::unordered_map<DWORD, std::shared_ptr<Queue>> g_queues;
std::unordered_map<HWND, Route> g_routes;
std::atomic<UINT_PTR> g_nextThreadTimerId{0x7FFE0001};
const Clock::time_point g_start = Clock::now();
// The manual timer clock: real time is followed while it is off.
std::atomic<bool> g_manualClock{false};
std::atomic<Clock::rep> g_manualNow{0};

Clock::time_point Now() {
  return g_manualClock ? Clock::time_point(Clock::duration(g_manualNow.load())) : Clock::now();
}

DWORD TickNow() {
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(Now() - g_start).count());
}

// How long a waiting GetMessage or WaitMessage sleeps at most, in real time: to the next timer, unless the test
// moves the timers' clock, and never past the next look at the system's events.
Clock::time_point WakeAt(Clock::time_point nextTimer) {
  const auto soon = Clock::now() + std::chrono::milliseconds(10);
  return g_manualClock ? soon : std::min(nextTimer, soon);
}

// Tells a waiting sender its answer.
void Complete(SentMessage &item, LRESULT result) {
  if (!item.sender) return;
  {
    std::lock_guard lock(item.sender->mutex);
    item.result = result;
    item.done = true;
  }
  item.sender->wake.notify_all();
}

// Unregisters the thread's queue when the thread ends; senders still waiting for it get 0.
struct QueueHolder {
  std::shared_ptr<Queue> queue;
  ~QueueHolder() {
    if (!queue) return;
    {
      std::lock_guard lock(g_registryMutex);
      g_queues.erase(queue->threadId);
    }
    std::deque<std::shared_ptr<SentMessage>> unanswered;
    {
      std::lock_guard lock(queue->mutex);
      queue->closed = true;
      unanswered.swap(queue->sent);
    }
    for (auto &item : unanswered) Complete(*item, 0);
  }
};
thread_local QueueHolder t_holder;

Queue &CurrentQueue() {
  if (!t_holder.queue) {
    auto queue = std::make_shared<Queue>();
    queue->threadId = GetCurrentThreadId();
    std::lock_guard lock(g_registryMutex);
    g_queues[queue->threadId] = queue;
    t_holder.queue = queue;
  }
  return *t_holder.queue;
}

std::shared_ptr<Queue> QueueOfThread(DWORD threadId) {
  if (threadId == GetCurrentThreadId()) {
    CurrentQueue();
    return t_holder.queue;
  }
  std::lock_guard lock(g_registryMutex);
  auto it = g_queues.find(threadId);
  return it == g_queues.end() ? nullptr : it->second;
}

bool Matches(const MSG &msg, HWND filter, UINT minMsg, UINT maxMsg) {
  if (filter == reinterpret_cast<HWND>(-1)) {
    if (msg.hwnd != nullptr) return false;
  } else if (filter != nullptr && msg.hwnd != filter) {
    return false;
  }
  if (minMsg == 0 && maxMsg == 0) return true;
  return msg.message >= minMsg && msg.message <= maxMsg;
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = TickNow();
  GetCursorPos(&msg.pt);
  return msg;
}

bool Post(const std::shared_ptr<Queue> &queue, const MSG &msg) {
  if (!queue) return false;
  {
    std::lock_guard lock(queue->mutex);
    queue->posted.push_back(msg);
  }
  queue->wake.notify_all();
  return true;
}

bool PostInput(const std::shared_ptr<Queue> &queue, const MSG &msg) {
  if (!queue) return false;
  {
    std::lock_guard lock(queue->mutex);
    // Windows keeps one mouse move: a newer one replaces a move still waiting at the end of the input.
    if (msg.message == WM_MOUSEMOVE && !queue->input.empty() && queue->input.back().message == WM_MOUSEMOVE &&
        queue->input.back().hwnd == msg.hwnd)
      queue->input.back() = msg;
    else
      queue->input.push_back(msg);
  }
  queue->wake.notify_all();
  return true;
}

// Takes (or looks at) the next message for the filter; false when there is none now.
bool Retrieve(Queue &queue, LPMSG out, HWND filter, UINT minMsg, UINT maxMsg, bool remove) {
  std::lock_guard lock(queue.mutex);
  for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
    if (!Matches(*it, filter, minMsg, maxMsg)) continue;
    *out = *it;
    if (remove) queue.posted.erase(it);
    queue.lastMessageTime = out->time;
    return true;
  }
  for (auto it = queue.input.begin(); it != queue.input.end(); ++it) {
    if (!Matches(*it, filter, minMsg, maxMsg)) continue;
    *out = *it;
    if (remove) queue.input.erase(it);
    queue.lastMessageTime = out->time;
    return true;
  }
  if (queue.quit) {
    *out = MSG{};
    out->message = WM_QUIT;
    out->wParam = static_cast<WPARAM>(queue.quitCode);
    out->time = TickNow();
    if (remove) queue.quit = false;
    return true;
  }
  if (HWND paint = fernmoor::platform::detail::NextPaintWindow(queue.threadId, filter == reinterpret_cast<HWND>(-1) ? nullptr : filter)) {
    MSG msg = MakeMsg(paint, WM_PAINT, 0, 0);
    if (Matches(msg, filter, minMsg, maxMsg)) {
      *out = msg;  // stays due until the window is validated
      queue.lastMessageTime = msg.time;
      return true;
    }
  }
  const auto now = Now();
  for (auto &timer : queue.timers) {
    if (timer.due > now) continue;
    MSG msg{};
    msg.hwnd = timer.hwnd;
    msg.message = WM_TIMER;
    msg.wParam = timer.id;
    msg.lParam = reinterpret_cast<LPARAM>(timer.proc);
    msg.time = TickNow();
    if (!Matches(msg, filter, minMsg, maxMsg)) continue;
    *out = msg;
    // One WM_TIMER per period however late the queue is read.
    if (remove) timer.due = now + std::chrono::milliseconds(timer.elapseMs);
    queue.lastMessageTime = msg.time;
    return true;
  }
  return false;
}

// Handles every message other threads sent to this thread's windows, in the order they were sent.
void DeliverSentMessages(Queue &queue) {
  for (;;) {
    std::shared_ptr<SentMessage> item;
    {
      std::lock_guard lock(queue.mutex);
      if (queue.sent.empty()) return;
      item = std::move(queue.sent.front());
      queue.sent.pop_front();
    }
    Complete(*item, fernmoor::platform::detail::Send(item->hwnd, item->message, item->wParam, item->lParam));
  }
}

// Nothing waits that the reading calls would return or handle.
bool Idle(const Queue &queue) {
  return queue.sent.empty() && queue.posted.empty() && queue.input.empty() && !queue.quit;
}

Clock::time_point NextTimerDue(Queue &queue) {
  std::lock_guard lock(queue.mutex);
  Clock::time_point next = Clock::time_point::max();
  for (const auto &timer : queue.timers) next = std::min(next, timer.due);
  return next;
}

}  // namespace

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (!msg) return FALSE;
  fernmoor::platform::PumpSystemEvents();
  DeliverSentMessages(CurrentQueue());
  return Retrieve(CurrentQueue(), msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Queue &queue = CurrentQueue();
  for (;;) {
    fernmoor::platform::PumpSystemEvents();
    DeliverSentMessages(queue);
    if (Retrieve(queue, msg, hwnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    // Wake for a sent or posted message, the next timer, or the next look at the system's events.
    const auto until = WakeAt(NextTimerDue(queue));
    std::unique_lock lock(queue.mutex);
    if (Idle(queue)) queue.wake.wait_until(lock, until);
  }
}

BOOL WaitMessage() {
  Queue &queue = CurrentQueue();
  for (;;) {
    fernmoor::platform::PumpSystemEvents();
    DeliverSentMessages(queue);
    MSG msg;
    if (Retrieve(queue, &msg, nullptr, 0, 0, false)) return TRUE;
    const auto until = WakeAt(NextTimerDue(queue));
    std::unique_lock lock(queue.mutex);
    if (Idle(queue)) queue.wake.wait_until(lock, until);
  }
}

DWORD GetMessageTime() { return CurrentQueue().lastMessageTime; }

BOOL TranslateMessage(const MSG *msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const int vk = static_cast<int>(msg->wParam);
  char ch = 0;
  const bool shift = fernmoor::platform::IsKeyDown(VK_SHIFT);
  if (vk >= 'A' && vk <= 'Z') ch = static_cast<char>(shift ? vk : vk - 'A' + 'a');
  else if (vk >= '0' && vk <= '9') ch = static_cast<char>(vk);
  else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_TAB || vk == VK_BACK || vk == VK_ESCAPE) ch = static_cast<char>(vk);
  if (ch) Post(t_holder.queue, MakeMsg(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<WPARAM>(ch), msg->lParam));
  return TRUE;
}

LRESULT DispatchMessageA(const MSG *msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd) return 0;
  if (msg->message == WM_PAINT) {
    if (auto w = fernmoor::platform::detail::Find(msg->hwnd)) {
      if (w->erase) {
        w->erase = false;
        fernmoor::platform::detail::Send(msg->hwnd, WM_ERASEBKGND, 0, 0);
      }
    }
  }
  WNDPROC proc = nullptr;
  {
    std::lock_guard lock(g_registryMutex);
    auto it = g_routes.find(msg->hwnd);
    if (it != g_routes.end()) proc = it->second.proc;
  }
  return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return Post(QueueOfThread(GetCurrentThreadId()), MakeMsg(nullptr, message, wParam, lParam)) ? TRUE : FALSE;
  DWORD threadId = 0;
  bool known = false;
  {
    std::lock_guard lock(g_registryMutex);
    auto it = g_routes.find(hwnd);
    known = it != g_routes.end();
    if (known) threadId = it->second.threadId;
  }
  if (!known) {
    if (fernmoor::platform::detail::IsForeignHandle(hwnd))
      return fernmoor::platform::detail::PostForeign(hwnd, message, wParam, lParam);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!Post(QueueOfThread(threadId), MakeMsg(hwnd, message, wParam, lParam))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Post(QueueOfThread(threadId), MakeMsg(nullptr, message, wParam, lParam))) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  Queue &queue = CurrentQueue();
  {
    std::lock_guard lock(queue.mutex);
    queue.quit = true;
    queue.quitCode = exitCode;
  }
  queue.wake.notify_all();
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR idEvent, UINT elapseMs, TIMERPROC proc) {
  Queue &queue = CurrentQueue();
  elapseMs = std::max<UINT>(elapseMs, USER_TIMER_MINIMUM);
  std::lock_guard lock(queue.mutex);
  const auto due = Now() + std::chrono::milliseconds(elapseMs);
  if (hwnd) {
    // A window's timer is named by its id; setting it again restarts it.
    for (auto &timer : queue.timers) {
      if (timer.hwnd == hwnd && timer.id == idEvent) {
        timer = Timer{hwnd, idEvent, elapseMs, proc, due};
        return idEvent ? idEvent : 1;
      }
    }
    queue.timers.push_back(Timer{hwnd, idEvent, elapseMs, proc, due});
    return idEvent ? idEvent : 1;
  }
  if (idEvent) {
    for (auto &timer : queue.timers) {
      if (!timer.hwnd && timer.id == idEvent) {
        timer = Timer{nullptr, idEvent, elapseMs, proc, due};
        return idEvent;
      }
    }
  }
  // A thread timer gets a fresh id of its own.
  const UINT_PTR id = g_nextThreadTimerId++;
  queue.timers.push_back(Timer{nullptr, id, elapseMs, proc, due});
  return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR idEvent) {
  Queue &queue = CurrentQueue();
  std::lock_guard lock(queue.mutex);
  auto it = std::find_if(queue.timers.begin(), queue.timers.end(),
                         [&](const Timer &t) { return t.hwnd == hwnd && t.id == idEvent; });
  if (it == queue.timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  queue.timers.erase(it);
  return TRUE;
}

namespace fernmoor::platform {

void UseManualTimerClock(bool manual) {
  if (manual && !g_manualClock) g_manualNow = Clock::now().time_since_epoch().count();
  g_manualClock = manual;
}

size_t SentMessagesWaitingFor(DWORD threadId) {
  auto queue = QueueOfThread(threadId);
  if (!queue) return 0;
  std::lock_guard lock(queue->mutex);
  return queue->sent.size();
}

void AdvanceTimerClock(DWORD milliseconds) {
  g_manualNow += std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(milliseconds)).count();
  // A GetMessage or a send that waits looks again at once: taking each queue's lock first means no waiter that
  // read the old time is still on its way to its wait.
  std::lock_guard lock(g_registryMutex);
  for (auto &entry : g_queues) {
    { std::lock_guard queueLock(entry.second->mutex); }
    entry.second->wake.notify_all();
  }
}

}  // namespace fernmoor::platform

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  std::lock_guard lock(g_registryMutex);
  auto it = g_routes.find(hwnd);
  if (it == g_routes.end() || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = it->second.rect;
  return TRUE;
}

namespace fernmoor::platform {

void RegisterWindowRoute(HWND hwnd, DWORD threadId, WNDPROC proc) {
  // A thread with a window has a queue, so that other threads can send to it at once.
  if (threadId == GetCurrentThreadId()) CurrentQueue();
  std::lock_guard lock(g_registryMutex);
  auto it = g_routes.find(hwnd);
  if (it != g_routes.end()) {
    it->second.threadId = threadId;
    it->second.proc = proc;
    return;
  }
  g_routes[hwnd] = Route{threadId, proc, RECT{0, 0, 0, 0}, POINT{0, 0}};
}

void SetWindowRouteRect(HWND hwnd, const RECT &rect) {
  std::lock_guard lock(g_registryMutex);
  auto it = g_routes.find(hwnd);
  if (it != g_routes.end()) it->second.rect = rect;
}

void UnregisterWindowRoute(HWND hwnd) {
  std::lock_guard lock(g_registryMutex);
  g_routes.erase(hwnd);
}

namespace detail {

// Posts an input message to a window (used by the input state): mouse positions arrive in screen coordinates and
// reach the window in client ones, except the wheel's, which Windows gives in screen coordinates too.
void PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD threadId = 0;
  POINT origin{0, 0};
  {
    std::lock_guard lock(g_registryMutex);
    auto it = g_routes.find(hwnd);
    if (it == g_routes.end()) return;
    threadId = it->second.threadId;
    origin = it->second.clientOrigin;
  }
  if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP) {
    const LONG x = static_cast<SHORT>(LOWORD(lParam)) - origin.x;
    const LONG y = static_cast<SHORT>(HIWORD(lParam)) - origin.y;
    lParam = MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y));
  }
  PostInput(QueueOfThread(threadId), MakeMsg(hwnd, message, wParam, lParam));
}

void SetWindowRouteClientOrigin(HWND hwnd, POINT origin) {
  std::lock_guard lock(g_registryMutex);
  auto it = g_routes.find(hwnd);
  if (it != g_routes.end()) it->second.clientOrigin = origin;
}

LRESULT SendToThread(DWORD threadId, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool wait,
                     DWORD timeoutMs, bool *timedOut) {
  if (timedOut) *timedOut = false;
  auto target = QueueOfThread(threadId);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto item = std::make_shared<SentMessage>(SentMessage{hwnd, message, wParam, lParam, nullptr});
  Queue &own = CurrentQueue();
  if (wait) item->sender = t_holder.queue;
  // The time-out follows the queues' clock (the manual one in tests, which wakes every queue as it moves); it
  // starts before the message can be seen.
  const bool bounded = timeoutMs != INFINITE;
  const Clock::time_point deadline = Now() + std::chrono::milliseconds(bounded ? timeoutMs : 0);
  {
    std::lock_guard lock(target->mutex);
    if (target->closed) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    target->sent.push_back(item);
  }
  target->wake.notify_all();
  if (!wait) return 0;
  // While it waits, the sender handles what others send to its own windows, as Windows does: two threads that
  // send to each other never block each other.
  for (;;) {
    DeliverSentMessages(own);
    std::unique_lock lock(own.mutex);
    if (item->done) return item->result;
    if (bounded && Now() >= deadline) {
      // The window still gets the message; its answer goes nowhere.
      if (timedOut) *timedOut = true;
      SetLastError(ERROR_TIMEOUT);
      return 0;
    }
    if (!own.sent.empty()) continue;
    if (bounded && !g_manualClock) own.wake.wait_until(lock, Clock::now() + (deadline - Now()));
    else own.wake.wait(lock);
  }
}

void WakeQueueOf(DWORD threadId) {
  auto queue = QueueOfThread(threadId);
  if (queue) queue->wake.notify_all();
}

void DropQueuedMessages(DWORD threadId, HWND hwnd) {
  auto queue = QueueOfThread(threadId);
  if (!queue) return;
  std::lock_guard lock(queue->mutex);
  auto gone = [&](const MSG &m) { return m.hwnd == hwnd; };
  queue->posted.erase(std::remove_if(queue->posted.begin(), queue->posted.end(), gone), queue->posted.end());
  queue->input.erase(std::remove_if(queue->input.begin(), queue->input.end(), gone), queue->input.end());
  queue->timers.erase(std::remove_if(queue->timers.begin(), queue->timers.end(), [&](const Timer &t) { return t.hwnd == hwnd; }),
                      queue->timers.end());
}

HWND NextPaintWindow(DWORD threadId, HWND filter) {
  std::lock_guard<std::recursive_mutex> lock(WindowLock());
  for (auto &[hwnd, w] : Windows()) {
    if (w->threadId != threadId || !w->invalid || !w->visible || w->destroying) continue;
    if (filter && hwnd != filter) continue;
    return hwnd;
  }
  return nullptr;
}

}  // namespace detail

}  // namespace fernmoor::platform
