// Values of the current user's Run key stand as XDG autostart entries: written for a command, whose arguments
// are quoted for the entry's Exec line, and removed when the value is emptied or deleted.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "../Support/TempDir.h"
#include "windows.h"

namespace {

const char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class Autostart : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("FERNMOOR_REGISTRY_DIR", (dir_ / "registry").c_str(), 1);
    setenv("FERNMOOR_AUTOSTART_DIR", (dir_ / "autostart").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("FERNMOOR_AUTOSTART_DIR");
    unsetenv("FERNMOOR_REGISTRY_DIR");
  }
  static void Set(const char *subKey, const char *name, const std::string &data, DWORD type = REG_SZ) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE *>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  std::string Entry(const std::string &name) const { return dir_ / ("autostart/" + name + ".desktop"); }
  static std::string Read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::string ExecLine(const std::string &entry) {
    const size_t at = entry.find("\nExec=");
    if (at == std::string::npos) return std::string();
    const size_t end = entry.find('\n', at + 1);
    return entry.substr(at + 6, end - at - 6);
  }

  TempDir dir_;
};

TEST_F(Autostart, ARunValueWritesAnEntryWhoseExecLineIsTheCommandsArguments) {
  Set(kRun, "VeltmarkAnimatedWallpaper", "\"/opt/fern moor/fernmoor\" /w");
  const std::string entry = Read(Entry("VeltmarkAnimatedWallpaper"));
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
  EXPECT_NE(entry.find("\nName=VeltmarkAnimatedWallpaper\n"), std::string::npos);
  EXPECT_EQ(ExecLine(entry), "\"/opt/fern moor/fernmoor\" \"/w\"");
}

TEST_F(Autostart, CharactersAShellOrTheEntryWouldReadAreQuoted) {
  // An argument with blanks, a dollar, a back quote, a backslash and a per cent sign stays one argument, read
  // literally: escaped for the Exec line and then once more for the entry's string value.
  Set(kRun, "Odd", "/opt/fernmoor \"a b$c`d\\e%f\"");
  EXPECT_EQ(ExecLine(Read(Entry("Odd"))), "\"/opt/fernmoor\" \"a b\\\\$c\\\\`d\\\\\\\\e%%f\"");
}

TEST_F(Autostart, AnEmptyValueOrADeletedOneRemovesTheEntry) {
  Set(kRun, "VeltmarkAnimatedWallpaper", "\"/opt/fernmoor\" /w");
  ASSERT_TRUE(std::filesystem::exists(Entry("VeltmarkAnimatedWallpaper")));
  Set(kRun, "VeltmarkAnimatedWallpaper", "");
  EXPECT_FALSE(std::filesystem::exists(Entry("VeltmarkAnimatedWallpaper")));

  Set(kRun, "VeltmarkAnimatedWallpaper", "\"/opt/fernmoor\" /w");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kRun, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "VeltmarkAnimatedWallpaper"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_FALSE(std::filesystem::exists(Entry("VeltmarkAnimatedWallpaper")));
}

TEST_F(Autostart, ANameStaysInsideTheFolderAndOtherKeysWriteNoEntry) {
  Set(kRun, "../../escape", "\"/opt/fernmoor\" /w");
  EXPECT_TRUE(std::filesystem::exists(Entry("_._.._escape")));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "escape.desktop"));
  Set("Software\\Veltmark", "VeltmarkAnimatedWallpaper", "\"/opt/fernmoor\" /w");
  Set("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "Once", "\"/opt/fernmoor\" /w");
  EXPECT_FALSE(std::filesystem::exists(Entry("Once")));
  EXPECT_FALSE(std::filesystem::exists(Entry("VeltmarkAnimatedWallpaper")));
  // Another type is no command.
  Set(kRun, "Number", std::string("\x01\x00\x00\x00", 4), REG_DWORD);
  EXPECT_FALSE(std::filesystem::exists(Entry("Number")));
}

}  // namespace
