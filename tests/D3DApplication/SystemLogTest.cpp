// The system-information log on this machine, and the Windows name by version record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <sys/utsname.h>
#include <unistd.h>

#include "D3DApplication/SystemInformation.h"
#include "D3DApplication/WindowsVersionName.h"
#include "FrameTestSupport.h"

using namespace frame_testing;

namespace {

// Searching backwards from position 0 can match only at the very start, so a prefix found later in
// the text does not count.
bool StartsWith(const std::string &text, const std::string &prefix) { return text.rfind(prefix, 0) == 0; }

// The index moves on by one for each line matched, and optional lines move it only when they were
// logged. A line added to the log therefore needs its step here at the same place, or every later
// check reads the wrong line.
TEST(SystemLog, TheLinesOfThisMachineInTheirOrder) {
  const LogMark mark;
  LogSystemInformation();
  const std::vector<std::string> lines = mark.Lines();
  // Five is the least possible: date, CPU, one core, Windows name and rights. The check comes
  // first because the lines are then read by index.
  ASSERT_GE(lines.size(), 5u) << mark.Text();
  size_t at = 0;
  EXPECT_TRUE(StartsWith(lines[at++], "Local date/time: ")) << lines[0];
  const ProcessorDescription cpu = DescribeProcessor();
  ASSERT_FALSE(cpu.vendor.empty());
  EXPECT_EQ(lines[at++], cpu.brand.empty() ? "CPU: " + cpu.vendor : "CPU: " + cpu.brand + " (" + cpu.vendor + ")");
#if defined(__x86_64__)
  // The blank after the name is part of the search, so a longer name that merely begins with it
  // does not match. Every x86-64 processor has both features.
  EXPECT_NE(cpu.features.find("FPU "), std::string::npos);
  EXPECT_NE(cpu.features.find("SSE2 "), std::string::npos);
#endif
  if (!cpu.features.empty()) {
    EXPECT_EQ(lines[at++], " features: " + cpu.features);
  }
  // One line a core, or the failure with the base clock.
  if (StartsWith(lines[at], "CallNtPowerInformation call failed")) {
    // The failure takes two lines, the message and then the clock, where the other branch takes
    // one for each core.
    ++at;
    EXPECT_TRUE(StartsWith(lines[at++], "CPU ~ "));
  } else {
    // Counts the cores online now, not those configured; the log has to number the same ones from
    // 0.
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    for (long core = 0; core < cores; ++core)
      EXPECT_TRUE(StartsWith(lines[at++], " core " + std::to_string(core) + " frequency: current ")) << lines[at - 1];
  }
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  EXPECT_EQ(lines[at++], GetWindowsVersionName());
  // The index has already moved past the name, hence the step back by one.
  EXPECT_NE(lines[at - 1].find(std::string("Linux ") + names.release), std::string::npos) << lines[at - 1];
  // The effective user decides, so a process running with root's rights counts as an
  // administrator.
  EXPECT_EQ(lines[at++], std::string("User has administrative rights: ") + (geteuid() == 0 ? "yes" : "no"));
  // What remains is optional and may come in either order; empty lines are passed over, and any
  // other text fails.
  for (; at < lines.size(); ++at) {
    if (lines[at].empty()) continue;
    EXPECT_TRUE(StartsWith(lines[at], "Screensaver active: ") || StartsWith(lines[at], "Screensaver timeout: "))
        << lines[at];
  }
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// hold only letters and digits. The edition goes into the facts' productType, while productType
// here goes into the version record's wProductType.
struct VersionCase {
  const char *name;
  DWORD major, minor, build, platform;
  BYTE productType;
  WORD suite;
  DWORD edition;
  WORD architecture;
  const char *servicePack;
  std::string expected;
};

class WindowsNameTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(WindowsNameTest, NameByVersion) {
  const VersionCase &c = GetParam();
  WindowsVersionFacts facts;
  facts.versionRead = true;
  facts.version.dwMajorVersion = c.major;
  facts.version.dwMinorVersion = c.minor;
  facts.version.dwBuildNumber = c.build;
  facts.version.dwPlatformId = c.platform;
  facts.version.wProductType = c.productType;
  facts.version.wSuiteMask = c.suite;
  // Copies at most one character less than the field holds, leaving its last byte for the
  // terminator.
  std::strncpy(facts.version.szCSDVersion, c.servicePack, sizeof(facts.version.szCSDVersion) - 1);
  facts.productType = c.edition;
  facts.architecture = c.architecture;
  EXPECT_EQ(ComposeWindowsVersionName(facts), c.expected);
}

const BYTE WORKSTATION = VER_NT_WORKSTATION;
const BYTE SERVER = 3;

// Windows 10 and 11 share version 10.0, so the build tells them apart: 19045 gives 10, 22631 gives
// 11. The 5.x rows have edition 0 and are told apart by the suite mask, 0x0200 giving Home Edition
// and 0x0002 Enterprise Edition; they also end without the 32-bit or 64-bit note. The Server 2016
// row adds no edition text but keeps its blank, hence two blanks before the build.
INSTANTIATE_TEST_SUITE_P(
    Versions, WindowsNameTest,
    ::testing::Values(
        VersionCase{"Windows11Pro", 10, 0, 22631, VER_PLATFORM_WIN32_NT, WORKSTATION, 0, 48,
                    PROCESSOR_ARCHITECTURE_AMD64, "", "Microsoft Windows 11 Pro (build 22631), 64-bit"},
        VersionCase{"Windows10Home32", 10, 0, 19045, VER_PLATFORM_WIN32_NT, WORKSTATION, 0, 101,
                    PROCESSOR_ARCHITECTURE_INTEL, "", "Microsoft Windows 10 Home (build 19045), 32-bit"},
        VersionCase{"Server2016", 10, 0, 14393, VER_PLATFORM_WIN32_NT, SERVER, 0, 7, PROCESSOR_ARCHITECTURE_AMD64, "",
                    "Microsoft Windows Server 2016  (build 14393), 64-bit"},
        VersionCase{"Windows7Ultimate", 6, 1, 7601, VER_PLATFORM_WIN32_NT, WORKSTATION, 0, 1,
                    PROCESSOR_ARCHITECTURE_AMD64, "Service Pack 1",
                    "Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 64-bit"},
        VersionCase{"XpHome", 5, 1, 2600, VER_PLATFORM_WIN32_NT, WORKSTATION, 0x0200, 0,
                    PROCESSOR_ARCHITECTURE_INTEL, "Service Pack 3",
                    "Microsoft Windows XP Home Edition Service Pack 3 (build 2600)"},
        VersionCase{"Server2003Enterprise", 5, 2, 3790, VER_PLATFORM_WIN32_NT, SERVER, 0x0002, 0,
                    PROCESSOR_ARCHITECTURE_INTEL, "", "Microsoft Windows Server 2003, Enterprise Edition (build 3790)"},
        VersionCase{"Windows2000Server", 5, 0, 2195, VER_PLATFORM_WIN32_NT, SERVER, 0, 0, PROCESSOR_ARCHITECTURE_INTEL,
                    "", "Microsoft Windows 2000 Server (build 2195)"},
        VersionCase{"Windows98", 4, 10, 1998, 1, WORKSTATION, 0, 0, PROCESSOR_ARCHITECTURE_INTEL, "",
                    "Unsupported Windows version"}),
    [](const ::testing::TestParamInfo<VersionCase> &info) { return std::string(info.param.name); });

// An unread version gives no name at all, unlike one that was read but is not supported, which
// gets a text of its own.
TEST(WindowsName, EmptyWhenTheVersionCannotBeRead) { EXPECT_EQ(ComposeWindowsVersionName(WindowsVersionFacts{}), ""); }

}  // namespace
