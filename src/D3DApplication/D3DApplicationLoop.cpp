// The main loop, the frame limiter's use and the testing-mode run.
#include "D3DApplication/D3DApplication.h"

#include "D3DApplication/Screenshot.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"

// The timer resolution is handed over before the question, so the limiter judges each pass by the
// current setting.
bool CD3DApplication::IsFrameDue() {
  m_FrameLimiter.SetTimerResolution(m_TimerResolution);
  return m_FrameLimiter.IsFrameDue(m_MaxFramesPerSecond);
}

// Messages come first: a pass of the show runs only when the queue is empty. Rendering and
// presenting are split over passes, so a frame is rendered once and then held until it is due.
INT CD3DApplication::Run() {
  if (m_TestingMode.enabled) return RunTestingMode();
  MSG msg{};
  // Peeking makes Windows create the thread's message queue. The peeked message stays queued, so
  // msg is reset to WM_NULL and the loop does not judge it before it is really taken.
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  msg.message = WM_NULL;
  while (msg.message != WM_QUIT) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else {
      CheckEvents();
      PollMonitorPower();
      KeepAnalyticsAlive();
      if (m_bActive && m_bReady) {
        // Only a presented frame lets the next one be rendered. Not due: the flag turns false and
        // later passes skip RenderStep; due: the waiting frame is presented, the flag turns true
        // and the next pass renders again.
        if (m_bRenderedLastPass && FAILED(RenderStep())) {
          m_bActive = 0;
          PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
        }
        // Without the driver's own wait for the refresh, the limiter paces the show.
        const bool unpaced = m_bVSync && m_d3dpp.PresentationInterval != D3DPRESENT_INTERVAL_ONE;
        const bool due = (unpaced || IsFrameDue()) && CanRender();
        // m_bActive is tested again because a failed RenderStep has just cleared it, and that
        // frame must not be shown.
        if (due && m_bActive) {
          PresentFrame();
          m_bRenderedLastPass = true;
        } else {
          m_bRenderedLastPass = false;
          SleepPrecise(1);
        }
        if (m_MonitorPowerOffTimeout != 0) CheckMonitorPowerOff();
      } else {
        SleepPrecise(100);
      }
      if (m_SuspendTimeout != 0) CheckSuspend();
    }
    if (m_bMonitorOff) SleepPrecise(500);
  }
  return static_cast<INT>(msg.wParam);
}

namespace {

// Empties the queue; false when WM_QUIT was among the messages.
bool DispatchPendingMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return false;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

}  // namespace

// Renders a fixed number of frames before each shot instead of following the limiter. Returns 0
// after the last shot, or 1 when WM_QUIT arrives or the device is gone.
INT CD3DApplication::RunTestingMode() {
  m_pGlobalTimer->SetSpeed(static_cast<float>(TestingMode::FRAME_STEP));
  for (unsigned int shot = 1; shot <= m_TestingMode.shots; ++shot) {
    const std::uint64_t frames = m_TestingMode.FramesBeforeShot(shot);
    for (std::uint64_t i = 0; i < frames; ++i) {
      if (!DispatchPendingMessages()) return 1;
      // The window may have closed meanwhile; nothing is left to render then.
      if (m_pd3dDevice == nullptr) return 1;
      RenderStep();
      PresentFrame();
    }
    if (m_pd3dDevice == nullptr) return 1;
    PresentFrame();
    PresentFrame();
    const std::string name = TestingMode::ShotFileName(GetProductName(), shot);
    try {
      Screenshot::Save(m_SelectedAdapter, m_bMultiHead, m_pd3dDevice, nullptr, name.c_str());
    } catch (const std::exception &error) {
      // A shot that cannot be saved is logged and the run goes on to the next.
      CLog::Print("ERROR: %s\n", error.what());
    }
  }
  FinalCleanup();
  return 0;
}

// Every pointer and handle is tested because Create may have failed half-way. A failed Create
// gives exit code 0.
int CD3DApplication::RunAndShutDown(HINSTANCE instance) {
  const int exitCode = FAILED(Create(instance)) ? 0 : Run();
  if (m_pd3dDevice != nullptr && m_bResetOnExit) m_pd3dDevice->Reset(m_pPresentParameters);
  if (m_hWnd != nullptr) {
    ShowWindow(m_hWnd, SW_HIDE);
    UpdateWindow(m_hWnd);
  }
  // The desktop rebuilds its background layer without the wallpaper's window.
  if (m_bDesktopChild) DesktopWallpaper::SpawnWorkerW();
  // The additional swap chains go before the device, and the device before the Direct3D object
  // that made it.
  ReleaseAdditionalSwapChains();
  CLog::Print("Release m_pd3dDevice\n");
  if (m_pd3dDevice != nullptr) m_pd3dDevice->Release();
  m_pd3dDevice = nullptr;
  CLog::Print("Release m_pD3D\n");
  if (m_pD3D != nullptr) m_pD3D->Release();
  m_pD3D = nullptr;
  // After WM_CLOSE, m_hWnd is already null, so the window is not destroyed twice.
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
  return exitCode;
}
