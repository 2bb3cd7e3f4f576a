// An X server of the test's own: Xvfb on a free display, ready when this returns, stopped by its process id.
//
//   XvfbDisplay display;                       // or XvfbDisplay display({1280, 720});
//   FERNMOOR_REQUIRE_XVFB(display);            // skips where Xvfb is not installed, fails where it does not start
//   setenv("DISPLAY", display.Name().c_str(), 1);
//
// Xvfb picks the first free display number itself (its lock files make that safe while other builds run
// tests) and writes the number to a pipe once it accepts connections; the fixture reads that pipe and connects
// to the display's socket once, so nothing waits on the clock. Uses no X11 header: the Windows-named headers
// clash with Xlib's names.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ServerProcess.h"

// Skips the test where Xvfb is not installed and fails it where Xvfb does not start.
#define FERNMOOR_REQUIRE_XVFB(display) FERNMOOR_REQUIRE_SERVER(display)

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
    const std::string path = ServerProcess::FindProgram(program);
    if (path.empty()) {
      m_Missing = true;
      m_Error = program + " is not installed (Debian package xvfb): the test needs an X server of its own";
      return;
    }
    const std::string size =
        std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x" + std::to_string(screen.depth);
    // With no display named, the server takes the first free number and writes it to descriptor 3 once it
    // accepts connections.
    if (!m_Server.Start(path, {"-displayfd", "3", "-screen", "0", size, "-nolisten", "tcp", "-noreset"})) {
      m_Error = m_Server.Error();
      return;
    }
    const std::string &line = m_Server.ReadyLine();
    if (line.find_first_not_of("0123456789") != std::string::npos) {
      m_Server.Failed("Xvfb told no display number but \"" + line + "\"");
      m_Error = m_Server.Error();
      return;
    }
    m_Number = std::atoi(line.c_str());
    if (!SocketAnswers()) {
      m_Server.Failed("Xvfb took display " + Name() + " but its socket does not answer");
      m_Error = m_Server.Error();
      m_Number = -1;
    }
  }
  XvfbDisplay(const XvfbDisplay &) = delete;
  XvfbDisplay &operator=(const XvfbDisplay &) = delete;

  bool Started() const { return m_Server.Running() && m_Number >= 0; }
  bool Missing() const { return m_Missing; }
  const std::string &Error() const { return m_Error; }
  // ":N", for DISPLAY.
  std::string Name() const { return ":" + std::to_string(m_Number); }
  int Number() const { return m_Number; }
  pid_t Pid() const { return m_Server.Pid(); }
  // Ends the server; it removes its socket and lock file itself.
  void Stop() { m_Server.Stop(); }

 private:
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

  ServerProcess m_Server;
  std::string m_Error;
  bool m_Missing = false;
  int m_Number = -1;
};
