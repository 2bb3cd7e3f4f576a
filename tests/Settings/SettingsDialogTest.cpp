/*
 * Drives the settings dialog as a user would and checks three places: the controls, the settings
 * tree held by the dialog, and the registry. Tests seed registry values or display tables first,
 * since the dialog reads them when it opens, then pass Run a script that must end the dialog.
 * Clicks change the tree at once, but the settings reach the registry on OK; the autostart box
 * writes straight away. Numbers are stored as text after "2: " and strings after "3: ".
 */
#include "Settings/SettingsDlg.h"

#include <commctrl.h>

#include <functional>

#include "DisplaysFixture.h"
#include "Engine/Utils/SettingsTree.h"
#include "Settings/ModuleLanguages.h"
#include "SettingsFixture.h"

namespace {

using fernmoor::dialog::ChooseComboItem;
using fernmoor::dialog::ClickControl;
using fernmoor::dialog::ControlItems;
using fernmoor::dialog::DragSlider;

class SettingsDialog : public ModuleTest {
protected:
  // The base set-up runs first; then the tables are fixed to one monitor, so results do not depend
  // on the displays of the machine running the tests.
  void SetUp() override {
    ModuleTest::SetUp();
    UseMonitors(1, false);
  }
  // Undone in reverse order. The display tables would otherwise stay in force for later tests.
  void TearDown() override {
    UseSystemDisplays();
    ModuleTest::TearDown();
  }

  // Opens the dialog, runs the script once it is shown, and returns when the script ended it.
  void Run(const std::function<void(HWND dialog, CSettingsDlg &settings)> &script) {
    // The hook refers to these locals, which live until DoModal has returned. The script gets the
    // dialog object too, so that it can look at the settings while the window is open.
    CSettingsDlg settings;
    bool ran = false;
    fernmoor::dialog::SetDialogShownHook([&](HWND dialog) {
      ran = true;
      script(dialog, settings);
    });
    EXPECT_EQ(settings.DoModal(nullptr), 0);
    EXPECT_TRUE(ran);
  }

  static bool Checked(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
  static int Position(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0)); }
  // Id 0 reads the title of the dialog itself. Texts longer than 255 characters are cut.
  static std::string Text(HWND dialog, int id) {
    char text[256] = {};
    GetWindowTextA(id ? GetDlgItem(dialog, id) : dialog, text, sizeof text);
    return text;
  }
};

TEST_F(SettingsDialog, DefaultsShowInTheControls) {
  Run([](HWND dialog, CSettingsDlg &settings) {
    EXPECT_EQ(Text(dialog, 0), "Fernmoor 3D Screensaver 1.0 Settings");
    EXPECT_FALSE(Checked(dialog, IDC_EXIT_ON_MOUSE));
    // At opening the box is enabled even with look-around ticked; it is a click on look-around
    // that greys it.
    EXPECT_TRUE(Enabled(dialog, IDC_EXIT_ON_MOUSE));
    EXPECT_TRUE(Checked(dialog, IDC_LOOK_AROUND));
    EXPECT_TRUE(Checked(dialog, IDC_FOLLOW_CURSOR));
    EXPECT_TRUE(Checked(dialog, IDC_MUSIC_ON));
    EXPECT_TRUE(Checked(dialog, IDC_SOUNDS_ON));
    EXPECT_EQ(Position(dialog, IDC_MUSIC_VOLUME), 50);
    EXPECT_EQ(Text(dialog, IDC_MUSIC_LABEL), "50%");
    // Slider positions are steps, not speeds: position 2 is 1x and position 0 is 0.5x.
    EXPECT_EQ(Position(dialog, IDC_CAMERA_SPEED), 2);
    EXPECT_EQ(Text(dialog, IDC_CAMERA_SPEED_LABEL), "1x");
    EXPECT_FALSE(Checked(dialog, IDC_USE_PLAYLIST));
    EXPECT_FALSE(Enabled(dialog, IDC_EDIT_PLAYLIST));
    // No video memory is known here: the defaults are those of a modest machine.
    EXPECT_FALSE(Checked(dialog, IDC_HIGH_QUALITY));
    EXPECT_FALSE(Enabled(dialog, IDC_ANTIALIASING));
    EXPECT_EQ(Text(dialog, IDC_ANTIALIASING_LABEL), "Off");
    EXPECT_EQ(ControlItems(dialog, IDC_LANGUAGE),
              (std::vector<std::string>{"English", "Deutsch", "Francais", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"}));
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_LANGUAGE, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(ControlItems(dialog, IDC_MONITOR_LIST), std::vector<std::string>{"Left Monitor"});
    // One monitor leaves nothing to choose, so the list is disabled although it is filled.
    EXPECT_FALSE(Enabled(dialog, IDC_MONITOR_LIST));
    EXPECT_EQ(settings.m_Settings.GetNode("EnableMultiMonitorMode").GetInt(), 1);
    ClickControl(dialog, IDCANCEL);
  });
}

// DisableOnMouseActivate is the reverse of the box: a tick stores 0, a clear box 1. Turning
// look-around off also clears the box and sets 1; turning it on disables the box. The box is
// ticked first so that the clearing can be seen.
TEST_F(SettingsDialog, LookAroundTurnsExitOnMouseMoveOff) {
  Run([](HWND dialog, CSettingsDlg &settings) {
    ClickControl(dialog, IDC_EXIT_ON_MOUSE);
    EXPECT_EQ(settings.m_Settings.GetNode("DisableOnMouseActivate").GetInt(), 0);
    ClickControl(dialog, IDC_LOOK_AROUND);  // off
    EXPECT_EQ(settings.m_Settings.GetNode("LookAround").GetInt(), 0);
    EXPECT_EQ(settings.m_Settings.GetNode("DisableOnMouseActivate").GetInt(), 1);
    EXPECT_FALSE(Checked(dialog, IDC_EXIT_ON_MOUSE));
    EXPECT_TRUE(Enabled(dialog, IDC_EXIT_ON_MOUSE));
    ClickControl(dialog, IDC_LOOK_AROUND);  // on again
    EXPECT_EQ(settings.m_Settings.GetNode("LookAround").GetInt(), 1);
    EXPECT_FALSE(Enabled(dialog, IDC_EXIT_ON_MOUSE));
    EXPECT_FALSE(ClickControl(dialog, IDC_EXIT_ON_MOUSE));  // disabled: the user cannot tick it
    ClickControl(dialog, IDCANCEL);
  });
}

// With quality 0 the stored level 2 is held back: slider and setting show 0. Ticking high quality
// sets quality 4 and brings level 2 back, labelled 4x; level 3 reads 8x. Unticking forces the
// level to 0 again. The dialog must therefore remember the stored level apart from the tree.
TEST_F(SettingsDialog, QualityZeroDisablesTheAntialiasingSliderAndBringsItBack) {
  SetMachineValue(SETTINGS_KEY, "GraphicsQuality", "2: 0");
  SetMachineValue(SETTINGS_KEY, "AntialisingLevel", "2: 2");
  Run([](HWND dialog, CSettingsDlg &settings) {
    EXPECT_FALSE(Enabled(dialog, IDC_ANTIALIASING));
    EXPECT_FALSE(Enabled(dialog, IDC_ANTIALIASING_LABEL));
    EXPECT_EQ(Position(dialog, IDC_ANTIALIASING), 0);
    EXPECT_EQ(settings.m_Settings.GetNode("AntialisingLevel").GetInt(), 0);
    ClickControl(dialog, IDC_HIGH_QUALITY);
    EXPECT_EQ(settings.m_Settings.GetNode("GraphicsQuality").GetInt(), 4);
    EXPECT_EQ(settings.m_Settings.GetNode("AntialisingLevel").GetInt(), 2);
    EXPECT_EQ(Position(dialog, IDC_ANTIALIASING), 2);
    EXPECT_EQ(Text(dialog, IDC_ANTIALIASING_LABEL), "4x");
    EXPECT_TRUE(Enabled(dialog, IDC_ANTIALIASING));
    DragSlider(dialog, IDC_ANTIALIASING, 3);
    EXPECT_EQ(Text(dialog, IDC_ANTIALIASING_LABEL), "8x");
    ClickControl(dialog, IDC_HIGH_QUALITY);
    EXPECT_EQ(settings.m_Settings.GetNode("AntialisingLevel").GetInt(), 0);
    EXPECT_EQ(Text(dialog, IDC_ANTIALIASING_LABEL), "Off");
    ClickControl(dialog, IDCANCEL);
  });
}

// The edit button needs both music and the playlist box on. The playlist box is ticked first, so
// switching music back on has to restore the button as well.
TEST_F(SettingsDialog, MusicAndSoundBoxesEnableTheirControls) {
  Run([](HWND dialog, CSettingsDlg &settings) {
    ClickControl(dialog, IDC_USE_PLAYLIST);
    EXPECT_TRUE(Enabled(dialog, IDC_EDIT_PLAYLIST));
    ClickControl(dialog, IDC_MUSIC_ON);
    // Stored the other way round from the box: a clear music box means DisableMusic is 1. The same
    // holds for sound.
    EXPECT_EQ(settings.m_Settings.GetNode("DisableMusic").GetInt(), 1);
    for (int id : {IDC_MUSIC_VOLUME, IDC_MUSIC_LABEL, IDC_USE_PLAYLIST, IDC_EDIT_PLAYLIST}) EXPECT_FALSE(Enabled(dialog, id));
    ClickControl(dialog, IDC_MUSIC_ON);
    for (int id : {IDC_MUSIC_VOLUME, IDC_MUSIC_LABEL, IDC_USE_PLAYLIST, IDC_EDIT_PLAYLIST}) EXPECT_TRUE(Enabled(dialog, id));
    ClickControl(dialog, IDC_SOUNDS_ON);
    EXPECT_EQ(settings.m_Settings.GetNode("DisableSound").GetInt(), 1);
    EXPECT_FALSE(Enabled(dialog, IDC_SOUNDS_VOLUME));
    EXPECT_FALSE(Enabled(dialog, IDC_SOUNDS_LABEL));
    DragSlider(dialog, IDC_MUSIC_VOLUME, 0);
    EXPECT_EQ(Text(dialog, IDC_MUSIC_LABEL), "Off");
    DragSlider(dialog, IDC_MUSIC_VOLUME, 73);
    EXPECT_EQ(Text(dialog, IDC_MUSIC_LABEL), "73%");
    DragSlider(dialog, IDC_CAMERA_SPEED, 0);
    EXPECT_EQ(Text(dialog, IDC_CAMERA_SPEED_LABEL), "0.5x");
    ClickControl(dialog, IDCANCEL);
  });
}

// Some settings are changed and others left alone, because OK has to write untouched defaults too,
// such as the music volume of 50. UsePlaylist is an exception: untouched and unset, it is not
// stored as a number.
TEST_F(SettingsDialog, OkWritesEverySettingThePlayerReads) {
  Run([](HWND dialog, CSettingsDlg &) {
    DragSlider(dialog, IDC_SOUNDS_VOLUME, 80);
    DragSlider(dialog, IDC_CAMERA_SPEED, 4);
    ClickControl(dialog, IDC_EXIT_ON_MOUSE);
    ChooseComboItem(dialog, IDC_LANGUAGE, 1);
    ClickControl(dialog, IDOK);
  });
  EXPECT_TRUE(m_Boxes.empty());
  EXPECT_EQ(Setting("SoundsVolumePercentage"), "2: 80");
  EXPECT_EQ(Setting("Language"), "3: de");
  // Read back as the player reads its settings.
  SettingsTree player;
  // Loading through SettingsTree checks the stored form as well as the values: the type prefix has
  // to parse for GetInt and GetString to give them back.
  ASSERT_TRUE(player.LoadFromRegistry(HKEY_LOCAL_MACHINE, SETTINGS_KEY));
  EXPECT_EQ(player.GetNode("SoundsVolumePercentage").GetInt(), 80);
  EXPECT_EQ(player.GetNode("CameraSpeed").GetInt(), 4);
  EXPECT_EQ(player.GetNode("DisableOnMouseActivate").GetInt(), 0);
  EXPECT_EQ(player.GetNode("MusicVolumePercentage").GetInt(), 50);
  EXPECT_EQ(player.GetNode("GammaControl").GetInt(), 50);
  EXPECT_EQ(player.GetNode("ModeFormat").GetInt(), 22);
  EXPECT_EQ(player.GetNodeOr("UseDesktopRes0", "UseDesktopRes").GetInt(), 1);
  EXPECT_EQ(player.GetNode("Language").GetString(), "de");
  EXPECT_FALSE(player.FindNode("UsePlaylist", SettingsNode::KIND_INT));
  EXPECT_EQ(ReadLanguageSetting(), "de");
}

// No value was stored beforehand, so an empty result means that nothing was written.
TEST_F(SettingsDialog, CancelWritesNothing) {
  Run([](HWND dialog, CSettingsDlg &) {
    DragSlider(dialog, IDC_SOUNDS_VOLUME, 80);
    ClickControl(dialog, IDCANCEL);
  });
  EXPECT_EQ(Setting("SoundsVolumePercentage"), "");
}

// Closing the window has to act like Cancel, down to the result of 0 that Run checks.
TEST_F(SettingsDialog, ClosingWritesNothing) {
  Run([](HWND dialog, CSettingsDlg &) {
    DragSlider(dialog, IDC_SOUNDS_VOLUME, 80);
    fernmoor::dialog::CloseDialog(dialog);
  });
  EXPECT_EQ(Setting("SoundsVolumePercentage"), "");
}

// Language codes are matched with case, so DE falls back to item 0. Monitor 3 does not exist on a
// one-monitor machine; the tree holds 0 instead once the dialog is open, and OK stores that.
TEST_F(SettingsDialog, StoredValuesOverTheDefaults) {
  SetMachineValue(SETTINGS_KEY, "MusicVolumePercentage", "2: 0");
  SetMachineValue(SETTINGS_KEY, "DisableSound", "2: 1");
  SetMachineValue(SETTINGS_KEY, "UsePlaylist", "2: 1");
  SetMachineValue(SETTINGS_KEY, "Language", "3: DE");
  SetMachineValue(SETTINGS_KEY, "CurMonitor", "2: 3");
  Run([](HWND dialog, CSettingsDlg &settings) {
    EXPECT_EQ(Text(dialog, IDC_MUSIC_LABEL), "Off");
    EXPECT_FALSE(Checked(dialog, IDC_SOUNDS_ON));
    EXPECT_FALSE(Enabled(dialog, IDC_SOUNDS_VOLUME));
    EXPECT_TRUE(Checked(dialog, IDC_USE_PLAYLIST));
    EXPECT_TRUE(Enabled(dialog, IDC_EDIT_PLAYLIST));
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_LANGUAGE, CB_GETCURSEL, 0, 0), 0);  // capitals are English
    EXPECT_EQ(settings.m_Settings.GetNode("CurMonitor").GetInt(), 0);
    ClickControl(dialog, IDOK);
  });
  EXPECT_EQ(Setting("CurMonitor"), "2: 0");
}

// The registry is broken before the dialog opens, so the dialog also has to come up without it.
// The message is checked by its opening words, and the dialog must still close for Run to return.
TEST_F(SettingsDialog, AFailedSaveIsShownAndThePlayerIsNotTold) {
  BreakMachineHive();
  Run([](HWND dialog, CSettingsDlg &) { ClickControl(dialog, IDOK); });
  ASSERT_EQ(m_Boxes.size(), 1u);
  EXPECT_EQ(m_Boxes[0].text.rfind("Error writing to the system registry.", 0), 0u);
  EXPECT_EQ(m_Boxes[0].caption, "Error!");
}

// The command is AppPath, a backslash and the program name, in quotes because the name has blanks,
// followed by /w. Cancel after the click does not take it back: the second dialog opens with the
// box ticked.
TEST_F(SettingsDialog, AutostartBoxWritesTheRunValueAtOnce) {
  SetMachineValue(SETTINGS_KEY, "AppPath", "/opt/fern");
  Run([](HWND dialog, CSettingsDlg &) {
    EXPECT_FALSE(Checked(dialog, IDC_AUTOSTART));
    ClickControl(dialog, IDC_AUTOSTART);
    std::string run;
    ReadRegistryString(HKEY_CURRENT_USER, RUN_KEY, AUTORUN_VALUE, run, true);
    EXPECT_EQ(run, "\"/opt/fern\\Fernmoor 3D Screensaver.exe\" /w");
    ClickControl(dialog, IDCANCEL);
  });
  Run([](HWND dialog, CSettingsDlg &) {
    EXPECT_TRUE(Checked(dialog, IDC_AUTOSTART));
    ClickControl(dialog, IDC_AUTOSTART);
    ClickControl(dialog, IDCANCEL);
  });
  // Unchecking leaves the value, with the empty text.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_READ, &key), ERROR_SUCCESS);
  // Filled beforehand, so a query that leaves the buffer alone cannot pass for an empty string.
  // The direct query also tells an empty value from a missing one.
  char data[64] = "unchanged";
  DWORD size = sizeof data;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExA(key, AUTORUN_VALUE, nullptr, &type, reinterpret_cast<BYTE *>(data), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::string(data), "");
}

TEST_F(SettingsDialog, GermanDialogTextsAreTranslated) {
  SetMachineValue(SETTINGS_KEY, "Language", "3: de");
  Run([](HWND dialog, CSettingsDlg &) {
    EXPECT_EQ(Text(dialog, IDC_EXIT_ON_MOUSE), Tr("Exit on mouse move"));
    // Without this check the test would also pass if Tr gave back its English input.
    EXPECT_NE(Text(dialog, IDC_EXIT_ON_MOUSE), "Exit on mouse move");
    EXPECT_EQ(Text(dialog, IDCANCEL), Tr("Cancel"));
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_LANGUAGE, CB_GETCURSEL, 0, 0), 1);
    ClickControl(dialog, IDCANCEL);
  });
  // The chosen language outlasts the dialog, so it is put back to English for the tests that
  // follow.
  ModuleLanguages().SelectLanguage("en");
}

// The expected texts are spelled out as bytes and not fetched with Tr, so text left in the wrong
// code page cannot pass by being wrong on both sides.
TEST_F(SettingsDialog, RussianTextsReachTheControlsInTheProcessCodePage) {
  SetMachineValue(SETTINGS_KEY, "Language", "3: ru");
  Run([](HWND dialog, CSettingsDlg &) {
    // UTF-8, the process's code page, not the languages file's code page 1251.
    EXPECT_EQ(Text(dialog, IDCANCEL), "\xD0\x9E\xD1\x82\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB0");
    EXPECT_EQ(Text(dialog, IDC_EXIT_ON_MOUSE), "\xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4 \xD0\xBF\xD1\x80\xD0\xB8 "
                                               "\xD0\xB4\xD0\xB2\xD0\xB8\xD0\xB6\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB8 "
                                               "\xD0\xBC\xD1\x8B\xD1\x88\xD0\xB8");
    ClickControl(dialog, IDCANCEL);
  });
  ModuleLanguages().SelectLanguage("en");
}

// Inherits the one-monitor set-up. Tests that need other displays replace the tables before Run,
// as the dialog reads them on opening.
class SettingsDialogMonitors : public SettingsDialog {};

// In a group each monitor appears twice, alone and as master, with the master items after the
// single ones. The defaults, monitor 0 and multi-monitor mode 1, give item 2 + 0 = 2. Item 3
// splits back into monitor 1 with mode 1, and item 0 into monitor 0 with mode 0.
TEST_F(SettingsDialogMonitors, TwoGroupedMonitorsOfferMasterItems) {
  UseMonitors(2, true);
  Run([](HWND dialog, CSettingsDlg &settings) {
    EXPECT_EQ(ControlItems(dialog, IDC_MONITOR_LIST),
              (std::vector<std::string>{"Left Monitor", "Right Monitor", "Multi-monitor: Left Monitor master",
                                        "Multi-monitor: Right Monitor master"}));
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_MONITOR_LIST, CB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(Enabled(dialog, IDC_MONITOR_LIST));
    ChooseComboItem(dialog, IDC_MONITOR_LIST, 3);
    EXPECT_EQ(settings.m_Settings.GetNode("CurMonitor").GetInt(), 1);
    EXPECT_EQ(settings.m_Settings.GetNode("EnableMultiMonitorMode").GetInt(), 1);
    ChooseComboItem(dialog, IDC_MONITOR_LIST, 0);
    EXPECT_EQ(settings.m_Settings.GetNode("CurMonitor").GetInt(), 0);
    EXPECT_EQ(settings.m_Settings.GetNode("EnableMultiMonitorMode").GetInt(), 0);
    ClickControl(dialog, IDCANCEL);
  });
}

// Without a common master there are no multi-monitor items, so choosing a monitor sets the mode to
// 0 even though its default is 1.
TEST_F(SettingsDialogMonitors, UngroupedMonitorsOfferSingleItemsOnly) {
  UseMonitors(2, false);
  Run([](HWND dialog, CSettingsDlg &settings) {
    EXPECT_EQ(ControlItems(dialog, IDC_MONITOR_LIST), (std::vector<std::string>{"Left Monitor", "Right Monitor"}));
    ChooseComboItem(dialog, IDC_MONITOR_LIST, 1);
    EXPECT_EQ(settings.m_Settings.GetNode("EnableMultiMonitorMode").GetInt(), 0);
    EXPECT_EQ(settings.m_Settings.GetNode("CurMonitor").GetInt(), 1);
    ClickControl(dialog, IDCANCEL);
  });
}

// Order is by width, then height, both falling: 1280x1024 comes before 1280x720. MatchDisplayMode
// gives an index into this list, 4 for 1024x768; a size not in it, such as 1000x700, gives 0, the
// largest mode.
TEST_F(SettingsDialogMonitors, ModesAreKeptOnceAndSortedLargestFirst) {
  Run([](HWND dialog, CSettingsDlg &settings) {
    ASSERT_EQ(settings.m_Adapters.size(), 1u);
    ASSERT_EQ(settings.m_Adapters[0].devices.size(), 1u);
    const std::vector<DisplayModeEntry> &modes = settings.m_Adapters[0].devices[0].modes;
    std::vector<std::pair<UINT, UINT>> sizes;
    for (const DisplayModeEntry &m : modes) sizes.emplace_back(m.width, m.height);
    EXPECT_EQ(sizes, (std::vector<std::pair<UINT, UINT>>{{1920, 1080}, {1600, 1200}, {1280, 1024}, {1280, 720},
                                                         {1024, 768}, {800, 600}, {640, 480}}));
    EXPECT_EQ(settings.MatchDisplayMode(0, 1024, 768, D3DFMT_X8R8G8B8), 4);
    EXPECT_EQ(settings.MatchDisplayMode(0, 1000, 700, D3DFMT_X8R8G8B8), 0);
    ClickControl(dialog, IDCANCEL);
  });
}

// Twelve adapters go in while the monitor table still has one entry. Both lists must come out at
// MAX_MONITORS, so the dialog's monitor list follows the adapters, not the monitor table.
TEST_F(SettingsDialogMonitors, TheTablesAreBoundedOnMachinesWithManyMonitors) {
  std::vector<fernmoor::d3d9::AdapterDesc> adapters(12, fernmoor::d3d9::StandardAdapter());
  fernmoor::d3d9::SetAdapterTable(adapters);
  Run([](HWND dialog, CSettingsDlg &settings) {
    EXPECT_EQ(settings.m_Adapters.size(), CSettingsDlg::MAX_MONITORS);
    EXPECT_EQ(settings.m_Monitors.size(), CSettingsDlg::MAX_MONITORS);
    ClickControl(dialog, IDCANCEL);
  });
}

}  // namespace
