/*
 * Drives the playlist dialog through a full modal run and checks the list box, the entries behind
 * it and the stored PlayList value. Each test seeds the registry or the file chooser, passes Run a
 * script that clicks controls, and may look at the stored text once the dialog is gone. The stored
 * list is text with one path per line. It is rewritten on OK and stays as it was on Cancel.
 */
#include "Settings/PlaylistDlg.h"

#include <commctrl.h>

#include <functional>

#include "SettingsFixture.h"

namespace {

using fernmoor::dialog::ClickControl;
using fernmoor::dialog::ControlItems;
using fernmoor::dialog::SelectListItems;
using fernmoor::dialog::SetChosenFiles;

class PlaylistDialog : public ModuleTest {
protected:
  // DoModal returns only after the dialog has ended, so the script must click OK or Cancel last;
  // both give 0 here. The ran flag catches a dialog that never showed, since the checks inside the
  // script would then be skipped silently.
  void Run(const std::function<void(HWND dialog, CPlaylistDlg &playlist)> &script) {
    CPlaylistDlg playlist(PRODUCT_NAME);
    bool ran = false;
    fernmoor::dialog::SetDialogShownHook([&](HWND dialog) {
      ran = true;
      script(dialog, playlist);
    });
    EXPECT_EQ(playlist.DoModal(nullptr), 0);
    EXPECT_TRUE(ran);
  }
  // The file chooser answers with these files of one folder.
  void Choose(const std::string &folder, const std::vector<std::string> &names) {
    // The hook runs after Choose has returned, so it holds copies of the arguments.
    fernmoor::dialog::SetOpenFileNameHook([folder, names](OPENFILENAMEA *ofn) {
      EXPECT_EQ(ofn->Flags, static_cast<DWORD>(OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT));
      EXPECT_EQ(ofn->nMaxFile, 65535u);
      EXPECT_EQ(std::string(ofn->lpstrFilter), "All supported files (*.m3u,*.pls;*.mp3;*.wma;*.aac;*.ogg;*.m4a;*.flac;*.wav;*.mid)");
      return SetChosenFiles(ofn, folder, names);
    });
  }
};

TEST_F(PlaylistDialog, StoredEntriesThatAreGoneAreDropped) {
  const std::string present = m_Dir.Write("music/a.mp3", "a");
  // Of these four lines only the first survives: a comment, an empty line and a missing file are
  // dropped on loading, and OK writes the shortened list back.
  SetMachineValue(SETTINGS_KEY, "PlayList", present + "\n# a comment\n\n" + (m_Dir / "music/gone.ogg") + "\n");
  Run([&](HWND dialog, CPlaylistDlg &) {
    EXPECT_EQ(ControlItems(dialog, IDC_PLAYLIST), std::vector<std::string>{present});
    ClickControl(dialog, IDOK);
  });
  EXPECT_EQ(Setting("PlayList"), present + "\n");
}

// The test does not create these files: chosen files are added by name, unlike stored entries,
// which must exist.
TEST_F(PlaylistDialog, SeveralChosenFilesAreAddedInOrder) {
  Choose(m_Dir / "tunes", {"x.mp3", "y.ogg", "z.wav"});
  Run([&](HWND dialog, CPlaylistDlg &playlist) {
    ClickControl(dialog, IDC_PLAYLIST_ADD);
    const std::string folder = m_Dir / "tunes" + "\\";
    EXPECT_EQ(ControlItems(dialog, IDC_PLAYLIST),
              (std::vector<std::string>{folder + "x.mp3", folder + "y.ogg", folder + "z.wav"}));
    // m_Entries has to keep step with the list box.
    EXPECT_EQ(playlist.m_Entries.GetCount(), 3u);
    ClickControl(dialog, IDOK);
  });
  const std::string folder = m_Dir / "tunes" + "\\";
  EXPECT_EQ(Setting("PlayList"), folder + "x.mp3\n" + folder + "y.ogg\n" + folder + "z.wav\n");
}

// The root folder is the case where joining with one more separator would give a doubled one.
TEST_F(PlaylistDialog, AFolderEndingInASeparatorGetsNoSecond) {
  Choose("/", {"x.mp3", "y.mp3"});
  Run([&](HWND dialog, CPlaylistDlg &) {
    EXPECT_EQ(ControlItems(dialog, IDC_PLAYLIST), std::vector<std::string>{});
    ClickControl(dialog, IDC_PLAYLIST_ADD);
    EXPECT_EQ(ControlItems(dialog, IDC_PLAYLIST), (std::vector<std::string>{"/x.mp3", "/y.mp3"}));
    ClickControl(dialog, IDCANCEL);
  });
}

TEST_F(PlaylistDialog, AnM3uAddsItsEntriesNotItself) {
  const std::string song = m_Dir.Write("lists/song.mp3", "s");
  m_Dir.Write("lists/mix.m3u", "#EXTM3U\nsong.mp3\nmissing.mp3\n");
  Choose(m_Dir / "lists", {"mix.m3u"});
  Run([&](HWND dialog, CPlaylistDlg &) {
    ClickControl(dialog, IDC_PLAYLIST_ADD);
    const std::vector<std::string> items = ControlItems(dialog, IDC_PLAYLIST);
    ASSERT_EQ(items.size(), 1u);
    // The exact joining of folder and entry is left open; the path has to contain the name and
    // lead to an existing file.
    EXPECT_NE(items[0].find("song.mp3"), std::string::npos);
    EXPECT_NE(GetFileAttributesA(items[0].c_str()), INVALID_FILE_ATTRIBUTES);
    ClickControl(dialog, IDCANCEL);
  });
}

TEST_F(PlaylistDialog, TheSameFileTwiceIsKeptTwice) {
  Choose(m_Dir / "tunes", {"x.mp3"});
  Run([&](HWND dialog, CPlaylistDlg &) {
    ClickControl(dialog, IDC_PLAYLIST_ADD);
    ClickControl(dialog, IDC_PLAYLIST_ADD);
    EXPECT_EQ(ControlItems(dialog, IDC_PLAYLIST).size(), 2u);
    ClickControl(dialog, IDOK);
  });
  const std::string path = m_Dir / "tunes/x.mp3";
  EXPECT_EQ(Setting("PlayList"), path + "\n" + path + "\n");
}

// Neighbouring items matter here: once item 1 is gone, the old item 2 sits at index 1, so a
// removal that walks forward by index would miss it.
TEST_F(PlaylistDialog, RemoveTakesEverySelectedItem) {
  std::string stored;
  for (const char *name : {"0.mp3", "1.mp3", "2.mp3", "3.mp3"}) stored += m_Dir.Write(std::string("m/") + name, "x") + "\n";
  SetMachineValue(SETTINGS_KEY, "PlayList", stored);
  Run([&](HWND dialog, CPlaylistDlg &playlist) {
    ASSERT_TRUE(SelectListItems(dialog, IDC_PLAYLIST, {1, 2}));
    ClickControl(dialog, IDC_PLAYLIST_REMOVE);
    EXPECT_EQ(ControlItems(dialog, IDC_PLAYLIST), (std::vector<std::string>{m_Dir / "m/0.mp3", m_Dir / "m/3.mp3"}));
    EXPECT_EQ(playlist.m_Entries.GetCount(), 2u);
    ClickControl(dialog, IDC_PLAYLIST_REMOVE);  // nothing selected: nothing goes
    EXPECT_EQ(ControlItems(dialog, IDC_PLAYLIST).size(), 2u);
    ClickControl(dialog, IDOK);
  });
  EXPECT_EQ(Setting("PlayList"), (m_Dir / "m/0.mp3") + "\n" + (m_Dir / "m/3.mp3") + "\n");
}

// An added entry lives only in the dialog until OK.
TEST_F(PlaylistDialog, CancelLeavesTheStoredListAlone) {
  const std::string present = m_Dir.Write("music/a.mp3", "a");
  SetMachineValue(SETTINGS_KEY, "PlayList", present + "\n");
  Choose(m_Dir / "tunes", {"x.mp3"});
  Run([&](HWND dialog, CPlaylistDlg &) {
    ClickControl(dialog, IDC_PLAYLIST_ADD);
    ClickControl(dialog, IDCANCEL);
  });
  EXPECT_EQ(Setting("PlayList"), present + "\n");
}

TEST_F(PlaylistDialog, ACancelledChooserAddsNothing) {
  fernmoor::dialog::SetOpenFileNameHook([](OPENFILENAMEA *) { return FALSE; });
  Run([&](HWND dialog, CPlaylistDlg &) {
    ClickControl(dialog, IDC_PLAYLIST_ADD);
    EXPECT_TRUE(ControlItems(dialog, IDC_PLAYLIST).empty());
    ClickControl(dialog, IDCANCEL);
  });
}

TEST_F(PlaylistDialog, AFailedWriteIsShown) {
  Run([&](HWND dialog, CPlaylistDlg &) {
    // Broken once the dialog is already open, so it is the write on OK that meets the fault.
    BreakMachineHive();
    ClickControl(dialog, IDOK);
  });
  // The dialog still closes after the failure, or Run would not have come back.
  ASSERT_EQ(m_Boxes.size(), 1u);
  EXPECT_EQ(m_Boxes[0].caption, "Error!");
}


}  // namespace
