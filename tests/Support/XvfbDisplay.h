// An X server of the test's own: Xvfb on a free display, ready when this returns, stopped by its process id.
//
//   XvfbDisplay display;                       // or XvfbDisplay display({1280, 720});
//   if (!display.Started()) GTEST_SKIP() << display.Error();   // or FERNMOOR_REQUIRE_XVFB(display);
//   setenv("DISPLAY", display.Name().c_str(), 1);
//
// Xvfb picks the first free display number itself (its lock files make that safe while other builds run
// tests) and writes the number to a pipe once it accepts connections; the fixture reads that pipe and connects
// to the display's socket once, so nothing waits on the clock. A server that is not installed is a skip; one that
// is installed and fails to start is a failure with its own messages. Uses no X11 header: the Windows-named
// headers clash with Xlib's names.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// Skips the test where Xvfb is not installed and fails it where Xvfb does not start.
#define FERNMOOR_REQUIRE_XVFB(display)                                 \
  do {                                                                 \
    if ((display).Missing()) GTEST_SKIP() << (display).Error();        \
    ASSERT_TRUE((display).Started()) << (display).Error();             \
  } while (false)

// The server's one screen.
struct XvfbScreen {
  int width = 1280;
  int height = 720;
  int depth = 24;
};

class XvfbDisplay {
 public:

  // `program` is the server's name on PATH (another name only for the fixture's own tests).
  explicit XvfbDisplay(XvfbScreen screen = {}, const std::string &program = "Xvfb") {
    m_Program = FindProgram(program);
    if (m_Program.empty()) {
      m_Missing = true;
      m_Error = program + " is not installed (Debian package xvfb): the test needs an X server of its own";
      return;
    }
    Start(screen);
  }
  ~XvfbDisplay() { Stop(); }
  XvfbDisplay(const XvfbDisplay &) = delete;
  XvfbDisplay &operator=(const XvfbDisplay &) = delete;

  bool Started() const { return m_Pid > 0 && m_Number >= 0; }
  bool Missing() const { return m_Missing; }
  const std::string &Error() const { return m_Error; }
  // ":N", for DISPLAY.
  std::string Name() const { return ":" + std::to_string(m_Number); }
  int Number() const { return m_Number; }
  pid_t Pid() const { return m_Pid; }

  // Ends the server (SIGTERM, then waits for it); it removes its socket and lock file itself.
  void Stop() {
    if (m_Pid <= 0) return;
    kill(m_Pid, SIGTERM);
    int status = 0;
    while (waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_Pid = -1;
    if (!m_Log.empty()) std::remove(m_Log.c_str());
  }

  // The first executable of that name on PATH; empty when there is none.
  static std::string FindProgram(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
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
  // How long a server that neither starts nor fails may take: a bound for a broken machine, not a wait.
  static constexpr int kStartBoundMs = 60000;

  void Start(const XvfbScreen &screen) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
      m_Error = std::string("cannot make a pipe for Xvfb: ") + std::strerror(errno);
      return;
    }
    const char *tmp = std::getenv("TMPDIR");
    m_Log = std::string(tmp && *tmp ? tmp : "/tmp") + "/fernmoor-xvfb-XXXXXX";
    const int log = mkstemp(m_Log.data());
    if (log < 0) m_Log.clear();

    const std::string size =
        std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x" + std::to_string(screen.depth);
    // With no display named, the server takes the first free number and writes it to descriptor 3 once it
    // accepts connections.
    std::vector<std::string> args = {m_Program, "-displayfd", "3", "-screen", "0", size, "-nolisten", "tcp",
                                     "-noreset"};
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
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
    const int spawned = posix_spawn(&pid, m_Program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    if (log >= 0) close(log);
    if (spawned != 0) {
      close(ready[0]);
      m_Error = "cannot start " + m_Program + ": " + std::strerror(spawned);
      return;
    }
    m_Pid = pid;

    std::string number;
    bool done = false;
    while (!done) {
      pollfd fd{ready[0], POLLIN, 0};
      const int polled = poll(&fd, 1, kStartBoundMs);
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) {
        m_Error = "Xvfb did not start within " + std::to_string(kStartBoundMs / 1000) + " s";
        break;
      }
      char buffer[16];
      const ssize_t got = read(ready[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // closed: the server ended, or it wrote all it will
      for (ssize_t i = 0; i < got; ++i) {
        if (buffer[i] == '\n') done = true;
        else if (!done) number += buffer[i];
      }
    }
    close(ready[0]);
    if (!done || number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      if (m_Error.empty()) m_Error = "Xvfb ended without taking a display";
      Fail();
      return;
    }
    m_Number = std::atoi(number.c_str());
    if (!SocketAnswers()) {
      m_Error = "Xvfb took display " + Name() + " but its socket does not answer";
      m_Number = -1;
      Fail();
    }
  }

  bool SocketAnswers() const {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(m_Number);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const bool connected = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return connected;
  }

  // Stops what was started and adds the server's own messages to the error.
  void Fail() {
    Stop();
    std::string text;
    if (!m_Log.empty()) {
      if (FILE *f = std::fopen(m_Log.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, f) && text.size() < 4000) text += line;
        std::fclose(f);
      }
    }
    if (!text.empty()) m_Error += "; Xvfb said:\n" + text;
  }

  std::string m_Program, m_Error, m_Log;
  bool m_Missing = false;
  pid_t m_Pid = -1;
  int m_Number = -1;
};
