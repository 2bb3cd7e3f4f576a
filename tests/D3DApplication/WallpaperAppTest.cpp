// The wallpaper ("/w") on the null back end with windows on SDL's offscreen driver: its window inside the
// desktop's layer, the tray icon and the commands of its menu driven through the platform's tray, the stop
// when the desktop's wallpaper changes, the start-up entry, and the overlay way's copy of each frame.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <d3d9backend.h>
#include <fernmoor_user.h>

#include "AppTestSupport.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/LogFile.h"

using namespace app_testing;
using fernmoor::platform::PopupMenuItem;

namespace {

const char *const RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char *const SETTINGS_KEY = "Software\\Veltmark\\Fernmoor 3D Screensaver";

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The run value as the registry holds it; "(none)" when there is none.
std::string RunValue() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return "(none)";
  char buffer[2048] = {};
  DWORD size = sizeof buffer - 1;
  DWORD type = 0;
  const LONG rc = RegQueryValueExA(key, "VeltmarkAnimatedWallpaper", nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? std::string(buffer, strnlen(buffer, size)) : "(none)";
}

void SetRunValue(const std::string &text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, RUN_KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExA(key, "VeltmarkAnimatedWallpaper", 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

void SetDesktopWallpaper(const std::string &path) {
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char *>(path.c_str()), SPIF_SENDWININICHANGE));
}

// A menu's item by identifier.
const PopupMenuItem *Item(const std::vector<PopupMenuItem> &menu, UINT id) {
  for (const PopupMenuItem &item : menu)
    if (item.id == id && !(item.flags & MF_SEPARATOR)) return &item;
  return nullptr;
}

// What the user's choice in the tray menu did.
struct Choice {
  std::vector<PopupMenuItem> menu;
  bool closed = false;
};

// The overlay renderer's stand-in: records each frame and each showing.
class RecordingOverlay : public OverlayRenderer {
public:
  HRESULT Draw(const BYTE *pixels, int pitch) override {
    ++frames;
    lastPitch = pitch;
    if (pixels != nullptr) first.assign(pixels, pixels + 4);
    return S_OK;
  }
  HRESULT Show(DWORD key) override {
    shownKey = key;
    return S_OK;
  }
  DWORD GetState() override { return 1; }
  int frames = 0;
  int lastPitch = 0;
  std::vector<BYTE> first;
  DWORD shownKey = 0;
};

class WallpaperAppTest : public ::testing::Test {
protected:
  void SetUp() override {
    fernmoor::d3d9::SetAdapterTable({fernmoor::d3d9::StandardAdapter()});
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::Null);
  }
  void TearDown() override {
    fernmoor::platform::SetPopupMenuChooser(nullptr);
    fernmoor::platform::ResetNotifyIcons();
    GetMainLog().Close();
    CRenderDevice::Instance()->SetDevice(nullptr);
    fernmoor::d3d9::UseSystemAdapters();
    const INT element = COLOR_BACKGROUND;
    const COLORREF black = RGB(0, 0, 0);
    SetSysColors(1, &element, &black);
  }

  // Records the programs the application would start instead of starting them.
  void RecordStarts(TestApp &app) {
    app.m_StartProgram = [this](const std::string &path, const std::string &commandLine) {
      started.push_back({path, commandLine});
      return static_cast<DWORD>(0);
    };
  }

  // Dispatches what waits for the thread; a WM_CLOSE is noted and left undispatched.
  static bool Pump() {
    bool closed = false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_CLOSE) {
        closed = true;
        continue;
      }
      DispatchMessageA(&message);
    }
    return closed;
  }

  // A right click on the tray icon and the user's choice in the menu it opens (0 dismisses it).
  Choice Choose(TestApp &app, UINT command) {
    Choice choice;
    fernmoor::platform::SetPopupMenuChooser([command](const std::vector<PopupMenuItem> &, POINT) { return command; });
    EXPECT_TRUE(fernmoor::platform::ClickNotifyIcon(app.m_hWnd, CScreensaverApp::TRAY_ICON_ID, WM_RBUTTONUP));
    choice.closed = Pump();
    // The menu's thread ends after posting its command; only a broken machine waits the bound.
    EXPECT_NE(app.m_hTrayMenuThread, nullptr);
    if (app.m_hTrayMenuThread != nullptr) EXPECT_EQ(WaitForSingleObject(app.m_hTrayMenuThread, 60000), WAIT_OBJECT_0);
    choice.closed = Pump() || choice.closed;
    choice.menu = fernmoor::platform::LastPopupMenu();
    return choice;
  }

  AppEnvironment environment;
  LogMark mark;
  std::vector<std::pair<std::string, std::string>> started;
};

}  // namespace

TEST_F(WallpaperAppTest, TheWallpaperGoesIntoTheDesktopsLayerBehindTheIconsWithItsTrayIcon) {
  TestApp app("/w");
  ASSERT_EQ(app.Create(nullptr), S_OK);
  EXPECT_TRUE(app.m_bDesktopChild);
  EXPECT_TRUE(app.m_bWallpaperRenderingActive);
  ASSERT_NE(app.m_hDesktopParent, nullptr);
  EXPECT_EQ(GetParent(app.m_hWnd), app.m_hDesktopParent);
  char className[64] = {};
  GetClassNameA(app.m_hDesktopParent, className, sizeof className);
  EXPECT_STREQ(className, "WorkerW");
  EXPECT_TRUE(IsWindowVisible(app.m_hWnd));
  EXPECT_NE(fernmoor::platform::SdlWindowOf(app.m_hWnd), nullptr);

  const std::vector<fernmoor::platform::NotifyIcon> icons = fernmoor::platform::NotifyIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].hwnd, app.m_hWnd);
  EXPECT_EQ(icons[0].id, 15u);
  EXPECT_EQ(icons[0].callbackMessage, 2024u);
  EXPECT_NE(icons[0].icon, nullptr);
  EXPECT_EQ(icons[0].tip, app.m_strWindowTitle.substr(0, 127));
  EXPECT_EQ(app.GetTrayIconData().cbSize, 528u);
  EXPECT_EQ(app.GetTrayIconData().uVersion, 3u);
}

TEST_F(WallpaperAppTest, TheTrayMenuStopsStartsAndSwitchesTheWallpapersChoices) {
  TestApp app("/w");
  ASSERT_EQ(app.Create(nullptr), S_OK);
  RecordStarts(app);

  // Dismissed: nothing happens. While the wallpaper runs "Start" is grey.
  Choice choice = Choose(app, 0);
  EXPECT_FALSE(choice.closed);
  EXPECT_EQ(app.m_bActive, 1);
  const std::vector<UINT> order{1002, 1003, 0, 1007, 0, 1008, 1009, 0, 1004, 0, 1006, 0, 1001};
  ASSERT_EQ(choice.menu.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(choice.menu[i].id, order[i]) << i;
  EXPECT_EQ(choice.menu[0].text, "Start");
  EXPECT_EQ(choice.menu[12].text, "Exit");
  EXPECT_TRUE(Item(choice.menu, 1002)->flags & MF_GRAYED);
  EXPECT_FALSE(Item(choice.menu, 1003)->flags & MF_GRAYED);
  EXPECT_FALSE(Item(choice.menu, 1008)->flags & MF_CHECKED);
  EXPECT_FALSE(Item(choice.menu, 1006)->flags & MF_CHECKED);

  // "Stop": the window leaves the desktop; then "Stop" is grey.
  Choose(app, 1003);
  EXPECT_EQ(app.m_bActive, 0);
  EXPECT_FALSE(IsWindowVisible(app.m_hWnd));
  choice = Choose(app, 0);
  EXPECT_FALSE(Item(choice.menu, 1002)->flags & MF_GRAYED);
  EXPECT_TRUE(Item(choice.menu, 1003)->flags & MF_GRAYED);
  // A grey item cannot be chosen.
  Choose(app, 1003);
  EXPECT_EQ(app.m_bActive, 0);

  // "Start": back behind the icons.
  Choose(app, 1002);
  EXPECT_EQ(app.m_bActive, 1);
  EXPECT_TRUE(IsWindowVisible(app.m_hWnd));
  EXPECT_TRUE(mark.Has("Start wallpaper: composition Enabled\n"));

  // "Enable sounds" and "Enable music" are stored and checked in the next menu.
  Choose(app, 1008);
  Choose(app, 1009);
  std::string stored;
  ASSERT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, SETTINGS_KEY, "SoundsInWallpaper", stored, false), S_OK);
  EXPECT_EQ(stored, "2: 1");
  ASSERT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, SETTINGS_KEY, "MusicInWallpaper", stored, false), S_OK);
  EXPECT_EQ(stored, "2: 1");
  choice = Choose(app, 0);
  EXPECT_TRUE(Item(choice.menu, 1008)->flags & MF_CHECKED);
  EXPECT_TRUE(Item(choice.menu, 1009)->flags & MF_CHECKED);

  // "Settings..." starts the settings module with its switch; the wallpaper goes on.
  choice = Choose(app, 1004);
  EXPECT_FALSE(choice.closed);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_NE(started[0].first.find(".scr"), std::string::npos);
  EXPECT_EQ(started[0].second, "\"" + started[0].first + "\" /c");
  EXPECT_EQ(app.m_bActive, 1);

  // A command whose high word is not 0 is no tray command.
  SendMessageA(app.m_hWnd, WM_COMMAND, MAKEWPARAM(1003, 1), 0);
  EXPECT_EQ(app.m_bActive, 1);
}

TEST_F(WallpaperAppTest, RunAtStartupWritesTheRunValueAndTheAutostartEntryAndEmptiesBoth) {
  TestApp app("/w");
  ASSERT_EQ(app.Create(nullptr), S_OK);
  const std::string entry = environment.Dir() / "registry/autostart/VeltmarkAnimatedWallpaper.desktop";
  Choice choice = Choose(app, 1006);
  EXPECT_TRUE(app.IsAutorun());
  const std::string command = app.MakeAutorunCommand();
  EXPECT_EQ(command.front(), '"');
  EXPECT_EQ(command.substr(command.size() - 4), "\" /w");
  EXPECT_EQ(RunValue(), command);
  const std::string desktop = ReadFile(entry);
  EXPECT_NE(desktop.find("\nExec=\"" + command.substr(1, command.size() - 5) + "\" \"/w\"\n"), std::string::npos)
      << desktop;
  choice = Choose(app, 0);
  EXPECT_TRUE(Item(choice.menu, 1006)->flags & MF_CHECKED);

  // Off: the value stays, empty, and the entry goes.
  Choose(app, 1006);
  EXPECT_FALSE(app.IsAutorun());
  EXPECT_EQ(RunValue(), "");
  EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST_F(WallpaperAppTest, RestartStartsTheProgramInWallpaperModeAndExitCloses) {
  TestApp app("/w");
  ASSERT_EQ(app.Create(nullptr), S_OK);
  RecordStarts(app);
  Choice choice = Choose(app, 1007);
  EXPECT_TRUE(choice.closed);
  EXPECT_EQ(app.m_bActive, 0);
  ASSERT_EQ(started.size(), 1u);
  // The program by its path, its command line the start-up entry's.
  EXPECT_EQ(started[0].second, app.MakeAutorunCommand());
  EXPECT_EQ("\"" + started[0].first + "\" /w", started[0].second);
  EXPECT_TRUE(mark.Has("Restarting " + app.MakeAutorunCommand() + " ... succeeded\n"));

  app.m_bActive = 1;
  choice = Choose(app, 1001);
  EXPECT_TRUE(choice.closed);
  EXPECT_EQ(app.m_bActive, 0);
  EXPECT_EQ(started.size(), 1u);
}

TEST_F(WallpaperAppTest, ADisplayModeChangeWhileStoppedMakesStartRestartTheProgram) {
  TestApp app("/w");
  ASSERT_EQ(app.Create(nullptr), S_OK);
  RecordStarts(app);
  Choose(app, 1003);
  app.m_Adapters[0].desktopMode.Width += 16;
  Choice choice = Choose(app, 1002);
  EXPECT_TRUE(choice.closed);
  EXPECT_EQ(app.m_bActive, 0);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].second, app.MakeAutorunCommand());
}

TEST_F(WallpaperAppTest, AnotherDesktopWallpaperStopsTheShowOnceWithABalloon) {
  SetDesktopWallpaper("/home/user/forest.jpg");
  TestApp app("/w");
  ASSERT_EQ(app.Create(nullptr), S_OK);
  auto balloons = [] {
    const auto icons = fernmoor::platform::NotifyIcons();
    return icons.empty() ? std::vector<fernmoor::platform::NotifyBalloon>() : icons[0].balloons;
  };
  // The same picture again signals the watch but changes nothing.
  SetDesktopWallpaper("/home/user/forest.jpg");
  app.CheckWallpaperChange();
  EXPECT_EQ(app.m_bActive, 1);

  SetDesktopWallpaper("/home/user/lake.png");
  app.CheckWallpaperChange();
  EXPECT_EQ(app.m_bActive, 0);
  EXPECT_FALSE(IsWindowVisible(app.m_hWnd));
  ASSERT_EQ(balloons().size(), 1u);
  EXPECT_EQ(balloons()[0].text, "Wallpaper has been stopped.");
  EXPECT_EQ(balloons()[0].flags, static_cast<DWORD>(NIIF_INFO));
  EXPECT_EQ(balloons()[0].timeout, 3000u);

  // Stopped, a change shows no balloon; started again, that change does not stop it.
  SetDesktopWallpaper("/home/user/hills.png");
  SendMessageA(app.m_hWnd, WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, 0);
  EXPECT_EQ(balloons().size(), 1u);
  Choose(app, 1002);
  EXPECT_EQ(app.m_bActive, 1);
  app.CheckWallpaperChange();
  EXPECT_EQ(app.m_bActive, 1);

  // The settings-change message stops it as the frame's check does.
  SetDesktopWallpaper("/home/user/sea.png");
  EXPECT_EQ(SendMessageA(app.m_hWnd, WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, 0), 0);
  EXPECT_EQ(app.m_bActive, 0);
  EXPECT_EQ(balloons().size(), 2u);
}

TEST_F(WallpaperAppTest, AfterTheTaskbarCameBackTheIconIsThereAgain) {
  TestApp app("/w");
  ASSERT_EQ(app.Create(nullptr), S_OK);
  fernmoor::platform::RestartTaskbar();
  EXPECT_TRUE(fernmoor::platform::NotifyIcons().empty());
  Pump();
  ASSERT_EQ(fernmoor::platform::NotifyIcons().size(), 1u);
  EXPECT_EQ(fernmoor::platform::NotifyIcons()[0].id, 15u);
}

TEST_F(WallpaperAppTest, TheEndPutsTheStartUpEntryAndTheTrayBack) {
  TestApp app("/w");
  ASSERT_EQ(app.Create(nullptr), S_OK);
  app.StopWallpaperServices();
  EXPECT_TRUE(fernmoor::platform::NotifyIcons().empty());
}

// ---- The start-up entry without a show -------------------------------------------------------------------------

TEST_F(WallpaperAppTest, TheStartUpSwitchWritesTheEntryAtConstruction) {
  {
    TestApp app("/w /a");
    EXPECT_EQ(RunValue(), app.MakeAutorunCommand());
    EXPECT_FALSE(app.IsAutorun());  // the flags are cleared again
  }
  EXPECT_TRUE(std::filesystem::exists(environment.Dir() / "registry/autostart/VeltmarkAnimatedWallpaper.desktop"));
  // Without "/w" the switch means nothing here.
  SetRunValue("");
  TestApp screensaver("/a");
  EXPECT_EQ(RunValue(), "");
}

struct AutorunCase {
  const char *name;
  const char *value;  // nullptr: no value at all
  bool before;
  bool after;
};

class AutorunReadTest : public WallpaperAppTest, public ::testing::WithParamInterface<AutorunCase> {};

TEST_P(AutorunReadTest, TheRunValueSaysWhetherTheWallpaperStartsWithTheSession) {
  const AutorunCase &c = GetParam();
  TestApp app("/w");
  std::string value = c.value == nullptr ? "" : c.value;
  if (value == "SAME") value = app.MakeAutorunCommand();
  if (value == "UPPER") {
    value = app.MakeAutorunCommand();
    for (char &ch : value) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  if (c.value != nullptr) SetRunValue(value);
  if (c.before) {
    app.m_bAutorun = true;
  }
  app.ReadAutorun();
  EXPECT_EQ(app.IsAutorun(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Values, AutorunReadTest,
    ::testing::Values(AutorunCase{"TheCommandIsOn", "SAME", false, true},
                      AutorunCase{"LetterCaseDoesNotMatter", "UPPER", false, true},
                      AutorunCase{"EmptyIsOff", "", true, false},
                      AutorunCase{"AnotherProgramIsOff", "\"/usr/bin/other\" /w", true, false},
                      AutorunCase{"NoValueLeavesItAsItWas", nullptr, true, true}),
    [](const ::testing::TestParamInfo<AutorunCase> &info) { return std::string(info.param.name); });

// ---- The menu's thread -------------------------------------------------------------------------------------------

TEST_F(WallpaperAppTest, TheMenusThreadBuildsTheMenuFromWhatTheMainThreadReadAndOnlyPosts) {
  // The thread is handed everything it shows; it reads nothing of an application.
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.lpszClassName = "Tray test owner";
  RegisterClassA(&wc);
  HWND owner = CreateWindowExA(0, "Tray test owner", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  auto *state = new CScreensaverApp::TrayMenuState;
  state->window = owner;
  state->running = false;
  state->soundsItem = false;
  state->musicChecked = true;
  state->autorun = true;
  state->start = "Starten";
  state->stop = "Stoppen";
  state->restart = "Neu starten";
  state->music = "Musik";
  state->settings = "Einstellungen...";
  state->startup = "Mit Windows starten";
  state->exit = "Beenden";
  fernmoor::platform::SetPopupMenuChooser([](const std::vector<PopupMenuItem> &, POINT) { return 1009u; });
  HANDLE thread = CreateThread(nullptr, 0, &CScreensaverApp::TrayMenuThread, state, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
  CloseHandle(thread);
  const std::vector<PopupMenuItem> menu = fernmoor::platform::LastPopupMenu();
  EXPECT_EQ(Item(menu, 1002)->text, "Starten");
  EXPECT_FALSE(Item(menu, 1002)->flags & MF_GRAYED);
  EXPECT_TRUE(Item(menu, 1003)->flags & MF_GRAYED);
  EXPECT_EQ(Item(menu, 1008), nullptr);
  EXPECT_TRUE(Item(menu, 1009)->flags & MF_CHECKED);
  EXPECT_TRUE(Item(menu, 1006)->flags & MF_CHECKED);
  MSG message{};
  ASSERT_TRUE(PeekMessageA(&message, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(message.wParam, 1009u);
  EXPECT_EQ(message.lParam, 0);
  DestroyWindow(owner);
  UnregisterClassA("Tray test owner", nullptr);
}

// ---- The overlay way's frame ---------------------------------------------------------------------------------------

TEST_F(WallpaperAppTest, TheOverlayGetsEachFrameAtItsPitchAndTheDesktopItsKeyFromTheSecondCopy) {
  TestApp app("/w");
  ASSERT_EQ(app.Create(nullptr), S_OK);
  // The overlay way as its set-up leaves it once DirectDraw works: the targets, the copy and a ready renderer.
  const UINT width = app.m_d3dpp.BackBufferWidth, height = app.m_d3dpp.BackBufferHeight;
  app.m_bDesktopChild = false;
  app.m_Wallpaper.sceneTarget = TRefPtr<CManagedTexture>(new CManagedTexture(width, height, D3DFMT_X8R8G8B8));
  ASSERT_EQ(app.m_pd3dDevice->CreateTexture(width, height, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                            &app.m_Wallpaper.lockableCopy, nullptr),
            S_OK);
  app.m_Wallpaper.holder = std::make_unique<DesktopWallpaper>();
  auto renderer = std::make_unique<RecordingOverlay>();
  RecordingOverlay *overlay = renderer.get();
  app.m_Wallpaper.holder->Save();
  app.m_Wallpaper.holder->SetRenderer(std::move(renderer));
  app.m_Wallpaper.holder->SetInitialised(true);
  app.m_Wallpaper.holder->SetColourHandling(true);
  ASSERT_TRUE(app.IsOverlayWallpaper());
  const DWORD before = GetSysColor(COLOR_BACKGROUND);
  app.m_ClearColour = D3DCOLOR_XRGB(200, 100, 50);

  ASSERT_EQ(app.RenderStep(), S_OK);
  ASSERT_EQ(app.PresentFrame(), S_OK);
  EXPECT_EQ(overlay->frames, 1);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(app.m_Wallpaper.lockableCopy->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
  app.m_Wallpaper.lockableCopy->UnlockRect(0);
  EXPECT_EQ(overlay->lastPitch, locked.Pitch);
  EXPECT_GE(overlay->lastPitch, static_cast<int>(width * 4));
  EXPECT_EQ(overlay->first, (std::vector<BYTE>{50, 100, 200, 255}));
  // The first copy leaves the desktop's colour alone.
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), before);

  ASSERT_EQ(app.RenderStep(), S_OK);
  ASSERT_EQ(app.PresentFrame(), S_OK);
  EXPECT_EQ(overlay->frames, 2);
  EXPECT_EQ(overlay->shownKey, static_cast<DWORD>(RGB(16, 0, 16)));
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), static_cast<DWORD>(RGB(16, 0, 16)));

  // At the end the desktop's colour comes back and the renderer goes.
  app.StopWallpaperServices();
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), before);
  EXPECT_EQ(app.m_Wallpaper.holder, nullptr);
}
