// The single-instance guard of one run mode: the mode's mutex, taken over from an older player through its
// quit event, and after that by ending the older instances of this player.
#pragma once

#include <windows.h>

#include <functional>

struct InstanceNames {
  const char *mutex;
  const char *quitEvent;
  const char *pauseEvent;
};

// The names of the screensaver's and of the wallpaper's objects.
const InstanceNames &ScreensaverInstanceNames();
const InstanceNames &WallpaperInstanceNames();

// Ends (exit code 9) every other process of this user that runs this player's program file and started before
// this one; other programs are never touched. Returns how many were ended.
int EndOlderInstances();

class CSingleInstanceGuard {
public:
  // Attempts after the forced end, and the pause between them.
  static constexpr int RETRIES = 10;
  static constexpr DWORD RETRY_PAUSE_MS = 500;
  // How long the old player has to give up its mutex after its quit event.
  static constexpr DWORD QUIT_WAIT_MS = 1000;

  // What the guard does besides creating the mutex; tests count instead of waiting and ending processes.
  struct Hooks {
    // Ends the older instances of this player (EndOlderInstances).
    std::function<void()> endOthers = [] { EndOlderInstances(); };
    // A pause between attempts.
    std::function<void(DWORD milliseconds)> pause = [](DWORD milliseconds) { Sleep(milliseconds); };
    // The wait for the old player's mutex (WaitForSingleObject).
    std::function<DWORD(HANDLE mutex, DWORD milliseconds)> wait = [](HANDLE mutex, DWORD milliseconds) {
      return WaitForSingleObject(mutex, milliseconds);
    };
  };

  explicit CSingleInstanceGuard(Hooks hooks) : m_Hooks(std::move(hooks)) {}

  // The mode's mutex, owned by this process; null when another player keeps it through every attempt.
  HANDLE Acquire(const InstanceNames &names);

private:
  Hooks m_Hooks;
};
