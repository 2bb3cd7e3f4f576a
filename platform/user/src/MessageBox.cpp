// Message boxes: SDL2's on a display; without one (or in tests) the text goes to standard error and the hook, and
// the default button answers.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "WindowTable.h"
#include "fernmoor_user.h"
#include "windows.h"

namespace {

// Answers MessageBoxA either through an SDL2 dialog or, when headless, by printing the text and
// letting the hook or the default button decide. The type bits become a button list whose ids
// double as SDL button ids, so a press needs no translation. The lock guards the hook and the
// headless flag, which any thread may set while another opens a box.
std::mutex g_boxLock;
fernmoor::platform::MessageBoxHook g_hook;
bool g_headless = false;

struct Button {
  int id;
  const char *text;
};

// The low four bits pick the set. Plain OK and unknown values share the default case, so the list
// is never empty and DefaultButton can rely on entry 0.
std::vector<Button> ButtonsOf(UINT type) {
  switch (type & 0xF) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
  }
}

// A default beyond the list falls back to the first button: MB_YESNO with MB_DEFBUTTON3 gives
// index 2 of 2 buttons, hence Yes.
int DefaultButton(UINT type, const std::vector<Button> &buttons) {
  const size_t index = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
  return buttons[index < buttons.size() ? index : 0].id;
}

bool HasDisplay() {
  const char *driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    const char *current = SDL_GetCurrentVideoDriver();
    if (current && (std::strcmp(current, "offscreen") == 0 || std::strcmp(current, "dummy") == 0)) return false;
  }
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

}  // namespace

namespace fernmoor::platform {

void SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard<std::mutex> lock(g_boxLock);
  g_hook = std::move(hook);
}

void SetMessageBoxHeadless(bool headless) {
  std::lock_guard<std::mutex> lock(g_boxLock);
  g_headless = headless;
}

}  // namespace fernmoor::platform

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const std::string body = text ? text : "";
  const std::string title = caption ? caption : "Error";
  const auto buttons = ButtonsOf(type);
  fernmoor::platform::MessageBoxHook hook;
  bool headless;
  {
    std::lock_guard<std::mutex> lock(g_boxLock);
    // The hook is copied here and called after the lock is released, so it may set a new hook or
    // open another box without deadlock.
    hook = g_hook;
    const char *env = std::getenv("FERNMOOR_HEADLESS_MESSAGEBOX");
    headless = g_headless || (env && *env && std::strcmp(env, "0") != 0) || hook != nullptr;
  }
  if (headless || !HasDisplay()) {
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), body.c_str());
    if (hook) return hook(body, title, type);
    return DefaultButton(type, buttons);
  }
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  // The whole icon field is compared because the warning value contains the error bit.
  if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
  else if ((type & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
  std::vector<SDL_MessageBoxButtonData> data;
  const int defaultId = DefaultButton(type, buttons);
  for (const Button &b : buttons) {
    Uint32 bflags = 0;
    if (b.id == defaultId) bflags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Without Cancel, only a lone button answers Escape; Yes/No has no such key.
    if (b.id == IDCANCEL || (buttons.size() == 1)) bflags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back({bflags, b.id, b.text});
  }
  SDL_MessageBoxData box{flags, static_cast<SDL_Window *>(fernmoor::platform::SdlWindowOf(owner)), title.c_str(),
                         body.c_str(), static_cast<int>(data.size()), data.data(), nullptr};
  int pressed = 0;
  // Real ids start at 1, so zero or less means that no button was chosen.
  if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed <= 0) {
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), body.c_str());
    return defaultId;
  }
  return pressed;
}
