// A D-Bus message bus of the test's own (dbus-daemon with the session bus's rules, on a socket in a private
// directory), ready when this returns, stopped by its process id. Point a program at it with
// DBUS_SYSTEM_BUS_ADDRESS or DBUS_SESSION_BUS_ADDRESS set to Address().
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "ServerProcess.h"

class PrivateBus {
 public:
  PrivateBus() {
    const std::string path = ServerProcess::FindProgram("dbus-daemon");
    if (path.empty()) {
      m_Missing = true;
      m_Error = "dbus-daemon is not installed (Debian package dbus-daemon): the test needs a bus of its own";
      return;
    }
    const char *tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/fernmoor-bus-XXXXXX";
    if (!mkdtemp(dir.data())) {
      m_Error = "cannot make a directory for the bus";
      return;
    }
    m_Dir = dir;
    if (!m_Server.Start(path, {"--session", "--nofork", "--nopidfile", "--nosyslog", "--address=unix:dir=" + m_Dir,
                               "--print-address=3"}))
      m_Error = m_Server.Error();
  }
  ~PrivateBus() {
    m_Server.Stop();
    std::error_code ignored;
    if (!m_Dir.empty()) std::filesystem::remove_all(m_Dir, ignored);
  }
  PrivateBus(const PrivateBus &) = delete;
  PrivateBus &operator=(const PrivateBus &) = delete;

  bool Started() const { return m_Server.Running(); }
  bool Missing() const { return m_Missing; }
  const std::string &Error() const { return m_Error; }
  // The bus's address, as dbus-daemon printed it.
  const std::string &Address() const { return m_Server.ReadyLine(); }

 private:
  ServerProcess m_Server;
  std::string m_Dir, m_Error;
  bool m_Missing = false;
};
