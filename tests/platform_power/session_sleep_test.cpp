// The session's power form hears the machine's sleep and wake from the login manager's PrepareForSleep signal,
// on a bus the test starts (as the system bus), and only from the login manager's own name.
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "Support/PrivateBus.h"
#include "fernmoor_power.h"

namespace fernmoor::platform {
std::shared_ptr<PowerControl> MakeSessionPowerControl();
}

using namespace fernmoor::platform;

namespace {

// A connection of the test's own to the bus, closed when the test ends.
class Peer {
 public:
  explicit Peer(const std::string &address) {
    DBusError error;
    dbus_error_init(&error);
    m_bus = dbus_connection_open_private(address.c_str(), &error);
    if (m_bus && !dbus_bus_register(m_bus, &error)) {
      dbus_connection_close(m_bus);
      dbus_connection_unref(m_bus);
      m_bus = nullptr;
    }
    dbus_error_free(&error);
    if (m_bus) dbus_connection_set_exit_on_disconnect(m_bus, FALSE);
  }
  ~Peer() {
    if (!m_bus) return;
    dbus_connection_close(m_bus);
    dbus_connection_unref(m_bus);
  }
  bool Connected() const { return m_bus != nullptr; }
  bool TakeName(const char *name) {
    return dbus_bus_request_name(m_bus, name, DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr) ==
           DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
  }
  // Sends PrepareForSleep and returns once the bus has routed it: a call to the bus answers only after every
  // earlier message of this connection.
  void SignalSleep(bool starting) {
    DBusMessage *signal =
        dbus_message_new_signal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
    dbus_bool_t value = starting ? TRUE : FALSE;
    dbus_message_append_args(signal, DBUS_TYPE_BOOLEAN, &value, DBUS_TYPE_INVALID);
    dbus_connection_send(m_bus, signal, nullptr);
    dbus_message_unref(signal);
    DBusMessage *ping = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus", "GetId");
    DBusMessage *reply = dbus_connection_send_with_reply_and_block(m_bus, ping, DBUS_TIMEOUT_INFINITE, nullptr);
    dbus_message_unref(ping);
    if (reply) dbus_message_unref(reply);
  }

 private:
  DBusConnection *m_bus = nullptr;
};

class SessionSleep : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }
};

TEST_F(SessionSleep, TheLoginManagersSignalTellsSleepAndWakeInOrder) {
  PrivateBus bus;
  FERNMOOR_REQUIRE_SERVER(bus);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.Address().c_str(), 1);
  auto control = MakeSessionPowerControl();
  // The first look subscribes; nothing was told yet.
  EXPECT_TRUE(control->TakeSleepChanges().empty());

  // Someone else's PrepareForSleep is not the login manager's: the bus does not pass it on.
  Peer impostor(bus.Address());
  ASSERT_TRUE(impostor.Connected());
  impostor.SignalSleep(true);

  Peer manager(bus.Address());
  ASSERT_TRUE(manager.Connected());
  ASSERT_TRUE(manager.TakeName("org.freedesktop.login1"));
  manager.SignalSleep(true);
  manager.SignalSleep(false);

  // Routed already; it reaches our connection without any clock: look until both are read.
  std::vector<SleepChange> told;
  while (told.size() < 2) {
    for (SleepChange change : control->TakeSleepChanges()) told.push_back(change);
    if (told.size() < 2) std::this_thread::yield();
  }
  EXPECT_EQ(told, (std::vector<SleepChange>{SleepChange::Suspending, SleepChange::Resumed}));
  EXPECT_TRUE(control->TakeSleepChanges().empty()) << "each is told once";
}

TEST_F(SessionSleep, WithoutASystemBusNothingIsTold) {
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/fernmoor-no-bus", 1);
  auto control = MakeSessionPowerControl();
  EXPECT_TRUE(control->TakeSleepChanges().empty());
  EXPECT_TRUE(control->TakeSleepChanges().empty());
}

}  // namespace
