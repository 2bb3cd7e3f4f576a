// The frame's window procedure.
#include "D3DApplication/D3DApplication.h"

#include <cstring>

#include "Engine/Utils/Log.h"

// A window inside the desktop's layer answers in the first switch and must neither take focus nor
// change its place in the window order. Only its WM_CLOSE goes on to the second switch, to share
// the shut-down there.
LRESULT CD3DApplication::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_bDesktopChild) {
    switch (message) {
      case WM_ACTIVATE:
      case WM_SETFOCUS:
      case WM_NCPAINT: return 0;
      // Without validation Windows would keep producing WM_PAINT, and Run, which serves messages
      // first, would hardly reach its rendering branch.
      case WM_PAINT: ValidateRect(window, nullptr); return 0;
      // Nonzero says the background is erased, so no brush paints over the picture.
      case WM_ERASEBKGND: return 1;
      case WM_MOUSEACTIVATE: return MA_NOACTIVATEANDEAT;
      case WM_WINDOWPOSCHANGING:
        reinterpret_cast<WINDOWPOS *>(lParam)->flags |= SWP_NOZORDER | SWP_NOACTIVATE;
        return 0;
      case WM_NCHITTEST: return HTTRANSPARENT;
      case WM_CLOSE: break;
      default: return DefWindowProcA(window, message, wParam, lParam);
    }
  }
  switch (message) {
    case WM_SETCURSOR:
      if (m_bActive && m_bReady && !m_bWindowed) {
        if (!m_bWallpaperMode && !m_bShowCursorWhenFullscreen) SetCursor(nullptr);
        return 1;
      }
      break;
    case WM_NCHITTEST:
      // The whole full-screen window counts as client area, so no border or caption can be
      // grabbed.
      if (!m_bWindowed) return HTCLIENT;
      break;
    case WM_SYSCOMMAND:
      if ((wParam == SC_SIZE || wParam == SC_MOVE || wParam == SC_KEYMENU) && !m_bWindowed) return 1;
      if (wParam == SC_MONITORPOWER) {
        CLog::Print("SC_MONITORPOWER received.\n");
        // A negative countdown counts as expired in CheckMonitorPowerOff, unless
        // m_hMonitorPowerOffEvent exists, whose state then decides.
        m_MonitorCountdown = -1.0f;
      }
      break;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: OnUserActivity(window); break;
    case WM_MOUSEMOVE: {
      // The casts keep the sign: a low word of 0xFFF6 is -10, not 65526.
      const POINT position{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      // Windows also sends WM_MOUSEMOVE when the pointer has not moved. The first position is
      // therefore only a baseline, and an unchanged one is no user activity.
      if (!m_bMousePositionKnown) {
        m_bMousePositionKnown = true;
        m_LastMousePosition = position;
      } else if (position.x != m_LastMousePosition.x || position.y != m_LastMousePosition.y) {
        m_LastMousePosition = position;
        OnUserActivity(window);
      }
      if (m_bActive && m_bReady && m_pd3dDevice != nullptr) {
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(m_hWnd, &cursor);
      }
      break;
    }
    case WM_POWERBROADCAST:
      if (wParam == PBT_APMQUERYSUSPEND) return 1;
      if (wParam == PBT_APMRESUMESUSPEND) {
        OnResumeFromSuspend();
        return 1;
      }
      if (wParam == PBT_POWERSETTINGCHANGE) {
        const auto *setting = reinterpret_cast<const POWERBROADCAST_SETTING *>(lParam);
        if (setting != nullptr && std::memcmp(&setting->PowerSetting, &GUID_MONITOR_POWER_ON, sizeof(GUID)) == 0) {
          // Data too short for a DWORD counts as 1, monitor on. Only a change from m_bMonitorOn is
          // passed on.
          const DWORD data = setting->DataLength >= sizeof(DWORD) ? *reinterpret_cast<const DWORD *>(setting->Data) : 1;
          if (data == 0 && m_bMonitorOn)
            MonitorPowerStateChanged(false, "PBT_POWERSETTINGCHANGE received: Monitor Off\n", true);
          else if (data == 1 && !m_bMonitorOn)
            MonitorPowerStateChanged(true, "PBT_POWERSETTINGCHANGE received: Monitor On\n", true);
        }
      }
      break;
    case WM_CLOSE:
      // Clean-up runs while the window still exists.
      FinalCleanup();
      // Takes back the TRUE set by SetupPowerManagement.
      SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
      DestroyWindow(window);
      if (window == m_hWnd) m_hWnd = nullptr;
      PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
