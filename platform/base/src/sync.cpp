// Threads (pthreads), events and waits over one shared condition, and the handle table.
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <vector>

#include "kernel_object.h"
#include "named_objects.h"
#include "synchapi.h"

namespace fernmoor::base {

// Guards the state waits look at: event flags, mutex ownership, and thread ids, suspend counts and
// exit codes. The static is built on first call, so a caller in another file's static initialiser
// still finds a constructed mutex.
std::mutex &WaitLock() {
  static std::mutex lock;
  return lock;
}

// One condition serves every object, so a wake-up does not say what changed. That is why
// signallers use notify_all and each waiter tests its own objects again under WaitLock().
std::condition_variable &WaitCondition() {
  static std::condition_variable condition;
  return condition;
}

namespace {

// Guards the handle table and nothing else. The functions here let it go before they take
// WaitLock(), and keeping the two apart rules out a deadlock from taking them in opposite orders.
std::mutex g_handlesLock;
std::set<KernelObject *> &Handles() {
  static std::set<KernelObject *> handles;
  return handles;
}

// With a core, the state lives in the named object and the local manual and set fields are not
// consulted by Signalled, TryTake or Set. Without one, set is the whole state, and callers hold
// WaitLock() around it.
class Event final : public KernelObject {
 public:
  Event(bool manual, bool initial) : manual(manual), set(initial) {}
  explicit Event(std::shared_ptr<NamedCore> core) : manual(false), set(false), core(std::move(core)) {}
  bool Signalled() const override { return core ? NamedEventIsSet(*core) : set; }
  void Consume() override {
    // A manual-reset event stays set until ResetEvent. An auto-reset one is cleared by the wait
    // that takes it, so one SetEvent lets one waiter through.
    if (!manual) set = false;
  }
  Take TryTake() override {
    if (!core) return KernelObject::TryTake();
    return NamedEventTake(*core) ? Take::Yes : Take::No;
  }
  // Tells WaitForMultipleObjects that a change may come without a notify on WaitCondition(), which
  // makes it poll.
  bool SignalledElsewhere() const override { return core != nullptr; }
  void Set(bool value) {
    if (core) NamedEventSet(*core, value);
    else set = value;
  }
  const bool manual;
  bool set;
  const std::shared_ptr<NamedCore> core;  // a named event's shared state
};

// An unnamed mutex lives in this process; a named one in its shared core.
class Mutex final : public KernelObject {
 public:
  Mutex() = default;
  explicit Mutex(std::shared_ptr<NamedCore> core) : core(std::move(core)) {}
  bool Signalled() const override { return core ? NamedMutexFree(*core) : ownerThread == 0; }
  Take TryTake() override {
    const DWORD me = static_cast<DWORD>(syscall(SYS_gettid));
    if (core) return NamedMutexTake(*core, me);
    // The owner passes this test and only deepens recursion, so a thread can take its own mutex
    // again without blocking. An ownerThread of 0 means free; Linux thread ids are positive.
    if (ownerThread != 0 && ownerThread != me) return Take::No;
    ownerThread = me;
    ++recursion;
    return Take::Yes;
  }
  bool SignalledElsewhere() const override { return core != nullptr; }
  bool Release() {
    const DWORD me = static_cast<DWORD>(syscall(SYS_gettid));
    if (core) return NamedMutexRelease(*core, me);
    if (ownerThread != me || recursion == 0) return false;
    // Ownership ends when releases match takes: after three takes, two releases leave recursion at
    // 1 and the mutex still owned.
    if (--recursion == 0) ownerThread = 0;
    return true;
  }
  const std::shared_ptr<NamedCore> core;
  DWORD ownerThread = 0;
  DWORD recursion = 0;
};

// Shared between the creator, the running thread and handle users. The fields from suspendCount on
// change under WaitLock() once the thread runs; start and parameter are set before pthread_create
// and then only read.
class Thread final : public KernelObject {
 public:
  bool Signalled() const override { return finished; }
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID parameter = nullptr;
  DWORD suspendCount = 0;
  DWORD id = 0;
  bool idKnown = false;
  bool finished = false;
  DWORD exitCode = STILL_ACTIVE;
};

// Entry point of the native thread. It publishes its id, waits until it is not suspended, runs the
// caller's routine and then records the result for waiters.
void *ThreadMain(void *arg) {
  auto *thread = static_cast<Thread *>(arg);
  {
    std::unique_lock<std::mutex> lock(WaitLock());
    // The id is published before the suspend wait below. In the other order CreateThread, which
    // waits for idKnown, would hang for a thread created suspended.
    thread->id = static_cast<DWORD>(syscall(SYS_gettid));
    thread->idKnown = true;
    WaitCondition().notify_all();
    WaitCondition().wait(lock, [thread] { return thread->suspendCount == 0; });
  }
  // The caller's routine runs without WaitLock(), since it may itself wait, set events or create
  // threads.
  const DWORD code = thread->start(thread->parameter);
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    // The code is stored together with finished under one lock, so whoever sees the thread
    // signalled also reads its final exit code and not STILL_ACTIVE.
    thread->exitCode = code;
    thread->finished = true;
  }
  WaitCondition().notify_all();
  // This must be the last use of thread: if its handle is already closed, this reference may be
  // the one that kept the object alive.
  thread->Unref();  // the thread's own reference
  return nullptr;
}

// Gives null when the object is of another kind, which is how an event handle passed to
// ResumeThread, for example, is told apart.
template <class T>
T *As(KernelObject *object) {
  return dynamic_cast<T *>(object);
}

// Runs f on the object of a handle, holding a reference meanwhile; false for a bad handle.
template <class T, class F>
bool WithObject(HANDLE handle, F f) {
  KernelObject *object = RefHandle(handle);
  // RefHandle has already set the last error here.
  if (!object) return false;
  T *typed = As<T>(object);
  if (!typed) {
    object->Unref();
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  f(*typed);
  object->Unref();
  return true;
}

}  // namespace

// The handle is the object's own address. The table takes over the reference the caller got from
// new, and CloseHandle gives it back.
HANDLE MakeHandle(KernelObject *object) {
  std::lock_guard<std::mutex> guard(g_handlesLock);
  Handles().insert(object);
  return object;
}

KernelObject *RefHandle(HANDLE handle) {
  // Lookup and Ref happen under one lock. Otherwise CloseHandle could erase the entry and drop the
  // last reference between the two.
  std::lock_guard<std::mutex> guard(g_handlesLock);
  auto *object = static_cast<KernelObject *>(handle);
  // The pointer is only compared with table entries here and not followed, so a stale or made-up
  // value fails with ERROR_INVALID_HANDLE instead of touching memory.
  if (!handle || !Handles().count(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  object->Ref();
  return object;
}

}  // namespace fernmoor::base

using namespace fernmoor::base;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto *thread = new Thread();
  thread->start = start;
  thread->parameter = parameter;
  thread->suspendCount = (creationFlags & CREATE_SUSPENDED) ? 1 : 0;
  // It has to be taken before pthread_create, because the new thread can finish and call Unref
  // before this function goes on.
  thread->Ref();  // the running thread's reference
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  // Requests below the pthread minimum, including the usual 0, keep the default stack size;
  // pthread_attr_setstacksize would refuse them.
  if (stackSize >= static_cast<SIZE_T>(PTHREAD_STACK_MIN)) pthread_attr_setstacksize(&attributes, stackSize);
  pthread_t native;
  const int rc = pthread_create(&native, &attributes, &ThreadMain, thread);
  pthread_attr_destroy(&attributes);
  if (rc != 0) {
    // No thread started and no handle was made, so nobody else holds the object and it is deleted
    // outright despite its two counted references.
    delete thread;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  {
    std::unique_lock<std::mutex> lock(WaitLock());
    // The id is known only to the new thread, so wait for it to report in. The object cannot
    // vanish meanwhile, as the creator's reference is still held.
    WaitCondition().wait(lock, [thread] { return thread->idKnown; });
    if (threadId) *threadId = thread->id;
  }
  return MakeHandle(thread);
}

DWORD ResumeThread(HANDLE handle) {
  // Stays at 0xFFFFFFFF, the failure value, when the handle is bad.
  DWORD previous = static_cast<DWORD>(-1);
  WithObject<Thread>(handle, [&](Thread &thread) {
    {
      std::lock_guard<std::mutex> lock(WaitLock());
      previous = thread.suspendCount;
      // The thread moves on when the count reaches 0. For one created suspended, the first call
      // returns 1 and starts it; a further call returns 0 and changes nothing.
      if (thread.suspendCount > 0) --thread.suspendCount;
    }
    WaitCondition().notify_all();
  });
  return previous;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithObject<Thread>(handle, [&](Thread &thread) {
           std::lock_guard<std::mutex> lock(WaitLock());
           *exitCode = thread.exitCode;
         })
             ? TRUE
             : FALSE;
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  if (name && *name) {
    NamedResult named = CreateNamed(name, NamedKind::Event, manualReset != FALSE, initialState != FALSE);
    if (!named.core) {
      SetLastError(named.error);
      return nullptr;
    }
    auto *event = new Event(std::move(named.core));
    HANDLE handle = MakeHandle(event);
    // Set after the handle is made, so nothing in between overwrites it. ERROR_ALREADY_EXISTS
    // comes with a valid handle, and callers read it to learn whether they created the event or
    // joined it.
    SetLastError(named.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
  }
  SetLastError(ERROR_SUCCESS);
  return MakeHandle(new Event(manualReset != FALSE, initialState != FALSE));
}

namespace {
// A handle to an existing named object of the kind T stands for.
template <class T>
HANDLE OpenExisting(LPCSTR name, NamedKind kind) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  NamedResult named = OpenNamed(name, kind);
  if (!named.core) {
    SetLastError(named.error);
    return nullptr;
  }
  return MakeHandle(new T(std::move(named.core)));
}
}  // namespace

HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) { return OpenExisting<Event>(name, NamedKind::Event); }

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  Mutex *mutex = nullptr;
  bool existed = false;
  if (name && *name) {
    NamedResult named = CreateNamed(name, NamedKind::Mutex, false, false);
    if (!named.core) {
      SetLastError(named.error);
      return nullptr;
    }
    existed = named.existed;
    mutex = new Mutex(std::move(named.core));
  } else {
    mutex = new Mutex();
  }
  // The owner asked for is ignored for a mutex that existed, as on Windows.
  if (initialOwner && !existed) {
    // TryTake changes ownerThread and recursion, which are guarded by this lock. The mutex is new
    // here, so the creator starts as its owner with a recursion of 1.
    std::lock_guard<std::mutex> lock(WaitLock());
    mutex->TryTake();
  }
  HANDLE handle = MakeHandle(mutex);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) { return OpenExisting<Mutex>(name, NamedKind::Mutex); }

BOOL ReleaseMutex(HANDLE handle) {
  bool released = false;
  const bool valid = WithObject<Mutex>(handle, [&](Mutex &mutex) {
    {
      std::lock_guard<std::mutex> lock(WaitLock());
      released = mutex.Release();
    }
    // Sent even when the release failed or only lowered recursion; waiters test again and go back
    // to sleep.
    WaitCondition().notify_all();
  });
  // A bad handle and a release by a thread that is not the owner both return FALSE, but the last
  // error differs: ERROR_INVALID_HANDLE from WithObject, ERROR_NOT_OWNER below.
  if (!valid) return FALSE;
  if (!released) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

BOOL SetEvent(HANDLE handle) {
  return WithObject<Event>(handle, [](Event &event) {
           {
             std::lock_guard<std::mutex> lock(WaitLock());
             event.Set(true);
           }
           WaitCondition().notify_all();
         })
             ? TRUE
             : FALSE;
}

BOOL ResetEvent(HANDLE handle) {
  return WithObject<Event>(handle, [](Event &event) {
           std::lock_guard<std::mutex> lock(WaitLock());
           event.Set(false);
         })
             ? TRUE
             : FALSE;
}

// Takes a reference on each object, then repeats a test under WaitLock() until it succeeds or time
// runs out. The references keep the objects alive if another thread closes the handles during the
// wait.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<KernelObject *> objects;
  for (DWORD i = 0; i < count; ++i) {
    KernelObject *object = RefHandle(handles[i]);
    if (!object) {
      // Gives back the references taken so far; RefHandle has set the last error for the bad
      // handle.
      for (KernelObject *o : objects) o->Unref();
      return WAIT_FAILED;
    }
    objects.push_back(object);
  }
  DWORD result = WAIT_TIMEOUT;
  bool elsewhere = false;
  // One object with outside state is enough to turn the whole wait into a polling one.
  for (KernelObject *o : objects) elsewhere = elsewhere || o->SignalledElsewhere();
  {
    std::unique_lock<std::mutex> lock(WaitLock());
    // Runs with WaitLock() held. On success it has already taken what it waited for and stored the
    // return value in result; on failure result keeps WAIT_TIMEOUT.
    auto ready = [&] {
      if (waitAll) {
        for (KernelObject *o : objects)
          if (!o->Signalled()) return false;
        bool abandoned = false;
        // TryTake stands before the || so that it runs for each object; the other way round, the
        // first abandoned mutex would leave the rest untaken.
        for (KernelObject *o : objects) abandoned = o->TryTake() == KernelObject::Take::Abandoned || abandoned;
        result = abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
        return true;
      }
      // The lowest index wins and later objects stay untouched. If handles 1 and 2 are both
      // signalled, the result is WAIT_OBJECT_0 + 1 and object 2 keeps its signal.
      for (DWORD i = 0; i < count; ++i) {
        const KernelObject::Take take = objects[i]->TryTake();
        if (take == KernelObject::Take::No) continue;
        result = (take == KernelObject::Take::Abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
        return true;
      }
      return false;
    };
    // Another process signals without our condition: look again every few milliseconds.
    const auto slice = std::chrono::milliseconds(2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      // Tested before the deadline, so a timeout of 0 still makes one attempt, and a signal that
      // arrives just as time runs out counts.
      if (ready()) break;
      if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline) break;
      if (elsewhere) {
        auto until = std::chrono::steady_clock::now() + slice;
        // The last slice is cut to the deadline: a 5 ms wait looks again after about 2, 4 and 5
        // ms.
        if (milliseconds != INFINITE) until = std::min(until, deadline);
        WaitCondition().wait_until(lock, until);
      } else if (milliseconds == INFINITE) {
        WaitCondition().wait(lock);
      } else {
        WaitCondition().wait_until(lock, deadline);
      }
    }
  }
  for (KernelObject *o : objects) o->Unref();
  return result;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

BOOL CloseHandle(HANDLE handle) {
  KernelObject *object = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_handlesLock);
    object = static_cast<KernelObject *>(handle);
    // The erase both checks and removes the handle, so of two threads closing it at once one gets
    // TRUE and the other ERROR_INVALID_HANDLE.
    if (!handle || !Handles().erase(object)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  // Drops the table's reference only. A running thread or a wait in progress holds its own, so
  // closing a thread's handle does not stop the thread.
  object->Unref();
  return TRUE;
}

LONG InterlockedIncrement(LONG volatile *value) {
  // Returns the new value, as Windows does: 5 becomes 6 and 6 is returned. InterlockedExchange
  // below returns the old one.
  return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}
LONG InterlockedDecrement(LONG volatile *value) {
  return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}
LONG InterlockedExchange(LONG volatile *target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(LONG volatile *destination, LONG exchange, LONG comparand) {
  // On a mismatch the builtin writes the value it found into comparand; on a match comparand
  // already equals the old value. Either way comparand ends up as the previous content, which is
  // what the caller expects back.
  __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
