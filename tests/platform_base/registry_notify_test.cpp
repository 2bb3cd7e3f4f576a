/*
 * Tests RegNotifyChangeKeyValue against a registry kept in a temporary directory. The fixture
 * stores a known wallpaper, opens its key for watching and makes an event; tests then place a
 * request with Watch, change the registry through SetAt and ask Signalled whether the event fired.
 * A request is used up by one signal, so a test that wants another must place it again. Further
 * cases write from a forked process, block in a synchronous request or pass arguments that must be
 * refused.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "../Support/TempDir.h"
#include "windows.h"

namespace {

const char kDesktop[] = "Control Panel\\Desktop";
// Long enough for another process to start and write; the waits end as soon as the event is set.
const DWORD kPatience = 20000;

class RegistryNotify : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the first registry call, so the keys are made in the temporary directory.
    setenv("FERNMOOR_REGISTRY_DIR", dir_.Path().c_str(), 1);
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kDesktop, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // A known starting value lets a test write the same text again and expect no signal.
    Set(key, "WallPaper", "C:\\old.bmp");
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_NOTIFY | KEY_READ, &watched_), ERROR_SUCCESS);
    // Auto-reset (first FALSE) and not signalled at the start (second FALSE).
    event_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(event_, nullptr);
  }
  void TearDown() override {
    // The key goes first: closing it can signal a pending request, which needs the event to be
    // still open.
    RegCloseKey(watched_);
    CloseHandle(event_);
  }
  // The stored size includes the terminating zero. A failed ASSERT returns from this helper alone;
  // the calling test goes on with the failure recorded.
  static void Set(HKEY key, const char *name, const std::string &text) {
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
  }
  // Writes through a handle of its own, so the change does not come through the watched one.
  // Missing keys on the path are created.
  static void SetAt(const char *path, const char *name, const std::string &text) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    Set(key, name, text);
    RegCloseKey(key);
  }
  LONG Watch(DWORD filter, BOOL subtree = FALSE) {
    return RegNotifyChangeKeyValue(watched_, subtree, filter, event_, TRUE);
  }
  // The default wait of 0 just polls. A true result also resets the event, so asking twice after
  // one signal gives true, then false.
  bool Signalled(DWORD wait = 0) { return WaitForSingleObject(event_, wait) == WAIT_OBJECT_0; }

  TempDir dir_;
  HKEY watched_ = nullptr;
  HANDLE event_ = nullptr;
};

}  // namespace

TEST_F(RegistryNotify, ValueChangeInTheKeySignalsOnce) {
  ASSERT_EQ(Watch(REG_NOTIFY_CHANGE_LAST_SET), ERROR_SUCCESS);
  EXPECT_FALSE(Signalled());
  SetAt("Control Panel\\Colors", "Background", "0 0 0");  // another key
  SetAt(kDesktop, "WallPaper", "C:\\old.bmp");            // the same value again
  EXPECT_FALSE(Signalled());
  SetAt(kDesktop, "WallPaper", "C:\\new.bmp");
  EXPECT_TRUE(Signalled());
  // One request, one signal: the next change needs a new request.
  SetAt(kDesktop, "WallPaper", "C:\\newer.bmp");
  EXPECT_FALSE(Signalled());
  ASSERT_EQ(Watch(REG_NOTIFY_CHANGE_LAST_SET), ERROR_SUCCESS);
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  // Removing a value counts as a value change too.
  EXPECT_EQ(RegDeleteValueA(key, "WallPaper"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_TRUE(Signalled());
}

TEST_F(RegistryNotify, FiltersAndSubtrees) {
  // The last two rows use one path on purpose: the third creates Deep\Er, unseen without the
  // subtree flag, and the fourth finds it there and changes just its value.
  const struct {
    DWORD filter;
    BOOL subtree;
    const char *path;
    bool newKey;
    bool signalled;
  } cases[] = {
      {REG_NOTIFY_CHANGE_NAME, FALSE, kDesktop, false, false},                     // a value is no name change
      {REG_NOTIFY_CHANGE_NAME, FALSE, "Control Panel\\Desktop\\Child", true, true},  // a new sub-key is
      {REG_NOTIFY_CHANGE_LAST_SET, FALSE, "Control Panel\\Desktop\\Deep\\Er", true, false},
      {REG_NOTIFY_CHANGE_LAST_SET, TRUE, "Control Panel\\Desktop\\Deep\\Er", false, true},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(Watch(c.filter, c.subtree), ERROR_SUCCESS);
    // The counter makes the text new in each row, since writing the same data again gives no
    // signal.
    SetAt(c.path, "Value", std::string("v") + std::to_string(++n));
    EXPECT_EQ(Signalled(), c.signalled);
    // End the request before the next case: closing the key signals it.
    RegCloseKey(watched_);
    // If the change signalled, the request is spent and closing adds nothing; if not, closing ends
    // it with a signal. Either way the event is clear for the next row.
    EXPECT_EQ(Signalled(), !c.signalled);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_NOTIFY | KEY_READ, &watched_), ERROR_SUCCESS);
  }
}

TEST_F(RegistryNotify, ChangeByAnotherProcessIsSeen) {
  ASSERT_EQ(Watch(REG_NOTIFY_CHANGE_LAST_SET), ERROR_SUCCESS);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HKEY key;
    bool ok = RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS &&
              RegSetValueExA(key, "WallPaper", 0, REG_SZ, reinterpret_cast<const BYTE *>("D:\\x.bmp"), 9) ==
                  ERROR_SUCCESS;
    // _exit ends the child without exit handlers or flushing copied output buffers; the code tells
    // the parent whether the write worked.
    _exit(ok ? 0 : 1);
  }
  EXPECT_TRUE(Signalled(kPatience));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  char text[32];
  DWORD size = sizeof(text);
  EXPECT_EQ(RegQueryValueExA(watched_, "WallPaper", nullptr, nullptr, reinterpret_cast<BYTE *>(text), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(text, "D:\\x.bmp");
}

TEST_F(RegistryNotify, SynchronousRequestWaitsForTheChange) {
  // The writer changes the value only once the waiting request is in place, so the wait always has a change to end it.
  HANDLE requested = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(requested, nullptr);
  FernmoorSetRegistryRequestEvent(requested);
  std::thread writer([requested] {
    // EXPECT rather than ASSERT: even after a timeout the thread goes on to write, so the blocked
    // request can still end.
    EXPECT_EQ(WaitForSingleObject(requested, kPatience), static_cast<DWORD>(WAIT_OBJECT_0));
    SetAt(kDesktop, "WallPaper", "C:\\later.bmp");
  });
  // With no event and the last argument FALSE, the call itself blocks until the change.
  EXPECT_EQ(RegNotifyChangeKeyValue(watched_, FALSE, REG_NOTIFY_CHANGE_LAST_SET, nullptr, FALSE), ERROR_SUCCESS);
  writer.join();
  // Withdrawn before the handle is closed, so the registry code is not left holding a closed
  // event.
  FernmoorSetRegistryRequestEvent(nullptr);
  CloseHandle(requested);
  char text[32];
  DWORD size = sizeof(text);
  EXPECT_EQ(RegQueryValueExA(watched_, "WallPaper", nullptr, nullptr, reinterpret_cast<BYTE *>(text), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(text, "C:\\later.bmp");
}

TEST_F(RegistryNotify, BadRequestsAreRefused) {
  EXPECT_EQ(Watch(0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Watch(0x40), ERROR_INVALID_PARAMETER);
  // An asynchronous request without an event would have nothing to signal.
  EXPECT_EQ(RegNotifyChangeKeyValue(watched_, FALSE, REG_NOTIFY_CHANGE_LAST_SET, nullptr, TRUE),
            ERROR_INVALID_PARAMETER);
  HKEY readOnly;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_QUERY_VALUE, &readOnly), ERROR_SUCCESS);
  // The handle is valid but was opened without KEY_NOTIFY; once closed, the same call reports a
  // bad handle instead.
  EXPECT_EQ(RegNotifyChangeKeyValue(readOnly, FALSE, REG_NOTIFY_CHANGE_LAST_SET, event_, TRUE), ERROR_ACCESS_DENIED);
  RegCloseKey(readOnly);
  EXPECT_EQ(RegNotifyChangeKeyValue(readOnly, FALSE, REG_NOTIFY_CHANGE_LAST_SET, event_, TRUE), ERROR_INVALID_HANDLE);
  // A refused request must not set the event either.
  EXPECT_FALSE(Signalled());
}
