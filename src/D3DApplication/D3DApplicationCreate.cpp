// Start-up of the frame: idle time, timer resolution, system log, Direct3D, device list, monitors,
// windows, the device and power management.
#include "D3DApplication/D3DApplication.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <dwmapi.h>

#include "D3DApplication/AppClock.h"
#include "D3DApplication/ErrorMessages.h"
#include "D3DApplication/SystemInformation.h"
#include "Engine/Utils/DirectInputDevices.h"
#include "Engine/Utils/Log.h"

namespace {

const char *const WINDOW_CLASS = "Direct3D Window";

}  // namespace

// Gives the first monitor in the table that belongs to the adapter, or null when there is none.
// The pointer leads into m_Monitors, so a new EnumerateMonitors call overwrites what it points to.
MonitorInfo *CD3DApplication::MonitorOfAdapter(int adapter) {
  for (UINT i = 0; i < m_MonitorCount; ++i)
    if (m_Monitors[i].adapter == adapter) return &m_Monitors[i];
  return nullptr;
}

// Rebuilds the monitor table from the Windows display devices. BuildDeviceList has to run first,
// because the entries are matched against m_Adapters by device name.
void CD3DApplication::EnumerateMonitors() {
  m_MonitorCount = 0;
  DISPLAY_DEVICEA display{};
  display.cb = sizeof(display);
  for (DWORD i = 0; EnumDisplayDevicesA(nullptr, i, &display, 0); ++i, display.cb = sizeof(display)) {
    if (display.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) continue;
    DISPLAY_DEVICEA monitor{};
    monitor.cb = sizeof(monitor);
    // Asked with a device name, the function describes the monitor attached to it. If that fails,
    // the zeroed structure leaves the monitor name empty.
    EnumDisplayDevicesA(display.DeviceName, 0, &monitor, 0);
    // The slot is filled before it is known whether the display belongs to the desktop. If it
    // doesn't, the count stays put and the next display overwrites the slot.
    MonitorInfo &entry = m_Monitors[m_MonitorCount];
    std::memset(&entry, 0, sizeof(entry));
    std::snprintf(entry.deviceName, sizeof(entry.deviceName), "%s", display.DeviceName);
    std::snprintf(entry.monitorName, sizeof(entry.monitorName), "%s", monitor.DeviceString);
    // Stays -1 when Direct3D has no adapter with this device name, so such a monitor never matches
    // the selected adapter.
    entry.adapter = -1;
    for (UINT a = 0; a < m_AdapterCount; ++a)
      if (std::strcmp(m_Adapters[a].identifier.DeviceName, entry.deviceName) == 0) {
        entry.adapter = static_cast<int>(a);
        break;
      }
    if (!(display.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    EnumDisplaySettingsA(display.DeviceName, ENUM_CURRENT_SETTINGS, &mode);
    const bool primary = (display.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
    // The primary monitor is the origin of the virtual desktop. A second one of 1920 pixels' width
    // to its right gets left 1920 and right 3840; to its left, -1920 and 0.
    entry.rect.left = primary ? 0 : mode.dmPosition.x;
    entry.rect.top = primary ? 0 : mode.dmPosition.y;
    entry.rect.right = entry.rect.left + static_cast<LONG>(mode.dmPelsWidth);
    entry.rect.bottom = entry.rect.top + static_cast<LONG>(mode.dmPelsHeight);
    // Null when no monitor intersects the rectangle; the window functions below skip entries
    // without a monitor handle.
    entry.monitor = MonitorFromRect(&entry.rect, MONITOR_DEFAULTTONULL);
    entry.refreshRate = mode.dmDisplayFrequency;
    CLog::Print("Monitor %u found. l: %i r: %i t: %i b: %i %u Hz\n", m_MonitorCount, static_cast<int>(entry.rect.left),
                static_cast<int>(entry.rect.right), static_cast<int>(entry.rect.top),
                static_cast<int>(entry.rect.bottom), entry.refreshRate);
    // Leaving at MAX_MONITORS keeps the next round from writing past the end of m_Monitors.
    if (++m_MonitorCount >= MAX_MONITORS) break;
  }
}

// Registers the window class and creates the main window on the first usable monitor of the
// selected adapter. S_OK does not prove that a window exists: if no monitor matched or the
// creation failed, m_hWnd is null, and Create checks that itself.
HRESULT CD3DApplication::CreateWindows() {
  WNDCLASSA wndClass{};
  wndClass.lpfnWndProc = WndProc;
  wndClass.hInstance = GetModuleInstance();
  wndClass.hIcon = LoadIconA(GetModuleInstance(), MAKEINTRESOURCEA(100));
  wndClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wndClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wndClass.lpszClassName = WINDOW_CLASS;
  RegisterClassA(&wndClass);

  // The overlay wallpaper's window is created hidden, as it lacks WS_VISIBLE.
  const bool overlayWallpaper = m_bWallpaperMode && !m_bDesktopChild;
  m_dwWindowStyle = overlayWallpaper ? WS_POPUP : (WS_POPUP | WS_VISIBLE);
  RECT adjusted{0, 0, static_cast<LONG>(m_dwCreationWidth), static_cast<LONG>(m_dwCreationHeight)};
  AdjustWindowRect(&adjusted, m_dwWindowStyle, FALSE);
  const bool desktopChild = m_bWindowed && m_bWallpaperMode && m_bDesktopChild;
  // The virtual desktop's origin: the desktop's layer starts there.
  LONG originX = 0, originY = 0;
  if (desktopChild)
    for (UINT i = 0; i < m_MonitorCount; ++i) {
      if (m_Monitors[i].monitor == nullptr) continue;
      // Starting from 0 is enough, as the primary monitor lies at (0, 0) and only monitors to its
      // left or above it have negative coordinates.
      originX = std::min(originX, m_Monitors[i].rect.left);
      originY = std::min(originY, m_Monitors[i].rect.top);
    }

  for (UINT i = 0; i < m_MonitorCount; ++i) {
    MonitorInfo &monitor = m_Monitors[i];
    if (monitor.monitor == nullptr || monitor.adapter != static_cast<int>(m_SelectedAdapter)) continue;
    RECT rect = monitor.rect;
    // Only a plain window on adapter 0 takes the creation size, placed at the monitor's top left
    // corner. In the other cases the window covers the whole monitor.
    if (m_SelectedAdapter == 0 && m_bWindowed && !m_bWallpaperMode)
      rect = RECT{rect.left, rect.top, rect.left + (adjusted.right - adjusted.left),
                  rect.top + (adjusted.bottom - adjusted.top)};
    m_MaxFramesPerSecond = MaxFramesPerSecondForRefreshRate(monitor.refreshRate);
    m_RefreshRate = static_cast<float>(monitor.refreshRate);
    DWORD exStyle = m_bWindowed ? 0 : WS_EX_TOPMOST;
    DWORD style = m_dwWindowStyle;
    HWND parent = nullptr;
    if (desktopChild) {
      FindDesktopParentWindow(false);
      // Without the desktop's window there is nothing to put the child into, so start-up stops
      // here with a message to the user.
      if (m_hDesktopParent == nullptr) {
        ShowErrorMessage(D3DAPPERR_WALLPAPERFAILED);
        return E_FAIL;
      }
      parent = m_hDesktopParent;
      style = WS_CHILD | WS_VISIBLE;
      // A child's position counts from its parent's corner, not from the primary monitor. With a
      // monitor at -1920, originX is -1920 and the primary monitor's window goes to 0 - (-1920) =
      // 1920.
      rect = RECT{rect.left - originX, rect.top - originY, rect.right - originX, rect.bottom - originY};
      exStyle = m_bLayered ? WS_EX_LAYERED : 0;
    }
    HWND window = CreateWindowExA(exStyle, WINDOW_CLASS, m_strWindowTitle.c_str(), style, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, GetModuleInstance(),
                                  nullptr);
    monitor.window = window;
    m_hWnd = window;
    m_rcMainWindow = rect;
    if (window != nullptr && desktopChild && m_bLayered) {
      // A layered window stays invisible until its attributes are set; alpha 255 makes it fully
      // opaque.
      SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
      // Inserting the window after SHELLDLL_DefView, which holds the desktop icons, puts it
      // directly below them, so the icons stay visible over the wallpaper.
      SetWindowPos(window, FindWindowExA(m_hDesktopParent, nullptr, "SHELLDLL_DefView", nullptr), 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      RedrawWindow(nullptr, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    }
    if (window != nullptr) SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(wndClass.hIcon));
    // One main window is enough; CreateOtherMonitorWindows covers the other adapters' monitors.
    break;
  }
  return S_OK;
}

// Gives each remaining monitor a topmost window of its full size. CreateWindows has to come first,
// since it registers the class and sets the style used here. Monitors that already have a window
// are passed over, so a repeated call creates no duplicates.
void CD3DApplication::CreateOtherMonitorWindows() {
  for (UINT i = 0; i < m_MonitorCount; ++i) {
    MonitorInfo &monitor = m_Monitors[i];
    if (monitor.monitor == nullptr || monitor.window != nullptr) continue;
    if (monitor.adapter == static_cast<int>(m_SelectedAdapter)) continue;
    monitor.window = CreateWindowExA(WS_EX_TOPMOST, WINDOW_CLASS, m_strWindowTitle.c_str(), m_dwWindowStyle,
                                     monitor.rect.left, monitor.rect.top, monitor.rect.right - monitor.rect.left,
                                     monitor.rect.bottom - monitor.rect.top, nullptr, nullptr, GetModuleInstance(),
                                     nullptr);
  }
}

// The order of the steps matters: the device list feeds the monitor table, the table places the
// window, and the window has to exist before the device. Most fatal failures end the process
// inside this function, so a failed result reaches the caller only in a few cases.
HRESULT CD3DApplication::Create(HINSTANCE instance) {
  SetModuleInstance(instance);
  SetDirectInputModule(instance);
  LASTINPUTINFO lastInput{};
  lastInput.cbSize = sizeof(lastInput);
  if (GetLastInputInfo(&lastInput)) {
    // The unsigned subtraction stays right when the tick counter wraps: now 0x10 and last input
    // 0xFFFFFFF0 give 0x20, that is 32 ms or 0.032 seconds.
    m_IdleSeconds = static_cast<float>(GetTickCount() - lastInput.dwTime) * 0.001f;
  } else {
    CLog::Print("PM: GetLastInputInfo call failed! Error code: %u\n", static_cast<unsigned>(GetLastError()));
    m_IdleSeconds = 0.0f;
  }
  TIMECAPS caps{};
  if (timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR) {
    // The finest period the system offers, kept for SleepPrecise; the 0 below turns its period
    // change off.
    m_TimerResolution = caps.wPeriodMin;
    CLog::Print("Multimedia timer resolution: %u\n", m_TimerResolution);
  } else {
    m_TimerResolution = 0;
  }
  LogSystemInformation();

  if (m_pD3D == nullptr) m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (m_pD3D == nullptr) {
    ShowErrorMessage(D3DAPPERR_NODIRECT3D);
    return E_FAIL;
  }
  if (BuildDeviceList() == D3DAPPERR_NOCOMPATIBLEDEVICES) {
    CLog::Print("\nNo hardware-accelerated Direct3D devices");
    // Each adapter is written to the log before the process ends, so the log shows which hardware
    // was found unsuitable.
    for (UINT a = 0; a < m_pD3D->GetAdapterCount(); ++a) {
      D3DADAPTER_IDENTIFIER9 identifier{};
      m_pD3D->GetAdapterIdentifier(a, 0, &identifier);
      CLog::Print("\n");
      CLog::Print("\nDevice %u:", a);
      CLog::Print("\n");
      LogAdapterInformation(*this, identifier);
    }
    m_pD3D->Release();
    m_pD3D = nullptr;
    ShowErrorMessage(D3DAPPERR_NOHARDWAREDEVICE);
    // EndProcess does not return, so the return after it is never reached; the same holds for the
    // other calls of this kind below.
    EndProcess(__LINE__);
    return E_FAIL;
  }
  EnumerateMonitors();
  m_d3dCaps = m_Adapters[0].devices[0].caps;
  if (m_bWallpaperMode) {
    // Windows 7 and later with composition draw the wallpaper in a window inside the desktop.
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    BOOL composition = FALSE;
    // Major times 100 plus minor makes one comparable number: 6.0 gives 600 and fails, 6.1 gives
    // 601 and passes, 10.0 gives 1000. The tests run from left to right, so composition is queried
    // only on a system that passed the version test.
    m_bDesktopChild = GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT &&
                      version.dwMajorVersion * 100 + version.dwMinorVersion >= 601 &&
                      SUCCEEDED(DwmIsCompositionEnabled(&composition)) && composition;
    if (!m_bDesktopChild) m_SelectedAdapter = 0;
    m_bAllMonitors = 0;
    m_bMultiHead = 0;
  }
  // Multi-head needs an adapter group with at least two heads.
  if (m_d3dCaps.NumberOfAdaptersInGroup < 2) m_bMultiHead = 0;
  // An index beyond the monitors found falls back to 0: with two monitors, 0 and 1 are kept and 2
  // becomes 0.
  if (m_SelectedAdapter >= m_MonitorCount) m_SelectedAdapter = 0;
  if (m_hWnd == nullptr) {
    const HRESULT windows = CreateWindows();
    if (FAILED(windows)) return windows;
  }
  if (m_pD3D != nullptr) {
    CLog::Print("\n");
    LogAdapterInformation(*this, m_Adapters[0].identifier);
    CLog::Print("\n");
    LogDeviceCaps(m_d3dCaps);
    CLog::Print("\n");
  }
  if (m_hWndFocus == nullptr) m_hWndFocus = m_hWnd;
  if (m_hWnd == nullptr) {
    CLog::Print("Failed to create window.\n");
    EndProcess(__LINE__);
    return E_FAIL;
  }
  // Windows may change the style it was asked for, so the window's real style and its rectangles
  // are read back.
  m_dwWindowStyle = static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE));
  GetWindowRect(m_hWnd, &m_rcWindowBounds);
  GetClientRect(m_hWnd, &m_rcWindowClient);

  if (FAILED(InitBeforeDevice())) {
    // Released by hand because the process ends just below without running the frame's destructor,
    // unless a hook throws.
    m_pD3D->Release();
    m_pD3D = nullptr;
    LogErrorAndEndProcess(__LINE__);
    return E_FAIL;
  }
  const HRESULT hr = InitDevice();
  if (SUCCEEDED(hr)) {
    StartAnalytics();
    SetupPowerManagement();
    GetAppClock().Start();
    // Set last, so the frame counts as ready only after the device, power management and the
    // application clock have been started.
    m_bReady = 1;
    return S_OK;
  }
  // Back to the desktop before the process ends.
  m_d3dpp.Windowed = TRUE;
  // A reset to windowed mode gives up the full-screen display mode. Device creation may have
  // failed before there was a device, hence the test.
  if (m_pd3dDevice != nullptr) m_pd3dDevice->Reset(&m_d3dpp);
  // CloseWindow minimises the window and does not destroy it.
  CloseWindow(m_hWnd);
  // Running out of memory is explained to the user in a box, a lost device ends the process
  // quietly, and any other failure leaves an error line in the log.
  if (hr == D3DERR_OUTOFVIDEOMEMORY || hr == E_OUTOFMEMORY) {
    ShowErrorMessage(hr);
    EndProcess(__LINE__);
  } else if (hr != D3DERR_DEVICELOST) {
    LogErrorAndEndProcess(__LINE__);
  } else {
    EndProcess(__LINE__);
  }
  return hr;
}
