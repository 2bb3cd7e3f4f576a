/*
 * Checks where the player program is looked for and how it is started. The tests set up registry
 * values and files in a scratch folder, then ask for the candidate list, for the first candidate
 * that exists, or for a full run. Failed starts are seen through the message boxes that the
 * fixture collects in m_Boxes. The full run copies a small recording program into place and reads
 * what it wrote.
 */
#include "Settings/PlayerStart.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "SettingsFixture.h"

namespace {

class PlayerStart : public ModuleTest {
protected:
  // A folder holding a file of the player's name.
  std::string PlayerIn(const std::string &folder) { return m_Dir.Write(folder + "/" + PLAYER_FILE_NAME, "player"); }
};

TEST_F(PlayerStart, AppPathFindsThePlayer) {
  const std::string path = PlayerIn("apps/fern");
  SetMachineValue(SETTINGS_KEY, "AppPath", m_Dir / "apps/fern");
  // The value is joined with a backslash although the file was written with a forward slash; the
  // next check shows that the result still names the file.
  EXPECT_EQ(GetPlayerPath(PLAYER_FILE_NAME), m_Dir / "apps/fern" + "\\" + PLAYER_FILE_NAME);
  EXPECT_EQ(GetFileAttributesA(GetPlayerPath(PLAYER_FILE_NAME).c_str()) != INVALID_FILE_ATTRIBUTES, true);
  (void)path;
}

// The order is the module's own folder, AppPath, the two uninstall entries, then Program Files.
// The AppPath folder has no player, so it is listed but passed over. Files then appear in the
// order package, programs, screensaver, and the answer moves only when an earlier candidate gains
// a file: 3, still 3, then 2.
TEST_F(PlayerStart, CandidatesComeInOrderAndTheFirstExistingWins) {
  SetMachineValue(SETTINGS_KEY, "AppPath", m_Dir / "empty");
  SetMachineValue(UNINSTALL_KEY, "InstallLocation", m_Dir / "screensaver");
  SetMachineValue(PACKAGE_UNINSTALL_KEY, "InstallLocation", m_Dir / "package");
  const std::vector<std::string> candidates = PlayerCandidates(PLAYER_FILE_NAME);
  ASSERT_EQ(candidates.size(), 5u);
  EXPECT_EQ(candidates[1], m_Dir / "empty" + "\\" + PLAYER_FILE_NAME);
  EXPECT_EQ(candidates[2], m_Dir / "screensaver" + "\\" + PLAYER_FILE_NAME);
  EXPECT_EQ(candidates[3], m_Dir / "package" + "\\" + PLAYER_FILE_NAME);
  EXPECT_EQ(candidates[4], m_Dir / "programs" + "\\" + PRODUCT_NAME + "\\" + PLAYER_FILE_NAME);

  PlayerIn("package");
  EXPECT_EQ(GetPlayerPath(PLAYER_FILE_NAME), candidates[3]);
  PlayerIn("programs/" + std::string(PRODUCT_NAME));
  EXPECT_EQ(GetPlayerPath(PLAYER_FILE_NAME), candidates[3]);
  PlayerIn("screensaver");
  EXPECT_EQ(GetPlayerPath(PLAYER_FILE_NAME), candidates[2]);
}

// The uninstall values are not set either, so three of the five candidates fall away.
TEST_F(PlayerStart, EmptyRegistryValuesFormNoCandidate) {
  SetMachineValue(SETTINGS_KEY, "AppPath", "");
  const std::vector<std::string> candidates = PlayerCandidates(PLAYER_FILE_NAME);
  ASSERT_EQ(candidates.size(), 2u);  // the module's own folder and Program Files
}

TEST_F(PlayerStart, ThePlayerIsNeverTakenFromTheCurrentDirectory) {
  PlayerIn("cwd");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir((m_Dir / "cwd").c_str()), 0);
  const std::string found = GetPlayerPath(PLAYER_FILE_NAME);
  // Goes back before the result is checked, so a wrong result cannot leave later tests in this
  // directory.
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(found, "");
}

TEST_F(PlayerStart, DirectoryOfKeepsTheLastSeparator) {
  EXPECT_EQ(DirectoryOf("C:\\Apps\\Fern\\player.exe"), "C:\\Apps\\Fern\\");
  EXPECT_EQ(DirectoryOf("/opt/fern/player"), "/opt/fern/");
  EXPECT_EQ(DirectoryOf("player"), "");
  EXPECT_EQ(DirectoryOf(""), "");
}

TEST_F(PlayerStart, MissingPlayerIsReportedAndNothingStarts) {
  RunPlayer();
  ASSERT_EQ(m_Boxes.size(), 1u);
  EXPECT_EQ(m_Boxes[0].text, "Can't find the main file! Please reinstall screensaver.");
  EXPECT_EQ(m_Boxes[0].caption, "Error!");
  EXPECT_EQ(m_Boxes[0].type, static_cast<UINT>(MB_ICONERROR));
}

TEST_F(PlayerStart, RunStartsThePlayerInItsOwnFolderWithoutArgumentsAndWaits) {
  const std::string folder = m_Dir / "apps/fern";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(FAKE_PLAYER, folder + "/" + PLAYER_FILE_NAME);
  // No player is put in this folder, so the search must go on to InstallLocation.
  SetMachineValue(SETTINGS_KEY, "AppPath", m_Dir / "elsewhere");
  SetMachineValue(UNINSTALL_KEY, "InstallLocation", folder);
  const std::string record = m_Dir / "record.txt";
  // The started program inherits the environment and finds the record's path there; it is unset
  // again for the tests that follow.
  setenv("FERNMOOR_FAKE_PLAYER_RECORD", record.c_str(), 1);
  RunPlayer();
  unsetenv("FERNMOOR_FAKE_PLAYER_RECORD");
  EXPECT_TRUE(m_Boxes.empty());
  // RunPlayer came back only after the player ended, so its record is complete.
  std::ifstream in(record);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), folder + "\n");
}

TEST_F(PlayerStart, APlayerThatCannotStartIsReportedWithTheError) {
  // Found, but not a program: the start fails.
  PlayerIn("apps/fern");
  // Replaces the permissions with read only: the file exists, so the search finds it, but it may
  // not be executed.
  std::filesystem::permissions(m_Dir / "apps/fern" + "/" + PLAYER_FILE_NAME, std::filesystem::perms::owner_read);
  SetMachineValue(SETTINGS_KEY, "AppPath", m_Dir / "apps/fern");
  RunPlayer();
  ASSERT_EQ(m_Boxes.size(), 1u);
  // Finding the text at position 0 makes this a prefix test; the error number itself is left open.
  EXPECT_EQ(m_Boxes[0].text.rfind("Can't start the screensaver! Error code: ", 0), 0u) << m_Boxes[0].text;
  EXPECT_NE(m_Boxes[0].text.find(". Please try to restart your computer."), std::string::npos);
}

}  // namespace
