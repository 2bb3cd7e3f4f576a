// The settings-change notice between processes: players and desktops are helper processes this test starts (and
// ends, by their handles) on an X server of the test's own; windows are published in a folder of the test's own.
#include "Engine/Utils/PlayerNotice.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "../Support/PlainWindows.h"
#include "../Support/TempDir.h"
#include "../Support/XvfbDisplay.h"
#include "Engine/Utils/SettingsTree.h"
#include "fernmoor_user.h"

namespace {

const char KEY[] = "Software\\Veltmark\\Fernmoor 3D Screensaver";

std::string ClassOf(HWND hwnd) {
  char name[1024] = {};
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

// The folders are set before the first window of the process publishes; every case runs in a process of its own.
class PlayerNoticeTest : public ::testing::Test {
protected:
  void SetUp() override {
    FERNMOOR_REQUIRE_XVFB(m_Display);
    setenv("DISPLAY", m_Display.Name().c_str(), 1);
    m_Windows = m_Dir / "windows";
    mkdir(m_Windows.c_str(), 0700);
    setenv("FERNMOOR_WINDOWS_DIR", m_Windows.c_str(), 1);
    setenv("FERNMOOR_REGISTRY_DIR", (m_Dir / "registry").c_str(), 1);
    SaveSettings(1, "en");
  }
  void TearDown() override {
    for (HANDLE process : m_Started) {
      TerminateProcess(process, 0);
      WaitForSingleObject(process, INFINITE);
      CloseHandle(process);
    }
    fernmoor::platform::ResetWindows();
  }

  static void SaveSettings(int speed, const char *language) {
    SettingsTree settings;
    settings.GetNode("CameraSpeed") = speed;
    settings.GetNode("Language") = language;
    ASSERT_TRUE(settings.SaveToRegistry(HKEY_LOCAL_MACHINE, KEY));
  }

  std::string Fifo(const std::string &name) {
    const std::string path = m_Dir / name;
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
  }
  // Blocks until the helper has written the FIFO and closed it.
  static std::string Read(const std::string &fifo) {
    std::ifstream in(fifo);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Starts the helper and blocks until its windows are published; gives the FIFO of its answer.
  std::string Start(const std::string &mode) {
    const std::string ready = Fifo(mode + ".ready");
    const std::string answer = Fifo(mode + ".answer");
    std::string line = "\"" + std::string(NOTICE_PLAYER) + "\" " + mode + " \"" + ready + "\" \"" + answer + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    EXPECT_TRUE(CreateProcessA(NOTICE_PLAYER, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &info));
    if (info.hProcess == nullptr) return std::string();
    CloseHandle(info.hThread);
    m_Started.push_back(info.hProcess);
    EXPECT_EQ(Read(ready), "ready CameraSpeed=1 Language=en\n");
    return answer;
  }

  // Waits for the helper's end (it ends after answering) and gives its exit code.
  DWORD WaitForEnd() {
    HANDLE process = m_Started.back();
    m_Started.pop_back();
    EXPECT_EQ(WaitForSingleObject(process, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 99;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
  }

  XvfbDisplay m_Display{XvfbScreen{320, 240, 24}};
  TempDir m_Dir;
  std::string m_Windows;
  std::vector<HANDLE> m_Started;
};

TEST_F(PlayerNoticeTest, FullScreenPlayerIsFoundAsTopLevelWindowAndReadsTheSavedSettings) {
  const std::string answer = Start("player");
  HWND view = nullptr, listView = nullptr, player = nullptr;
  FindDesktopListView(&view, &listView, &player);
  EXPECT_EQ(view, nullptr);
  EXPECT_EQ(listView, nullptr);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(ClassOf(player), PLAYER_WINDOW_CLASS);
  EXPECT_EQ(GetParent(player), nullptr);

  SaveSettings(5, "de");
  NotifyPlayerSettingsChanged();
  EXPECT_EQ(Read(answer), "CameraSpeed=5 Language=de\n");
  EXPECT_EQ(WaitForEnd(), 0u);
}

TEST_F(PlayerNoticeTest, WallpaperPlayerIsFoundAmongDescendantsBesideTheDesktopListView) {
  const std::string answer = Start("wallpaper");
  HWND view = nullptr, listView = nullptr, player = nullptr;
  FindDesktopListView(&view, &listView, &player);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(listView, nullptr);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(ClassOf(view), "SHELLDLL_DefView");
  EXPECT_EQ(ClassOf(listView), "SysListView32");
  EXPECT_EQ(GetParent(listView), view);
  EXPECT_EQ(ClassOf(GetParent(player)), "WorkerW");

  SaveSettings(3, "fr");
  NotifyPlayerSettingsChanged();
  EXPECT_EQ(Read(answer), "CameraSpeed=3 Language=fr\n");
  EXPECT_EQ(WaitForEnd(), 0u);
}

TEST_F(PlayerNoticeTest, WithoutPlayerNothingIsSentToOtherWindows) {
  const std::string answer = Start("decoy");
  HWND decoy = FindWindowA("Progman", nullptr);
  ASSERT_NE(decoy, nullptr);
  NotifyPlayerSettingsChanged();
  // Messages to one window arrive in order: the marker is the first the decoy gets only when the notice was not
  // sent to it.
  ASSERT_TRUE(PostMessageA(decoy, WM_USER + 7, 0, 0));
  EXPECT_EQ(Read(answer), std::to_string(WM_USER + 7) + "\n");
  EXPECT_EQ(WaitForEnd(), 0u);
}

TEST_F(PlayerNoticeTest, PlayerWindowOfThisProcessIsFoundToo) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.lpszClassName = PLAYER_WINDOW_CLASS;
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND own = CreateWindowExA(0, PLAYER_WINDOW_CLASS, "", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(own, nullptr);
  // A list view whose parent is not the desktop's view is passed over.
  HWND other = MakePlainWindow("", WS_POPUP, nullptr);
  WNDCLASSA list{};
  list.lpfnWndProc = &DefWindowProcA;
  list.lpszClassName = "SysListView32";
  ASSERT_NE(RegisterClassA(&list), 0);
  ASSERT_NE(CreateWindowExA(0, "SysListView32", "", WS_CHILD, 0, 0, 8, 8, other, nullptr, nullptr, nullptr), nullptr);
  HWND view = nullptr, listView = nullptr, player = nullptr;
  FindDesktopListView(&view, &listView, &player);
  EXPECT_EQ(player, own);
  EXPECT_EQ(view, nullptr);
  EXPECT_EQ(listView, nullptr);

  NotifyPlayerSettingsChanged();
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, own, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, RegisterWindowMessageA(RELOAD_REG_INFO_MESSAGE));
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_EQ(msg.lParam, 0);
}

TEST_F(PlayerNoticeTest, ForeignWindowsTakeOnlyMessagesWithoutPointersAndDeadProcessesVanish) {
  const std::string answer = Start("decoy");
  HWND decoy = FindWindowA("Progman", nullptr);
  ASSERT_NE(decoy, nullptr);
  EXPECT_FALSE(PostMessageA(decoy, WM_CREATE, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
  ASSERT_TRUE(PostMessageA(decoy, WM_USER + 1, 0, 0));
  EXPECT_EQ(Read(answer), std::to_string(WM_USER + 1) + "\n");
  EXPECT_EQ(WaitForEnd(), 0u);
  // Gone with its process: neither found nor reachable, and its published files are removed. (With no other
  // program's shell left, the search finds the process's own.)
  EXPECT_NE(FindWindowA("Progman", nullptr), decoy);
  EXPECT_FALSE(PostMessageA(decoy, WM_USER + 1, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(PlayerNoticeTest, StaleListOfAProcessThatIsGoneIsIgnored) {
  // A list left by a process that ended without removing it (its id is no live process of ours any more).
  const std::string answer = Start("decoy");
  HWND decoy = FindWindowA("Progman", nullptr);
  ASSERT_NE(decoy, nullptr);
  const DWORD pid = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(decoy) >> 32);
  std::ifstream in(m_Windows + "/" + std::to_string(pid) + ".windows", std::ios::binary);
  const std::string published((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(PostMessageA(decoy, WM_USER, 0, 0));
  Read(answer);
  WaitForEnd();
  std::ofstream(m_Windows + "/" + std::to_string(pid) + ".windows", std::ios::binary) << published;
  EXPECT_NE(FindWindowA("Progman", nullptr), decoy);
  std::ifstream again(m_Windows + "/" + std::to_string(pid) + ".windows");
  EXPECT_FALSE(again.good()) << "the stale list is removed";
}

}  // namespace
