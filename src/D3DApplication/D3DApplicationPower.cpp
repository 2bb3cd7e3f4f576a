// Power management: the set-up at the end of Create, the monitor and suspend countdowns of the main
// loop, the monitor's state in wallpaper mode and user activity.
#include "D3DApplication/D3DApplication.h"

#include <powrprof.h>

#include "D3DApplication/AppClock.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"

// Wallpaper mode only watches the monitor's state and returns early. Otherwise the countdowns are
// set up from the system's timeouts, less the time the user has already been idle.
void CD3DApplication::SetupPowerManagement() {
  if (m_bWallpaperMode) {
    m_hPowerNotify = RegisterPowerSettingNotification(m_hWnd, &GUID_MONITOR_POWER_ON, DEVICE_NOTIFY_WINDOW_HANDLE);
    CLog::Print(m_hPowerNotify != nullptr ? "Register power setting notifications SUCCESSFUL\n"
                                          : "Register power setting notifications FAILED\n");
    // The device handle is the fallback for a failed registration; PollMonitorPower then asks it
    // for the state.
    if (m_hPowerNotify == nullptr) {
      m_hMonitorDevice = CreateFileA("\\\\.\\LCD", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      CLog::Print(m_hMonitorDevice == INVALID_HANDLE_VALUE ? "Get monitor device handle FAILED\n"
                                                           : "Get monitor device handle SUCCESSFUL\n");
    }
    return;
  }
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, nullptr, 0);
  // Stays 0 if the query fails, and the main loop skips the monitor check for a timeout of 0.
  int timeout = 0;
  SystemParametersInfoA(SPI_GETPOWEROFFTIMEOUT, 0, &timeout, 0);
  m_MonitorPowerOffTimeout = timeout;
  // A timeout of 600 s with 60 s idle leaves 540 s. For a timeout of 0 the idle time is not taken
  // off, so the countdown starts at 0 and not below it, which would mean expired.
  m_MonitorCountdown = static_cast<float>(timeout) - (timeout != 0 ? m_IdleSeconds : 0.0f);
  CLog::Print("PM: current idle timeout: %f\n", static_cast<double>(m_IdleSeconds));
  CLog::Print("PM: MonitorPowerOffTimeOut: %i\n", m_MonitorPowerOffTimeout);
  if (m_hMonitorPowerTimerStopEvent) CLog::Print("PM: Found m_hMonitorPowerTimerStopEvent\n");
  if (m_hMonitorPowerTimerStartEvent) CLog::Print("PM: Found m_hMonitorPowerTimerStartEvent\n");
  if (m_hMonitorPowerTimerRestartEvent) CLog::Print("PM: Found m_hMonitorPowerTimerRestartEvent\n");
  if (m_hMonitorPowerOffEvent) CLog::Print("PM: Found m_hMonitorPowerOffEvent\n");

  GLOBAL_POWER_POLICY global{};
  POWER_POLICY policy{};
  // The active power policy, when it can be read, replaces the monitor values set above. The
  // suspend timeout is set here only.
  if (GetCurrentPowerPolicies(&global, &policy)) {
    const USER_POWER_POLICY &user = policy.user;
    CLog::Print("PM: IdleAc.Action: %u\n", static_cast<unsigned>(user.IdleAc.Action));
    CLog::Print("PM: IdleDc.Action: %u\n", static_cast<unsigned>(user.IdleDc.Action));
    CLog::Print("PM: IdleAc.Flags: %u\n", static_cast<unsigned>(user.IdleAc.Flags));
    CLog::Print("PM: IdleDc.Flags: %u\n", static_cast<unsigned>(user.IdleDc.Flags));
    CLog::Print("PM: IdleAc.EventCode: %u\n", static_cast<unsigned>(user.IdleAc.EventCode));
    CLog::Print("PM: IdleDc.EventCode: %u\n", static_cast<unsigned>(user.IdleDc.EventCode));
    CLog::Print("PM: IdleTimeoutAc: %u\n", static_cast<unsigned>(user.IdleTimeoutAc));
    CLog::Print("PM: IdleTimeoutDc: %u\n", static_cast<unsigned>(user.IdleTimeoutDc));
    CLog::Print("PM: VideoTimeoutAc: %u\n", static_cast<unsigned>(user.VideoTimeoutAc));
    CLog::Print("PM: VideoTimeoutDc: %u\n", static_cast<unsigned>(user.VideoTimeoutDc));
    int monitorTimeout = static_cast<int>(user.VideoTimeoutAc);
    int suspendTimeout = static_cast<int>(user.IdleTimeoutAc);
    SYSTEM_POWER_STATUS status{};
    if (GetSystemPowerStatus(&status)) {
      CLog::Print("PM: ACLineStatus: %u\n", static_cast<unsigned>(status.ACLineStatus));
      // 0 means running on battery, which selects the Dc values. An unknown line status, or a
      // failed query, keeps the Ac values.
      if (status.ACLineStatus == 0) {
        monitorTimeout = static_cast<int>(user.VideoTimeoutDc);
        suspendTimeout = static_cast<int>(user.IdleTimeoutDc);
      }
    } else {
      CLog::Print("PM: GetSystemPowerStatus call failed! Error code: %u\n", static_cast<unsigned>(GetLastError()));
    }
    m_MonitorPowerOffTimeout = monitorTimeout;
    m_SuspendTimeout = suspendTimeout;
    m_MonitorCountdown = static_cast<float>(monitorTimeout) - (monitorTimeout != 0 ? m_IdleSeconds : 0.0f);
    m_SuspendCountdown = static_cast<float>(suspendTimeout) - (suspendTimeout != 0 ? m_IdleSeconds : 0.0f);
  } else {
    CLog::Print("PM: GetCurrentPowerPolicies call failed! Error code: %u\n", static_cast<unsigned>(GetLastError()));
  }
  // Comes last so that it overrides both sources of the monitor timeout. The suspend countdown is
  // left running.
  if (m_bDisableMonitorSleep) {
    m_MonitorPowerOffTimeout = 0;
    m_MonitorCountdown = 0.0f;
    CLog::Print("PM: Disabling monitor sleep mode\n");
  }
}

// Counts down in application time, or follows m_hMonitorPowerOffEvent where that exists, and turns
// the monitor off once the countdown is below zero.
void CD3DApplication::CheckMonitorPowerOff() {
  const double now = GetAppClock().GetAppTime();
  // The first call only sets the starting point; otherwise all the time before it would be taken
  // off at once.
  if (!m_bMonitorCheckStarted) {
    m_bMonitorCheckStarted = true;
    m_LastMonitorCheck = now;
  }
  if (m_hMonitorPowerOffEvent != nullptr) {
    // A wait of 0 ms only looks at the event. The countdown then serves as a switch: -1 when
    // signalled, 1 when not. Any other result leaves it as it was.
    const DWORD wait = WaitForSingleObject(m_hMonitorPowerOffEvent, 0);
    if (wait == WAIT_OBJECT_0) {
      m_MonitorCountdown = -1.0f;
      CLog::Print("PM: m_hMonitorPowerOffEvent is signaling\n");
    } else if (wait == WAIT_TIMEOUT) {
      m_MonitorCountdown = 1.0f;
    }
  } else {
    m_MonitorCountdown -= static_cast<float>(now - m_LastMonitorCheck);
  }
  m_LastMonitorCheck = now;
  if (!m_bMonitorOff && m_MonitorCountdown < 0.0f) TurnMonitorOff();
}

// Leaves a black picture, stops the clocks and asks Windows to switch the monitor off.
// OnUserActivity undoes this state, so a change to one of them usually needs its counterpart in
// the other.
void CD3DApplication::TurnMonitorOff() {
  CLog::Print("PM: sending SC_MONITORPOWER\n");
  // Set before any message is sent: the broadcast below also reaches this program's own MsgProc,
  // which makes the countdown negative again, and this flag keeps CheckMonitorPowerOff from a
  // second run.
  m_bMonitorOff = 1;
  if (m_pd3dDevice != nullptr) {
    m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    if (m_bMultiHead || m_AdditionalSwapChainCount > 0) CopyToSecondarySwapChains();
    IDirect3DSwapChain9 *chain = nullptr;
    if (SUCCEEDED(m_pd3dDevice->GetSwapChain(0, &chain))) {
      // With D3DPRESENT_DONOTWAIT a busy device answers at once, so the loop pauses 1 ms and tries
      // again. Success or any other error ends it.
      while (chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT) == D3DERR_WASSTILLDRAWING)
        SleepPrecise(1);
      // GetSwapChain added a reference, which must be given back.
      chain->Release();
    }
  }
  SendMessageA(m_hWnd, WM_USER, 1, 0);
  GetAppClock().Stop();
  m_pGlobalTimer->Pause();
  // The value 2 asks for the monitor to be shut off. SendNotifyMessage does not wait for other
  // threads' windows, so a hung program cannot block this call.
  SendNotifyMessageA(HWND_BROADCAST, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
  // The main loop stops rendering until OnUserActivity sets this again.
  m_bActive = 0;
  if (m_hMonitorPowerTimerStopEvent != nullptr) SetEvent(m_hMonitorPowerTimerStopEvent);
  OnMonitorPowerChange(false);
}

// Uses the system's millisecond time rather than the application clock, which TurnMonitorOff
// stops; the suspend countdown has to go on while the monitor is off.
void CD3DApplication::CheckSuspend() {
  if (m_bMonitorOff) SleepPrecise(500);
  const DWORD now = timeGetTime();
  if (!m_bSuspendCheckStarted) {
    m_bSuspendCheckStarted = true;
    m_LastSuspendCheck = now;
  }
  // Unsigned subtraction stays right when timeGetTime wraps: from 0xFFFFFFF0 to 0x10 is 32 ms,
  // taken off as 0.032 s.
  m_SuspendCountdown -= static_cast<float>(now - m_LastSuspendCheck) * 0.001f;
  m_LastSuspendCheck = now;
  if (m_SuspendCountdown >= 0.0f) return;
  m_bActive = 0;
  // Only posted, so the window closes when the loop next takes messages, after the suspend call
  // has returned. SetSystemPowerState is tried only if SetSuspendState fails.
  PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
  CLog::Print("PM: executing SetSuspendState\n");
  if (SetSuspendState(FALSE, FALSE, FALSE)) return;
  CLog::Print("PM: SetSuspendState call failed! Error code: %u\n", static_cast<unsigned>(GetLastError()));
  if (SetSystemPowerState(FALSE, FALSE)) return;
  CLog::Print("PM: SetSystemPowerState call failed! Error code: %u\n", static_cast<unsigned>(GetLastError()));
  // Not tried again on every pass.
  m_SuspendTimeout = 0;
}

// Refills both countdowns to their full timeouts. If TurnMonitorOff had run, it also makes the
// application active again and restarts both clocks; otherwise it only signals the restart event,
// if there is one.
void CD3DApplication::OnUserActivity(HWND window) {
  ++m_UserActivityCount;
  m_SuspendCountdown = static_cast<float>(m_SuspendTimeout);
  m_MonitorCountdown = static_cast<float>(m_MonitorPowerOffTimeout);
  if (m_bMonitorOff) {
    CLog::Print("PM: monitor power on\n");
    m_bActive = 1;
    m_bMonitorOff = 0;
    SendMessageA(window, WM_USER, 0, 0);
    GetAppClock().Start();
    m_pGlobalTimer->Resume();
    if (m_hMonitorPowerTimerStartEvent != nullptr) SetEvent(m_hMonitorPowerTimerStartEvent);
  } else if (m_hMonitorPowerTimerRestartEvent != nullptr) {
    SetEvent(m_hMonitorPowerTimerRestartEvent);
  }
}

// Callers compare with m_bMonitorOn first, so stopping and starting the clocks alternate.
// m_bMonitorOn holds the state the system reports and is separate from m_bMonitorOff, which
// TurnMonitorOff sets.
void CD3DApplication::MonitorPowerStateChanged(bool on, const char *logLine, bool notify) {
  m_bMonitorOn = on;
  if (on) {
    GetAppClock().Start();
    m_pGlobalTimer->Resume();
    m_bActive = 1;
  } else {
    GetAppClock().Stop();
    m_pGlobalTimer->Pause();
    m_bActive = 0;
  }
  CLog::Print("%s", logLine);
  if (notify) OnMonitorPowerChange(on);
}

// Run calls this even while m_bActive is 0; otherwise a monitor found off here could never be
// found on again. Nothing is polled when notifications are registered, and a failed query keeps
// the last state.
void CD3DApplication::PollMonitorPower() {
  if (m_hPowerNotify != nullptr || m_hMonitorDevice == INVALID_HANDLE_VALUE) return;
  BOOL on = TRUE;
  if (!GetDevicePowerState(m_hMonitorDevice, &on)) return;
  if (!on && m_bMonitorOn) MonitorPowerStateChanged(false, "GetDevicePowerState: Monitor Off\n", false);
  else if (on && !m_bMonitorOn) MonitorPowerStateChanged(true, "GetDevicePowerState: Monitor On\n", false);
}
