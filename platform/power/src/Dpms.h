// The display's power through the X11 DPMS extension (its own file: X11's types clash with Windows' names).
#pragma once

namespace fernmoor::platform {

// One connection to the display named by DISPLAY, opened on first use; without one nothing can be done.
class DpmsDisplay {
 public:
  DpmsDisplay() = default;
  DpmsDisplay(const DpmsDisplay &) = delete;
  DpmsDisplay &operator=(const DpmsDisplay &) = delete;
  ~DpmsDisplay();
  // True when the monitor shows (also when DPMS is off or there is no display).
  bool MonitorIsOn();
  bool SetMonitor(bool on);
  // The first power-saving step's time-out in seconds (0: never, or DPMS off).
  unsigned MonitorTimeout();

 private:
  void *Get();
  void *m_display = nullptr;
  bool m_tried = false;
};

}  // namespace fernmoor::platform
