// The frame object: construction, the hooks' base behaviour, destruction, the clean-up and the error box.
#include "D3DApplication/D3DApplication.h"

#include <cstdlib>

#include "D3DApplication/ErrorMessages.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/LocalTimer.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/LogFile.h"

namespace {

// The frame that WndProc hands window messages to. The constructor fills it and the destructor
// clears it, so it is null while no frame exists.
CD3DApplication *g_pApplication = nullptr;
HINSTANCE g_hInstance = nullptr;
CD3DApplication::ErrorHook g_ErrorHook = nullptr;
CD3DApplication::FatalExit g_FatalExit = nullptr;

}  // namespace

CD3DApplication::CD3DApplication(const std::string &commandLine) {
  g_pApplication = this;
  m_TestingMode = ParseTestingMode(commandLine);
  if (!m_TestingMode.error.empty()) CLog::Print("ERROR: /TESTINGMODE ignored: %s\n", m_TestingMode.error.c_str());
  // The testing run steps scene time by a fixed amount a frame, whatever the real clock does.
  if (m_TestingMode.enabled) SetTimerMode(TIMER_MODE_TEST);
  // The timer mode is settled above before any timer is fetched, so nothing in this constructor
  // reads time under the other mode. The session timer is built on the global one and is owned by
  // the frame.
  m_pGlobalTimer = GetGlobalTimer();
  m_pSessionTimer = new CLocalTimer(m_pGlobalTimer);
  // OpenEventA gives null when no event of that name exists, so each of these four handles may
  // stay null. The first three are opened with the right to set or reset them, the fourth only
  // with the right to wait on it.
  m_hMonitorPowerTimerStopEvent =
      OpenEventA(EVENT_MODIFY_STATE, FALSE, "Veltmark screensaver manager event stop timer");
  m_hMonitorPowerTimerStartEvent =
      OpenEventA(EVENT_MODIFY_STATE, FALSE, "Veltmark screensaver manager event start timer");
  m_hMonitorPowerTimerRestartEvent =
      OpenEventA(EVENT_MODIFY_STATE, FALSE, "Veltmark screensaver manager event restart timer");
  m_hMonitorPowerOffEvent = OpenEventA(SYNCHRONIZE, FALSE, "Veltmark screensaver manager event monitor power off");
}

CD3DApplication::~CD3DApplication() {
  for (HANDLE *event : {&m_hMonitorPowerTimerStopEvent, &m_hMonitorPowerTimerStartEvent,
                        &m_hMonitorPowerTimerRestartEvent, &m_hMonitorPowerOffEvent}) {
    if (*event != nullptr) CloseHandle(*event);
    *event = nullptr;
  }
  // The handle is cleared only when Windows confirms the unregistration.
  if (m_hPowerNotify != nullptr && UnregisterPowerSettingNotification(m_hPowerNotify)) m_hPowerNotify = nullptr;
  // Here the empty value is INVALID_HANDLE_VALUE, not null as for the event handles above.
  if (m_hMonitorDevice != INVALID_HANDLE_VALUE) {
    CloseHandle(m_hMonitorDevice);
    m_hMonitorDevice = INVALID_HANDLE_VALUE;
  }
  // Swap chains and wallpaper objects go before the device, and the device before Direct3D. After
  // FinalCleanup has released a device, both pointers are null and the two releases below are
  // skipped.
  ReleaseAdditionalSwapChains();
  m_Wallpaper.ReleaseDeviceObjects();
  m_Wallpaper.holder.reset();
  if (m_pd3dDevice != nullptr) m_pd3dDevice->Release();
  if (m_pD3D != nullptr) m_pD3D->Release();
  delete m_pSessionTimer;
  delete m_pFrameRateWatch;
  // The global timer is the process's and outlives the frame: local timers elsewhere still read it.
  if (g_pApplication == this) g_pApplication = nullptr;
}

CD3DApplication *CD3DApplication::Instance() { return g_pApplication; }

HINSTANCE CD3DApplication::GetModuleInstance() { return g_hInstance; }

void CD3DApplication::SetModuleInstance(HINSTANCE instance) { g_hInstance = instance; }

void CD3DApplication::SetErrorHook(ErrorHook hook) { g_ErrorHook = hook; }

void CD3DApplication::SetFatalExit(FatalExit exit) { g_FatalExit = exit; }

// Windows calls a plain function, so this static one passes the message to the virtual MsgProc,
// where a derived class can take it. Messages without a frame get the default handling.
LRESULT CALLBACK CD3DApplication::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_pApplication == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return g_pApplication->MsgProc(window, message, wParam, lParam);
}

// A hook may leave by throwing; when it returns, the process exits all the same. std::exit does
// not unwind the stack, so a frame held in a local variable is not destroyed on this path.
void CD3DApplication::EndProcess(int line) {
  if (g_FatalExit != nullptr) g_FatalExit(line);
  std::exit(0);
}

void CD3DApplication::LogErrorAndEndProcess(int line) {
  CLog::Print("Error in %s, line %u\n", __FILE__, static_cast<unsigned>(line));
  if (g_ErrorHook != nullptr) g_ErrorHook();
  EndProcess(line);
}

// The finer timer period is held only for the length of the pause, and each timeBeginPeriod is
// matched by a timeEndPeriod with the same value. A resolution of 0 means that no period is known,
// and the pause is then a plain Sleep.
void CD3DApplication::SleepPrecise(DWORD milliseconds) {
  if (m_TimerResolution != 0) timeBeginPeriod(m_TimerResolution);
  Sleep(milliseconds);
  if (m_TimerResolution != 0) timeEndPeriod(m_TimerResolution);
}

// The base hooks do nothing and report success, so a derived class overrides only what it needs.
// The S_OK matters: Create, for one, ends the process when InitBeforeDevice fails.
void CD3DApplication::PrepareDeviceSettings(const AdapterInfo &) {}
HRESULT CD3DApplication::AcceptDeviceCaps(const D3DCAPS9 &, DWORD, D3DFORMAT) { return S_OK; }
HRESULT CD3DApplication::InitBeforeDevice() { return S_OK; }
HRESULT CD3DApplication::InitDeviceObjects() { return S_OK; }
HRESULT CD3DApplication::UpdateFrame() { return S_OK; }
HRESULT CD3DApplication::Render() { return S_OK; }
HRESULT CD3DApplication::ReleaseDeviceObjects() { return S_OK; }
HRESULT CD3DApplication::DeleteDeviceObjects() { return S_OK; }
HRESULT CD3DApplication::OnFinalCleanup() { return S_OK; }
void CD3DApplication::CheckEvents() {}
void CD3DApplication::ChooseAdapterMode(UINT) {}
std::string CD3DApplication::Translate(const std::string &text) { return text; }
void CD3DApplication::OnMonitorPowerChange(bool) {}
void CD3DApplication::OnResumeFromSuspend() {}
std::string CD3DApplication::GetProductName() { return "Undefined"; }
std::string CD3DApplication::GetProductId() { return "Undefined"; }
std::string CD3DApplication::GetVersion() { return "0.0.0"; }
std::string CD3DApplication::GetLanguage() { return "en"; }
std::string CD3DApplication::GetBuildHash() { return ""; }

// Outside wallpaper mode drawing is always allowed. A wallpaper pauses while the monitor is off or
// a screen saver runs; if Windows can't answer the query, it goes on drawing.
bool CD3DApplication::CanRender() {
  if (!m_bWallpaperMode) return true;
  if (m_bMonitorOff) return false;
  BOOL running = FALSE;
  if (!SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0)) return true;
  return !running;
}

HRESULT CD3DApplication::FinalCleanup() {
  // Writes out what the log held back.
  GetMainLog().SetMaxLines(-1);
  m_bActive = 0;
  m_bReady = 0;
  // Without a device this whole block is skipped, and a Direct3D object that still exists is left
  // to the destructor.
  if (m_pd3dDevice != nullptr) {
    ReleaseDeviceObjects();
    DeleteDeviceObjects();
    ReleaseAdditionalSwapChains();
    // Direct3D 9 refuses a reset while additional swap chains or default-pool resources exist, so
    // the releases above have to come first.
    if (m_bResetOnExit) m_pd3dDevice->Reset(m_pPresentParameters);
    if (m_hWnd != nullptr) {
      ShowWindow(m_hWnd, SW_HIDE);
      UpdateWindow(m_hWnd);
    }
    CLog::Print("Release m_pd3dDevice\n");
    m_pd3dDevice->Release();
    // Clearing the pointers keeps a second call, or the destructor, from releasing the same
    // objects again.
    m_pd3dDevice = nullptr;
    CLog::Print("Release m_pD3D\n");
    if (m_pD3D != nullptr) m_pD3D->Release();
    m_pD3D = nullptr;
  }
  CLog::Print("FinalCleanup\n");
  return OnFinalCleanup();
}

HRESULT CD3DApplication::ShowErrorMessage(HRESULT code) {
  const std::string text = ComposeErrorMessage(code, [this](const std::string &t) { return Translate(t); });
  // The box has no owner window, so it also works before the main window exists. The call returns
  // only once the user has dismissed it.
  MessageBoxA(nullptr, text.c_str(), m_strWindowTitle.c_str(), MB_ICONERROR);
  if (m_hWnd != nullptr) {
    m_bActive = 0;
    // The close is posted, not sent: the caller gets its code back first, and the window closes
    // when the message is later taken from the queue.
    PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
  }
  return code;
}
