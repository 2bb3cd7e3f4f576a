// The application frame of the player: the Direct3D object and device, one window per monitor, the
// monitor table and device list, the message loop with its frame limiter, the frame step and its
// presentation, power management and the error message boxes. The show's classes derive from it and
// fill in its hooks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <d3d9.h>

#include "D3DApplication/DeviceList.h"
#include "D3DApplication/FrameLimiter.h"
#include "D3DApplication/TestingMode.h"
#include "D3DApplication/WallpaperRenderer.h"

class CTimer;
class CLocalTimer;
class GoogleAnalytics4;
class CRenderToTexture;

class CD3DApplication {
public:
  static constexpr unsigned int MAX_MONITORS = 9;

  explicit CD3DApplication(const std::string &commandLine);
  virtual ~CD3DApplication();
  CD3DApplication(const CD3DApplication &) = delete;
  CD3DApplication &operator=(const CD3DApplication &) = delete;

  // Hooks and operations, in the order of the frame's virtual table.
  virtual void PrepareDeviceSettings(const AdapterInfo &adapter);
  virtual HRESULT AcceptDeviceCaps(const D3DCAPS9 &caps, DWORD behavior, D3DFORMAT backBufferFormat);
  virtual HRESULT InitBeforeDevice();
  virtual HRESULT InitDeviceObjects();
  virtual HRESULT RestoreDeviceObjects();
  virtual HRESULT UpdateFrame();
  virtual HRESULT Render();
  virtual HRESULT ReleaseDeviceObjects();
  virtual HRESULT DeleteDeviceObjects();
  virtual HRESULT OnFinalCleanup();
  virtual bool IsFrameDue();
  virtual bool CanRender();
  virtual void PollMonitorPower();
  virtual void CheckEvents();
  virtual void ChooseAdapterMode(UINT adapter);
  virtual HRESULT Create(HINSTANCE instance);
  virtual INT Run();
  virtual INT RunTestingMode();
  virtual LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual std::string Translate(const std::string &text);
  virtual void OnMonitorPowerChange(bool monitorOn);
  virtual void OnResumeFromSuspend();
  virtual std::string GetProductName();
  virtual std::string GetProductId();
  virtual std::string GetVersion();
  virtual std::string GetLanguage();
  virtual std::string GetBuildHash();

  // What the entry point does with the frame: Create, Run when that succeeded, then the shut-down
  // (reset on exit, the window hidden, device and Direct3D released, the window destroyed); the exit code.
  int RunAndShutDown(HINSTANCE instance);
  // Releases the device objects, the device and the Direct3D object; the result of OnFinalCleanup.
  HRESULT FinalCleanup();
  // Renders one frame into the back buffer; a negative result closes the window.
  HRESULT RenderStep();
  // Shows the rendered frame; 0.
  HRESULT PresentFrame();
  // Copies the main back buffer to the other monitors; the last result.
  HRESULT CopyToSecondarySwapChains();
  // Tells the user in a message box, then closes the main window; returns the code.
  HRESULT ShowErrorMessage(HRESULT code);
  // A pause of the frame, with the multimedia timer at its finest period.
  void SleepPrecise(DWORD milliseconds);

  // The one frame object of the process (null before construction and after destruction).
  static CD3DApplication *Instance();
  // The window procedure of the frame's window class.
  static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // The module instance recorded by Create.
  static HINSTANCE GetModuleInstance();
  static void SetModuleInstance(HINSTANCE instance);

  // Called after an "Error in" line has been logged (the application's error report); none by default.
  using ErrorHook = void (*)();
  static void SetErrorHook(ErrorHook hook);

  // Where a fatal start-up failure goes: by default the process ends with exit code 0; a test's hook
  // throws instead.
  using FatalExit = void (*)(int line);
  static void SetFatalExit(FatalExit exit);

  // What the rest of the program reads of the frame.
  IDirect3DDevice9 *GetDevice() const { return m_pd3dDevice; }
  HWND GetMainWindow() const { return m_hWnd; }
  int GetVideoMemoryFromController() const { return m_VideoMemoryFromWmi; }
  float GetFramesPerSecond() const { return m_fFPS; }
  int GetFrameCounter() const { return m_FrameCounter; }
  float GetMaxFramesPerSecond() const { return m_MaxFramesPerSecond; }
  bool IsActive() const { return m_bActive != 0; }
  bool IsMonitorOff() const { return m_bMonitorOff != 0; }

protected:
  // Device creation and its fall-backs.
  HRESULT InitDevice();
  HRESULT CreateDeviceOn(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior, D3DPRESENT_PARAMETERS *parameters);
  bool CreateAdditionalSwapChains();
  void ReleaseAdditionalSwapChains();
  HRESULT BuildDeviceList();
  bool FindDepthStencilFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, D3DFORMAT *format);
  void EnumerateMonitors();
  HRESULT CreateWindows();
  void CreateOtherMonitorWindows();
  HRESULT FinishDeviceCreation(const DeviceMode &mode, D3DDEVTYPE deviceType);
  // Ends the process (through the hook when one is set), after the "Error in" line for the second.
  [[noreturn]] void EndProcess(int line);
  [[noreturn]] void LogErrorAndEndProcess(int line);
  MonitorInfo *MonitorOfAdapter(int adapter);

  // Power management.
  void SetupPowerManagement();
  void CheckMonitorPowerOff();
  void CheckSuspend();
  void OnUserActivity(HWND window);
  void TurnMonitorOff();
  void MonitorPowerStateChanged(bool on, const char *logLine, bool notify);

  // The loading image's and the fade's draw.
  void DrawFade();

  // Usage analytics: started at the end of device creation, kept alive from the main loop.
  void StartAnalytics();
  void KeepAnalyticsAlive();
  // The wallpaper: the desktop's window behind the icons that the wallpaper's window goes into, and the
  // overlay way's set-up.
  void FindDesktopParentWindow(bool forceLayered);
  HRESULT InitWallpaperRenderer();
  // The overlay way: wallpaper mode, rendering active and the desktop holder present.
  bool IsOverlayWallpaper() const { return m_bWallpaperMode && m_bWallpaperRenderingActive && m_Wallpaper.holder; }

  // Mode flags.
  bool m_bWallpaperMode = false;
  bool m_bWallpaperRenderingActive = false;
  bool m_bDesktopChild = false;
  bool m_bLayered = false;
  bool m_bWallpaperErrorLogged = false;

  // Frame rate and quality.
  int m_FrameCounter = 0;
  float m_RefreshRate = 30.0f;
  float m_MaxFramesPerSecond = 100000.0f;
  bool m_bVSync = true;
  UINT m_MinPixelShaderVersion = 0;
  int m_AntialiasingMode = 0;
  int m_AntialiasingLevel = 0;

  // Timers.
  CTimer *m_pGlobalTimer = nullptr;
  CLocalTimer *m_pSessionTimer = nullptr;
  CFrameLimiter m_FrameLimiter;

  // Device list and monitors.
  AdapterInfo m_Adapters[MAX_ADAPTERS]{};
  UINT m_AdapterCount = 0;
  MonitorInfo m_Monitors[MAX_MONITORS]{};
  UINT m_MonitorCount = 0;
  UINT m_SelectedAdapter = 0;
  int m_bAllMonitors = 1;
  int m_bMultiHead = 0;
  int m_VideoMemoryFromWmi = -1;

  // State.
  int m_bActive = 0;
  int m_bReady = 0;
  int m_bWindowed = 0;
  int m_bUpdateEachFrame = 1;
  int m_bSingleStep = 0;
  bool m_bResetOnExit = false;
  bool m_bRenderedLastPass = true;
  bool m_bFirstFrame = true;
  float m_IdleSeconds = 0.0f;

  // Power management.
  int m_MonitorPowerOffTimeout = 0;
  float m_MonitorCountdown = 0.0f;
  int m_bMonitorOff = 0;
  HANDLE m_hMonitorPowerTimerStopEvent = nullptr;
  HANDLE m_hMonitorPowerTimerStartEvent = nullptr;
  HANDLE m_hMonitorPowerTimerRestartEvent = nullptr;
  HANDLE m_hMonitorPowerOffEvent = nullptr;
  HPOWERNOTIFY m_hPowerNotify = nullptr;
  HANDLE m_hMonitorDevice = INVALID_HANDLE_VALUE;
  bool m_bMonitorOn = true;
  int m_SuspendTimeout = 0;
  float m_SuspendCountdown = 0.0f;
  int m_bDisableMonitorSleep = 0;
  bool m_bMonitorCheckStarted = false;
  double m_LastMonitorCheck = 0.0;
  bool m_bSuspendCheckStarted = false;
  DWORD m_LastSuspendCheck = 0;
  bool m_bMousePositionKnown = false;
  // Counts the user's keys, buttons and movements.
  unsigned int m_UserActivityCount = 0;
  POINT m_LastMousePosition{};

  // Window and device.
  RECT m_rcMainWindow{};
  UINT m_TimerResolution = 0;
  TestingMode m_TestingMode;
  D3DPRESENT_PARAMETERS m_d3dpp{};
  D3DPRESENT_PARAMETERS *m_pPresentParameters = &m_d3dpp;
  // One entry per adapter of the group in multi-head mode; the other monitors' swap chains use them too.
  std::vector<D3DPRESENT_PARAMETERS> m_AdapterPresentParameters;
  HWND m_hWnd = nullptr;
  HWND m_hWndFocus = nullptr;
  HWND m_hDesktopParent = nullptr;
  IDirect3D9 *m_pD3D = nullptr;
  IDirect3DDevice9 *m_pd3dDevice = nullptr;
  D3DCAPS9 m_d3dCaps{};
  D3DSURFACE_DESC m_d3dsdBackBuffer{};
  DWORD m_dwCreateFlags = 0;
  DWORD m_dwWindowStyle = 0;
  RECT m_rcWindowBounds{};
  RECT m_rcWindowClient{};
  WORD m_AdditionalSwapChainCount = 0;
  IDirect3DSwapChain9 *m_AdditionalSwapChains[MAX_MONITORS]{};
  float m_fFPS = 0.0f;
  char m_strDeviceStats[90]{};
  float m_ScreenScale[2] = {1.0f, 1.0f};
  UINT m_dwCreationWidth = 400;
  UINT m_dwCreationHeight = 300;
  std::string m_strWindowTitle = "D3D9 Application";
  int m_bUseDepthBuffer = 1;
  UINT m_dwMinDepthBits = 16;
  UINT m_dwMinStencilBits = 0;
  int m_bShowCursorWhenFullscreen = 0;
  int m_bHardwareVertexProcessingNeedsVertexShaders = 1;

  // Fade and loading screen.
  CRenderToTexture *m_pLoadingImage = nullptr;
  float m_FadeColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_SceneVisibility = 1.0f;

  // Usage analytics: the client (null when off), its page title and the session time of its last keep-alive.
  std::shared_ptr<GoogleAnalytics4> m_pAnalytics;
  std::string m_AnalyticsPageTitle;
  float m_LastAnalyticsKeepAlive = 0.0f;
  // The overlay wallpaper's targets, shader and desktop holder.
  WallpaperRenderer m_Wallpaper;

  // The frame-rate measurement.
  CTimer *m_pFrameRateWatch = nullptr;
  unsigned int m_FramesSinceRateUpdate = 0;
  float m_LastRateUpdate = 0.0f;
};

// One alpha-blended quad of the colour (r, g, b, a) over (0, 0)-(width, height); the render states are
// put back afterwards.
void DrawFadeQuad(IDirect3DDevice9 *device, UINT width, UINT height, const float colour[4]);
