// A player for the tests that start players as processes. "show EVENT": only the start's single-instance guard:
// it takes the screensaver's mutex as the player does (asking an older player to quit, then ending older
// instances of this program), sets EVENT once it shows, and shows until its quit event comes; exit code 0 after
// a quit request, 1 when the guard gave up. "start FILE ...": the application's whole start (Create) with its
// message boxes written to FILE, then its end; the rest of the command line is the player's. Without arguments it
// stands in for the settings module: it writes its command line to "started.txt" in the system folder.
#include <windows.h>

#include <fernmoor_user.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "D3DApplication/ScreensaverApp.h"

namespace {

class ReducedPlayer : public CScreensaverApp {
public:
  ReducedPlayer() : CScreensaverApp("") {}
  HRESULT UpdateFrame() override { return S_OK; }
  HRESULT InitScene() override { return S_OK; }
  void DeleteSceneResources() override {}
  void RenderScene() override {}

  using CScreensaverApp::AcquireInstance;
  using CScreensaverApp::m_hQuitEvent;
};

int Show(const char *showingEvent) {
  ReducedPlayer player;
  if (!player.AcquireInstance()) return 1;
  HANDLE showing = OpenEventA(EVENT_MODIFY_STATE, FALSE, showingEvent);
  if (showing != nullptr) {
    SetEvent(showing);
    CloseHandle(showing);
  }
  WaitForSingleObject(player.m_hQuitEvent, INFINITE);
  return 0;
}

int Start(const std::string &boxFile) {
  fernmoor::platform::SetMessageBoxHook([boxFile](const std::string &text, const std::string &caption, UINT type) {
    std::ofstream(boxFile, std::ios::app) << caption << "|" << text << "|" << type << "\n";
    return IDOK;
  });
  ReducedPlayer player;
  const HRESULT hr = player.Create(GetModuleHandleA(nullptr));
  if (SUCCEEDED(hr)) player.FinalCleanup();
  return SUCCEEDED(hr) ? 0 : 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 2 && std::strcmp(argv[1], "show") == 0) return Show(argv[2]);
  if (argc > 2 && std::strcmp(argv[1], "start") == 0) return Start(argv[2]);
  const char *system = std::getenv("FERNMOOR_SYSTEM_DIR");
  if (argc != 1 || system == nullptr) return 3;
  std::ofstream(std::string(system) + "/started.txt") << GetCommandLineA() << "\n";
  return 0;
}
