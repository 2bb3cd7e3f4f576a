// The power interface's choice and recording form, and the kernel's power calls over it: the power-supply class
// for the status, the monitor device "\\.\LCD", execution-state requests as idle inhibits.
#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "fernmoor_power.h"
#include "internal.h"
#include "kernel_object.h"
#include "winbase.h"

namespace fernmoor::platform {

// The log, the canned answer and the pretend monitor live in one block, and the methods below take
// its lock for their whole body, so a request and its effect on the monitor appear together to
// other threads. Nothing here may call another of these methods while holding the lock, because
// std::mutex is not recursive.
struct RecordingPowerControl::State {
  std::mutex lock;
  std::vector<PowerRequest> requests;
  bool succeed = true;
  bool monitorOn = true;
  PowerTimeouts timeouts;
  std::vector<SleepChange> sleepChanges;
};

std::shared_ptr<RecordingPowerControl::State> RecordingPowerControl::MakeState() { return std::make_shared<State>(); }

// The request is logged before the answer is looked at, so a refused one still shows up in
// Requests(). The monitor state moves only on success: after SetAnswer(false) this adds
// MonitorOff, returns false and leaves MonitorIsOn() as it was.
bool RecordingPowerControl::TurnMonitorOff() {
  std::lock_guard<std::mutex> lock(m_state->lock);
  m_state->requests.push_back(PowerRequest::MonitorOff);
  if (m_state->succeed) m_state->monitorOn = false;
  return m_state->succeed;
}
bool RecordingPowerControl::TurnMonitorOn() {
  std::lock_guard<std::mutex> lock(m_state->lock);
  m_state->requests.push_back(PowerRequest::MonitorOn);
  if (m_state->succeed) m_state->monitorOn = true;
  return m_state->succeed;
}
bool RecordingPowerControl::MonitorIsOn() {
  std::lock_guard<std::mutex> lock(m_state->lock);
  return m_state->monitorOn;
}
bool RecordingPowerControl::Suspend(bool hibernate) {
  std::lock_guard<std::mutex> lock(m_state->lock);
  m_state->requests.push_back(hibernate ? PowerRequest::Hibernate : PowerRequest::Suspend);
  return m_state->succeed;
}
bool RecordingPowerControl::InhibitIdle(bool display, bool system) {
  std::lock_guard<std::mutex> lock(m_state->lock);
  // One call logs one entry, and display wins over system: (true, true) gives InhibitDisplay,
  // (false, true) InhibitSystem and (false, false) InhibitNone.
  m_state->requests.push_back(display  ? PowerRequest::InhibitDisplay
                              : system ? PowerRequest::InhibitSystem
                                       : PowerRequest::InhibitNone);
  return m_state->succeed;
}
PowerTimeouts RecordingPowerControl::Timeouts() {
  std::lock_guard<std::mutex> lock(m_state->lock);
  return m_state->timeouts;
}
std::vector<PowerRequest> RecordingPowerControl::Requests() const {
  std::lock_guard<std::mutex> lock(m_state->lock);
  return m_state->requests;
}
void RecordingPowerControl::ClearRequests() {
  std::lock_guard<std::mutex> lock(m_state->lock);
  m_state->requests.clear();
}
// Governs requests made from now on; entries already logged and the monitor state stay untouched.
void RecordingPowerControl::SetAnswer(bool succeed) {
  std::lock_guard<std::mutex> lock(m_state->lock);
  m_state->succeed = succeed;
}
void RecordingPowerControl::SetTimeouts(PowerTimeouts timeouts) {
  std::lock_guard<std::mutex> lock(m_state->lock);
  m_state->timeouts = timeouts;
}
// Sets the state directly, without logging a request and whatever SetAnswer chose.
void RecordingPowerControl::SetMonitorOn(bool on) {
  std::lock_guard<std::mutex> lock(m_state->lock);
  m_state->monitorOn = on;
}
void RecordingPowerControl::TellSleep(SleepChange change) {
  std::lock_guard<std::mutex> lock(m_state->lock);
  m_state->sleepChanges.push_back(change);
}
std::vector<SleepChange> RecordingPowerControl::TakeSleepChanges() {
  std::lock_guard<std::mutex> lock(m_state->lock);
  std::vector<SleepChange> out;
  // Swapping with an empty vector hands over the changes in the order they were told and empties
  // the store under the same lock, so each change is taken once.
  out.swap(m_state->sleepChanges);
  return out;
}

namespace {

// Without a session: every request is refused, the monitor counts as on.
class NoPowerControl final : public PowerControl {
 public:
  bool TurnMonitorOff() override { return false; }
  bool TurnMonitorOn() override { return false; }
  bool MonitorIsOn() override { return true; }
  bool Suspend(bool) override { return false; }
  bool InhibitIdle(bool, bool) override { return false; }
  PowerTimeouts Timeouts() override { return {}; }
};

// Guards g_power, both the pointer itself and the decision to fill it.
std::mutex g_powerLock;
std::shared_ptr<PowerControl> g_power;

// Must be called with g_powerLock held. It does nothing once a control is set, and leaves g_power
// null unless FERNMOOR_POWER is exactly "record".
void ChooseDefault() {
  if (g_power) return;
  const char *mode = std::getenv("FERNMOOR_POWER");
  if (mode && std::strcmp(mode, "record") == 0) g_power = std::make_shared<RecordingPowerControl>();
}

}  // namespace

// Replaces whatever was there. Passing null clears the choice, so the next OfferPowerControl or
// CurrentPowerControl consults the environment again.
void SetPowerControl(std::shared_ptr<PowerControl> control) {
  std::lock_guard<std::mutex> lock(g_powerLock);
  g_power = std::move(control);
}

void OfferPowerControl(std::shared_ptr<PowerControl> control) {
  std::lock_guard<std::mutex> lock(g_powerLock);
  // Runs before the offer is considered, so that recording mode wins over an offered control; an
  // offer also never displaces one already set.
  ChooseDefault();
  if (!g_power) g_power = std::move(control);
}

std::shared_ptr<PowerControl> CurrentPowerControl() {
  std::lock_guard<std::mutex> lock(g_powerLock);
  ChooseDefault();
  if (g_power) return g_power;
  // The refusing control is returned but not stored in g_power; storing it would make a later
  // OfferPowerControl find the place taken.
  static const auto none = std::make_shared<NoPowerControl>();
  return none;
}

// Null when the control in force is of another type, so callers must check the result.
std::shared_ptr<RecordingPowerControl> RecordingPower() {
  return std::dynamic_pointer_cast<RecordingPowerControl>(CurrentPowerControl());
}

}  // namespace fernmoor::platform

using namespace fernmoor::platform;

namespace {

// A file that is missing or cannot be read gives an empty string, which the callers treat as "not
// told".
std::string ReadLine(const std::string &path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The monitor device: a handle whose power state is the monitor's.
class MonitorDevice final : public fernmoor::base::KernelObject {
 public:
  // Never signalled: the object serves as a type tag that GetDevicePowerState recognises by its
  // cast.
  bool Signalled() const override { return false; }
};

}  // namespace

BOOL GetSystemPowerStatus(LPSYSTEM_POWER_STATUS status) {
  if (!status) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string dir = "/sys/class/power_supply";
  if (const char *env = std::getenv("FERNMOOR_POWER_SUPPLY_DIR"); env && *env) dir = env;
  *status = SYSTEM_POWER_STATUS{AC_LINE_UNKNOWN, BATTERY_FLAG_UNKNOWN, BATTERY_PERCENTAGE_UNKNOWN, 0,
                                BATTERY_LIFE_UNKNOWN, BATTERY_LIFE_UNKNOWN};
  DIR *d = opendir(dir.c_str());
  if (!d) return TRUE;  // no power-supply class: everything unknown, as on a machine that cannot tell
  bool mains = false, mainsOnline = false, battery = false;
  int capacity = -1;
  std::string batteryStatus;
  while (dirent *entry = readdir(d)) {
    if (entry->d_name[0] == '.') continue;
    const std::string base = dir + "/" + entry->d_name + "/";
    const std::string type = ReadLine(base + "type");
    if (type == "Mains" || type == "USB") {
      mains = true;
      // One supply that is online is enough, whatever the order of the entries; a second,
      // unplugged one cannot reset it.
      mainsOnline = mainsOnline || ReadLine(base + "online") == "1";
    } else if (type == "Battery" && ReadLine(base + "scope") != "Device") {
      battery = true;
      const std::string cap = ReadLine(base + "capacity");
      if (!cap.empty()) capacity = std::atoi(cap.c_str());
      batteryStatus = ReadLine(base + "status");
    }
  }
  closedir(d);
  // A mains entry decides the line status alone. With only a battery it is inferred: "Discharging"
  // means offline, while "Charging", "Full" or an unreadable status means online.
  if (mains) status->ACLineStatus = mainsOnline ? AC_LINE_ONLINE : AC_LINE_OFFLINE;
  else if (battery) status->ACLineStatus = batteryStatus == "Discharging" ? AC_LINE_OFFLINE : AC_LINE_ONLINE;
  if (!battery) {
    status->BatteryFlag = BATTERY_FLAG_NO_BATTERY;
    if (!mains) status->ACLineStatus = AC_LINE_ONLINE;  // a machine without either runs on the mains
    return TRUE;
  }
  // A capacity that was not read stays -1 and leaves percentage and flag unknown. Otherwise 80
  // gives HIGH, 50 gives 0, 20 gives LOW and 3 gives CRITICAL. The edges 66 and 33 both give 0,
  // and 5 is still LOW; the test for CRITICAL must come before the one for LOW, which would also
  // match 3.
  if (capacity >= 0 && capacity <= 100) {
    status->BatteryLifePercent = static_cast<BYTE>(capacity);
    status->BatteryFlag = capacity > 66 ? BATTERY_FLAG_HIGH : capacity < 5 ? BATTERY_FLAG_CRITICAL
                                          : capacity < 33 ? BATTERY_FLAG_LOW : 0;
  }
  if (batteryStatus == "Charging") status->BatteryFlag = static_cast<BYTE>(status->BatteryFlag | BATTERY_FLAG_CHARGING);
  return TRUE;
}

BOOL SetSystemPowerState(BOOL suspend, BOOL) {
  // The argument is inverted because Suspend takes "hibernate": suspend == FALSE asks for
  // hibernation.
  if (CurrentPowerControl()->Suspend(suspend == FALSE)) return TRUE;
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags) {
  // Held across InhibitIdle as well, so that the inhibit last requested and the remembered flags
  // come from the same call when threads race. The remembered value is one for the whole process.
  static std::mutex lock;
  static EXECUTION_STATE current = ES_CONTINUOUS;
  std::lock_guard<std::mutex> guard(lock);
  const EXECUTION_STATE previous = current;
  if (flags & ES_CONTINUOUS) {
    const bool display = (flags & ES_DISPLAY_REQUIRED) != 0;
    const bool system = (flags & ES_SYSTEM_REQUIRED) != 0;
    // ES_CONTINUOUS alone passes (false, false), which withdraws the earlier inhibits. The flags
    // are remembered even when the control refuses.
    CurrentPowerControl()->InhibitIdle(display, system);
    current = flags;
  }
  return previous;
}

HANDLE fernmoor::base::OpenMonitorDevice() { return fernmoor::base::MakeHandle(new MonitorDevice()); }

BOOL GetDevicePowerState(HANDLE device, BOOL *on) {
  fernmoor::base::KernelObject *object = fernmoor::base::RefHandle(device);
  if (!object) return FALSE;
  // The type is tested while the reference from RefHandle is still held, and only the resulting
  // bool is used after Unref, since the object may be gone by then. Unref comes before the
  // argument check so that the failing path releases it too.
  const bool monitor = dynamic_cast<MonitorDevice *>(object) != nullptr;
  object->Unref();
  if (!monitor || !on) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *on = CurrentPowerControl()->MonitorIsOn() ? TRUE : FALSE;
  return TRUE;
}
