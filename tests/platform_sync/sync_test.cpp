/*
 * Checks threads, events, interlocked arithmetic, local memory and COM calls within a single
 * process. Small thread routines report through an exit code, an event or a global counter, and
 * the tests wait on the thread handles before relying on the final results. The counters outlive a
 * test, so each test that uses one clears it first. The COM tests also touch process-wide state:
 * one balances its initialisations, while the security setting stays in force once made.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "windows.h"

namespace {

std::atomic<int> g_runs{0};

// Hands the parameter back as the exit code, so 42 passed as a pointer comes out as code 42, and
// counts the run in g_runs.
DWORD WINAPI CountAndReturn(LPVOID parameter) {
  ++g_runs;
  return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(parameter));
}

TEST(Threads, SuspendedThreadRunsOnlyAfterResume) {
  g_runs = 0;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, &CountAndReturn, reinterpret_cast<LPVOID>(42), CREATE_SUSPENDED, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  // The 50 ms give a thread that wrongly started at once time to run and be noticed by the count
  // below.
  EXPECT_EQ(WaitForSingleObject(thread, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(g_runs.load(), 0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  // ResumeThread returns the suspend count from before the call: 1 here, which lets the thread
  // run, and 0 below once it is no longer suspended.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(g_runs.load(), 1);
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(ResumeThread(thread), 0u);
  EXPECT_TRUE(CloseHandle(thread));
}

TEST(Threads, ClosingTheHandleLetsTheThreadFinish) {
  g_runs = 0;
  HANDLE thread = CreateThread(nullptr, 0, &CountAndReturn, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // A copy of the handle's value, not a second handle: the one CloseHandle below ends both.
  HANDLE done = thread;
  EXPECT_EQ(WaitForSingleObject(done, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(CloseHandle(thread));
  // From here on the closed value must be refused by each call, which reports it in its own way:
  // FALSE, WAIT_FAILED or -1.
  EXPECT_FALSE(CloseHandle(thread));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
  EXPECT_EQ(ResumeThread(thread), static_cast<DWORD>(-1));
  // A thread without a routine is refused, and no handle is made.
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(Events, AutoResetReleasesOneWaitAndASignalIsNeverLost) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(event);  // before anyone waits
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // A reset withdraws a signal that no wait has taken yet.
  SetEvent(event);
  ResetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(event);
}

// The event is created already set. Waits leave it set, and only ResetEvent clears it.
TEST(Events, ManualResetStaysSetForEveryWaiter) {
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  ResetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 10), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(event);
}

// The pause makes it likely that the test is already blocked in its wait. The result does not
// depend on it, because the manual-reset event stays set.
DWORD WINAPI SetAfterAWhile(LPVOID event) {
  Sleep(20);
  SetEvent(static_cast<HANDLE>(event));
  return 0;
}

TEST(Events, WaitForMultipleObjectsAnyAndAll) {
  HANDLE events[2] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  HANDLE thread = CreateThread(nullptr, 0, &SetAfterAWhile, events[1], 0, nullptr);
  // Waiting for any one returns WAIT_OBJECT_0 plus the index of the signalled handle, here 1. That
  // event stays set, so the wait for both times out only because of events[0].
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0 + 1));
  EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 10), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(events[0]);
  EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  // An empty set of handles is an error, not a wait that succeeds at once.
  EXPECT_EQ(WaitForMultipleObjects(0, events, TRUE, 0), WAIT_FAILED);
  // The thread may still be inside SetEvent, so it must end before its event is closed.
  WaitForSingleObject(thread, INFINITE);
  for (HANDLE h : {events[0], events[1], thread}) CloseHandle(h);
}

LONG volatile g_counter = 0;
// The atomic increment is needed: with a plain ++ on the shared counter, two threads could read
// the same value and lose a count.
DWORD WINAPI Bump(LPVOID) {
  for (int i = 0; i < 10000; ++i) InterlockedIncrement(&g_counter);
  return 0;
}

TEST(Interlocked, CountsFromSeveralThreads) {
  g_counter = 0;  // a repeated run starts from zero too
  std::vector<HANDLE> threads;
  for (int i = 0; i < 4; ++i) threads.push_back(CreateThread(nullptr, 0, &Bump, nullptr, 0, nullptr));
  EXPECT_EQ(WaitForMultipleObjects(4, threads.data(), TRUE, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(g_counter, 40000);
  // The counter is 4 x 10000 = 40000, which matches the comparand, so 5 is stored and the old
  // 40000 returned. The exchange returns that 5 and stores 7. The decrement returns the new value,
  // 6.
  EXPECT_EQ(InterlockedCompareExchange(&g_counter, 5, 40000), 40000);
  EXPECT_EQ(InterlockedExchange(&g_counter, 7), 5);
  EXPECT_EQ(InterlockedDecrement(&g_counter), 6);
  for (HANDLE h : threads) CloseHandle(h);
}

TEST(LocalMemory, ZeroInitialisedBlocks) {
  HLOCAL block = LocalAlloc(LPTR, 64);
  ASSERT_NE(block, nullptr);
  auto *bytes = static_cast<unsigned char *>(LocalLock(block));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], 0);
  LocalUnlock(block);
  // LocalFree returns null on success and the handle itself on failure.
  EXPECT_EQ(LocalFree(block), nullptr);
}

}  // namespace

#include "objbase.h"

namespace {

const CLSID kTestClass = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// Keeps no reference count: the first Release deletes the object, so its holder must call Release
// exactly once.
struct TestObject : IUnknown {
  HRESULT QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override {
    delete this;
    return 0;
  }
};

// Refuses interfaces other than IUnknown before making anything. On success the caller owns the
// new object and ends it with Release.
HRESULT MakeTestObject(REFIID iid, LPVOID *object) {
  if (iid != IID_IUnknown) return E_NOINTERFACE;
  *object = new TestObject();
  return S_OK;
}

TEST(Com, CreatesRegisteredClassesAfterInitialisation) {
  FernmoorRegisterClass(kTestClass, &MakeTestObject);
  // Starts as a non-null value, so the null check below proves that a failed creation clears the
  // result.
  void *object = reinterpret_cast<void *>(1);
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  // S_FALSE means already initialised, but the call still counts, hence the two CoUninitialize
  // calls at the end.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  ASSERT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), S_OK);
  static_cast<IUnknown *>(object)->Release();
  const CLSID unknown = {0x1, 0x2, 0x3, {0}};
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
  // A non-null outer object asks for aggregation. The value 8 points to no object, so the refusal
  // has to come before any use of it.
  EXPECT_EQ(CoCreateInstance(kTestClass, reinterpret_cast<LPUNKNOWN>(8), CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            CLASS_E_NOAGGREGATION);
  CoUninitialize();
  CoUninitialize();
}

}  // namespace

namespace {

TEST(Com, GuidsAreRandomVersionFourOfTheStandardVariant) {
  EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
  // 64 identifiers make 64 x 63 / 2 = 2016 pairs to compare below.
  std::vector<GUID> made(64);
  for (GUID &g : made) {
    ASSERT_EQ(CoCreateGuid(&g), S_OK);
    // The version is the top four bits of Data3: 0x4A3F >> 12 gives 4. The variant is the top two
    // bits of Data4[0], which must be 10: 0xB7 & 0xC0 gives 0x80.
    EXPECT_EQ(g.Data3 >> 12, 4) << "version 4";
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80) << "RFC 4122 variant";
  }
  // 122 random bits each: any two alike would mean the generator is broken.
  for (size_t i = 0; i < made.size(); ++i)
    for (size_t j = i + 1; j < made.size(); ++j) EXPECT_FALSE(made[i] == made[j]) << i << " and " << j;
}

// The second call has the same arguments and is still refused, so it is the repetition that
// counts. The first gives S_OK only if nothing earlier in the process has set the security.
TEST(Com, ProcessSecurityIsSetOnce) {
  EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                 RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
            S_OK);
  EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                 RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
            RPC_E_TOO_LATE);
}

}  // namespace
