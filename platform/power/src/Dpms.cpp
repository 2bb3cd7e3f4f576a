/*
 * Reads and sets the monitor's DPMS state over an X connection opened on first use. The three
 * public calls go through Get, which tries once and keeps the outcome, so a failed first try is
 * final for the object. No lock is taken here, so callers must serialise their calls.
 */
#include "Dpms.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <cstdlib>
#include <initializer_list>

namespace fernmoor::platform {

DpmsDisplay::~DpmsDisplay() {
  if (m_display) XCloseDisplay(static_cast<Display *>(m_display));
}

void *DpmsDisplay::Get() {
  if (!m_tried) {
    m_tried = true;
    const char *name = std::getenv("DISPLAY");
    Display *d = name && *name ? XOpenDisplay(name) : nullptr;
    int event = 0, error = 0;
    if (d && !DPMSQueryExtension(d, &event, &error)) {
      XCloseDisplay(d);
      d = nullptr;
    }
    m_display = d;
  }
  return m_display;
}

bool DpmsDisplay::MonitorIsOn() {
  auto *d = static_cast<Display *>(Get());
  if (!d) return true;
  CARD16 level = DPMSModeOn;
  BOOL enabled = False;
  if (!DPMSInfo(d, &level, &enabled) || !enabled) return true;
  return level == DPMSModeOn;
}

bool DpmsDisplay::SetMonitor(bool on) {
  auto *d = static_cast<Display *>(Get());
  if (!d) return false;
  CARD16 level = 0;
  BOOL enabled = False;
  if (!DPMSInfo(d, &level, &enabled)) return false;
  // A level can be forced only while DPMS is enabled; it is left enabled afterwards.
  if (!enabled) DPMSEnable(d);
  const bool ok = DPMSForceLevel(d, on ? DPMSModeOn : DPMSModeOff) != 0;
  XFlush(d);
  return ok;
}

unsigned DpmsDisplay::MonitorTimeout() {
  auto *d = static_cast<Display *>(Get());
  if (!d) return 0;
  CARD16 level = 0;
  BOOL enabled = False;
  CARD16 standby = 0, suspend = 0, off = 0;
  if (!DPMSInfo(d, &level, &enabled) || !enabled || !DPMSGetTimeouts(d, &standby, &suspend, &off)) return 0;
  unsigned best = 0;
  // Zero marks a disabled step and is skipped: 600, 0 and 900 give 600.
  for (CARD16 v : {standby, suspend, off})
    if (v != 0 && (best == 0 || v < best)) best = v;
  return best;
}

}  // namespace fernmoor::platform
