// Monitors from a table, the power calls over the recording form and a made-up power-supply class, system
// metrics and parameters, message boxes without a display, and the system information the log reads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "fernmoor_power.h"
#include "fernmoor_user.h"
#include "dwmapi.h"
#include "intrin.h"
#include "powrprof.h"
#include "windows.h"

using namespace fernmoor::platform;

namespace {

// Replaces the real monitors by a table of four entries: a main one, one to its left, a mirroring
// one and a detached one. An entry's place in the table sets its number: the first is DISPLAY1
// with handle 1, the second DISPLAY2 with handle 2. Tests depend on this order.
class Monitors : public ::testing::Test {
 protected:
  void SetUp() override {
    MonitorDesc main, side, mirror, detached;
    main.rect = {0, 0, 1920, 1080};
    main.adapterString = "Adapter A";
    main.monitorString = "Monitor A";
    main.modes = {{1920, 1080, 60}, {1280, 720, 60}};
    // Left of the main monitor, so its coordinates are negative and the virtual screen starts at
    // -1280.
    side.rect = {-1280, 0, 0, 1024};
    side.refreshRate = 75;
    mirror.rect = {0, 0, 1920, 1080};
    // Covers the same area as the main monitor, yet lookups by rectangle must still answer the
    // main one.
    mirror.mirroring = true;
    // Still listed as a display device, but without the attached flag and not counted as a
    // monitor.
    detached.attached = false;
    SetMonitorTable({main, side, mirror, detached});
  }
  void TearDown() override { UseSystemMonitors(); }
};

TEST_F(Monitors, DisplayDevicesAndTheirMonitors) {
  DISPLAY_DEVICEA dd{};
  dd.cb = sizeof dd;
  // The size is fixed by the Windows layout: 4 + 32 + 128 + 4 + 128 + 128 = 424 bytes.
  ASSERT_EQ(sizeof(DISPLAY_DEVICEA), 424u);
  ASSERT_TRUE(EnumDisplayDevicesA(nullptr, 0, &dd, 0));
  EXPECT_STREQ(dd.DeviceName, "\\\\.\\DISPLAY1");
  EXPECT_STREQ(dd.DeviceString, "Adapter A");
  EXPECT_EQ(dd.StateFlags, static_cast<DWORD>(DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE));
  DISPLAY_DEVICEA monitor{};
  monitor.cb = sizeof monitor;
  // Given an adapter's name, the call lists the monitors on that adapter. This one has a single
  // monitor, so index 1 fails.
  ASSERT_TRUE(EnumDisplayDevicesA(dd.DeviceName, 0, &monitor, 0));
  EXPECT_STREQ(monitor.DeviceString, "Monitor A");
  EXPECT_FALSE(EnumDisplayDevicesA(dd.DeviceName, 1, &monitor, 0));
  ASSERT_TRUE(EnumDisplayDevicesA(nullptr, 2, &dd, 0));
  EXPECT_NE(dd.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER, 0u);
  ASSERT_TRUE(EnumDisplayDevicesA(nullptr, 3, &dd, 0));
  EXPECT_EQ(dd.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP, 0u);
  EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 4, &dd, 0));
  // The caller states the structure's size in cb, and a size that does not fit is refused.
  dd.cb = 100;
  EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 0, &dd, 0));
  // Names have to match exactly; a leading zero must not be read as the number 1.
  EXPECT_FALSE(EnumDisplayDevicesA("\\\\.\\DISPLAY01", 0, &monitor, 0));
}

TEST_F(Monitors, CurrentSettingsAndModes) {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  // This entry lists no modes, so the current size comes from its rectangle: 0 - (-1280) = 1280
  // wide and 1024 high.
  ASSERT_TRUE(EnumDisplaySettingsA("\\\\.\\DISPLAY2", ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_EQ(mode.dmPosition.x, -1280);
  EXPECT_EQ(mode.dmPelsWidth, 1280u);
  EXPECT_EQ(mode.dmPelsHeight, 1024u);
  EXPECT_EQ(mode.dmDisplayFrequency, 75u);
  EXPECT_EQ(mode.dmBitsPerPel, 32u);
  // Mode numbers count from 0 through the entry's list, so 1 is the 1280 x 720 mode and 2 is past
  // the end.
  ASSERT_TRUE(EnumDisplaySettingsA("\\\\.\\DISPLAY1", 1, &mode));
  EXPECT_EQ(mode.dmPelsWidth, 1280u);
  EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY1", 2, &mode));
  EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY9", ENUM_CURRENT_SETTINGS, &mode));
}

TEST_F(Monitors, RectanglesPointsAndTheirMonitors) {
  // The expected value is the number inside the monitor handle, with 0 for no monitor. The
  // rectangle from -100 to 300 has 100 columns on the left monitor and 300 on the main one, so it
  // belongs to 1. The one from -3000 to -2900 touches neither, and the left monitor's edge at
  // -1280 is the nearest.
  struct Case {
    RECT rect;
    DWORD flags;
    UINT_PTR expected;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1080}, MONITOR_DEFAULTTONULL, 1},
      {{-1280, 0, 0, 1024}, MONITOR_DEFAULTTONULL, 2},
      {{-100, 0, 300, 10}, MONITOR_DEFAULTTONULL, 1},  // most of it on the main monitor
      {{5000, 5000, 5100, 5100}, MONITOR_DEFAULTTONULL, 0},
      {{5000, 5000, 5100, 5100}, MONITOR_DEFAULTTOPRIMARY, 1},
      {{-3000, 10, -2900, 20}, MONITOR_DEFAULTTONEAREST, 2},
  };
  for (const Case &c : cases)
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(MonitorFromRect(&c.rect, c.flags)), c.expected)
        << c.rect.left << "," << c.rect.top << " flags " << c.flags;
  MONITORINFOEXA info{};
  // The size tells the call which structure it was given: the larger one also receives the device
  // name, the plain one further down does not have that field.
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoA(reinterpret_cast<HMONITOR>(2), &info));
  EXPECT_EQ(info.rcMonitor.left, -1280);
  EXPECT_EQ(info.dwFlags, 0u);
  EXPECT_STREQ(info.szDevice, "\\\\.\\DISPLAY2");
  MONITORINFO plain{};
  plain.cbSize = sizeof plain;
  ASSERT_TRUE(GetMonitorInfoA(reinterpret_cast<HMONITOR>(1), &plain));
  EXPECT_EQ(plain.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
  EXPECT_FALSE(GetMonitorInfoA(reinterpret_cast<HMONITOR>(9), &plain));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
  // The virtual screen runs from -1280 to 1920, which makes 3200.
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
  // Two of the four entries count, since the mirroring and the detached one are left out.
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_SERVERR2), 0);
}

// Runs the power calls against a recording object, which notes requests and gives a set answer, so
// no test puts the machine to sleep. It also makes a temporary directory in which Supply builds a
// made-up set of power supplies.
class Power : public ::testing::Test {
 protected:
  void SetUp() override {
    m_power = RecordingPower();
    ASSERT_NE(m_power, nullptr);
    m_power->ClearRequests();
    m_power->SetAnswer(true);
    // In seconds: 600 until the display goes off and 1800 until the machine sleeps.
    m_power->SetTimeouts({600, 1800});
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/fernmoor-power-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    unsetenv("FERNMOOR_POWER_SUPPLY_DIR");
    m_power->SetTimeouts({});
    m_power->SetAnswer(true);
    // rmdir removes just empty directories, so the files go first, then the two supplies, then the
    // directory around them. A supply or file name that is new to Supply's callers has to be added
    // to these lists. Removing something that was not made fails without effect.
    std::string cleanup = m_dir;
    for (const char *sub : {"/AC", "/BAT0"})
      for (const char *file : {"/type", "/online", "/capacity", "/status"}) std::remove((cleanup + sub + file).c_str());
    rmdir((cleanup + "/AC").c_str());
    rmdir((cleanup + "/BAT0").c_str());
    rmdir(cleanup.c_str());
  }
  // May be called again for the same supply: mkdir then fails without harm and each file named is
  // overwritten. The status test uses this to change the supplies between two readings.
  void Supply(const char *name, std::initializer_list<std::pair<const char *, const char *>> files) {
    const std::string dir = m_dir + "/" + name;
    mkdir(dir.c_str(), 0700);
    for (auto [file, text] : files) std::ofstream(dir + "/" + file) << text << "\n";
  }
  std::shared_ptr<RecordingPowerControl> m_power;
  std::string m_dir;
};

TEST_F(Power, StatusComesFromThePowerSupplyClass) {
  setenv("FERNMOOR_POWER_SUPPLY_DIR", m_dir.c_str(), 1);
  SYSTEM_POWER_STATUS status{};
  ASSERT_TRUE(GetSystemPowerStatus(&status));
  EXPECT_EQ(status.ACLineStatus, AC_LINE_ONLINE) << "neither mains nor battery: a desktop on the mains";
  EXPECT_EQ(status.BatteryFlag, BATTERY_FLAG_NO_BATTERY);
  // The battery is at 20 percent and discharging while the mains are offline, which gives the low
  // flag alone. Further down, 90 percent and charging gives the high flag together with the
  // charging flag.
  Supply("AC", {{"type", "Mains"}, {"online", "0"}});
  Supply("BAT0", {{"type", "Battery"}, {"capacity", "20"}, {"status", "Discharging"}});
  ASSERT_TRUE(GetSystemPowerStatus(&status));
  EXPECT_EQ(status.ACLineStatus, AC_LINE_OFFLINE);
  EXPECT_EQ(status.BatteryLifePercent, 20);
  EXPECT_EQ(status.BatteryFlag, BATTERY_FLAG_LOW);
  Supply("AC", {{"type", "Mains"}, {"online", "1"}});
  Supply("BAT0", {{"type", "Battery"}, {"capacity", "90"}, {"status", "Charging"}});
  ASSERT_TRUE(GetSystemPowerStatus(&status));
  EXPECT_EQ(status.ACLineStatus, AC_LINE_ONLINE);
  EXPECT_EQ(status.BatteryFlag, BATTERY_FLAG_HIGH | BATTERY_FLAG_CHARGING);
  EXPECT_FALSE(GetSystemPowerStatus(nullptr));
}

TEST_F(Power, PoliciesAndSleepGoThroughTheRecordingForm) {
  POWER_POLICY policy{};
  GLOBAL_POWER_POLICY global{};
  ASSERT_TRUE(GetCurrentPowerPolicies(&global, &policy));
  // The recorder holds one display timeout, which is reported for mains and battery alike and
  // again through SystemParametersInfoA.
  EXPECT_EQ(policy.user.VideoTimeoutAc, 600u);
  EXPECT_EQ(policy.user.VideoTimeoutDc, 600u);
  EXPECT_EQ(policy.user.IdleTimeoutAc, 1800u);
  EXPECT_EQ(policy.user.IdleAc.Action, PowerActionSleep);
  int seconds = 0;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETPOWEROFFTIMEOUT, 0, &seconds, 0));
  EXPECT_EQ(seconds, 600);

  EXPECT_TRUE(SetSuspendState(FALSE, FALSE, FALSE));
  // A refused request is still recorded, so the list at the end holds the second suspend and the
  // hibernate as well.
  m_power->SetAnswer(false);
  EXPECT_FALSE(SetSuspendState(FALSE, FALSE, FALSE));
  // The first argument chooses between suspend and hibernate; FALSE asks for hibernate.
  EXPECT_FALSE(SetSystemPowerState(FALSE, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  m_power->SetAnswer(true);
  EXPECT_NE(SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED), 0u);
  // The call returns the flags that were in force before it, so clearing the display request gives
  // back the two set above.
  EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_DISPLAY_REQUIRED));
  EXPECT_EQ(m_power->Requests(),
            (std::vector<PowerRequest>{PowerRequest::Suspend, PowerRequest::Suspend, PowerRequest::Hibernate,
                                       PowerRequest::InhibitDisplay, PowerRequest::InhibitNone}));
}

TEST_F(Power, TheMonitorDeviceAnswersTheMonitorsState) {
  HANDLE lcd = CreateFileA("\\\\.\\LCD", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lcd, INVALID_HANDLE_VALUE);
  BOOL on = FALSE;
  m_power->SetMonitorOn(true);
  ASSERT_TRUE(GetDevicePowerState(lcd, &on));
  EXPECT_TRUE(on);
  m_power->SetMonitorOn(false);
  ASSERT_TRUE(GetDevicePowerState(lcd, &on));
  EXPECT_FALSE(on);
  // TearDown does not restore the monitor's state, so the test leaves it on itself.
  m_power->SetMonitorOn(true);
  EXPECT_TRUE(CloseHandle(lcd));
  // Other names are files, whose handles have no power state.
  HANDLE file = CreateFileA("/etc/passwd", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(GetDevicePowerState(file, &on));
  EXPECT_TRUE(CloseHandle(file));
}

TEST(MessageBoxes, WithoutADisplayTheDefaultButtonAnswers) {
  std::vector<std::string> shown;
  // While a hook is set it answers in place of a box. This one notes the caption and text and
  // picks its answer from the default-button flag.
  SetMessageBoxHook([&](const std::string &text, const std::string &caption, UINT type) {
    shown.push_back(caption + ": " + text);
    return (type & MB_DEFBUTTON2) ? IDNO : IDOK;
  });
  EXPECT_EQ(MessageBoxA(nullptr, "Could not reset the Direct3D device.", "Fernmoor", MB_ICONERROR), IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "Send?", "Report", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(shown, (std::vector<std::string>{"Fernmoor: Could not reset the Direct3D device.", "Report: Send?"}));
  // The hook refers to the local list, so it is taken out before the list goes away.
  SetMessageBoxHook(nullptr);
  SetMessageBoxHeadless(true);
  // The default button's position in the set gives the answer: the third of Yes, No and Cancel is
  // Cancel, and without a flag the first of OK and Cancel is OK.
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OKCANCEL), IDOK);
  SetMessageBoxHeadless(false);
}

TEST(SystemInformation, ThisMachinesProcessorMemoryAndVersion) {
  int info[4] = {};
  __cpuid(info, 0);
  EXPECT_GT(info[0], 0);
  char vendor[13] = {};
  // The vendor's name comes in the registers EBX, EDX and ECX, which are elements 1, 3 and 2,
  // hence the order of the copies. The thirteenth byte stays zero and ends the string.
  std::memcpy(vendor, &info[1], 4);
  std::memcpy(vendor + 4, &info[3], 4);
  std::memcpy(vendor + 8, &info[2], 4);
  EXPECT_EQ(std::strlen(vendor), 12u);
  __cpuid(info, 1);
  EXPECT_NE(info[3] & 1, 0) << "every x86-64 has an FPU";
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof memory;
  ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
  EXPECT_GT(memory.ullTotalPhys, 0u);
  EXPECT_LE(memory.ullAvailPhys, memory.ullTotalPhys);
  // As with the display structures, a wrong length makes the call fail.
  memory.dwLength = 1;
  EXPECT_FALSE(GlobalMemoryStatusEx(&memory));
  OSVERSIONINFOEXA version{};
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&version)));
  EXPECT_NE(std::strstr(version.szCSDVersion, "Linux "), nullptr);
  DWORD product = 0;
  ASSERT_TRUE(GetProductInfo(10, 0, 0, 0, &product));
  EXPECT_EQ(product, static_cast<DWORD>(PRODUCT_PROFESSIONAL));
  BOOL composition = FALSE;
  EXPECT_EQ(DwmIsCompositionEnabled(&composition), S_OK);
  // The request to turn composition off reports success but changes nothing, as the query after it
  // shows. A value that is neither on nor off is refused.
  EXPECT_EQ(DwmEnableComposition(DWM_EC_DISABLECOMPOSITION), S_OK);
  EXPECT_EQ(DwmIsCompositionEnabled(&composition), S_OK);
  EXPECT_TRUE(composition) << "composition stays on";
  EXPECT_EQ(DwmEnableComposition(7), E_INVALIDARG);
}

}  // namespace
