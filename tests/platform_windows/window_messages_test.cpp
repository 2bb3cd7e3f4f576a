// Windows under SDL2's offscreen driver: the messages a window gets, in Windows' order, from its creation and from
// SDL events pushed as a display server would send them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fernmoor_power.h"
#include "fernmoor_user.h"
#include "windows.h"

using namespace fernmoor::platform;

namespace {

// One message as the window procedure received it. Tests compare these records in order of
// arrival, and look at the parameters where the number alone does not settle the case.
struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Shared by all windows of the test class, so with two windows their messages are mixed in one
// list. Tests clear it just before the step they examine.
std::vector<Seen> g_seen;
// Returned for WM_CLOSE in place of the default handling, which would destroy the window. This
// lets a test see the close request and still have its window afterwards.
LRESULT g_closeAnswer = 0;

// Records every message but the frame's chatter of sizes and positions; answers as DefWindowProcA would.
LRESULT CALLBACK Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Recorded before it is answered, so messages that DefWindowProcA sends from within come after
  // their cause: WM_SYSCOMMAND first, then the WM_CLOSE it leads to.
  g_seen.push_back({message, wParam, lParam});
  if (message == WM_CLOSE) return g_closeAnswer;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::vector<UINT> Messages() {
  std::vector<UINT> out;
  for (const Seen &s : g_seen) out.push_back(s.message);
  return out;
}

// Empties the queue and returns without waiting. Pushed SDL events and due paints become messages
// while PeekMessageA looks, so tests push first and pump afterwards. TranslateMessage is needed
// for the WM_CHAR that follows a key press.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// The window is named by its SDL id, as in a real event. SDL_PushEvent copies the event, so a
// local variable will do, and nothing reaches the window before the next Pump.
void PushWindowEvent(HWND hwnd, Uint8 kind) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SdlWindowIdOf(hwnd);
  e.window.event = kind;
  SDL_PushEvent(&e);
}

void PushKey(HWND hwnd, SDL_Keycode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SdlWindowIdOf(hwnd);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  // The keycode alone is filled in. Scancode and modifiers stay zero, so the expected virtual key
  // has to come from this field.
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

// Position and movement are separate fields and are not checked against each other. The caller
// keeps them consistent: from (5, 5) to (7, 9) is a movement of (2, 4).
void PushMotion(HWND hwnd, int x, int y, int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SdlWindowIdOf(hwnd);
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  SDL_PushEvent(&e);
}

void PushButton(HWND hwnd, Uint8 button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SdlWindowIdOf(hwnd);
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

// Gives each test the offscreen video driver, a fixed pair of monitors and a window class whose
// procedure is Recorder. Windows, input state and the monitor table belong to the process, so
// SetUp and TearDown put them back around each test.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this variable when its video part starts, so it has to be set before the first
    // window is made.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ResetInput();
    MonitorDesc left, right;
    // Two monitors side by side that meet at x = 1280: 1280 by 720 on the left, 1024 by 768 on the
    // right.
    left.rect = {0, 0, 1280, 720};
    right.rect = {1280, 0, 2304, 768};
    right.refreshRate = 75;
    SetMonitorTable({left, right});
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Recorder;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "Direct3D Window";
    // Registering a name twice fails, so this also relies on ResetWindows in the previous TearDown
    // having released the class.
    ASSERT_NE(RegisterClassA(&wc), 0);
    g_seen.clear();
    g_closeAnswer = 0;
  }
  void TearDown() override {
    ResetWindows();
    UseSystemMonitors();
    // Runs last to take out events and messages that are still queued, which the next test would
    // otherwise receive.
    Pump();
  }
  // Takes edges as the monitor table does and turns them into a size: {1280, 0, 2304, 768} becomes
  // 1024 by 768 at x = 1280. The window is created visible, so creation also shows and activates
  // it.
  HWND MakeShow(DWORD exStyle = WS_EX_TOPMOST, RECT r = {0, 0, 1280, 720}) {
    return CreateWindowExA(exStyle, "Direct3D Window", "Fernmoor", WS_POPUP | WS_VISIBLE, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
  }
};

TEST_F(Windows, CreatingAVisiblePopUpSendsWindowsSequence) {
  HWND hwnd = MakeShow();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_NE(SdlWindowOf(hwnd), nullptr);
  // All of these are sent from inside CreateWindowExA: nothing has been pumped when the list is
  // compared.
  const std::vector<UINT> expected = {WM_NCCREATE,        WM_CREATE,      WM_SIZE,          WM_MOVE,
                                      WM_SHOWWINDOW,      WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE,
                                      WM_ACTIVATE,        WM_SETFOCUS,    WM_WINDOWPOSCHANGED};
  EXPECT_EQ(Messages(), expected);
  g_seen.clear();
  // The first look at the queue paints the new window, erasing first.
  Pump();
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ERASEBKGND, WM_PAINT}));
  g_seen.clear();
  // An area that still needed painting would bring WM_PAINT again at each look, so silence here
  // means the first one was settled.
  Pump();
  EXPECT_TRUE(g_seen.empty()) << "DefWindowProcA validated the window";

  EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE), static_cast<LONG>(WS_POPUP | WS_VISIBLE));
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_EXSTYLE), static_cast<LONG>(WS_EX_TOPMOST));
  RECT r;
  // Client coordinates start at 0, so right and bottom are the width and height. A plain pop-up
  // has no frame, and they equal the window's size.
  ASSERT_TRUE(GetClientRect(hwnd, &r));
  EXPECT_EQ(r.right, 1280);
  EXPECT_EQ(r.bottom, 720);
  EXPECT_EQ(GetForegroundWindow(), hwnd);
}

TEST_F(Windows, DestroyingSendsDestroyAndForgetsTheHandle) {
  HWND hwnd = MakeShow();
  ASSERT_NE(hwnd, nullptr);
  // Left in the queue on purpose. The Pump at the end of the test must not deliver it.
  PostMessageA(hwnd, WM_USER + 5, 0, 0);
  g_seen.clear();
  ASSERT_TRUE(DestroyWindow(hwnd));
  // The window is hidden and loses activation and focus before WM_DESTROY, while its handle still
  // works. WM_NCDESTROY is the last message it gets.
  const std::vector<UINT> expected = {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_NCACTIVATE, WM_ACTIVATE,
                                      WM_KILLFOCUS,  WM_ACTIVATEAPP,       WM_WINDOWPOSCHANGED, WM_DESTROY,
                                      WM_NCDESTROY};
  EXPECT_EQ(Messages(), expected);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(DestroyWindow(hwnd));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  g_seen.clear();
  Pump();
  EXPECT_TRUE(g_seen.empty()) << "its queued message went with it";
}

TEST_F(Windows, SdlEventsArriveAsMessagesInWindowsOrder) {
  HWND hwnd = MakeShow();
  ASSERT_NE(hwnd, nullptr);
  // Takes the first paint out of the way, so the paint in the expected list comes from the exposed
  // event.
  Pump();
  g_seen.clear();
  // Input happened first, then a posted message: the posted one is still taken first, as on Windows.
  PushKey(hwnd, SDLK_SPACE, true);
  PushKey(hwnd, SDLK_SPACE, false);
  PushButton(hwnd, SDL_BUTTON_LEFT, true, 10, 20);
  PushButton(hwnd, SDL_BUTTON_LEFT, false, 10, 20);
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_EXPOSED);
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_CLOSE);
  PostMessageA(hwnd, WM_USER + 1, 0, 0);
  Pump();
  // The order is by kind, not by time: posted messages, then input, then painting. The exposed
  // event was pushed before the close event, yet its paint comes last.
  const std::vector<UINT> expected = {WM_USER + 1,    WM_SYSCOMMAND, WM_CLOSE,     WM_KEYDOWN, WM_CHAR,
                                      WM_KEYUP,       WM_LBUTTONDOWN, WM_LBUTTONUP, WM_ERASEBKGND, WM_PAINT};
  // WM_SYSCOMMAND (SC_CLOSE) is posted by the close event before any input is read; its WM_CLOSE is sent at
  // once; the recorder keeps the window (answers WM_CLOSE itself).
  EXPECT_EQ(Messages(), expected);
  ASSERT_GE(g_seen.size(), 2u);
  // The indexes follow the expected list: 1 is WM_SYSCOMMAND, 3 is WM_KEYDOWN and 6 is
  // WM_LBUTTONDOWN, whose lParam holds x in the low word and y in the high word.
  EXPECT_EQ(g_seen[1].wParam, static_cast<WPARAM>(SC_CLOSE));
  EXPECT_EQ(g_seen[3].wParam, static_cast<WPARAM>(VK_SPACE));
  EXPECT_EQ(g_seen[6].lParam, MAKELONG(10, 20));
  EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(Windows, FocusChangesActivateAndDeactivate) {
  HWND hwnd = MakeShow();
  ASSERT_NE(hwnd, nullptr);
  Pump();
  g_seen.clear();
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_FOCUS_GAINED);
  Pump();
  // The first four belong to losing the focus, the last four to gaining it. WM_ACTIVATEAPP closes
  // the first group and opens the second.
  const std::vector<UINT> expected = {WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_ACTIVATEAPP,
                                      WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS};
  EXPECT_EQ(Messages(), expected);
  EXPECT_EQ(g_seen[1].wParam, static_cast<WPARAM>(WA_INACTIVE));
  EXPECT_EQ(g_seen[3].wParam, static_cast<WPARAM>(FALSE));
  EXPECT_EQ(g_seen[6].wParam, static_cast<WPARAM>(WA_ACTIVE));
}

TEST_F(Windows, MouseMovesFoldIntoTheLatestAndProgramMovesAreNotInput) {
  HWND hwnd = MakeShow();
  ASSERT_NE(hwnd, nullptr);
  Pump();
  g_seen.clear();
  PushMotion(hwnd, 5, 5, 5, 5);
  // Both moves are waiting when the queue is read, so one message comes out, with the later
  // position.
  PushMotion(hwnd, 7, 9, 2, 4);
  Pump();
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_MOUSEMOVE}));
  EXPECT_EQ(g_seen[0].lParam, MAKELONG(7, 9));
  LASTINPUTINFO before{sizeof(LASTINPUTINFO), 0};
  ASSERT_TRUE(GetLastInputInfo(&before));

  g_seen.clear();
  // Opened before the cursor is moved, so a movement wrongly counted as the user's would show up
  // in its delta.
  const int reader = OpenMouseReader();
  ASSERT_TRUE(SetCursorPos(640, 360));
  Pump();
  EXPECT_TRUE(g_seen.empty()) << "a move the program makes never reaches the window as the user's";
  POINT p;
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 640);
  EXPECT_EQ(p.y, 360);
  const MouseDelta delta = ReadMouseReader(reader);
  EXPECT_EQ(delta.dx, 0);
  EXPECT_EQ(delta.dy, 0);
  CloseMouseReader(reader);
  LASTINPUTINFO after{sizeof(LASTINPUTINFO), 0};
  ASSERT_TRUE(GetLastInputInfo(&after));
  // The time of the last input must stay put, or code that measures how long the user has been
  // idle would start over at the program's own cursor move.
  EXPECT_EQ(after.dwTime, before.dwTime);

  // The user's next move is a move again.
  PushMotion(hwnd, 641, 360, 1, 0);
  Pump();
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_MOUSEMOVE}));
  EXPECT_EQ(g_seen[0].lParam, MAKELONG(641, 360));
}

TEST_F(Windows, SystemKeysBecomeSystemCommands) {
  HWND hwnd = MakeShow();
  ASSERT_NE(hwnd, nullptr);
  Pump();
  g_seen.clear();
  // As Windows forms them: Alt alone is the menu key, Alt+F4 the close command.
  SendMessageA(hwnd, WM_SYSKEYUP, VK_MENU, 0);
  SendMessageA(hwnd, WM_SYSKEYDOWN, VK_F4, 0);
  Pump();
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const Seen &s : g_seen) got.emplace_back(s.message, s.wParam);
  // Each command stands directly behind its key, so it is sent while the key is being handled. Had
  // the commands been posted, both key messages would come first.
  const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_SYSKEYUP, VK_MENU},
                                                         {WM_SYSCOMMAND, SC_KEYMENU},
                                                         {WM_SYSKEYDOWN, VK_F4},
                                                         {WM_SYSCOMMAND, SC_CLOSE},
                                                         {WM_CLOSE, 0}};
  EXPECT_EQ(got, expected);
}

TEST_F(Windows, DefaultCloseDestroysAndRegisteredMessagesAgree) {
  HWND hwnd = MakeShow();
  ASSERT_NE(hwnd, nullptr);
  const UINT reload = RegisterWindowMessageA("VeltmarkReloadRegInfoMessage");
  // Registered messages get numbers from 0xC000 to 0xFFFF. The same name gives the same number
  // whatever its case, which lets separate callers agree on it.
  EXPECT_GE(reload, 0xC000u);
  EXPECT_LE(reload, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessageA("veltmarkreloadreginfomessage"), reload);
  EXPECT_NE(RegisterWindowMessageA("TaskbarCreated"), reload);
  PostMessageA(hwnd, reload, 0, 0);
  g_closeAnswer = DefWindowProcA(hwnd, WM_NULL, 0, 0);  // 0
  Pump();
  bool heard = false;
  for (const Seen &s : g_seen) heard = heard || s.message == reload;
  EXPECT_TRUE(heard);
  // Calls the default procedure directly, because Recorder answers WM_CLOSE itself and would keep
  // the window.
  DefWindowProcA(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(Windows, OneWindowPerMonitorAtTheMonitorsRectangles) {
  HWND main = MakeShow(WS_EX_TOPMOST, {0, 0, 1280, 720});
  HWND second = MakeShow(WS_EX_TOPMOST, {1280, 0, 2304, 768});
  ASSERT_NE(main, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(SdlWindowOf(main), SdlWindowOf(second));
  // Monitor handles are positions in the monitor table, counted from 1. A null handle therefore
  // never stands for the first monitor.
  EXPECT_EQ(MonitorFromWindow(main, MONITOR_DEFAULTTONULL), reinterpret_cast<HMONITOR>(1));
  EXPECT_EQ(MonitorFromWindow(second, MONITOR_DEFAULTTONULL), reinterpret_cast<HMONITOR>(2));
  RECT r;
  ASSERT_TRUE(GetWindowRect(second, &r));
  EXPECT_EQ(r.left, 1280);
  EXPECT_EQ(r.right, 2304);
  // SWP_NOMOVE makes the two zeros meaningless: the window keeps its place and takes the new size,
  // 640 by 480.
  ASSERT_TRUE(SetWindowPos(second, nullptr, 0, 0, 640, 480,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER |
                               SWP_NOSENDCHANGING));
  ASSERT_TRUE(GetClientRect(second, &r));
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.bottom, 480);
  int w = 0, h = 0;
  // The SDL window has to follow, not just the rectangle kept for the handle.
  SDL_GetWindowSize(static_cast<SDL_Window *>(SdlWindowOf(second)), &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

TEST_F(Windows, LayeredChildAndAdjustedRectangles) {
  HWND parent = MakeShow(0);
  ASSERT_NE(parent, nullptr);
  HWND child = CreateWindowExA(WS_EX_LAYERED, "Direct3D Window", "child", WS_CHILD | WS_VISIBLE, 10, 20, 100, 50,
                               parent, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(SdlWindowOf(child), SdlWindowOf(parent)) << "a child draws into its parent's window";
  EXPECT_TRUE(SetLayeredWindowAttributes(child, 0, 255, LWA_ALPHA));
  EXPECT_FALSE(SetLayeredWindowAttributes(parent, 0, 255, LWA_ALPHA)) << "not layered";
  EXPECT_EQ(GetParent(child), parent);
  // The class name is found although its case differs from the registered one.
  EXPECT_EQ(FindWindowExA(parent, nullptr, "direct3d window", nullptr), child);
  // A child without a parent is refused with an error of its own, different from the one for an
  // unknown class below.
  EXPECT_EQ(CreateWindowExA(0, "Direct3D Window", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
  EXPECT_EQ(CreateWindowExA(0, "No such class", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

  struct Case {
    DWORD style;
    RECT expected;
  };
  // Each case grows a client area of 400 by 300. WS_OVERLAPPEDWINDOW gives 416 by 339 (from -8 to
  // 408 and from -31 to 308), WS_CAPTION 402 by 325. In both, the top margin is 23 deeper than the
  // bottom one, which is the caption. A pop-up gets no frame and stays as it is.
  const Case cases[] = {{WS_POPUP, {0, 0, 400, 300}},
                        {WS_POPUP | WS_VISIBLE, {0, 0, 400, 300}},
                        {WS_OVERLAPPEDWINDOW, {-8, -31, 408, 308}},
                        {WS_CAPTION, {-1, -24, 401, 301}}};
  for (const Case &c : cases) {
    RECT r{0, 0, 400, 300};
    ASSERT_TRUE(AdjustWindowRect(&r, c.style, FALSE));
    EXPECT_EQ(r.left, c.expected.left) << std::hex << c.style;
    EXPECT_EQ(r.top, c.expected.top) << std::hex << c.style;
    EXPECT_EQ(r.right, c.expected.right) << std::hex << c.style;
    EXPECT_EQ(r.bottom, c.expected.bottom) << std::hex << c.style;
  }
}

TEST_F(Windows, InvalidatingAndRedrawingPaint) {
  HWND hwnd = MakeShow();
  ASSERT_NE(hwnd, nullptr);
  Pump();
  g_seen.clear();
  ASSERT_TRUE(InvalidateRect(hwnd, nullptr, FALSE));
  // Whether to paint is decided when the queue is read, so validating before the Pump cancels the
  // request without a trace.
  ASSERT_TRUE(ValidateRect(hwnd, nullptr));
  Pump();
  EXPECT_TRUE(g_seen.empty());
  // No window is named, yet the test's window is reached. RDW_UPDATENOW makes it paint inside the
  // call, so the list is complete without a Pump.
  ASSERT_TRUE(RedrawWindow(nullptr, nullptr, nullptr,
                           RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ERASEBKGND, WM_PAINT})) << "painted at once";
  g_seen.clear();
  // FALSE asks for no erasing, so UpdateWindow brings WM_PAINT alone, again without a Pump.
  InvalidateRect(hwnd, nullptr, FALSE);
  ASSERT_TRUE(UpdateWindow(hwnd));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_PAINT}));
}

TEST_F(Windows, BeginPaintErasesGivesTheClientAreaAndValidates) {
  HWND hwnd = MakeShow(WS_EX_TOPMOST, {0, 0, 640, 480});
  ASSERT_NE(hwnd, nullptr);
  Pump();
  ASSERT_TRUE(InvalidateRect(hwnd, nullptr, TRUE));
  g_seen.clear();
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(hwnd, &ps);
  EXPECT_NE(dc, nullptr);
  EXPECT_EQ(ps.hdc, dc);
  // BeginPaint sends the erase message itself. fErase would stay set if the window procedure had
  // not erased, leaving that work to the painter.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ERASEBKGND}));
  EXPECT_FALSE(ps.fErase) << "the default procedure erased";
  EXPECT_EQ(ps.rcPaint.left, 0);
  EXPECT_EQ(ps.rcPaint.top, 0);
  EXPECT_EQ(ps.rcPaint.right, 640);
  EXPECT_EQ(ps.rcPaint.bottom, 480);
  EXPECT_TRUE(EndPaint(hwnd, &ps));
  Pump();
  // The list has not been cleared since BeginPaint, so the single entry is the earlier erase and
  // the Pump added nothing.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ERASEBKGND})) << "validated: no WM_PAINT follows";
  SetLastError(0);
  EXPECT_EQ(BeginPaint(nullptr, &ps), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, HidingMinimisingAndShowingAgain) {
  HWND hwnd = MakeShow();
  ASSERT_NE(hwnd, nullptr);
  // ShowWindow answers whether the window was visible before the call, not whether the call
  // worked: TRUE for the first hide, FALSE for the second.
  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_FALSE(ShowWindow(hwnd, SW_HIDE));
  g_seen.clear();
  // Despite its name this call minimises the window and leaves the handle valid.
  ASSERT_TRUE(CloseWindow(hwnd));
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_NE(GetWindowLongA(hwnd, GWL_STYLE) & WS_MINIMIZE, 0);
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen.back().message, static_cast<UINT>(WM_SIZE));
  EXPECT_EQ(g_seen.back().wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
  // Starts from a window that is both hidden and minimised, and must end with the full 1280 by 720
  // of its monitor.
  ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  RECT r;
  ASSERT_TRUE(GetWindowRect(hwnd, &r));
  EXPECT_EQ(r.right - r.left, 1280);
  EXPECT_EQ(r.bottom - r.top, 720);
}

TEST_F(Windows, MonitorPowerCommandsReachThePowerInterface) {
  auto power = RecordingPower();
  ASSERT_NE(power, nullptr) << "tests run with FERNMOOR_POWER=record";
  // The recorder may still hold requests from earlier tests. They are dropped, and the monitor is
  // set to on, so that the first notice has a known value.
  power->ClearRequests();
  power->SetMonitorOn(true);
  HWND hwnd = MakeShow();
  ASSERT_NE(hwnd, nullptr);
  HPOWERNOTIFY notify = RegisterPowerSettingNotification(hwnd, &GUID_MONITOR_POWER_ON, DEVICE_NOTIFY_WINDOW_HANDLE);
  ASSERT_NE(notify, nullptr);
  Pump();
  auto lastMonitorState = [] {
    // Later notices overwrite earlier ones, so the result is the newest state: 1 for on, 0 for
    // off, and -1 if no notice came.
    int state = -1;
    for (const Seen &s : g_seen)
      if (s.message == WM_POWERBROADCAST && s.wParam == PBT_POWERSETTINGCHANGE) {
        auto *setting = reinterpret_cast<const POWERBROADCAST_SETTING *>(s.lParam);
        EXPECT_TRUE(setting->PowerSetting == GUID_MONITOR_POWER_ON);
        EXPECT_EQ(setting->DataLength, sizeof(DWORD));
        state = setting->Data[0];
      }
    return state;
  };
  EXPECT_EQ(lastMonitorState(), 1) << "the current state comes at once";
  g_seen.clear();
  // For SC_MONITORPOWER an lParam of 2 turns the monitor off and -1 turns it on. The first command
  // goes out as a broadcast, the second straight to the window, and both must reach the power
  // interface.
  SendNotifyMessageA(HWND_BROADCAST, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
  Pump();
  EXPECT_EQ(power->Requests(), (std::vector<PowerRequest>{PowerRequest::MonitorOff}));
  EXPECT_EQ(lastMonitorState(), 0);
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_MONITORPOWER, -1);
  Pump();
  // Requests accumulate, so the earlier MonitorOff is still first in the list.
  EXPECT_EQ(power->Requests(), (std::vector<PowerRequest>{PowerRequest::MonitorOff, PowerRequest::MonitorOn}));
  EXPECT_EQ(lastMonitorState(), 1);
  EXPECT_TRUE(UnregisterPowerSettingNotification(notify));
  EXPECT_FALSE(UnregisterPowerSettingNotification(notify));
}

}  // namespace

namespace {

TEST_F(Windows, TheMachinesSleepAndWakeReachEveryTopLevelWindow) {
  auto power = RecordingPower();
  ASSERT_NE(power, nullptr) << "tests run with FERNMOOR_POWER=record";
  HWND left = MakeShow();
  HWND right = MakeShow(WS_EX_TOPMOST, {1280, 0, 2304, 768});
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  Pump();
  // Keeps the suspend and resume notices and skips other power broadcasts, such as a changed
  // monitor state.
  auto sleepNotices = [] {
    std::vector<WPARAM> out;
    for (const Seen &s : g_seen)
      if (s.message == WM_POWERBROADCAST && (s.wParam == PBT_APMSUSPEND || s.wParam == PBT_APMRESUMESUSPEND))
        out.push_back(s.wParam);
    return out;
  };
  g_seen.clear();
  Pump();
  EXPECT_TRUE(sleepNotices().empty()) << "nothing told, nothing heard";

  power->TellSleep(SleepChange::Suspending);
  Pump();
  // Both windows record into the same list, so one notice for each makes two entries.
  EXPECT_EQ(sleepNotices(), (std::vector<WPARAM>{PBT_APMSUSPEND, PBT_APMSUSPEND})) << "once per window";
  g_seen.clear();
  power->TellSleep(SleepChange::Resumed);
  Pump();
  // A second look must not repeat the notice: delivered again, the list would hold four entries.
  Pump();
  EXPECT_EQ(sleepNotices(), (std::vector<WPARAM>{PBT_APMRESUMESUSPEND, PBT_APMRESUMESUSPEND})) << "told once";
}

}  // namespace
