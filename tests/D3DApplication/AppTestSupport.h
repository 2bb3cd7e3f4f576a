// What the application's tests share: an application with an empty scene whose members and calls a test reaches
// (every hook it fills writes one line into a call log), and a private registry, object and system folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <windows.h>

#include "../Support/LogMark.h"
#include "../Support/TempDir.h"
#include "D3DApplication/ScreensaverApp.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/RegistryHelpers.h"

namespace app_testing {

// The application's ends of the process throw this instead of ending the test.
struct ProcessExited : std::runtime_error {
  explicit ProcessExited(int code) : std::runtime_error("process exited with " + std::to_string(code)), code(code) {}
  int code;
};
// Since this throws, control never returns to the code that asked for the exit. A test catches
// ProcessExited and reads the exit code from its code member.
inline void ThrowProcessExited(int code) { throw ProcessExited(code); }

// The log of the hooks an application called, shared by the application and the objects it owns.
using CallLog = std::vector<std::string>;

// The using-declarations below make the listed members public, so a test can set state and call
// steps directly. The call log is borrowed: it has to outlive the application, because the
// destructor still writes to it.
class TestApp : public CScreensaverApp {
public:
  // The base constructor runs first with the command line, so nothing it does can show up in the
  // call log. Without a log the application behaves the same and Record does nothing.
  explicit TestApp(const std::string &commandLine = "", CallLog *calls = nullptr)
      : CScreensaverApp(commandLine), m_Calls(calls) {
    // The base constructor has finished by now, so these names replace whatever it left. The
    // screensaver title is the same text that ends the registry key in AppEnvironment::SetSetting,
    // so change both together.
    m_strProductName = "Fernmoor";
    m_strScreensaverTitle = "Fernmoor 3D Screensaver";
    m_strWallpaperTitle = "Fernmoor 3D Animated Wallpaper";
    m_strProductId = "fernmoor";
    m_strVersion = "1.0";
    // Counts the forced ends instead of ending processes.
    m_InstanceHooks.endOthers = [this] { ++forcedEnds; };
    // Counts the pause and returns at once, so a retry loop costs a test no real time. The lambda
    // holds this object's address, so it must not be called after the object is gone.
    m_InstanceHooks.pause = [this](DWORD) { ++pauses; };
    // Each wait reports a timeout at once, whatever the handle, so code that goes through this
    // hook never sees another instance let go.
    m_InstanceHooks.wait = [](HANDLE, DWORD) { return static_cast<DWORD>(WAIT_TIMEOUT); };
  }
  // The body runs before the base destructor, so this entry precedes the base's own clean-up.
  // Virtual calls made from the base destructor no longer reach the overrides here and leave no
  // entry.
  ~TestApp() override { Record("~TestApp"); }

  HRESULT UpdateFrame() override {
    Record("UpdateFrame");
    return S_OK;
  }
  HRESULT InitScene() override {
    Record("InitScene");
    // Reads sceneSteps at the time of the call, so a test has to set it before the scene is
    // initialised. With sceneSteps = 3 the loading total becomes 3, and by default it is 0.
    m_Loading.SetTotal(sceneSteps);
    return S_OK;
  }
  void DeleteSceneResources() override { Record("DeleteSceneResources"); }
  void RenderScene() override { Record("RenderScene"); }
  void InitSound() override {
    // The entry is written before the base does its work, so anything logged during that work
    // comes after it.
    Record("InitSound");
    CScreensaverApp::InitSound();
  }
  void SetDefaultSettings() override {
    Record("SetDefaultSettings");
    CScreensaverApp::SetDefaultSettings();
  }

  void Record(const std::string &call) {
    if (m_Calls != nullptr) m_Calls->push_back(call);
  }

  using CD3DApplication::m_bActive;
  using CD3DApplication::m_bWallpaperRenderingActive;
  using CD3DApplication::m_bDisableMonitorSleep;
  using CD3DApplication::m_bMultiHead;
  using CD3DApplication::m_bAllMonitors;
  using CD3DApplication::m_bVSync;
  using CD3DApplication::m_bWindowed;
  using CD3DApplication::m_bResetOnExit;
  using CD3DApplication::m_AntialiasingLevel;
  using CD3DApplication::m_AntialiasingMode;
  using CD3DApplication::m_Adapters;
  using CD3DApplication::m_AdapterCount;
  using CD3DApplication::m_d3dpp;
  using CD3DApplication::m_hWnd;
  using CD3DApplication::m_pd3dDevice;
  using CD3DApplication::m_pD3D;
  using CD3DApplication::m_ScreenScale;
  using CD3DApplication::m_SelectedAdapter;
  using CD3DApplication::m_strWindowTitle;
  using CD3DApplication::BuildDeviceList;
  using CD3DApplication::EnumerateMonitors;
  using CScreensaverApp::AddDefaultHotKeys;
  using CScreensaverApp::AcquireInstance;
  using CScreensaverApp::ChooseAdapterMode;
  using CScreensaverApp::CheckEvents;
  using CScreensaverApp::DispatchLoadingMessages;
  using CScreensaverApp::EndShow;
  using CScreensaverApp::OpenSettingsWindow;
  using CScreensaverApp::m_bDisableFPS;
  using CScreensaverApp::m_bFrameRendered;
  using CScreensaverApp::m_bHighQualityTextures;
  using CScreensaverApp::m_bPausedForScreensaver;
  using CScreensaverApp::m_bShowFPS;
  using CScreensaverApp::m_bFPSChoiceChanged;
  using CScreensaverApp::m_fFontScale;
  using CScreensaverApp::m_hInstanceMutex;
  using CScreensaverApp::m_hPauseEvent;
  using CScreensaverApp::m_hQuitEvent;
  using CScreensaverApp::m_HotKeys;
  using CScreensaverApp::m_Loading;
  using CScreensaverApp::m_pFont;
  using CScreensaverApp::m_Settings;
  using CScreensaverApp::m_Tuning;
  using CD3DApplication::m_bDesktopChild;
  using CD3DApplication::m_hDesktopParent;
  using CD3DApplication::m_Wallpaper;
  using CD3DApplication::m_d3dsdBackBuffer;
  using CD3DApplication::IsOverlayWallpaper;
  using CScreensaverApp::m_StartProgram;
  using CScreensaverApp::m_hTrayMenuThread;
  using CScreensaverApp::m_bAutorunChanged;
  using CScreensaverApp::m_bAutorun;
  using CScreensaverApp::m_bSoundsPausedByWallpaper;
  using CScreensaverApp::CheckWallpaperChange;
  using CScreensaverApp::m_ClearColour;
  using CScreensaverApp::StopWallpaperServices;
  using CScreensaverApp::UpdateAutorun;

  unsigned int sceneSteps = 0;
  int forcedEnds = 0;
  int pauses = 0;

private:
  // Not owned, and null when the test wants no log.
  CallLog *m_Calls;
};

// A private registry, object directory and system folder for one test, the test clock, and the application's
// ends of the process as exceptions.
class AppEnvironment {
public:
  // Create this before the application under test, so that the clock, the three directories and
  // the exit handler are in place before its constructor runs.
  AppEnvironment() {
    SetTimerMode(TIMER_MODE_TEST);
    GetGlobalTimer()->SetTime(0.0f);
    Set("FERNMOOR_REGISTRY_DIR", m_Dir / "registry");
    Set("FERNMOOR_OBJECT_DIR", m_Dir / "objects");
    Set("FERNMOOR_SYSTEM_DIR", m_Dir / "system");
    CScreensaverApp::SetProcessExit(ThrowProcessExited);
  }
  // Takes back the exit handler and the variables, which are removed and not set back to earlier
  // values. The body runs before the members are destroyed, so no variable still names the
  // directory when m_Dir goes.
  ~AppEnvironment() {
    CScreensaverApp::SetProcessExit(nullptr);
    for (const std::string &name : m_Names) unsetenv(name.c_str());
  }
  // A copy's destructor would clear the exit handler and the variables while the first environment
  // was still in use.
  AppEnvironment(const AppEnvironment &) = delete;
  AppEnvironment &operator=(const AppEnvironment &) = delete;

  const TempDir &Dir() const { return m_Dir; }

  // A REG_SZ value under the machine's "Software\Veltmark" or the settings key.
  static void SetVeltmark(const char *name, const std::string &text) {
    // A failed ASSERT leaves only this helper, not the test that called it. The test goes on with
    // a failure recorded unless it checks HasFatalFailure itself.
    ASSERT_EQ(WriteRegistryString(HKEY_LOCAL_MACHINE, "Software\\Veltmark", name, text, false), S_OK);
  }
  static void SetSetting(const std::string &subKey, const char *name, const std::string &text) {
    // An empty subKey addresses the settings key itself, while "A" gives
    // "Software\Veltmark\Fernmoor 3D Screensaver\A". The parentheses are needed because + binds
    // tighter than the conditional operator.
    const std::string key = "Software\\Veltmark\\Fernmoor 3D Screensaver" + (subKey.empty() ? "" : "\\" + subKey);
    ASSERT_EQ(WriteRegistryString(HKEY_LOCAL_MACHINE, key.c_str(), name, text, false), S_OK);
  }

private:
  // Replaces a value that is already set, and notes the name so that the destructor can unset it.
  void Set(const char *name, const std::string &value) {
    setenv(name, value.c_str(), 1);
    m_Names.push_back(name);
  }

  TempDir m_Dir;
  std::vector<std::string> m_Names;
};

}  // namespace app_testing
