// The session's power form: the display's power through X11 DPMS (Dpms.cpp), sleep and idle inhibits through the login
// manager (org.freedesktop.login1) on the system bus. No command line is ever built or run.
#include "Dpms.h"
#include <dbus/dbus.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "fernmoor_power.h"

namespace fernmoor::platform {

namespace {

// Sends the request on the shared system bus connection and blocks for the answer, at most 5000
// ms. The request is released on every path, so callers must not touch it afterwards; a reply that
// is returned is theirs to unref. An error reply from the login manager also comes back as null.
DBusMessage *CallLogin1(const char *method, DBusMessage *request) {
  DBusError error;
  dbus_error_init(&error);
  DBusConnection *bus = dbus_bus_get(DBUS_BUS_SYSTEM, &error);
  if (!bus) {
    dbus_error_free(&error);
    dbus_message_unref(request);
    return nullptr;
  }
  DBusMessage *reply = dbus_connection_send_with_reply_and_block(bus, request, 5000, &error);
  dbus_message_unref(request);
  dbus_connection_unref(bus);
  (void)method;
  if (!reply) dbus_error_free(&error);
  return reply;
}

DBusMessage *Login1Method(const char *method) {
  return dbus_message_new_method_call("org.freedesktop.login1", "/org/freedesktop/login1",
                                      "org.freedesktop.login1.Manager", method);
}

// A property of the login manager as text or number (0 / empty when it cannot be read).
bool Login1Property(const char *property, std::string *text, unsigned long long *number) {
  // Properties.Get takes the interface name and then the property name, and answers with a single
  // variant that has to be entered to reach the value.
  DBusMessage *request = dbus_message_new_method_call("org.freedesktop.login1", "/org/freedesktop/login1",
                                                      "org.freedesktop.DBus.Properties", "Get");
  if (!request) return false;
  const char *interface = "org.freedesktop.login1.Manager";
  dbus_message_append_args(request, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
  DBusMessage *reply = CallLogin1("Get", request);
  if (!reply) return false;
  bool ok = false;
  DBusMessageIter iter, variant;
  if (dbus_message_iter_init(reply, &iter) && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
    dbus_message_iter_recurse(&iter, &variant);
    const int type = dbus_message_iter_get_arg_type(&variant);
    if (type == DBUS_TYPE_STRING && text) {
      // The string belongs to the reply, so it is copied out before the reply is released.
      const char *value = nullptr;
      dbus_message_iter_get_basic(&variant, &value);
      *text = value ? value : "";
      ok = true;
    } else if (type == DBUS_TYPE_UINT64 && number) {
      dbus_uint64_t value = 0;
      dbus_message_iter_get_basic(&variant, &value);
      *number = value;
      ok = true;
    }
  }
  dbus_message_unref(reply);
  return ok;
}

// Two locks split the state: m_lock covers the display and the inhibit descriptor, m_watchLock the
// sleep watch, so polling for sleep changes does not wait behind a slow inhibit call.
class SessionPowerControl final : public PowerControl {
 public:
  ~SessionPowerControl() override {
    // The login manager holds an inhibit for as long as its descriptor is open, so closing it ends
    // the inhibit.
    if (m_inhibitFd >= 0) close(m_inhibitFd);
    if (m_watch) {
      dbus_connection_close(m_watch);
      dbus_connection_unref(m_watch);
    }
  }

  // The login manager's PrepareForSleep signal (true before sleep, false after waking), read without waiting
  // from a connection of our own; a session without a system bus tells nothing.
  std::vector<SleepChange> TakeSleepChanges() override {
    std::lock_guard<std::mutex> lock(m_watchLock);
    if (!m_watchTried) {
      // Set before the attempt, so that a failed connection is not tried again on each poll.
      m_watchTried = true;
      m_watch = WatchSleep();
    }
    std::vector<SleepChange> changes;
    if (!m_watch) return changes;
    // A zero time-out moves whatever bytes are ready and returns at once; the loop below then
    // empties the queue.
    dbus_connection_read_write(m_watch, 0);
    while (DBusMessage *message = dbus_connection_pop_message(m_watch)) {
      dbus_bool_t starting = FALSE;
      // The bus sends other messages on this connection too, such as NameAcquired; they are
      // dropped here.
      if (dbus_message_is_signal(message, "org.freedesktop.login1.Manager", "PrepareForSleep") &&
          dbus_message_get_args(message, nullptr, DBUS_TYPE_BOOLEAN, &starting, DBUS_TYPE_INVALID))
        changes.push_back(starting ? SleepChange::Suspending : SleepChange::Resumed);
      dbus_message_unref(message);
    }
    // The connection is already closed at this point, so only the reference is given up.
    // m_watchTried stays true: later calls return an empty list and do not reconnect.
    if (!dbus_connection_get_is_connected(m_watch)) {
      dbus_connection_unref(m_watch);
      m_watch = nullptr;
    }
    return changes;
  }

  bool TurnMonitorOff() override {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_display.SetMonitor(false);
  }
  bool TurnMonitorOn() override {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_display.SetMonitor(true);
  }

  bool MonitorIsOn() override {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_display.MonitorIsOn();
  }

  bool Suspend(bool hibernate) override {
    DBusMessage *request = Login1Method(hibernate ? "Hibernate" : "Suspend");
    if (!request) return false;
    // Not interactive: the login manager refuses when authorisation would need a prompt, and that
    // refusal returns false.
    dbus_bool_t interactive = FALSE;
    dbus_message_append_args(request, DBUS_TYPE_BOOLEAN, &interactive, DBUS_TYPE_INVALID);
    DBusMessage *reply = CallLogin1("Suspend", request);
    if (!reply) return false;
    dbus_message_unref(reply);
    return true;
  }

  bool InhibitIdle(bool display, bool system) override {
    std::lock_guard<std::mutex> lock(m_lock);
    // The old inhibit is released before a new one is requested, so if the request fails none is
    // held.
    if (m_inhibitFd >= 0) {
      close(m_inhibitFd);
      m_inhibitFd = -1;
    }
    // With both arguments false the call is only a release, which succeeds even if nothing was
    // held.
    if (!display && !system) return true;
    DBusMessage *request = Login1Method("Inhibit");
    if (!request) return false;
    // The display request covers sleep as well: (true, false) asks for "idle:sleep", (false, true)
    // for "sleep".
    const char *what = display ? "idle:sleep" : "sleep";
    const char *who = "Fernmoor 3D Screensaver";
    const char *why = "The show is running";
    const char *mode = "block";
    dbus_message_append_args(request, DBUS_TYPE_STRING, &what, DBUS_TYPE_STRING, &who, DBUS_TYPE_STRING, &why,
                             DBUS_TYPE_STRING, &mode, DBUS_TYPE_INVALID);
    DBusMessage *reply = CallLogin1("Inhibit", request);
    if (!reply) return false;
    DBusError error;
    dbus_error_init(&error);
    int fd = -1;
    const bool ok = dbus_message_get_args(reply, &error, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID);
    dbus_message_unref(reply);
    dbus_error_free(&error);
    // libdbus hands out a duplicate of the descriptor, so it outlives the reply and is ours to
    // close.
    if (ok) m_inhibitFd = fd;
    return ok;
  }

  PowerTimeouts Timeouts() override {
    PowerTimeouts t;
    {
      // The lock covers just the display query; the login manager calls below may block for
      // seconds and do not need it.
      std::lock_guard<std::mutex> lock(m_lock);
      t.monitorOff = m_display.MonitorTimeout();
    }
    std::string action;
    unsigned long long usec = 0;
    // Other idle actions, such as "ignore" or "lock", leave the suspend time-out at its default.
    // The time is in microseconds: 1800000000 becomes 1800 seconds, and anything under a second
    // becomes 0.
    if (Login1Property("IdleAction", &action, nullptr) && (action == "suspend" || action == "hibernate" ||
                                                         action == "hybrid-sleep" || action == "suspend-then-hibernate") &&
        Login1Property("IdleActionUSec", nullptr, &usec))
      t.suspend = static_cast<DWORD>(usec / 1000000ull);
    return t;
  }

 private:
  static DBusConnection *WatchSleep() {
    DBusError error;
    dbus_error_init(&error);
    // Private, because popping messages from the shared connection would take those meant for its
    // other users. A private connection must be closed before its last reference is dropped.
    DBusConnection *bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    if (!bus) {
      dbus_error_free(&error);
      return nullptr;
    }
    // libdbus by default ends the process when a bus connection is lost; here only the watch is to
    // end.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    // Only the login manager's own name may tell it: the bus matches the sender.
    dbus_bus_add_match(bus,
                       "type='signal',sender='org.freedesktop.login1',path='/org/freedesktop/login1',"
                       "interface='org.freedesktop.login1.Manager',member='PrepareForSleep'",
                       &error);
    // Passing an error to the match call makes it wait for the bus's answer, so a rejected rule
    // shows up here.
    if (dbus_error_is_set(&error)) {
      dbus_error_free(&error);
      dbus_connection_close(bus);
      dbus_connection_unref(bus);
      return nullptr;
    }
    return bus;
  }

  std::mutex m_lock;
  DpmsDisplay m_display;
  int m_inhibitFd = -1;
  std::mutex m_watchLock;
  bool m_watchTried = false;
  DBusConnection *m_watch = nullptr;
};

}  // namespace

std::shared_ptr<PowerControl> MakeSessionPowerControl() { return std::make_shared<SessionPowerControl>(); }

}  // namespace fernmoor::platform
