// A server of the test's own (an X server, a message bus): started with a pipe on descriptor 3 where it writes
// one line once it is ready (its display number, its address), read here, so nothing waits on the clock; stopped
// by its process id. Its own output goes to a file whose text a failure quotes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char **environ;

// Skips the test where the server is not installed and fails it where it does not start (any fixture with
// Missing(), Started() and Error()).
#define FERNMOOR_REQUIRE_SERVER(server)                       \
  do {                                                        \
    if ((server).Missing()) GTEST_SKIP() << (server).Error(); \
    ASSERT_TRUE((server).Started()) << (server).Error();      \
  } while (false)

class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess &) = delete;
  ServerProcess &operator=(const ServerProcess &) = delete;

  // Starts `program` (a path) with `args` and waits for the first line it writes to descriptor 3: true with the
  // line in ReadyLine(), else false with the reason (and the server's own words) in Error().
  bool Start(const std::string &program, const std::vector<std::string> &args) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return Failed(std::string("cannot make a pipe: ") + std::strerror(errno));
    const char *tmp = std::getenv("TMPDIR");
    m_Log = std::string(tmp && *tmp ? tmp : "/tmp") + "/fernmoor-server-XXXXXX";
    const int log = mkstemp(m_Log.data());
    if (log < 0) m_Log.clear();

    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (log >= 0) {
      posix_spawn_file_actions_adddup2(&actions, log, 1);
      posix_spawn_file_actions_adddup2(&actions, log, 2);
    }
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    if (log >= 0) close(log);
    if (spawned != 0) {
      close(ready[0]);
      return Failed("cannot start " + program + ": " + std::strerror(spawned));
    }
    m_Pid = pid;

    std::string line, error;
    bool done = false;
    while (!done) {
      pollfd fd{ready[0], POLLIN, 0};
      const int polled = poll(&fd, 1, kStartBoundMs);
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) {
        error = program + " was not ready within " + std::to_string(kStartBoundMs / 1000) + " s";
        break;
      }
      char buffer[256];
      const ssize_t got = read(ready[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // closed: the server ended without a whole line
      for (ssize_t i = 0; i < got && !done; ++i) {
        if (buffer[i] == '\n') done = true;
        else line += buffer[i];
      }
    }
    close(ready[0]);
    if (!done || line.empty()) return Failed(error.empty() ? program + " ended without telling it was ready" : error);
    m_Ready = line;
    return true;
  }

  // Ends the server (SIGTERM, then waits for it).
  void Stop() {
    if (m_Pid > 0) {
      kill(m_Pid, SIGTERM);
      int status = 0;
      while (waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {
      }
      m_Pid = -1;
    }
    if (!m_Log.empty()) std::remove(m_Log.c_str());
    m_Log.clear();
  }

  // Stops the server and makes `reason` (with what the server said) the error; false.
  bool Failed(const std::string &reason) {
    std::string said;
    if (!m_Log.empty()) {
      if (FILE *f = std::fopen(m_Log.c_str(), "r")) {
        char text[512];
        while (std::fgets(text, sizeof text, f) && said.size() < 4000) said += text;
        std::fclose(f);
      }
    }
    Stop();
    m_Ready.clear();
    m_Error = said.empty() ? reason : reason + "; it said:\n" + said;
    return false;
  }

  bool Running() const { return m_Pid > 0; }
  pid_t Pid() const { return m_Pid; }
  const std::string &ReadyLine() const { return m_Ready; }
  const std::string &Error() const { return m_Error; }

  // The first executable of that name on PATH; empty when there is none.
  static std::string FindProgram(const std::string &name) {
    const char *path = std::getenv("PATH");
    const std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::string dir = dirs.substr(start, end - start);
      if (dir.empty()) dir = ".";
      const std::string candidate = dir + "/" + name;
      struct stat st {};
      if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
        return candidate;
      start = end + 1;
    }
    return "";
  }

 private:
  // How long a server that neither gets ready nor fails may take: a bound for a broken machine, not a wait.
  static constexpr int kStartBoundMs = 60000;

  pid_t m_Pid = -1;
  std::string m_Log, m_Ready, m_Error;
};
