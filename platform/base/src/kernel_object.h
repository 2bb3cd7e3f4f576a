// Waitable kernel objects behind HANDLE values (internal to the base family).
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "wintypes.h"

namespace fernmoor::base {

// Every waitable object shares one lock and one condition: a signal wakes all waiters, who look again. Waits on
// several objects at once stay simple and correct that way.
std::mutex &WaitLock();
std::condition_variable &WaitCondition();

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // With WaitLock held: whether a wait would be satisfied now; Consume takes the signal (auto-reset objects).
  virtual bool Signalled() const = 0;
  virtual void Consume() {}
  // With WaitLock held: takes the signal when there is one (Signalled then Consume, unless the object decides both
  // at once, as a mutex or an object shared with other processes must).
  enum class Take { No, Yes, Abandoned };
  virtual Take TryTake() {
    if (!Signalled()) return Take::No;
    Consume();
    return Take::Yes;
  }
  // Whether another process can signal the object, so that a wait must look again now and then.
  virtual bool SignalledElsewhere() const { return false; }

  void Ref() { ++m_refs; }
  void Unref() {
    if (--m_refs == 0) delete this;
  }

 private:
  std::atomic<int> m_refs{1};
};

// Registers a new object and returns its handle (one reference is the handle's).
HANDLE MakeHandle(KernelObject *object);
// The object of a live handle with a reference added, or null (and ERROR_INVALID_HANDLE).
KernelObject *RefHandle(HANDLE handle);

// The monitor's device handle, which CreateFileA gives for "\\.\LCD" (power.cpp).
HANDLE OpenMonitorDevice();

}  // namespace fernmoor::base
