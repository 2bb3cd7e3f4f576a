#include "D3DApplication/SingleInstance.h"

namespace {

// A fresh mutex of the name, owned: the handle, or null when the name already exists.
HANDLE CreateOwnedMutex(const char *name) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
  if (mutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS) return mutex;
  if (mutex != nullptr) CloseHandle(mutex);
  return nullptr;
}

}  // namespace

const InstanceNames &ScreensaverInstanceNames() {
  static const InstanceNames names{"Veltmark Screensaver mutex", "Veltmark Screensaver event", nullptr};
  return names;
}

const InstanceNames &WallpaperInstanceNames() {
  static const InstanceNames names{"Veltmark Animated Wallpaper mutex", "Veltmark Animated Wallpaper event",
                                   "Veltmark Animated Wallpaper pause event"};
  return names;
}

HANDLE CSingleInstanceGuard::Acquire(const InstanceNames &names) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, names.mutex);
  if (mutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS) return mutex;
  // Another player of the mode runs: it is asked to quit and given a moment to let go.
  HANDLE quit = OpenEventA(EVENT_MODIFY_STATE, FALSE, names.quitEvent);
  if (quit != nullptr) {
    SetEvent(quit);
    CloseHandle(quit);
  }
  if (mutex != nullptr) {
    const DWORD waited = m_Hooks.wait(mutex, QUIT_WAIT_MS);
    // A wait that got the mutex owns it; it is let go before the handle, so the next attempt finds it free.
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED_0) ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
  mutex = CreateOwnedMutex(names.mutex);
  if (mutex != nullptr) return mutex;
  m_Hooks.endOthers();
  for (int attempt = 0; attempt < RETRIES; ++attempt) {
    mutex = CreateOwnedMutex(names.mutex);
    if (mutex != nullptr) return mutex;
    m_Hooks.pause(RETRY_PAUSE_MS);
  }
  return nullptr;
}
