// The thread wrapper of the streaming objects. The thread exists from construction on, created suspended, and runs
// the derived class's Run only after the first wake-up. It sleeps and is woken through an event, so that a wake-up
// that comes before the thread goes to sleep is kept; it ends by returning from Run after EndThread asks it to.
#pragma once

#include <windows.h>

#include <atomic>

template <int N>
class CThreadT {
public:
  CThreadT() = default;
  CThreadT(const CThreadT &) = delete;
  CThreadT &operator=(const CThreadT &) = delete;
  virtual ~CThreadT() {
    if (m_hThread) CloseHandle(m_hThread);
  }
  virtual HANDLE GetHandle() { return m_hThread; }

protected:
  HANDLE m_hThread = nullptr;
  DWORD m_dwThreadId = 0;
};

template <class T, class TBase = CThreadT<1>>
class CThreadImpl : public TBase {
public:
  CThreadImpl() {
    m_hWake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    this->m_hThread = CreateThread(nullptr, 0, &CThreadImpl::ThreadProc, this, CREATE_SUSPENDED, &this->m_dwThreadId);
  }
  ~CThreadImpl() override {
    EndThread();
    if (m_hWake) CloseHandle(m_hWake);
  }

protected:
  // Starts the thread on its first call; later calls end a sleep of the thread.
  void WakeThread() {
    if (!m_bStarted.exchange(true) && this->m_hThread) ResumeThread(this->m_hThread);
    if (m_hWake) SetEvent(m_hWake);
  }
  // Called by the thread: sleeps until woken (or asked to end).
  void SleepUntilWoken() {
    if (!m_bEnd && m_hWake) WaitForSingleObject(m_hWake, INFINITE);
  }
  // Called by the thread: sleeps for a while; a wake-up or the end request cuts it short.
  void SleepFor(DWORD milliseconds) {
    if (!m_bEnd && m_hWake) WaitForSingleObject(m_hWake, milliseconds);
  }
  bool EndRequested() const { return m_bEnd; }
  // Asks the thread to end and waits until it has; the most derived destructor calls it before its members go.
  // Never called by the thread itself.
  void EndThread() {
    if (!this->m_hThread || m_bEnded) return;
    m_bEnd = true;
    WakeThread();
    WaitForSingleObject(this->m_hThread, INFINITE);
    m_bEnded = true;
  }

private:
  static DWORD WINAPI ThreadProc(LPVOID parameter) {
    auto *self = static_cast<CThreadImpl *>(parameter);
    if (self->m_bEnd) return 0;  // ended before it ever ran
    return static_cast<T *>(self)->Run();
  }

  HANDLE m_hWake = nullptr;
  std::atomic<bool> m_bStarted{false};
  std::atomic<bool> m_bEnd{false};
  bool m_bEnded = false;
};
