// The platform's own power interface (not a Windows interface): what turns the monitor off or on, suspends the
// machine and keeps the session awake. The session's form (the power family) asks the display server and the
// login manager; the recording form only records, so tests never turn off or suspend the machine they run on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "wintypes.h"

namespace fernmoor::platform {

// The machine going to sleep or back from it, as the session tells it.
enum class SleepChange { Suspending, Resumed };

// Idle time-outs of the session in seconds (0: never).
struct PowerTimeouts {
  DWORD monitorOff = 0;  // the display goes off (X11 DPMS "off", else the screen-saver time-out)
  DWORD suspend = 0;     // the machine sleeps
};

class PowerControl {
 public:
  virtual ~PowerControl() = default;
  virtual bool TurnMonitorOff() = 0;
  virtual bool TurnMonitorOn() = 0;
  // Monitor state; true when it cannot be known.
  virtual bool MonitorIsOn() = 0;
  virtual bool Suspend(bool hibernate) = 0;
  // Holds (or with both false lets go of) an inhibit of the display's or the system's idle action.
  virtual bool InhibitIdle(bool display, bool system) = 0;
  virtual PowerTimeouts Timeouts() = 0;
  // The sleep changes told since the last call, oldest first (the message pump asks).
  virtual std::vector<SleepChange> TakeSleepChanges() { return {}; }
};

// What the recording form was asked, in order.
enum class PowerRequest { MonitorOff, MonitorOn, Suspend, Hibernate, InhibitDisplay, InhibitSystem, InhibitNone };

class RecordingPowerControl final : public PowerControl {
 public:
  bool TurnMonitorOff() override;
  bool TurnMonitorOn() override;
  bool MonitorIsOn() override;
  bool Suspend(bool hibernate) override;
  bool InhibitIdle(bool display, bool system) override;
  PowerTimeouts Timeouts() override;
  std::vector<SleepChange> TakeSleepChanges() override;

  std::vector<PowerRequest> Requests() const;
  void ClearRequests();
  // What the next requests answer, the time-outs reported and the monitor's state.
  void SetAnswer(bool succeed);
  void SetTimeouts(PowerTimeouts timeouts);
  void SetMonitorOn(bool on);
  // As the session would tell the machine's sleep.
  void TellSleep(SleepChange change);

 private:
  struct State;
  std::shared_ptr<State> m_state = MakeState();
  static std::shared_ptr<State> MakeState();
};

// The form in use. Until one is set: the recording form when FERNMOOR_POWER is "record" (every test sets it),
// else the session's form once the window family installs it, else a form that refuses every request.
void SetPowerControl(std::shared_ptr<PowerControl> control);
// Installs `control` only when no form was chosen yet (the window family's call).
void OfferPowerControl(std::shared_ptr<PowerControl> control);
std::shared_ptr<PowerControl> CurrentPowerControl();
// The recording form in use, or null when another form is.
std::shared_ptr<RecordingPowerControl> RecordingPower();

}  // namespace fernmoor::platform
