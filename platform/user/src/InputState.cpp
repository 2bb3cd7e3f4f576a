// Process-wide key, cursor and mouse state, fed by the SDL2 event pump or by tests.
#include <SDL.h>

#include <array>
#include <map>
#include <mutex>

#include "WindowTable.h"
#include "fernmoor_power.h"
#include "fernmoor_user.h"
#include "windows.h"

namespace fernmoor::platform::detail {
// Keeps one process-wide record of keys, buttons, cursor position and mouse readers, and answers
// the Windows input queries from it. PumpSystemEvents drains SDL's queue, and HandleInputEvent
// turns key and mouse events into Inject calls, which update the record and then post the matching
// message to the input window. The record's mutex is not recursive, so functions copy what they
// need and release it before they post a message or call another function that locks it.
void PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
}

namespace {

struct InputState {
  std::mutex mutex;
  std::array<bool, 256> down{};
  // Flips on each fresh press and becomes the low bit of GetKeyState.
  std::array<bool, 256> toggled{};
  // Set by a press and kept until GetAsyncKeyState reports and clears it, so a key tapped between
  // two calls is still noticed.
  std::array<bool, 256> pressedSinceAsync{};
  POINT cursor{0, 0};
  BYTE buttons[4] = {0, 0, 0, 0};
  // Each reader gathers motion of its own, so one reader's reading takes nothing from another.
  std::map<int, fernmoor::platform::MouseDelta> readers;
  int nextReader = 1;
  // The pointer is visible while this is 0 or more.
  int showCount = 0;
  HWND inputWindow = nullptr;
  DWORD lastInputTick = 0;
  bool warpPending = false;  // SetCursorPos moved the SDL mouse; its motion event is not the user's
  POINT warpTarget{0, 0};
};

InputState &State() {
  static InputState state;
  return state;
}

int ButtonKey(int button) {
  switch (button) {
    case 0: return VK_LBUTTON;
    case 1: return VK_RBUTTON;
    default: return VK_MBUTTON;
  }
}

// The caller holds the state's mutex.
WPARAM MouseKeyFlags(const InputState &s) {
  WPARAM flags = 0;
  if (s.down[VK_LBUTTON]) flags |= MK_LBUTTON;
  if (s.down[VK_RBUTTON]) flags |= MK_RBUTTON;
  if (s.down[VK_MBUTTON]) flags |= MK_MBUTTON;
  if (s.down[VK_SHIFT]) flags |= MK_SHIFT;
  if (s.down[VK_CONTROL]) flags |= MK_CONTROL;
  return flags;
}

// Each coordinate is cut to 16 bits, so x = -5 travels as 0xFFFB and has to be read back as
// signed.
LPARAM PointParam(POINT p) { return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y))); }

// Left and right modifier keys also drive their generic key.
int GenericKey(int vk) {
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return 0;
  }
}

// Counts on SDL's letters, digits and function keys being consecutive: SDLK_c gives 'A' + 2 = 'C'.
// A key with no counterpart gives 0, which HandleInputEvent drops.
int VirtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
  switch (key) {
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_LSHIFT: return VK_LSHIFT;
    case SDLK_RSHIFT: return VK_RSHIFT;
    case SDLK_LCTRL: return VK_LCONTROL;
    case SDLK_RCTRL: return VK_RCONTROL;
    case SDLK_LALT: return VK_LMENU;
    case SDLK_RALT: return VK_RMENU;
    case SDLK_PLUS: case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    default: break;
  }
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD1 + (key - SDLK_KP_1);
  // SDL numbers keypad 0 after keypad 9, so the range above does not cover it.
  if (key == SDLK_KP_0) return VK_NUMPAD0;
  return 0;
}

}  // namespace

namespace fernmoor::platform {

void InjectKey(int virtKey, bool down) {
  if (virtKey <= 0 || virtKey > 255) return;
  HWND target = nullptr;
  {
    InputState &s = State();
    std::lock_guard lock(s.mutex);
    s.lastInputTick = GetTickCount();
    const bool wasDown = s.down[virtKey];
    s.down[virtKey] = down;
    // A held key repeats as further downs; only the change from up to down counts, or holding Caps
    // Lock would keep flipping its toggle.
    if (down && !wasDown) {
      s.toggled[virtKey] = !s.toggled[virtKey];
      s.pressedSinceAsync[virtKey] = true;
    }
    if (int generic = GenericKey(virtKey)) {
      const int left = generic == VK_SHIFT ? VK_LSHIFT : generic == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
      // The right key's code is one above the left's, so the generic key stays down while either
      // side is held: letting go of left Shift with right Shift pressed leaves VK_SHIFT down.
      s.down[generic] = s.down[left] || s.down[left + 1];
      if (down) s.pressedSinceAsync[generic] = true;
    }
    target = s.inputWindow;
  }
  if (target) {
    // As on Windows, the message names the generic key, so left Shift arrives as VK_SHIFT.
    const int sent = GenericKey(virtKey) ? GenericKey(virtKey) : virtKey;
    // A key-up's lParam has a repeat count of 1 and the top two bits set, for a key that was down
    // and is now released.
    detail::PostInputMessage(target, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(sent), down ? 1 : static_cast<LPARAM>(0xC0000001u));
  }
}

// Sets an absolute position. Readers are not told, since they gather only the relative motion
// given to InjectMouseMotion.
void InjectCursorPos(int x, int y) {
  HWND target = nullptr;
  WPARAM flags = 0;
  POINT p{};
  {
    InputState &s = State();
    std::lock_guard lock(s.mutex);
    if (s.cursor.x == x && s.cursor.y == y) return;  // no move, no message
    s.lastInputTick = GetTickCount();
    s.cursor = POINT{x, y};
    target = s.inputWindow;
    flags = MouseKeyFlags(s);
    p = s.cursor;
  }
  if (target) detail::PostInputMessage(target, WM_MOUSEMOVE, flags, PointParam(p));
}

void InjectMouseMotion(int dx, int dy, int wheel) {
  HWND target = nullptr;
  WPARAM flags = 0;
  POINT p{};
  {
    InputState &s = State();
    std::lock_guard lock(s.mutex);
    // A call that moves nothing does not count as user input.
    if (dx || dy || wheel) s.lastInputTick = GetTickCount();
    for (auto &[id, delta] : s.readers) {
      delta.dx += dx;
      delta.dy += dy;
      delta.wheel += wheel;
    }
    s.cursor.x += dx;
    s.cursor.y += dy;
    target = s.inputWindow;
    flags = MouseKeyFlags(s);
    p = s.cursor;
  }
  if (target && (dx || dy)) detail::PostInputMessage(target, WM_MOUSEMOVE, flags, PointParam(p));
  // The wheel distance goes in the high word as a signed 16-bit value: -240 becomes 0xFF10 there,
  // above the key flags.
  if (target && wheel) detail::PostInputMessage(target, WM_MOUSEWHEEL, flags | (static_cast<WPARAM>(static_cast<WORD>(wheel)) << 16), PointParam(p));
}

void InjectMouseButton(int button, bool down) {
  if (button < 0 || button > 2) return;
  HWND target = nullptr;
  WPARAM flags = 0;
  POINT p{};
  {
    InputState &s = State();
    std::lock_guard lock(s.mutex);
    s.lastInputTick = GetTickCount();
    s.buttons[button] = down ? 0x80 : 0;
    // Buttons are a state, not a sum: a reader sees the latest value however often it reads.
    for (auto &[id, delta] : s.readers) delta.buttons[button] = s.buttons[button];
    const int vk = ButtonKey(button);
    if (down && !s.down[vk]) s.pressedSinceAsync[vk] = true;
    // Must come before MouseKeyFlags, so that WM_LBUTTONDOWN carries MK_LBUTTON and WM_LBUTTONUP
    // does not.
    s.down[vk] = down;
    target = s.inputWindow;
    flags = MouseKeyFlags(s);
    p = s.cursor;
  }
  if (target) {
    static const UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    detail::PostInputMessage(target, down ? kDown[button] : kUp[button], flags, PointParam(p));
  }
}

void ResetInput() {
  InputState &s = State();
  std::lock_guard lock(s.mutex);
  s.down.fill(false);
  s.toggled.fill(false);
  s.pressedSinceAsync.fill(false);
  s.cursor = POINT{0, 0};
  for (auto &b : s.buttons) b = 0;
  // Open readers keep their ids and lose only what they have gathered.
  for (auto &[id, delta] : s.readers) delta = MouseDelta{};
  s.showCount = 0;
}

void SetInputWindow(HWND hwnd) {
  InputState &s = State();
  std::lock_guard lock(s.mutex);
  s.inputWindow = hwnd;
}

namespace detail {
HWND GetInputWindow() {
  InputState &s = State();
  std::lock_guard lock(s.mutex);
  return s.inputWindow;
}

DWORD LastInputTick() {
  InputState &s = State();
  std::lock_guard lock(s.mutex);
  return s.lastInputTick;
}
}  // namespace detail

int OpenMouseReader() {
  InputState &s = State();
  std::lock_guard lock(s.mutex);
  const int id = s.nextReader++;
  MouseDelta delta;
  // Starts from the buttons as they are now, so one already held when the reader opens is seen as
  // held.
  for (int i = 0; i < 4; ++i) delta.buttons[i] = s.buttons[i];
  s.readers[id] = delta;
  return id;
}

void CloseMouseReader(int reader) {
  InputState &s = State();
  std::lock_guard lock(s.mutex);
  s.readers.erase(reader);
}

MouseDelta ReadMouseReader(int reader) {
  InputState &s = State();
  std::lock_guard lock(s.mutex);
  auto it = s.readers.find(reader);
  if (it == s.readers.end()) return MouseDelta{};
  MouseDelta out = it->second;
  // Motion is handed out once: after dx of 3 and 4 a read gives 7, and the next gives 0. The
  // buttons stay.
  it->second.dx = it->second.dy = it->second.wheel = 0;
  return out;
}

bool IsKeyDown(int virtKey) {
  if (virtKey <= 0 || virtKey > 255) return false;
  InputState &s = State();
  std::lock_guard lock(s.mutex);
  return s.down[virtKey];
}

int CursorShowCount() {
  InputState &s = State();
  std::lock_guard lock(s.mutex);
  return s.showCount;
}

namespace {

// SDL gives mouse positions in the window's client area; the input state keeps screen positions.
POINT ScreenPoint(Uint32 windowId, int x, int y) {
  if (auto w = detail::FindBySdlId(windowId)) {
    const POINT origin = detail::ClientOriginOf(*w);
    return POINT{origin.x + x, origin.y + y};
  }
  return POINT{x, y};
}

// Whether this motion is the one SetCursorPos caused (it then changes only the position).
bool TakeWarp(POINT screen) {
  InputState &s = State();
  std::lock_guard lock(s.mutex);
  // Motion to any other place leaves the warp pending, so the user's movements queued before it
  // still count as input.
  if (!s.warpPending || s.warpTarget.x != screen.x || s.warpTarget.y != screen.y) return false;
  s.warpPending = false;
  return true;
}

void HandleInputEvent(const SDL_Event &e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (int vk = VirtualKeyOf(e.key.keysym.sym)) InjectKey(vk, e.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEMOTION: {
      const POINT p = ScreenPoint(e.motion.windowID, e.motion.x, e.motion.y);
      if (TakeWarp(p)) break;
      // Readers learn of motion only through this call, so it is needed although the absolute
      // position follows.
      InjectMouseMotion(e.motion.xrel, e.motion.yrel, 0);
      {
        // The relative motion moved the cursor already; the absolute position corrects it.
        InputState &s = State();
        std::lock_guard lock(s.mutex);
        // With the cursor at x = 100 and xrel 5, the call above made it 105; this puts back 100,
        // and InjectCursorPos then sets the position SDL reported.
        s.cursor.x -= e.motion.xrel;
        s.cursor.y -= e.motion.yrel;
      }
      InjectCursorPos(p.x, p.y);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      {
        // The press happens where the cursor is now.
        const POINT p = ScreenPoint(e.button.windowID, e.button.x, e.button.y);
        InputState &s = State();
        std::lock_guard lock(s.mutex);
        s.cursor = p;
      }
      const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
      // The block above has already released the mutex, which this call takes again; still holding
      // it would deadlock.
      InjectMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL:
      // Windows counts 120 per notch.
      InjectMouseMotion(0, 0, e.wheel.y * 120);
      break;
    default:
      break;
  }
}

}  // namespace

void PumpSystemEvents() {
  // Comes before the video check, so sleep changes are passed on even where SDL shows no window.
  detail::NotifySleepChanges();
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_PumpEvents();
  // Window events, input and the quit request in the order they happened.
  SDL_Event events[64];
  for (;;) {
    // Takes only event types from SDL_QUIT to SDL_MOUSEWHEEL; others stay in SDL's queue. With 100
    // waiting, the rounds take 64 and 36, and an empty one ends the loop.
    const int n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_QUIT, SDL_MOUSEWHEEL);
    if (n <= 0) break;
    for (int i = 0; i < n; ++i) {
      const SDL_Event &e = events[i];
      if (e.type == SDL_QUIT) detail::HandleQuitEvent();
      else if (e.type == SDL_WINDOWEVENT) detail::HandleWindowEvent(e);
      else HandleInputEvent(e);
    }
  }
  // The monitor's power changes (the display server's, or someone else's request) reach registered windows.
  static Uint32 lastPowerLook = 0;
  const Uint32 now = SDL_GetTicks();
  // Looks at most once a second; the unsigned difference stays right when SDL's tick counter
  // wraps.
  if (now - lastPowerLook >= 1000) {
    lastPowerLook = now;
    detail::NotifyMonitorPower();
  }
}

}  // namespace fernmoor::platform

SHORT GetKeyState(int virtKey) {
  if (virtKey <= 0 || virtKey > 255) return 0;
  InputState &s = State();
  std::lock_guard lock(s.mutex);
  SHORT result = 0;
  // The high bit makes the SHORT negative, so callers may test for a value below 0.
  if (s.down[virtKey]) result = static_cast<SHORT>(result | static_cast<SHORT>(0x8000));
  if (s.toggled[virtKey]) result = static_cast<SHORT>(result | 1);
  return result;
}

SHORT GetAsyncKeyState(int virtKey) {
  if (virtKey <= 0 || virtKey > 255) return 0;
  InputState &s = State();
  std::lock_guard lock(s.mutex);
  SHORT result = 0;
  if (s.down[virtKey]) result = static_cast<SHORT>(result | static_cast<SHORT>(0x8000));
  if (s.pressedSinceAsync[virtKey]) result = static_cast<SHORT>(result | 1);
  // Cleared by the query itself: a second call without a new press has a low bit of 0.
  s.pressedSinceAsync[virtKey] = false;
  return result;
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  InputState &s = State();
  std::lock_guard lock(s.mutex);
  *point = s.cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  {
    InputState &s = State();
    std::lock_guard lock(s.mutex);
    // Stored at once, so GetCursorPos gives the new place before SDL reports any motion.
    s.cursor = POINT{x, y};
    s.warpPending = false;
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return TRUE;
  // Warp inside the window under the point when there is one (the offscreen driver has no global warp).
  HWND under = nullptr;
  // The loop does not stop at the first hit: where windows overlap, the last one in the list is
  // taken.
  for (HWND hwnd : fernmoor::platform::detail::TopLevelWindows()) {
    RECT r;
    if (GetWindowRect(hwnd, &r) && x >= r.left && x < r.right && y >= r.top && y < r.bottom) under = hwnd;
  }
  {
    InputState &s = State();
    std::lock_guard lock(s.mutex);
    // Recorded before the warp, so that TakeWarp can recognise the motion event it causes.
    s.warpPending = true;
    s.warpTarget = POINT{x, y};
  }
  if (auto w = under ? fernmoor::platform::detail::Find(under) : nullptr; w && w->sdl) {
    const POINT origin = fernmoor::platform::detail::ClientOriginOf(*w);
    // SDL wants client coordinates: with the client area at (200, 100), screen point (250, 130)
    // becomes (50, 30).
    SDL_WarpMouseInWindow(w->sdl, x - origin.x, y - origin.y);
  } else {
    SDL_WarpMouseGlobal(x, y);
  }
  return TRUE;
}

int ShowCursor(BOOL show) {
  int count;
  {
    InputState &s = State();
    std::lock_guard lock(s.mutex);
    // Calls are counted, so after two hides it takes two shows to bring the pointer back.
    s.showCount += show ? 1 : -1;
    count = s.showCount;
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return count;
}
