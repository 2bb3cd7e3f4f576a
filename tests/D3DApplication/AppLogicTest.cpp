// The application without a device: its settings from the registry, the hot keys and the show's end on input,
// the loading screen's count and throttle, and the F1 help's timing on the test clock.
#include <gtest/gtest.h>

#include <fernmoor_user.h>

#include <cstdio>
#include <vector>

#include "../Support/ParamName.h"
#include "AppTestSupport.h"
#include "D3DApplication/DesktopShellStart.h"
#include "D3DApplication/LoadingProgress.h"
#include "D3DApplication/OnScreenMessages.h"
#include "Engine/Graphics/Font.h"

using namespace app_testing;

namespace {

// The members are built in this order and before the test's body, so a TestApp made in a test
// starts after the environment is in place and is gone before the environment is.
class AppLogicTest : public ::testing::Test {
protected:
  AppEnvironment environment;
  LogMark mark;
};

// ---- Settings ----------------------------------------------------------------------------------------------

struct SettingCase {
  // Becomes the test's name through ParamName. The three values further down are what the three
  // getters must return, whatever the entry's kind.
  const char *name;
  const char *data;
  std::uint32_t kind;  // SettingsNode::KIND_EMPTY: the value is skipped
  int intValue;
  float floatValue;
  const char *text;
};

class SettingsValueTest : public ::testing::TestWithParam<SettingCase> {
protected:
  AppEnvironment environment;
};

// Stores one registry value, lets the application read it, and looks at the entry that comes out.
// The value has to be stored before ReadSettings runs.
TEST_P(SettingsValueTest, RegistryDataBecomesTheTypedEntry) {
  const SettingCase &c = GetParam();
  AppEnvironment::SetSetting("", "Value", c.data);
  TestApp app;
  app.ReadSettings();
  EXPECT_TRUE(app.m_Settings.FindNode("Value", c.kind) || c.kind == SettingsNode::KIND_EMPTY);
  // A skipped value must not be found as any kind. Only FindNode is used here, since GetNode on an
  // absent name leaves an empty entry behind.
  if (c.kind == SettingsNode::KIND_EMPTY) {
    for (std::uint32_t kind : {0u, 1u, 2u, 3u}) EXPECT_FALSE(app.m_Settings.FindNode("Value", kind)) << kind;
    return;
  }
  const SettingsNode &node = app.m_Settings.GetNode("Value");
  // All three getters are called on every kind, and those that do not fit give 0 or an empty text:
  // "2: 0x10" reads as 16, 0.0 and "".
  EXPECT_EQ(node.GetInt(), c.intValue);
  EXPECT_FLOAT_EQ(node.GetFloat(), c.floatValue);
  EXPECT_EQ(node.GetString(), c.text);
}

// The data is a digit for the kind, a colon, a blank and the value. Integers follow the C
// prefixes, so 0x10 is 16 and 010 is 8. The last three rows each break the form in one way: an
// unknown kind, two digits, no blank.
INSTANTIATE_TEST_SUITE_P(
    Data, SettingsValueTest,
    ::testing::Values(SettingCase{"Hexadecimal", "2: 0x10", SettingsNode::KIND_INT, 16, 0.0f, ""},
                      SettingCase{"Octal", "2: 010", SettingsNode::KIND_INT, 8, 0.0f, ""},
                      SettingCase{"Negative", "2: -3", SettingsNode::KIND_INT, -3, 0.0f, ""},
                      SettingCase{"Float", "1: 0.5", SettingsNode::KIND_FLOAT, 0, 0.5f, ""},
                      SettingCase{"TextUpToTheTab", "3: a\tb", SettingsNode::KIND_TEXT, 0, 0.0f, "a"},
                      SettingCase{"TextWithBlanks", "3: de fr", SettingsNode::KIND_TEXT, 0, 0.0f, "de fr"},
                      SettingCase{"EmptyText", "3: ", SettingsNode::KIND_TEXT, 0, 0.0f, ""},
                      SettingCase{"KindFour", "4: 7", SettingsNode::KIND_EMPTY, 0, 0.0f, ""},
                      SettingCase{"TwoDigits", "22: 7", SettingsNode::KIND_EMPTY, 0, 0.0f, ""},
                      SettingCase{"NoBlank", "2:7", SettingsNode::KIND_EMPTY, 0, 0.0f, ""}),
    [](const ::testing::TestParamInfo<SettingCase> &info) { return ParamName(info.param.name); });

TEST_F(AppLogicTest, RegistryValuesReplaceDefaultsAndSubkeysBecomeBranches) {
  AppEnvironment::SetSetting("", "GammaControl", "2: 70");
  // The subkey Monitor turns into a branch, reached below with a slash as Monitor/Width.
  AppEnvironment::SetSetting("Monitor", "Width", "2: 1280");
  TestApp app;
  EXPECT_EQ(app.ReadSettings(), S_OK);
  EXPECT_TRUE(mark.Has("Reading m_Settings\n"));
  EXPECT_FALSE(mark.Has("Warning: Can't load m_Settings!"));
  EXPECT_EQ(app.m_Settings.GetNode("GammaControl").GetInt(), 70);
  // Defaults the registry does not hold stay.
  EXPECT_EQ(app.m_Settings.GetNode("DisableOnMouseActivate").GetInt(), 1);
  EXPECT_EQ(app.m_Settings.GetNode("SoundsVolumePercentage").GetInt(), 100);
  EXPECT_EQ(app.m_Settings.GetNode("Monitor/Width").GetInt(), 1280);
  EXPECT_TRUE(app.m_Settings.FindNode("Monitor/Width", SettingsNode::KIND_INT));
  // Below an integer there is nothing to find, and nothing to make.
  EXPECT_FALSE(app.m_Settings.FindNode("GammaControl/Width", SettingsNode::KIND_INT));
  EXPECT_THROW(app.m_Settings.GetNode("GammaControl/Width"), SettingsNode::KeyNotFound);
}

TEST_F(AppLogicTest, AMissingSettingsKeyKeepsTheDefaultsAndWarns) {
  TestApp app;
  // The result is S_OK even without the key, so the warning in the log is the only sign that the
  // defaults are in use.
  EXPECT_EQ(app.ReadSettings(), S_OK);
  EXPECT_TRUE(mark.Has("Warning: Can't load m_Settings!\n"));
  EXPECT_EQ(app.m_Settings.GetNode("GammaControl").GetInt(), 50);
  EXPECT_EQ(app.m_Settings.GetNode("MonitorAspectRatio").GetInt(), 4);
  // An absent integer reads as 0 and leaves an empty entry behind.
  EXPECT_EQ(app.m_Settings.GetNode("CurMonitor").GetInt(), 0);
  EXPECT_FALSE(app.m_Settings.FindNode("CurMonitor", SettingsNode::KIND_INT));
}

// The same EnableShowFPS value gives different results by mode: the key works in the screensaver
// and is disabled under /w. The switch is case-sensitive, so /W does not start wallpaper mode.
TEST_F(AppLogicTest, TheShowFpsKeyNeedsEnableShowFpsAndNoWallpaper) {
  AppEnvironment::SetVeltmark("EnableShowFPS", "1");
  AppEnvironment::SetVeltmark("EnableVSync", "0");
  TestApp screensaver;
  EXPECT_FALSE(screensaver.m_bDisableFPS);
  EXPECT_FALSE(screensaver.m_bVSync);
  TestApp wallpaper("/w");
  EXPECT_TRUE(wallpaper.m_bDisableFPS);
  EXPECT_TRUE(wallpaper.IsWallpaperMode());
  TestApp upper("/W");
  EXPECT_FALSE(upper.IsWallpaperMode());
}

// ---- Keys, buttons and the mouse -----------------------------------------------------------------------------

struct KeyCase {
  const char *name;
  bool frameRendered;
  bool ctrl;
  bool wallpaperActive;
  UINT message;
  // In a button row this holds what would be a key code, to show that a hot key answers to its own
  // message only: 'F' with WM_LBUTTONDOWN ends the show.
  WPARAM key;
  bool taken;  // OnKeyOrButton's result
  // Independent of the field above: Print Screen is neither taken nor ends the show, and a key
  // before the first frame is taken without effect.
  bool ends;
};

class KeyTest : public ::testing::TestWithParam<KeyCase> {
protected:
  AppEnvironment environment;
};

TEST_P(KeyTest, HotKeysAndTheCameraTakeKeysTheRestEndsTheShow) {
  const KeyCase &c = GetParam();
  TestApp app(c.wallpaperActive ? "/w" : "");
  // Must come before AddDefaultHotKeys, which leaves the F key out when the FPS display is
  // disabled.
  app.m_bDisableFPS = false;
  app.AddDefaultHotKeys();
  // Starts as running, so that a 0 afterwards can only come from the key or button.
  app.m_bActive = 1;
  app.m_bFrameRendered = c.frameRendered;
  app.m_bWallpaperRenderingActive = c.wallpaperActive;
  // Ctrl is held just for the one call and let go before the checks, so it does not stay pressed
  // for the next case.
  if (c.ctrl) fernmoor::platform::InjectKey(VK_LCONTROL, true);
  const bool taken = app.OnKeyOrButton(nullptr, c.message, c.key, 0);
  if (c.ctrl) fernmoor::platform::InjectKey(VK_LCONTROL, false);
  EXPECT_EQ(taken, c.taken);
  EXPECT_EQ(app.m_bActive == 0, c.ends);
  // The display is switched on exactly when F was taken as a hot key; with Ctrl held it stays off
  // and the show ends.
  if (c.key == 'F' && c.message == WM_KEYDOWN) {
    EXPECT_EQ(app.m_bShowFPS, c.taken);
  }
  // S is a hot key that ends the show on purpose: the call returns false like any other key, but
  // the application now wants its settings opened after the exit.
  if (c.key == 'S' && c.frameRendered) {
    EXPECT_TRUE(app.WantsSettingsAfterExit());
    EXPECT_TRUE(app.m_bResetOnExit);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    ::testing::Values(KeyCase{"KeyBeforeTheFirstFrame", false, false, false, WM_KEYDOWN, 'X', true, false},
                      KeyCase{"ButtonBeforeTheFirstFrame", false, false, false, WM_LBUTTONDOWN, 0, true, false},
                      KeyCase{"OtherKey", true, false, false, WM_KEYDOWN, 'X', false, true},
                      KeyCase{"RightButton", true, false, false, WM_RBUTTONDOWN, 0, false, true},
                      KeyCase{"ShowFps", true, false, false, WM_KEYDOWN, 'F', true, false},
                      KeyCase{"ShowFpsWithCtrl", true, true, false, WM_KEYDOWN, 'F', false, true},
                      KeyCase{"Mute", true, false, false, WM_KEYDOWN, 'M', true, false},
                      KeyCase{"Screenshot", true, false, false, WM_KEYDOWN, 'P', true, false},
                      KeyCase{"PrintScreen", true, false, false, WM_KEYDOWN, VK_SNAPSHOT, false, false},
                      KeyCase{"Settings", true, false, false, WM_KEYDOWN, 'S', false, true},
                      KeyCase{"Help", true, false, false, WM_KEYDOWN, VK_F1, true, false},
                      KeyCase{"HotKeyLetterAsButton", true, false, false, WM_LBUTTONDOWN, 'F', false, true},
                      KeyCase{"WallpaperShown", true, false, true, WM_KEYDOWN, 'X', false, false}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return ParamName(info.param.name); });

// Checks the list of keys itself. With the FPS display disabled F is absent and OnHotKey refuses
// it; in wallpaper mode S is absent as well.
TEST_F(AppLogicTest, WithoutFpsAndMuteTheirKeysAreNotHotKeys) {
  TestApp app;
  app.m_bDisableFPS = true;
  app.AddDefaultHotKeys();
  std::vector<std::string> labels;
  for (const auto &key : app.m_HotKeys) labels.push_back(key.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"F1", "M", "P", "S"}));
  EXPECT_FALSE(app.OnHotKey('F'));
  TestApp wallpaper("/w");
  wallpaper.AddDefaultHotKeys();
  for (const auto &key : wallpaper.m_HotKeys) EXPECT_NE(key.label, "S");
}

struct MouseCase {
  const char *name;
  const char *disableOnMouseActivate;  // registry data, or null for the default
  bool frameRendered;
  // Sent one after another. The first only sets the position that later ones are compared with, so
  // a case needs at least two to show a movement.
  std::vector<std::pair<int, int>> moves;
  bool ends;
};

// Builds the lParam of a mouse message: x in the low 16 bits, y in the high ones. The masks keep a
// negative x from spilling into y: (-5, -7) becomes 0xFFF9FFFB.
LPARAM PackPosition(int x, int y) {
  return static_cast<LPARAM>((static_cast<unsigned>(y) & 0xFFFFu) << 16 | (static_cast<unsigned>(x) & 0xFFFFu));
}

class MouseTest : public ::testing::TestWithParam<MouseCase> {
protected:
  AppEnvironment environment;
};

TEST_P(MouseTest, OnlyAMovedMouseEndsTheShowAndOnlyWhenAllowed) {
  const MouseCase &c = GetParam();
  // Left unset for a null, so that the case runs on the built-in default of 1, which ignores the
  // mouse.
  if (c.disableOnMouseActivate != nullptr) AppEnvironment::SetSetting("", "DisableOnMouseActivate", c.disableOnMouseActivate);
  TestApp app;
  app.ReadSettings();
  app.m_bActive = 1;
  app.m_bFrameRendered = c.frameRendered;
  for (const auto &[x, y] : c.moves) app.OnMouseMove(nullptr, WM_MOUSEMOVE, 0, PackPosition(x, y));
  EXPECT_EQ(app.m_bActive == 0, c.ends);
}

// With the setting at 0 a single pixel is enough to end the show, but a repeated message for the
// same place is not, nor is any movement before a frame has been rendered.
INSTANTIATE_TEST_SUITE_P(
    Moves, MouseTest,
    ::testing::Values(MouseCase{"DefaultIgnoresMovement", nullptr, true, {{10, 10}, {200, 300}}, false},
                      MouseCase{"SamePositionAgain", "2: 0", true, {{10, 10}, {10, 10}, {10, 10}}, false},
                      MouseCase{"OnePixel", "2: 0", true, {{10, 10}, {11, 10}}, true},
                      MouseCase{"NegativeCoordinates", "2: 0", true, {{-5, -7}, {-5, -7}}, false},
                      MouseCase{"BeforeTheFirstFrame", "2: 0", false, {{10, 10}, {50, 50}}, false}),
    [](const ::testing::TestParamInfo<MouseCase> &info) { return ParamName(info.param.name); });

// ---- Loading screen ------------------------------------------------------------------------------------------

struct LoadingStep {
  // Added to the count of finished steps, not an absolute position: 1, 1 and 8 of 1000 end at 10,
  // which is one percent.
  unsigned int step;
  // In seconds, and absolute: the throttle compares it with the time of the last drawn screen.
  double time;
  CLoadingProgress::Action action;
  unsigned int percentage;  // of a drawn screen
};

struct LoadingCase {
  const char *name;
  unsigned int total;
  std::vector<LoadingStep> steps;
};

class LoadingProgressTest : public ::testing::TestWithParam<LoadingCase> {};

// One progress object lives through all the steps of a case, so each decision depends on the
// earlier ones and the rows cannot be reordered.
TEST_P(LoadingProgressTest, DrawsChangedPercentagesAtMostEveryTwentiethOfASecond) {
  const LoadingCase &c = GetParam();
  CLoadingProgress progress;
  progress.SetTotal(c.total);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const LoadingStep &s = c.steps[i];
    const CLoadingProgress::Decision d = progress.Advance(s.step, s.time);
    EXPECT_EQ(static_cast<int>(d.action), static_cast<int>(s.action)) << "step " << i;
    // For the other actions the percentage is not checked; their rows just hold 0.
    if (s.action == CLoadingProgress::Action::Draw) {
      EXPECT_EQ(d.percentage, s.percentage) << "step " << i;
    }
  }
}

using A = CLoadingProgress::Action;
// Finishes the count wherever it stands: from 3 of 10 it leads straight to a hundred.
const unsigned int DONE = CScreensaverApp::LOADING_DONE_STEP;

// With a total of 100, the steps at 0.01 and 0.049 s are skipped but still counted, so the draw at
// 0.06 s shows 4. Percentages are cut down: 2 of 1000 is still 0 and is not drawn again. A hundred
// ignores the throttle, and once it has been drawn, a step past the total releases the logo.
INSTANTIATE_TEST_SUITE_P(
    Steps, LoadingProgressTest,
    ::testing::Values(
        LoadingCase{"ZeroTotalShowsHundredAtOnce", 0, {{1, 0.0, A::Draw, 100}, {1, 0.2, A::ReleaseLogo, 0}}},
        LoadingCase{"ThrottledWithinAFraction", 100,
                    {{1, 0.0, A::Draw, 1}, {1, 0.01, A::Skip, 0}, {1, 0.049, A::Skip, 0}, {1, 0.06, A::Draw, 4}}},
        LoadingCase{"SamePercentageIsNotRedrawn", 1000, {{1, 0.0, A::Draw, 0}, {1, 1.0, A::Skip, 0}, {8, 2.0, A::Draw, 1}}},
        LoadingCase{"HundredAlwaysDraws", 2, {{1, 0.0, A::Draw, 50}, {1, 0.001, A::Draw, 100}, {0, 0.002, A::Draw, 100}}},
        LoadingCase{"PastTheEndReleasesTheLogo", 2,
                    {{2, 0.0, A::Draw, 100}, {DONE, 0.001, A::ReleaseLogo, 0}, {1, 1.0, A::ReleaseLogo, 0}}},
        LoadingCase{"TheLastStepShowsHundredOnce", 10, {{3, 0.0, A::Draw, 30}, {DONE, 0.01, A::Draw, 100}, {1, 0.5, A::ReleaseLogo, 0}}}),
    [](const ::testing::TestParamInfo<LoadingCase> &info) { return ParamName(info.param.name); });

// ---- The F1 help ---------------------------------------------------------------------------------------------

class HotKeyHelpTest : public AppLogicTest {
protected:
  // The messages are one object shared by the whole process, so whatever an earlier test left is
  // removed first. The scale is set by hand because no device is there to give one.
  void SetUp() override {
    OnScreenMessages::Instance().Clear();
    app.AddDefaultHotKeys();  // F1, M, P, S: four lines
    app.m_ScreenScale[0] = app.m_ScreenScale[1] = 1.0f;
  }
  // Time stands still between these calls, so each check sees exactly the moment it names.
  void At(float seconds) { GetGlobalTimer()->SetTime(seconds); }
  // Drawing is what updates the alphas and drops the expired entries, so the count is right only
  // after it. The text collected in the font is thrown away, or it would pile up with every call.
  size_t Visible() {
    OnScreenMessages::Instance().Draw(font);
    font.m_Text.Clear();
    return OnScreenMessages::Instance().Entries().size();
  }
  std::vector<float> Starts() {
    std::vector<float> starts;
    for (const auto &entry : OnScreenMessages::Instance().Entries()) starts.push_back(entry.start);
    return starts;
  }

  TestApp app;
  Font font;
};

TEST_F(HotKeyHelpTest, ShowsEachKeyAsTwoLinesThatAppearOneAfterAnother) {
  At(0.0f);
  app.ToggleHotKeyHelp();
  const auto &entries = OnScreenMessages::Instance().Entries();
  // Four keys with two entries each: the even indices hold the key's label, the odd ones its
  // description.
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[0].text, "F1");
  EXPECT_EQ(entries[1].text, "- Help");
  // Lines start 0.1 s apart but last 0.25 s less each: they end at 7.0, 6.85, 6.7 and 6.55 s. The
  // lowest therefore appears last and leaves first.
  for (size_t line = 0; line < 4; ++line) {
    EXPECT_NEAR(entries[2 * line].start, 0.1f * static_cast<float>(line), 1e-5f);
    EXPECT_NEAR(entries[2 * line].duration, 7.0f - 0.25f * static_cast<float>(line), 1e-5f);
  }
  // The lowest line is invisible until its delay has passed, then fades in over a quarter of a second.
  At(0.3f);
  Visible();
  EXPECT_EQ(entries[6].alpha, 0);
  At(0.3f + 0.125f);
  Visible();
  // Halfway through the fade: 0.125 of 0.25 s is 127.5 out of 255, so either rounding is accepted.
  EXPECT_NEAR(entries[6].alpha, 127, 1);
  EXPECT_EQ(app.GetMessageAlpha(), 255);
}

TEST_F(HotKeyHelpTest, FOneWhileTheLinesAppearChangesNothing) {
  At(0.0f);
  app.ToggleHotKeyHelp();
  const std::vector<float> before = Starts();
  // The lowest line has only begun to fade in at this moment and is complete at 0.55 s, so the
  // help still counts as appearing.
  At(0.3f);
  app.ToggleHotKeyHelp();
  EXPECT_EQ(Starts(), before);
  EXPECT_EQ(OnScreenMessages::Instance().Entries().size(), 8u);
}

TEST_F(HotKeyHelpTest, FOneWhileShownFadesTheLinesOutAtOnceTheLowestFirst) {
  At(0.0f);
  app.ToggleHotKeyHelp();
  At(3.0f);
  EXPECT_EQ(Visible(), 8u);
  app.ToggleHotKeyHelp();
  // Last duration 6.0 and total delay 0.4: the lines move on by 6 - (3 - 0.65) - 0.25 = 3.4 s.
  EXPECT_NEAR(OnScreenMessages::Instance().Entries()[0].start, -3.4f, 1e-4f);
  // The lowest line now starts at 0.3 - 3.4 = -3.1 and lasts 6.25 s, so it ends at 3.15. By the
  // same sum the others end at 3.3, 3.45 and 3.6, which the times below step over.
  At(3.16f);
  EXPECT_EQ(Visible(), 6u);  // the lowest line is gone
  // Pressed again while they fade: nothing.
  At(3.2f);
  app.ToggleHotKeyHelp();
  EXPECT_EQ(OnScreenMessages::Instance().Entries().size(), 6u);
  At(3.31f);
  EXPECT_EQ(Visible(), 4u);
  At(3.61f);
  EXPECT_EQ(Visible(), 0u);
  EXPECT_EQ(app.GetMessageAlpha(), 0);
  // Once the help's clock is past 7 s, the help comes again.
  At(3.7f);
  // The top line's start was moved to about -3.4, so 7.1 s have passed since then and the key
  // opens the help anew.
  app.ToggleHotKeyHelp();
  EXPECT_EQ(OnScreenMessages::Instance().Entries().size(), 8u);
}

// A key with an empty description still works but gets no line in the help. The defaults from
// SetUp have to be cleared first, since they are described.
TEST_F(HotKeyHelpTest, WithoutDescribedKeysTheHelpShowsNothing) {
  app.m_HotKeys.clear();
  app.AddHotKey(VK_F1, WM_KEYDOWN, "F1", "", nullptr, nullptr);
  At(0.0f);
  app.ToggleHotKeyHelp();
  EXPECT_TRUE(OnScreenMessages::Instance().Entries().empty());
}

// ---- Translation -------------------------------------------------------------------------------------------

struct TranslationCase {
  const char *name;
  const char *language;  // the Language setting's data, or null for none
  const char *text;
  // Compared byte by byte, not as UTF-8, since the application hands out its texts in the code
  // page of the chosen language.
  const char *expected;  // in the language's code page
};

class TranslationTest : public ::testing::TestWithParam<TranslationCase> {
protected:
  AppEnvironment environment;
};

TEST_P(TranslationTest, TheLanguageSettingChoosesTheTextsAndTheirCodePage) {
  const TranslationCase &c = GetParam();
  // Stored before the application is made; the test does not call ReadSettings itself.
  if (c.language != nullptr) AppEnvironment::SetSetting("", "Language", c.language);
  TestApp app;
  // Made after the application, so that only messages logged by the translation count.
  const LogMark mark;
  EXPECT_EQ(app.Translate(c.text), c.expected);
  EXPECT_FALSE(mark.Has("Can't translate"));
}

// The format marks such as %.1i%% must come through unchanged, as the line is used for printing. A
// language that is not in the file, or written in capitals, falls back to English without a
// warning. In the French text the escape ends at the t, because a hexadecimal escape takes in
// every hex digit that follows.
INSTANTIATE_TEST_SUITE_P(
    Languages, TranslationTest,
    ::testing::Values(
        TranslationCase{"RussianInCodePage1251", "3: ru", "Settings...",
                        "\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8..."},
        TranslationCase{"RussianLoadingLine", "3: ru", "Loading... %.1i%%", "\xC7\xE0\xE3\xF0\xF3\xE7\xEA\xE0... %.1i%%"},
        TranslationCase{"German", "3: de", "Settings...", "Einstellungen..."},
        TranslationCase{"FrenchInCodePage1252", "3: fr", "Settings...", "Param\xE8tres..."},
        TranslationCase{"NoSettingIsEnglish", nullptr, "Error!", "Error!"},
        TranslationCase{"UnknownLanguageIsEnglish", "3: es", "Stop", "Stop"},
        TranslationCase{"CapitalsAreNotALanguage", "3: DE", "Stop", "Stop"}),
    [](const ::testing::TestParamInfo<TranslationCase> &info) { return ParamName(info.param.name); });

// The lookup is exact: one trailing blank makes "Stop " a different text, which comes back
// unchanged instead of as "Anhalten".
TEST_F(AppLogicTest, AnUnknownTextStaysAsItIsAndIsLogged) {
  AppEnvironment::SetSetting("", "Language", "3: de");
  TestApp app;
  EXPECT_EQ(app.Translate("Stop"), "Anhalten");
  EXPECT_EQ(app.Translate("Stop "), "Stop ");
  EXPECT_TRUE(mark.Has("Can't translate string \"Stop \"\n"));
}

// ---- The start by the desktop shell ------------------------------------------------------------------------

PROCESSENTRY32 Process(DWORD id, DWORD parent, const char *name) {
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  entry.th32ProcessID = id;
  entry.th32ParentProcessID = parent;
  std::snprintf(entry.szExeFile, sizeof(entry.szExeFile), "%s", name);
  return entry;
}

struct ShellStartCase {
  const char *name;
  // The order matters: of several explorer.exe entries the first is taken as the desktop shell.
  std::vector<PROCESSENTRY32> snapshot;
  bool byShell;
};

class ShellStartTest : public ::testing::TestWithParam<ShellStartCase> {};

// Every snapshot is asked about process 40, whose entry, where present, names its parent.
TEST_P(ShellStartTest, OnlyTheFirstDesktopShellAsParentCounts) {
  EXPECT_EQ(IsStartedByDesktopShell(GetParam().snapshot, 40), GetParam().byShell);
}

// Process 40 counts as started by the shell when its parent is the first explorer.exe listed. With
// shells 7 and 8 and parent 8 the answer is false. Case is ignored, but the whole name has to
// match, so myexplorer.exe does not count, and without an entry for 40 there is no parent to
// compare.
INSTANTIATE_TEST_SUITE_P(
    Snapshots, ShellStartTest,
    ::testing::Values(
        ShellStartCase{"ParentIsTheShell", {Process(1, 0, "init"), Process(7, 1, "explorer.exe"), Process(40, 7, "p")}, true},
        ShellStartCase{"ShellInCapitals", {Process(7, 1, "EXPLORER.EXE"), Process(40, 7, "p")}, true},
        ShellStartCase{"ParentIsTheSecondShell",
                       {Process(7, 1, "explorer.exe"), Process(8, 1, "explorer.exe"), Process(40, 8, "p")}, false},
        ShellStartCase{"ParentIsAnotherProgram", {Process(7, 1, "explorer.exe"), Process(9, 1, "settings"),
                                                  Process(40, 9, "p")}, false},
        ShellStartCase{"NoShell", {Process(9, 1, "bash"), Process(40, 9, "p")}, false},
        ShellStartCase{"NotInTheSnapshot", {Process(7, 1, "explorer.exe")}, false},
        ShellStartCase{"ANameThatOnlyContainsIt", {Process(7, 1, "myexplorer.exe"), Process(40, 7, "p")}, false}),
    [](const ::testing::TestParamInfo<ShellStartCase> &info) { return ParamName(info.param.name); });

// Runs on the real process list, so it holds as long as the tests are started from a console or a
// test runner and not directly from the desktop.
TEST(ShellStart, ThisTestIsNotStartedByADesktopShell) {
  const std::vector<PROCESSENTRY32> snapshot = TakeProcessSnapshot();
  EXPECT_FALSE(snapshot.empty());
  EXPECT_FALSE(IsStartedByDesktopShell(snapshot, GetCurrentProcessId()));
}

}  // namespace
