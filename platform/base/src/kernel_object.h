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

}  // namespace fernmoor::base
