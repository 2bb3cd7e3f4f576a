// The shell's special folders from the user's XDG folders, made only when asked.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "../Support/TempDir.h"
#include "shlobj.h"
#include "windows.h"

namespace {

// Gives each test an empty temporary home and an environment without the variables that steer the
// folder lookup, so results do not depend on the user running the tests.
class ShellFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_PICTURES_DIR", "FERNMOOR_PROGRAM_FILES"}) {
      const char *value = std::getenv(name);
      // An unset variable is kept as nullopt, apart from one set to an empty string, so TearDown
      // can restore either state exactly.
      m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    // Must follow the loop, which has just saved and removed the real HOME.
    setenv("HOME", m_home.Path().c_str(), 1);
  }
  void TearDown() override {
    for (const auto &[name, value] : m_saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  static std::string Folder(int csidl, BOOL create = FALSE) {
    // Folds both outcomes into one string: the path on success, or "failed " and the error code,
    // so a single comparison covers the result and the reason.
    char path[MAX_PATH] = "unchanged";
    if (!SHGetSpecialFolderPathA(nullptr, path, csidl, create)) return "failed " + std::to_string(GetLastError());
    return path;
  }
  TempDir m_home;
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(ShellFolders, PicturesComeFromTheUserDirsFileAndAreMadeOnlyWhenAsked) {
  const std::string pictures = m_home / "Bilder und Fotos";
  // The value holds blanks and a leading $HOME, so the reader has to honour the quotes and expand
  // the variable to arrive at the expected path.
  m_home.Write(".config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                          "XDG_PICTURES_DIR=\"$HOME/Bilder und Fotos\"\n");
  EXPECT_EQ(Folder(CSIDL_MYPICTURES), "failed " + std::to_string(ERROR_FILE_NOT_FOUND)) << "not made when missing";
  EXPECT_FALSE(std::filesystem::exists(pictures));
  EXPECT_EQ(Folder(CSIDL_MYPICTURES, TRUE), pictures);
  EXPECT_TRUE(std::filesystem::is_directory(pictures));
  EXPECT_EQ(Folder(CSIDL_MYPICTURES), pictures);

  // The environment's value wins over the file; without either the folder is ~/Pictures.
  const std::string elsewhere = m_home / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  setenv("XDG_PICTURES_DIR", elsewhere.c_str(), 1);
  EXPECT_EQ(Folder(CSIDL_MYPICTURES), elsewhere);
  unsetenv("XDG_PICTURES_DIR");
  std::filesystem::remove(m_home / ".config/user-dirs.dirs");
  // With variable and file both gone the default applies. The create flag joined to the folder
  // number does the work of the separate argument, which stays FALSE here.
  EXPECT_EQ(Folder(CSIDL_MYPICTURES | CSIDL_FLAG_CREATE), m_home / "Pictures");
}

TEST_F(ShellFolders, ProgramFilesAndApplicationDataFollowTheBaseFolders) {
  EXPECT_EQ(Folder(CSIDL_PROGRAM_FILES, TRUE), m_home / ".local/share/fernmoor/programs");
  const std::string data = m_home / "data";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  EXPECT_EQ(Folder(CSIDL_LOCAL_APPDATA, TRUE), data);
  // The programs folder hangs below the data folder, so moving XDG_DATA_HOME moves both, until
  // FERNMOOR_PROGRAM_FILES names a place of its own.
  EXPECT_EQ(Folder(CSIDL_PROGRAM_FILES, TRUE), data + "/fernmoor/programs");
  const std::string installed = m_home / "Program Files";
  std::filesystem::create_directories(installed);
  setenv("FERNMOOR_PROGRAM_FILES", (installed + "/").c_str(), 1);
  EXPECT_EQ(Folder(CSIDL_PROGRAM_FILES), installed) << "no final separator";
  EXPECT_EQ(Folder(CSIDL_APPDATA, TRUE), m_home / ".config");
  EXPECT_EQ(Folder(CSIDL_PROFILE), m_home.Path());
}

TEST_F(ShellFolders, UnknownFoldersAndMissingBuffersAreRefused) {
  EXPECT_EQ(Folder(0x7F), "failed " + std::to_string(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, nullptr, CSIDL_PROFILE, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
