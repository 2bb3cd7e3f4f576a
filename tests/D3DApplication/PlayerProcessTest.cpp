// Players started as real processes. Ten screensavers at once: however their starts interleave, one of them ends
// up showing and every other one has quit, been ended or given up. The missing-resources mode: its message and
// its end, whatever else runs. Each process a test starts it waits for; the last player it asks to quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "AppTestSupport.h"
#include "D3DApplication/SingleInstance.h"

#ifndef FERNMOOR_INSTANCE_PLAYER
#error "the player's path is given by the build"
#endif

using namespace app_testing;

namespace {

const DWORD PLAYERS = 10;
// The reduced player's exit codes: quit on request, gave up. A forced end by another player reaches this test,
// the parent, as the kill's own code (128 + SIGKILL): the code the other player chose is only its to read.
const DWORD QUIT_ON_REQUEST = 0;
const DWORD GAVE_UP = 1;
const DWORD ENDED_BY_A_NEWER_PLAYER = 128 + 9;

struct Player {
  PROCESS_INFORMATION info{};
  DWORD exitCode = STILL_ACTIVE;
  // Set by the player once it shows.
  HANDLE showing = nullptr;
};

// A player ends older instances of its own program file: every test but the race starts a copy of its own, so
// that tests running at the same time never end each other's players.
std::string CopyOfThePlayer(const std::string &folder) {
  const std::string copy = folder + "/player";
  std::filesystem::copy_file(FERNMOOR_INSTANCE_PLAYER, copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  return copy;
}

bool StartProcess(Player &player, const std::string &arguments, const std::string &program = FERNMOOR_INSTANCE_PLAYER) {
  std::string commandLine = "\"" + program + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  return CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &player.info) != FALSE;
}

bool StartPlayer(Player &player, size_t index, const std::string &program = FERNMOOR_INSTANCE_PLAYER) {
  const std::string showingName = "Fernmoor test player " + std::to_string(index) + " showing";
  player.showing = CreateEventA(nullptr, TRUE, FALSE, showingName.c_str());
  return player.showing != nullptr && StartProcess(player, "show \"" + showingName + "\"", program);
}

void Close(Player &player) {
  if (player.showing != nullptr) CloseHandle(player.showing);
  CloseHandle(player.info.hThread);
  CloseHandle(player.info.hProcess);
}

TEST(PlayerProcess, TenScreensaversStartedAtOnceLeaveExactlyOneShowing) {
  AppEnvironment environment;
  std::vector<Player> players(PLAYERS);
  for (size_t index = 0; index < PLAYERS; ++index) ASSERT_TRUE(StartPlayer(players[index], index)) << GetLastError();

  // Every player but one ends on its own: waits for the ends one at a time, whichever comes first.
  std::vector<size_t> running(PLAYERS);
  for (size_t index = 0; index < PLAYERS; ++index) running[index] = index;
  while (running.size() > 1) {
    std::vector<HANDLE> handles;
    for (size_t index : running) handles.push_back(players[index].info.hProcess);
    const DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
    ASSERT_LT(woken - WAIT_OBJECT_0, handles.size());
    Player &ended = players[running[woken - WAIT_OBJECT_0]];
    ASSERT_TRUE(GetExitCodeProcess(ended.info.hProcess, &ended.exitCode));
    running.erase(running.begin() + static_cast<long>(woken - WAIT_OBJECT_0));
  }
  Player &survivor = players[running.front()];

  // The one left shows (it may still be taking the mutex over from the last one ended) or ends: whichever first.
  const HANDLE showingOrEnded[2] = {survivor.showing, survivor.info.hProcess};
  ASSERT_EQ(WaitForMultipleObjects(2, showingOrEnded, FALSE, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0))
      << "the last player ended without showing";
  HANDLE quit = OpenEventA(EVENT_MODIFY_STATE, FALSE, ScreensaverInstanceNames().quitEvent);
  ASSERT_NE(quit, nullptr);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, ScreensaverInstanceNames().mutex);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "nobody holds the screensaver's mutex";
  if (mutex != nullptr) CloseHandle(mutex);

  ASSERT_TRUE(SetEvent(quit));
  CloseHandle(quit);
  ASSERT_EQ(WaitForSingleObject(survivor.info.hProcess, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_TRUE(GetExitCodeProcess(survivor.info.hProcess, &survivor.exitCode));
  EXPECT_EQ(survivor.exitCode, QUIT_ON_REQUEST);

  // The others left in one of the player's three ways, and none of them is still there.
  for (Player &player : players) {
    EXPECT_TRUE(player.exitCode == QUIT_ON_REQUEST || player.exitCode == GAVE_UP ||
                player.exitCode == ENDED_BY_A_NEWER_PLAYER)
        << "exit code " << player.exitCode;
    Close(player);
  }
}

TEST(PlayerProcess, TheMissingResourcesModeShowsItsMessageAndEndsWhileAnotherPlayerRuns) {
  AppEnvironment environment;
  const std::string logs = environment.Dir() / "logs";
  std::filesystem::create_directories(logs);
  AppEnvironment::SetVeltmark("LogsRootDir", logs);
  // Another screensaver holds the mutex: this mode neither waits for it nor asks it to quit.
  HANDLE other = CreateMutexA(nullptr, TRUE, ScreensaverInstanceNames().mutex);
  ASSERT_NE(other, nullptr);
  HANDLE otherQuit = CreateEventA(nullptr, FALSE, FALSE, ScreensaverInstanceNames().quitEvent);
  ASSERT_NE(otherQuit, nullptr);
  const std::string boxes = environment.Dir() / "boxes.txt";
  Player player;
  ASSERT_TRUE(StartProcess(player, "start \"" + boxes + "\" /w /SHOWNORES", CopyOfThePlayer(environment.Dir().Path())));
  ASSERT_EQ(WaitForSingleObject(player.info.hProcess, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_TRUE(GetExitCodeProcess(player.info.hProcess, &player.exitCode));
  Close(player);
  EXPECT_EQ(player.exitCode, 0u);
  std::ifstream in(boxes);
  std::stringstream shown;
  shown << in.rdbuf();
  EXPECT_EQ(shown.str(), "Error!|Can't find the resource file! Please reinstall screensaver.|" +
                             std::to_string(MB_ICONERROR) + "\n");
  EXPECT_EQ(WaitForSingleObject(otherQuit, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the running player was asked to quit";
  EXPECT_TRUE(std::filesystem::is_empty(logs)) << "a log was opened";
  CloseHandle(otherQuit);
  CloseHandle(other);
}

TEST(PlayerProcess, AnotherProgramKeepingTheMutexIsNeverEnded) {
  AppEnvironment environment;
  // This test is the older process that keeps the screensaver's mutex and ignores the quit event.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, ScreensaverInstanceNames().mutex);
  ASSERT_NE(mutex, nullptr);
  HANDLE quit = CreateEventA(nullptr, FALSE, FALSE, ScreensaverInstanceNames().quitEvent);
  ASSERT_NE(quit, nullptr);
  Player player;
  ASSERT_TRUE(StartPlayer(player, 0, CopyOfThePlayer(environment.Dir().Path())));
  ASSERT_EQ(WaitForSingleObject(player.info.hProcess, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_TRUE(GetExitCodeProcess(player.info.hProcess, &player.exitCode));
  EXPECT_EQ(player.exitCode, GAVE_UP);
  EXPECT_EQ(WaitForSingleObject(player.showing, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // It was asked to quit once.
  EXPECT_EQ(WaitForSingleObject(quit, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  Close(player);
  CloseHandle(quit);
  CloseHandle(mutex);
}

TEST(PlayerProcess, TheSettingsModuleStartsFromAFolderWithBlanksAsItsOnlyArgument) {
  AppEnvironment environment;
  // The system folder holds the settings module under its name with blanks (no underscored copy).
  const std::string system = environment.Dir() / "system with blanks";
  std::filesystem::create_directories(system);
  setenv("FERNMOOR_SYSTEM_DIR", system.c_str(), 1);
  const std::string module = system + "/Fernmoor 3D Screensaver.scr";
  std::filesystem::copy_file(FERNMOOR_INSTANCE_PLAYER, module);
  std::filesystem::permissions(module, std::filesystem::perms::owner_all);
  const LogMark mark;
  {
    TestApp app;
    EXPECT_TRUE(app.OpenSettingsWindow());
  }
  EXPECT_TRUE(mark.Has("Opening settings window: ")) << mark.Text();
  EXPECT_TRUE(mark.Has("succeeded\n")) << mark.Text();
  std::ifstream in(system + "/started.txt");
  std::string line;
  ASSERT_TRUE(std::getline(in, line)) << "the settings module did not start";
  EXPECT_NE(line.find("Fernmoor 3D Screensaver.scr"), std::string::npos) << line;
}

}  // namespace
