// Named events and mutexes seen from a second process that the test starts, talks to over pipes and kills.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "windows.h"

#ifndef FERNMOOR_NAMED_OBJECT_HELPER
#error "the helper's path is given by the build"
#endif

namespace {

// The helper process: started with pipes for its input and output, ended by its process id.
class Helper {
 public:
  // Makes one pipe for commands and one for replies, then forks. If a pipe or the fork fails,
  // m_pid stays at or becomes -1 and started() is false. A failed execl is not seen here: the
  // child ends with 127 and the first ReadLine gives an empty string instead of "ready new".
  Helper(const std::string &mutexName, const std::string &eventName) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]);
      // If the child kept this write end of its own input, it would not see the end of input when
      // the parent closes its side.
      close(in[1]);
      close(out[0]);
      close(out[1]);
      execl(FERNMOOR_NAMED_OBJECT_HELPER, FERNMOOR_NAMED_OBJECT_HELPER, mutexName.c_str(), eventName.c_str(),
            static_cast<char *>(nullptr));
      // _exit skips the exit handlers and stdio flushing that the forked copy shares with the test
      // program.
      _exit(127);
    }
    close(in[0]);
    // With this write end still open here, a read after the helper's death would block instead of
    // meeting the end of the stream.
    close(out[1]);
    m_to = fdopen(in[1], "w");
    m_from = fdopen(out[0], "r");
  }
  // Kill comes first, so the helper is ended and reaped even when a test leaves early at a failed
  // assertion.
  ~Helper() {
    Kill();
    if (m_to) fclose(m_to);
    if (m_from) fclose(m_from);
  }
  // Blocks until the helper writes a line, and strips its newline. Gives an empty string at the
  // end of the stream or when there is no pipe.
  std::string ReadLine() {
    char buffer[128] = {};
    if (!m_from || !std::fgets(buffer, sizeof buffer, m_from)) return "";
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  // Without the flush the command would stay in this process's buffer, and both sides would wait
  // for each other. The helper replies after the operation has finished, so an "ok" to "own" means
  // that it already holds the mutex. A word it does not know gets no reply.
  std::string Ask(const char *command) {
    std::fprintf(m_to, "%s\n", command);
    std::fflush(m_to);
    return ReadLine();
  }
  // SIGKILL lets the helper run no CloseHandle or ReleaseMutex, which is what the tests need.
  // waitpid returns once the process has ended, so the checks that follow don't race with its
  // death. Setting m_pid to -1 makes a second call, as from the destructor, do nothing.
  void Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
  }
  bool started() const { return m_pid > 0; }

 private:
  pid_t m_pid = -1;
  FILE *m_to = nullptr;
  FILE *m_from = nullptr;
};

// Gives each test its own directory and object names that hold this process's id, so that test
// runs at the same time don't meet on one name.
class NamedObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/fernmoor-objects-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    // Set before a test starts its helper, which inherits the environment, so both processes see
    // the same directory.
    setenv("FERNMOOR_OBJECT_DIR", m_dir.c_str(), 1);
    const std::string unique = std::to_string(getpid());
    m_mutexName = "Fernmoor test mutex " + unique;
    m_eventName = "Local\\Fernmoor test event " + unique;
  }
  void TearDown() override {
    unsetenv("FERNMOOR_OBJECT_DIR");
    std::string command;  // the directory holds at most the guard file once every handle is closed
    // The file goes first because rmdir removes only an empty directory.
    std::remove((m_dir + "/guard.lock").c_str());
    rmdir(m_dir.c_str());
  }
  std::string m_dir, m_mutexName, m_eventName;
};

TEST_F(NamedObjects, ASecondProcessSeesTheMutexUntilItIsKilled) {
  Helper helper(m_mutexName, m_eventName);
  ASSERT_TRUE(helper.started());
  // The helper says this after making both objects, so reading it first ensures that the test's
  // own calls find them.
  ASSERT_EQ(helper.ReadLine(), "ready new");

  // The TRUE asks for ownership, but this has no effect on a mutex that already exists, so there
  // is nothing to release before closing.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, m_mutexName.c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE opened = OpenMutexA(SYNCHRONIZE, FALSE, m_mutexName.c_str());
  EXPECT_NE(opened, nullptr);
  CloseHandle(opened);
  // Both handles must be closed before the kill, or this process would keep the name alive itself.
  CloseHandle(mutex);

  // A crashed player never keeps the name alive: the kernel ends the helper's hold with it.
  helper.Kill();
  mutex = CreateMutexA(nullptr, TRUE, m_mutexName.c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // This time the call made a new mutex, so its TRUE took effect and the release succeeds.
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
  // Clears the old error, so that the one read below must come from the failed open.
  SetLastError(0);
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, m_mutexName.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(NamedObjects, AMutexOwnedByAKilledProcessIsAbandonedToTheNextWaiter) {
  Helper helper(m_mutexName, m_eventName);
  ASSERT_TRUE(helper.started());
  ASSERT_EQ(helper.ReadLine(), "ready new");
  ASSERT_EQ(helper.Ask("own"), "ok");

  // This handle stays open across the kill below. Without it the mutex would vanish with the
  // helper, and no abandoned state would be left to see.
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, m_mutexName.c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_EQ(helper.Ask("release"), "ok");
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));  // the owner takes it again
  // Ownership is counted: two waits need two releases, and the third finds no owner.
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

  ASSERT_EQ(helper.Ask("own"), "ok");
  helper.Kill();
  // The result reports that the last owner died without releasing, but the wait still grants
  // ownership, so the release below succeeds.
  EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), static_cast<DWORD>(WAIT_ABANDONED_0));
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST_F(NamedObjects, AnEventSetInOneProcessReleasesTheOther) {
  Helper helper(m_mutexName, m_eventName);
  ASSERT_TRUE(helper.started());
  ASSERT_EQ(helper.ReadLine(), "ready new");

  HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, m_eventName.c_str());
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_EQ(helper.Ask("set"), "ok");
  // Auto-reset: one wait takes the signal.
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  ASSERT_TRUE(SetEvent(event));
  // The signal was set before the helper was asked to wait, and it is kept until then. The
  // helper's wait uses it up, so the next wait here times out.
  EXPECT_EQ(helper.Ask("wait"), "signalled");
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(event);
  helper.Kill();
  SetLastError(0);
  EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, m_eventName.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(NamedObjects, OneNameIsOneObjectOfOneKind) {
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, m_eventName.c_str());
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // Asks for the opposite of the first call, auto-reset and unsignalled, to show which settings
  // count.
  HANDLE again = CreateEventA(nullptr, FALSE, FALSE, m_eventName.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_NE(again, event);
  // The first creation's manual reset and initial state hold; the second's are ignored.
  EXPECT_EQ(WaitForSingleObject(again, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  // A second wait succeeds because a manual-reset event is not used up by the first. The reset
  // through the other handle then shows that both handles reach one object.
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_TRUE(ResetEvent(again));
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  SetLastError(0);
  // Events and mutexes share one set of names, so a name held by the other kind gives
  // ERROR_INVALID_HANDLE, not ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, m_eventName.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, m_eventName.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(again);
  CloseHandle(event);
  EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, m_eventName.c_str()), nullptr);
}

// The owner is a thread, not the process. The creating thread could take the mutex again, so the
// probing wait has to run on a second thread.
TEST_F(NamedObjects, AMutexOwnedByAnotherThreadMakesAWaitTimeOut) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  struct Probe {
    HANDLE mutex;
    DWORD result = 0;
  } probe{mutex};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto *probe = static_cast<Probe *>(p);
        probe->result = WaitForSingleObject(probe->mutex, 0);
        return 0;
      },
      &probe, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // The probe lives on this stack and is written by the thread, so the thread must end before the
  // result is read.
  WaitForSingleObject(thread, INFINITE);
  EXPECT_EQ(probe.result, static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(thread);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

}  // namespace
