// Stands in for a running player and the desktop for the settings-change notice tests. Its first argument says
// what it is; it tells the test it is ready through the FIFO of its second argument and answers through the FIFO
// of its third, so the test blocks on FIFOs and never waits for time.
//   player <ready> <answer>     a full-screen player window; on the notice it reads the settings again, answers
//                               them and ends
//   wallpaper <ready> <answer>  the same window as a descendant of a desktop window, beside the desktop's icon view
//   decoy <ready> <answer>      a desktop window without player; it answers the first message it gets and ends
#include <cstdio>
#include <cstring>
#include <string>

#include "Engine/Utils/PlayerNotice.h"
#include "Engine/Utils/SettingsTree.h"

namespace {

const char *g_answer = nullptr;
UINT g_notice = 0;

void Say(const char *fifo, const std::string &text) {
  if (FILE *out = std::fopen(fifo, "w")) {
    std::fputs(text.c_str(), out);
    std::fclose(out);
  }
}

std::string ReadSettings() {
  SettingsTree settings;
  settings.LoadFromRegistry(HKEY_LOCAL_MACHINE, "Software\\Veltmark\\Fernmoor 3D Screensaver");
  return "CameraSpeed=" + std::to_string(settings.GetNode("CameraSpeed").GetInt()) +
         " Language=" + settings.GetNode("Language").GetString() + "\n";
}

LRESULT CALLBACK PlayerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_notice && g_notice != 0) {
    Say(g_answer, ReadSettings());
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK DecoyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER) {
    Say(g_answer, std::to_string(message) + "\n");
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND Make(const char *className, WNDPROC proc, DWORD style, HWND parent) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  return CreateWindowExA(0, className, className, style, 0, 0, 64, 64, parent, nullptr, nullptr, nullptr);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) return 2;
  const std::string mode = argv[1];
  g_answer = argv[3];
  g_notice = RegisterWindowMessageA(RELOAD_REG_INFO_MESSAGE);
  bool made = false;
  if (mode == "player") {
    made = Make(PLAYER_WINDOW_CLASS, PlayerProc, WS_POPUP, nullptr) != nullptr;
  } else if (mode == "wallpaper") {
    HWND progman = Make("Progman", DefWindowProcA, WS_POPUP, nullptr);
    HWND view = Make("SHELLDLL_DefView", DefWindowProcA, WS_CHILD, progman);
    HWND worker = Make("WorkerW", DefWindowProcA, WS_POPUP, nullptr);
    made = Make("SysListView32", DefWindowProcA, WS_CHILD, view) != nullptr &&
           Make(PLAYER_WINDOW_CLASS, PlayerProc, WS_CHILD, worker) != nullptr;
  } else if (mode == "decoy") {
    made = Make("Progman", DecoyProc, WS_POPUP, nullptr) != nullptr;
  }
  // The test blocks on this FIFO, so it hears of a failure too.
  if (!made) {
    Say(argv[2], "failed\n");
    return 3;
  }
  Say(argv[2], "ready " + ReadSettings());
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
