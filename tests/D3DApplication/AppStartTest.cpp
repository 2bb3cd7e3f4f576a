// The application's start-up and end on the null back end (windows on SDL's offscreen driver): the single-instance
// guard, the log and its header lines, settings handed to the frame, the display mode of each adapter, the events
// between players, and the order of the clean-up and of the teardown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <d3d9backend.h>

#include "../Support/ParamName.h"
#include "AppTestSupport.h"
#include "D3DApplication/SingleInstance.h"
#include "Engine/Graphics/DeviceObject.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Utils/LogFile.h"

using namespace app_testing;

namespace {

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of a log text without their time stamps ("hh:mm:ss:mmmm - ").
std::vector<std::string> LinesOf(const std::string &text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() >= 16 && line.compare(13, 3, " - ") == 0) line = line.substr(16);
    lines.push_back(line);
  }
  return lines;
}

// Whether `expected` appear in `lines` in this order (other lines between them allowed).
::testing::AssertionResult InOrder(const std::vector<std::string> &lines, const std::vector<std::string> &expected) {
  size_t from = 0;
  for (const std::string &want : expected) {
    auto found = std::find_if(lines.begin() + static_cast<long>(from), lines.end(),
                              [&](const std::string &line) { return line.rfind(want, 0) == 0; });
    if (found == lines.end()) return ::testing::AssertionFailure() << "missing or out of order: \"" << want << "\"";
    from = static_cast<size_t>(found - lines.begin()) + 1;
  }
  return ::testing::AssertionSuccess();
}

class AppStartTest : public ::testing::Test {
protected:
  void SetUp() override {
    fernmoor::d3d9::SetAdapterTable({fernmoor::d3d9::StandardAdapter()});
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::Null);
  }
  void TearDown() override {
    // The log file lives in the test's folder, which goes with the test.
    GetMainLog().Close();
    CRenderDevice::Instance()->SetDevice(nullptr);
    fernmoor::d3d9::UseSystemAdapters();
  }

  AppEnvironment environment;
  LogMark mark;
};

// ---- Single instance -----------------------------------------------------------------------------------------

const InstanceNames TEST_NAMES{"Fernmoor test mutex", "Fernmoor test quit event", nullptr};

struct GuardCounts {
  int ends = 0;
  int pauses = 0;
  int waits = 0;
};

CSingleInstanceGuard::Hooks CountingHooks(GuardCounts &counts, std::function<void()> onEnd = nullptr,
                                          std::function<void()> onWait = nullptr) {
  CSingleInstanceGuard::Hooks hooks;
  hooks.endOthers = [&counts, onEnd] {
    ++counts.ends;
    if (onEnd) onEnd();
  };
  hooks.pause = [&counts](DWORD milliseconds) {
    EXPECT_EQ(milliseconds, CSingleInstanceGuard::RETRY_PAUSE_MS);
    ++counts.pauses;
  };
  hooks.wait = [&counts, onWait](HANDLE, DWORD milliseconds) {
    EXPECT_EQ(milliseconds, CSingleInstanceGuard::QUIT_WAIT_MS);
    ++counts.waits;
    if (onWait) onWait();
    return static_cast<DWORD>(WAIT_TIMEOUT);
  };
  return hooks;
}

TEST_F(AppStartTest, AFreeMutexIsTakenAtOnce) {
  GuardCounts counts;
  HANDLE mutex = CSingleInstanceGuard(CountingHooks(counts)).Acquire(TEST_NAMES);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(counts.waits + counts.ends + counts.pauses, 0);
  CloseHandle(mutex);
}

TEST_F(AppStartTest, AnOldPlayerIsAskedToQuitAndItsMutexTakenOnceItLetsGo) {
  HANDLE old = CreateMutexA(nullptr, TRUE, TEST_NAMES.mutex);
  HANDLE quit = CreateEventA(nullptr, FALSE, FALSE, TEST_NAMES.quitEvent);
  GuardCounts counts;
  // The old player ends while the new one waits.
  HANDLE mutex = CSingleInstanceGuard(CountingHooks(counts, nullptr, [&] {
                   EXPECT_EQ(WaitForSingleObject(quit, 0), static_cast<DWORD>(WAIT_OBJECT_0));
                   CloseHandle(old);
                 })).Acquire(TEST_NAMES);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(counts.waits, 1);
  EXPECT_EQ(counts.ends, 0);
  CloseHandle(mutex);
  CloseHandle(quit);
}

TEST_F(AppStartTest, APlayerThatStaysIsEndedAndThenTheMutexIsTaken) {
  HANDLE old = CreateMutexA(nullptr, TRUE, TEST_NAMES.mutex);
  GuardCounts counts;
  HANDLE mutex = CSingleInstanceGuard(CountingHooks(counts, [&] { CloseHandle(old); })).Acquire(TEST_NAMES);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(counts.ends, 1);
  EXPECT_EQ(counts.pauses, 0);
  CloseHandle(mutex);
}

TEST_F(AppStartTest, APlayerThatCannotBeEndedMakesCreateFailAfterTenAttempts) {
  HANDLE old = CreateMutexA(nullptr, TRUE, ScreensaverInstanceNames().mutex);
  TestApp app;
  EXPECT_EQ(app.Create(nullptr), E_FAIL);
  EXPECT_EQ(app.forcedEnds, 1);
  EXPECT_EQ(app.pauses, CSingleInstanceGuard::RETRIES);
  EXPECT_EQ(app.m_pd3dDevice, nullptr);
  EXPECT_FALSE(mark.Has("Architecture: x64"));  // no log before the guard
  CloseHandle(old);
}

// ---- The log ---------------------------------------------------------------------------------------------------

TEST_F(AppStartTest, TheLogOpensInLogsRootDirWithItsHeaderLines) {
  const std::string folder = environment.Dir() / "logs";
  std::filesystem::create_directories(folder);
  AppEnvironment::SetVeltmark("LogsRootDir", folder);
  AppEnvironment::SetSetting("", "AppPath", "/opt/fernmoor");
  TestApp app;
  ASSERT_EQ(app.Create(nullptr), S_OK);
  const std::string path = folder + "/Fernmoor.log";
  ASSERT_TRUE(std::filesystem::exists(path));
  const std::vector<std::string> lines = LinesOf(ReadFile(path));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("Fernmoor 3D Screensaver 1.0 (", 0), 0u) << lines[0];
  EXPECT_TRUE(InOrder(lines, {"Fernmoor 3D Screensaver 1.0 (", "Architecture: x64", "Build Hash: ",
                              "Installation directory: /opt/fernmoor", "Reading m_Settings", "Using device: "}));
  // The window's title names the mode and the year.
  EXPECT_EQ(app.m_strWindowTitle.rfind("Fernmoor 3D Screensaver (c) ", 0), 0u) << app.m_strWindowTitle;
}

struct LogFolderCase {
  const char *name;
  const char *disableLogging;  // null: not set
  const char *suffix;          // appended to the folder in LogsRootDir
  bool written;
};

class LogFolderTest : public AppStartTest, public ::testing::WithParamInterface<LogFolderCase> {};

TEST_P(LogFolderTest, DisableLoggingOneAloneTurnsTheFileOff) {
  const LogFolderCase &c = GetParam();
  const std::string folder = environment.Dir() / "logs";
  std::filesystem::create_directories(folder);
  AppEnvironment::SetVeltmark("LogsRootDir", folder + c.suffix);
  if (c.disableLogging != nullptr) AppEnvironment::SetVeltmark("DisableLogging", c.disableLogging);
  TestApp app;
  ASSERT_EQ(app.Create(nullptr), S_OK);
  EXPECT_EQ(std::filesystem::exists(folder + "/Fernmoor.log"), c.written);
  EXPECT_TRUE(mark.Has("Architecture: x64\n"));  // the lines are logged in memory either way
}

INSTANTIATE_TEST_SUITE_P(Folders, LogFolderTest,
                         ::testing::Values(LogFolderCase{"WithoutSeparator", nullptr, "", true},
                                           LogFolderCase{"WithBackslash", nullptr, "\\", true},
                                           LogFolderCase{"WithSlash", nullptr, "/", true},
                                           LogFolderCase{"DisabledByOne", "1", "", false},
                                           LogFolderCase{"ZeroKeepsIt", "0", "", true},
                                           LogFolderCase{"OtherTextKeepsIt", "yes", "", true}),
                         [](const ::testing::TestParamInfo<LogFolderCase> &info) { return ParamName(info.param.name); });

TEST_F(AppStartTest, ALogThatCannotBeOpenedDoesNotStopTheStart) {
  AppEnvironment::SetVeltmark("LogsRootDir", environment.Dir() / "missing/folder");
  TestApp app;
  EXPECT_EQ(app.Create(nullptr), S_OK);
  EXPECT_NE(app.m_pd3dDevice, nullptr);
  EXPECT_TRUE(mark.Has("Can't open the log file"));
}

TEST_F(AppStartTest, WithoutLogsRootDirTheLogGoesToTheUsersStateFolder) {
  TestApp app;
  ASSERT_EQ(app.Create(nullptr), S_OK);
  std::string path = app.GetLogPath();
  std::replace(path.begin(), path.end(), '\\', '/');
  EXPECT_EQ(path.find(environment.Dir().Path()), 0u) << path;
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

// ---- Settings handed to the frame -----------------------------------------------------------------------------

struct FrameSettingCase {
  const char *name;
  std::vector<std::pair<const char *, const char *>> values;
  int antialiasingMode;
  int antialiasingLevel;
  int disableMonitorSleep;
};

class FrameSettingTest : public AppStartTest, public ::testing::WithParamInterface<FrameSettingCase> {};

TEST_P(FrameSettingTest, AntialisingLevelWinsOverTheOtherTwo) {
  const FrameSettingCase &c = GetParam();
  for (const auto &[name, data] : c.values) AppEnvironment::SetSetting("", name, data);
  TestApp app;
  ASSERT_EQ(app.Create(nullptr), S_OK);
  EXPECT_EQ(app.m_AntialiasingMode, c.antialiasingMode);
  EXPECT_EQ(app.m_AntialiasingLevel, c.antialiasingLevel);
  EXPECT_EQ(app.m_bDisableMonitorSleep, c.disableMonitorSleep);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FrameSettingTest,
    ::testing::Values(
        FrameSettingCase{"Nothing", {}, 0, 0, 0},
        FrameSettingCase{"EnableAntialiasing", {{"EnableAntialiasing", "2: 1"}, {"AntialiasingQualityLevel", "2: 3"}}, 1, 3, 0},
        FrameSettingCase{"AntialisingLevelAlone", {{"AntialisingLevel", "2: 4"}}, 2, 4, 0},
        FrameSettingCase{"AntialisingLevelOverrides",
                         {{"AntialisingLevel", "2: 2"}, {"EnableAntialiasing", "2: 1"}, {"AntialiasingQualityLevel", "2: 7"}},
                         2, 2, 0},
        FrameSettingCase{"DisableMonitorSleep", {{"DisableMonitorSleep", "2: 5"}}, 0, 0, 1}),
    [](const ::testing::TestParamInfo<FrameSettingCase> &info) { return ParamName(info.param.name); });

// ---- Display modes -------------------------------------------------------------------------------------------

class DisplayModeTest : public AppStartTest {
protected:
  void SetUp() override {
    fernmoor::d3d9::AdapterDesc first = fernmoor::d3d9::StandardAdapter();
    fernmoor::d3d9::AdapterDesc second = fernmoor::d3d9::StandardAdapter();
    second.deviceName = "\\\\.\\DISPLAY2";
    second.desktopMode = {1280, 1024, 60, D3DFMT_X8R8G8B8};
    second.monitorRect = {1024, 0, 2304, 1024};
    fernmoor::d3d9::SetAdapterTable({first, second});
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::Null);
  }
  // The chosen mode of the adapter's first device.
  static DeviceMode Chosen(TestApp &app, UINT adapter) {
    const DeviceInfo &device = app.m_Adapters[adapter].devices[0];
    return device.modes[device.currentMode];
  }
  void Prepare(TestApp &app) {
    app.m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_EQ(app.BuildDeviceList(), S_OK);
    ASSERT_EQ(app.m_AdapterCount, 2u);
    app.ReadSettings();
  }
};

TEST_F(DisplayModeTest, EachAdapterTakesItsOwnValuesBeforeTheBaseNames) {
  AppEnvironment::SetSetting("", "UseDesktopRes", "2: 1");
  AppEnvironment::SetSetting("", "UseDesktopRes1", "2: 0");
  AppEnvironment::SetSetting("", "ModeWidth", "2: 800");
  AppEnvironment::SetSetting("", "ModeHeight", "2: 720");
  AppEnvironment::SetSetting("", "ModeFormat", "2: 22");
  AppEnvironment::SetSetting("", "ModeWidth1", "2: 1280");
  TestApp app;
  Prepare(app);
  app.ChooseAdapterMode(0);
  app.ChooseAdapterMode(1);
  const DeviceMode first = Chosen(app, 0);
  EXPECT_EQ(first.width, 1024u);
  EXPECT_EQ(first.height, 768u);
  const DeviceMode second = Chosen(app, 1);
  EXPECT_EQ(second.width, 1280u);  // its own width, the base height
  EXPECT_EQ(second.height, 720u);
  EXPECT_EQ(second.format, D3DFMT_X8R8G8B8);
  EXPECT_TRUE(InOrder(LinesOf(mark.Text()), {"Setting desktop resolution: 1024x768xD3DFMT_X8R8G8B8",
                                             "Supported texture formats for ", "Supported depth/stencil buffer formats for ",
                                             "Supported render target texture formats for ",
                                             "Setting video mode: 1280x720xD3DFMT_X8R8G8B8"}));
}

TEST_F(DisplayModeTest, TheWallpaperAlwaysUsesTheDesktopModeButLogsAVideoMode) {
  AppEnvironment::SetSetting("", "ModeWidth", "2: 800");
  AppEnvironment::SetSetting("", "ModeHeight", "2: 600");
  TestApp app("/w");
  Prepare(app);
  app.ChooseAdapterMode(1);
  EXPECT_EQ(Chosen(app, 1).width, 1280u);
  EXPECT_EQ(Chosen(app, 1).height, 1024u);
  EXPECT_TRUE(mark.Has("Setting video mode: 1280x1024xD3DFMT_X8R8G8B8\n"));
}

// ---- The device's settings -------------------------------------------------------------------------------------

struct DeviceSettingCase {
  const char *name;
  bool wallpaper;
  std::vector<std::pair<const char *, const char *>> settings;
  std::vector<std::pair<const char *, const char *>> veltmark;
  float fpsLimit;  // 0: the frame's own
  bool highQuality;
  bool f9;
};

class DeviceSettingTest : public AppStartTest, public ::testing::WithParamInterface<DeviceSettingCase> {};

TEST_P(DeviceSettingTest, RegistryAndSettingsShapeTheDeviceObjects) {
  const DeviceSettingCase &c = GetParam();
  for (const auto &[name, data] : c.settings) AppEnvironment::SetSetting("", name, data);
  for (const auto &[name, data] : c.veltmark) AppEnvironment::SetVeltmark(name, data);
  TestApp frameOnly(c.wallpaper ? "/w" : "");
  const float own = frameOnly.GetMaxFramesPerSecond();
  TestApp app(c.wallpaper ? "/w" : "");
  ASSERT_EQ(app.Create(nullptr), S_OK);
  if (c.fpsLimit > 0.0f) EXPECT_FLOAT_EQ(app.GetMaxFramesPerSecond(), c.fpsLimit);
  else EXPECT_LE(app.GetMaxFramesPerSecond(), std::max(own, 30.0f));
  EXPECT_EQ(app.m_bHighQualityTextures, c.highQuality);
  UINT width = 512, height = 256;
  app.ModifyTextureSize("x.dds", width, height);
  EXPECT_EQ(width, c.highQuality ? 512u : 256u);
  EXPECT_EQ(height, c.highQuality ? 256u : 128u);
  bool f9 = false;
  for (const auto &key : app.m_HotKeys) f9 = f9 || key.label == "F9";
  EXPECT_EQ(f9, c.f9);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DeviceSettingTest,
    ::testing::Values(
        DeviceSettingCase{"Defaults", false, {}, {}, 0.0f, true, false},
        DeviceSettingCase{"CustomLimit", false, {}, {{"CustomFPSLimit", "40"}}, 40.0f, true, false},
        DeviceSettingCase{"ZeroLimitIsTheDefault", false, {}, {{"CustomFPSLimit", "0"}}, 0.0f, true, false},
        DeviceSettingCase{"NoNumberIsTheDefault", false, {}, {{"CustomFPSLimit", "many"}}, 0.0f, true, false},
        DeviceSettingCase{"WallpaperReadsNoLimit", true, {}, {{"CustomFPSLimit", "40"}}, 0.0f, true, false},
        DeviceSettingCase{"LowQualityTextures", false, {{"HighQualityTextures", "2: 0"}}, {}, 0.0f, false, false},
        DeviceSettingCase{"GraphicsQualityWins", false, {{"GraphicsQuality", "2: 1"}, {"HighQualityTextures", "2: 1"}}, {},
                          0.0f, false, false},
        DeviceSettingCase{"GraphicsQualityHigh", false, {{"GraphicsQuality", "2: 2"}, {"HighQualityTextures", "2: 0"}}, {},
                          0.0f, true, false},
        DeviceSettingCase{"VideoRecordingKey", false, {}, {{"EnableVideoRecording", "1"}}, 0.0f, true, true}),
    [](const ::testing::TestParamInfo<DeviceSettingCase> &info) { return ParamName(info.param.name); });

TEST_F(AppStartTest, WithoutAnisotropicFilteringEveryStageFiltersLinearly) {
  AppEnvironment::SetSetting("", "DisableAnisotropicFiltering", "2: 1");
  TestApp app;
  ASSERT_EQ(app.Create(nullptr), S_OK);
  for (DWORD stage = 0; stage < 8; ++stage) {
    DWORD mag = 0, min = 0;
    app.m_pd3dDevice->GetSamplerState(stage, D3DSAMP_MAGFILTER, &mag);
    app.m_pd3dDevice->GetSamplerState(stage, D3DSAMP_MINFILTER, &min);
    EXPECT_EQ(mag, static_cast<DWORD>(D3DTEXF_LINEAR)) << stage;
    EXPECT_EQ(min, static_cast<DWORD>(D3DTEXF_LINEAR)) << stage;
  }
}

// ---- Events between players ------------------------------------------------------------------------------------

TEST_F(AppStartTest, AWallpaperPausesWhileAScreensaverRunsAndGoesOnAfterIt) {
  TestApp wallpaper("/w");
  ASSERT_TRUE(wallpaper.AcquireInstance());
  wallpaper.m_bActive = 1;
  GetGlobalTimer()->SetTime(0.0f);
  wallpaper.CheckEvents();  // the first check only starts the once-a-second clock
  {
    TestApp screensaver;
    ASSERT_TRUE(screensaver.AcquireInstance());
    GetGlobalTimer()->SetTime(0.5f);
    wallpaper.CheckEvents();
    EXPECT_EQ(wallpaper.m_bActive, 1);  // not yet a second since the last look
    GetGlobalTimer()->SetTime(1.1f);
    wallpaper.CheckEvents();
    EXPECT_EQ(wallpaper.m_bActive, 0);
    EXPECT_TRUE(wallpaper.m_bPausedForScreensaver);
    GetGlobalTimer()->SetTime(2.2f);
    wallpaper.CheckEvents();
    EXPECT_EQ(wallpaper.m_bActive, 0);  // the screensaver still runs
  }
  GetGlobalTimer()->SetTime(3.3f);
  wallpaper.CheckEvents();
  EXPECT_EQ(wallpaper.m_bActive, 1);
  EXPECT_FALSE(wallpaper.m_bPausedForScreensaver);
}

TEST_F(AppStartTest, TheQuitEventEndsTheShow) {
  TestApp app;
  ASSERT_TRUE(app.AcquireInstance());
  app.m_bActive = 1;
  app.CheckEvents();
  EXPECT_EQ(app.m_bActive, 1);
  HANDLE quit = OpenEventA(EVENT_MODIFY_STATE, FALSE, ScreensaverInstanceNames().quitEvent);
  ASSERT_NE(quit, nullptr);
  SetEvent(quit);
  CloseHandle(quit);
  app.CheckEvents();
  EXPECT_EQ(app.m_bActive, 0);
}

TEST_F(AppStartTest, TheSettingsProgramsNoticeReadsTheSettingsAgain) {
  TestApp app;
  ASSERT_EQ(app.Create(nullptr), S_OK);
  EXPECT_EQ(app.m_Settings.GetNode("GammaControl").GetInt(), 50);
  AppEnvironment::SetSetting("", "GammaControl", "2: 70");
  const UINT notice = RegisterWindowMessageA("VeltmarkReloadRegInfoMessage");
  ASSERT_NE(notice, 0u);
  ASSERT_TRUE(PostMessageA(app.m_hWnd, notice, 0, 0));
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  EXPECT_EQ(app.m_Settings.GetNode("GammaControl").GetInt(), 70);
  app.FinalCleanup();
}

// ---- The end of the show ---------------------------------------------------------------------------------------

// Records its own end, and that the frame and the render device are still there when it goes.
struct SceneMember {
  explicit SceneMember(CallLog &calls) : calls(calls) {}
  ~SceneMember() {
    calls.push_back(std::string("~SceneMember frame ") + (CD3DApplication::Instance() != nullptr ? "alive" : "gone"));
    // A device object of the scene leaves the render device's list though the device is long released.
    target.reset();
    const auto &objects = CRenderDevice::Instance()->m_DeviceObjects;
    calls.push_back(std::string("target ") + (std::find(objects.begin(), objects.end(), targetAddress) == objects.end()
                                                  ? "unregistered"
                                                  : "still registered"));
  }
  CallLog &calls;
  std::unique_ptr<CRenderToTexture> target = std::make_unique<CRenderToTexture>();
  CDeviceObject *targetAddress = target.get();
};

class ProbeScene : public Scene {
public:
  explicit ProbeScene(CallLog &calls) : Scene(nullptr), m_Calls(calls) {}
  ~ProbeScene() override { m_Calls.push_back("~Scene"); }

private:
  CallLog &m_Calls;
};

class TeardownApp : public TestApp {
public:
  explicit TeardownApp(CallLog &calls) : TestApp("", &calls), m_Member(calls) {}
  ~TeardownApp() override { Record("~TeardownApp"); }
  HRESULT InitScene() override {
    TestApp::InitScene();
    m_pMainScene = new ProbeScene(*m_Calls);
    return S_OK;
  }
  void DeleteSceneResources() override {
    TestApp::DeleteSceneResources();
    Record(std::string("device ") + (m_pd3dDevice != nullptr ? "kept" : "released"));
  }

private:
  SceneMember m_Member;
  CallLog *m_Calls = &m_Member.calls;
};

TEST_F(AppStartTest, TheShowEndsInItsOrderAndItsObjectsGoScenePartFirst) {
  CallLog calls;
  {
    TeardownApp app(calls);
    ASSERT_EQ(app.Create(nullptr), S_OK);
    ASSERT_EQ(app.RenderStep(), S_OK);
    app.PresentFrame();
    PostMessageA(app.m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.m_pd3dDevice, nullptr);
    calls.push_back("Run returned");
  }
  const std::vector<std::string> expected = {
      "SetDefaultSettings", "InitScene", "InitSound", "UpdateFrame", "RenderScene",
      "DeleteSceneResources", "device kept", "~Scene", "Run returned",
      // The scene class first, its members, then the application's layer; the frame is still there for all.
      "~TeardownApp", "~SceneMember frame alive", "target unregistered", "~TestApp"};
  std::vector<std::string> seen;
  for (const std::string &call : calls)
    if (std::find(expected.begin(), expected.end(), call) != expected.end() &&
        (seen.empty() || seen.back() != call))
      seen.push_back(call);
  // Settings are read twice (Create and InitBeforeDevice); the order is what counts.
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(InOrder(LinesOf(mark.Text()),
                      {"Deleting resources...", "Delete m_pMainScene", "Delete sounds", "Releasing DirectSound",
                       " Release g_pDSBPrimary", " Release g_pDSListener", " Release g_pDS", "Releasing managers",
                       "Deleting resources completed", "Release m_pd3dDevice", "Release m_pD3D", "FinalCleanup"}));
}

TEST_F(AppStartTest, AShowThatEndsBeforeItsFirstFrameWritesNoFrameRateReport) {
  TestApp app;
  ASSERT_EQ(app.Create(nullptr), S_OK);
  app.FinalCleanup();
  EXPECT_FALSE(mark.Has("Average FPS"));
  EXPECT_TRUE(mark.Has("Deleting resources completed\n"));
}

TEST_F(AppStartTest, TheFpsChoiceIsWrittenBackWhenItChanged) {
  AppEnvironment::SetVeltmark("EnableShowFPS", "1");
  TestApp app;
  ASSERT_EQ(app.Create(nullptr), S_OK);
  app.m_bFrameRendered = true;
  app.m_bActive = 1;
  app.OnHotKey('F');
  app.OnHotKey('F');
  app.FinalCleanup();
  std::string value;
  ASSERT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, "Software\\Veltmark\\Fernmoor 3D Screensaver", "ShowFPS", value, false),
            S_OK);
  EXPECT_EQ(value, "2: 0");
}

TEST_F(AppStartTest, ACloseWhileLoadingEndsTheProcessAndPutsBackTheScreensaverFlag) {
  TestApp app;
  ASSERT_EQ(app.Create(nullptr), S_OK);
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, nullptr, 0);
  PostMessageA(app.m_hWnd, WM_CLOSE, 0, 0);
  try {
    app.DispatchLoadingMessages();
    ADD_FAILURE() << "the close did not end the process";
  } catch (const ProcessExited &exited) {
    EXPECT_EQ(exited.code, 0);
  }
  BOOL running = TRUE;
  SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
  EXPECT_FALSE(running);
}

}  // namespace
