#include "Engine/Utils/SystemUtilities.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "../Support/TempDir.h"

namespace {

class SystemUtilitiesTest : public ::testing::Test {
protected:
  void SetUp() override { setenv("FERNMOOR_REGISTRY_DIR", m_Dir.Path().c_str(), 1); }
  void TearDown() override { unsetenv("FERNMOOR_REGISTRY_DIR"); }

  static void SetText(HKEY root, const char *subKey, const char *name, const std::string &text, DWORD type = REG_SZ) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, subKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE *>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static bool HasValue(HKEY root, const char *subKey, const char *name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    const bool has = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return has;
  }

  // Launches the recorder and reads the argument vector it writes into a FIFO: the read blocks until the child has
  // written and closed it, so no time is waited for.
  std::string LaunchAndRecord(const std::string &program, const std::string &parametersAfterFifo, bool useShell,
                              bool programInParameters = false) {
    const std::string fifo = m_Dir / ("args" + std::to_string(m_Launches++));
    if (mkfifo(fifo.c_str(), 0600) != 0) return "<no fifo>";
    std::string parameters = "\"" + fifo + "\"" + parametersAfterFifo;
    if (programInParameters) parameters = "\"" + std::string(RECORD_ARGUMENTS) + "\" " + parameters;
    if (!LaunchProcess(program, parameters, useShell)) return "<not started>";
    std::ifstream in(fifo);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  TempDir m_Dir;
  int m_Launches = 0;
};

TEST_F(SystemUtilitiesTest, FileLengthOfMissingEmptyAndLargeFiles) {
  bool opened = true;
  EXPECT_EQ(GetFileLength((m_Dir / "missing.bin").c_str(), &opened), 0);
  EXPECT_FALSE(opened);
  EXPECT_EQ(GetFileLength(m_Dir.Write("empty.bin", "").c_str(), &opened), 0);
  EXPECT_TRUE(opened);
  EXPECT_EQ(GetFileLength(m_Dir.Write("five.bin", "12345").c_str()), 5) << "the flag is optional";
  // Past 4 GiB the length still comes out whole (a sparse file takes no room).
  const std::string big = m_Dir.Write("big.bin", "");
  std::filesystem::resize_file(big, (std::int64_t{5} << 30) + 7);
  EXPECT_EQ(GetFileLength(big.c_str(), &opened), (std::int64_t{5} << 30) + 7);
  EXPECT_TRUE(opened);
  EXPECT_EQ(GetFileLength(m_Dir.Path().c_str(), &opened), 0) << "a folder is no file";
  EXPECT_FALSE(opened);
}

TEST_F(SystemUtilitiesTest, DeleteRegValueRemovesOneValueAndFailsForMissingOnes) {
  const char key[] = "Software\\Veltmark\\Fernmoor 3D Screensaver";
  SetText(HKEY_LOCAL_MACHINE, key, "Gone", "3: x");
  SetText(HKEY_LOCAL_MACHINE, key, "Kept", "3: y");
  EXPECT_EQ(DeleteRegValue(HKEY_LOCAL_MACHINE, key, "Gone", true), 0);
  EXPECT_FALSE(HasValue(HKEY_LOCAL_MACHINE, key, "Gone"));
  EXPECT_TRUE(HasValue(HKEY_LOCAL_MACHINE, key, "Kept"));
  EXPECT_EQ(DeleteRegValue(HKEY_LOCAL_MACHINE, key, "Gone", false), E_FAIL) << "no longer there";
  EXPECT_EQ(DeleteRegValue(HKEY_LOCAL_MACHINE, "Software\\Nobody", "Kept", false), E_FAIL);
  EXPECT_TRUE(HasValue(HKEY_LOCAL_MACHINE, key, "Kept"));
}

TEST_F(SystemUtilitiesTest, LaunchedProgramGetsItsNameFirstThenTheParametersUnchangedByAnyShell) {
  const std::string recorded = LaunchAndRecord(RECORD_ARGUMENTS, " two \"three four\" ;echo $(id) `x` |y >z", false);
  const std::string fifo = m_Dir / "args0";
  EXPECT_EQ(recorded, "[" + std::string(RECORD_ARGUMENTS) + "]\n[" + fifo +
                          "]\n[two]\n[three four]\n[;echo]\n[$(id)]\n[`x`]\n[|y]\n[>z]\n");
}

TEST_F(SystemUtilitiesTest, LaunchWithTheShellFlagOrWithoutAProgramStartsTheSameWay) {
  const std::string withShell = LaunchAndRecord(RECORD_ARGUMENTS, " a", true);
  EXPECT_EQ(withShell, "[" + std::string(RECORD_ARGUMENTS) + "]\n[" + (m_Dir / "args0") + "]\n[a]\n");
  const std::string fromParameters = LaunchAndRecord("", " b", false, true);
  EXPECT_EQ(fromParameters, "[" + std::string(RECORD_ARGUMENTS) + "]\n[" + (m_Dir / "args1") + "]\n[b]\n");
}

TEST_F(SystemUtilitiesTest, SecureScreenSaverSettingStillStartsTheProgramDirectly) {
  for (const char *secure : {"1", "1 ", "0"}) {
    SCOPED_TRACE(secure);
    SetText(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaverIsSecure", secure);
    const std::string recorded = LaunchAndRecord(RECORD_ARGUMENTS, " x", false);
    EXPECT_NE(recorded.find("[x]\n"), std::string::npos) << recorded;
  }
}

TEST_F(SystemUtilitiesTest, LaunchOfAMissingProgramOrNothingFails) {
  EXPECT_FALSE(LaunchProcess(m_Dir / "no-such-program", "a", false));
  EXPECT_FALSE(LaunchProcess(m_Dir / "no-such-program", "", true));
  EXPECT_FALSE(LaunchProcess("", "", false));
  EXPECT_FALSE(LaunchProcess("a\"b", "", false)) << "a quote cannot be part of a program path";
}

struct LocaleCase {
  const char *locale;
  bool twentyFour;
  bool celsius;
};

class SystemUtilitiesLocaleTest : public ::testing::TestWithParam<LocaleCase> {
protected:
  void TearDown() override { unsetenv("LC_ALL"); }
};

TEST_P(SystemUtilitiesLocaleTest, ClockAndTemperatureFollowTheUsersLocale) {
  setenv("LC_ALL", GetParam().locale, 1);
  EXPECT_EQ(Uses24HourClock(), GetParam().twentyFour);
  EXPECT_EQ(UsesCelsius(), GetParam().celsius);
}

INSTANTIATE_TEST_SUITE_P(Locales, SystemUtilitiesLocaleTest,
                         ::testing::Values(LocaleCase{"en_US.UTF-8", false, false},
                                           LocaleCase{"de_DE.UTF-8", true, true},
                                           LocaleCase{"en_BZ.UTF-8", false, false},
                                           LocaleCase{"fr_FR.UTF-8", true, true},
                                           LocaleCase{"ru_RU.UTF-8", true, true},
                                           LocaleCase{"en_GB.UTF-8", true, true}));

TEST(SystemUtilitiesAdminTest, AdministratorMeansRunningAsRoot) { EXPECT_EQ(IsUserAdmin(), geteuid() == 0); }

TEST(SystemUtilitiesClockTest, ProcessorClockEstimateIsPositive) {
  // The counter runs whatever the load, so only the sign is certain.
  EXPECT_GT(EstimateCpuMHz(), 0);
  const CpuClockEstimate estimate;
  EXPECT_GT(estimate.megahertz, 0);
}

}  // namespace
