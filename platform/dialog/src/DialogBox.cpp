// Modal dialogs: the template from the resources, the dialog window and its controls, the modal loop, and the
// helpers through which tests act as the user.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "Controls.h"
#include "GtkView.h"
#include "Template.h"
#include "commctrl.h"
#include "fernmoor_dialog.h"
#include "windows.h"

namespace fernmoor::dialog {

namespace detail {
namespace {

// One per running dialog. It is a local of DialogBoxParamA, and the map below holds only a bare
// pointer to it, so its entry has to be gone before that function returns.
struct DialogState {
  HWND hwnd = nullptr;
  DLGPROC proc = nullptr;
  bool ended = false;
  INT_PTR result = 0;
  std::unique_ptr<View> view;
};

std::map<HWND, DialogState *> &Dialogs() {
  static std::map<HWND, DialogState *> dialogs;
  return dialogs;
}

DialogState *FindDialog(HWND hwnd) {
  auto it = Dialogs().find(hwnd);
  return it == Dialogs().end() ? nullptr : it->second;
}

// Kept inside a function so that it is built at first use, whatever the order in which other
// files' statics are set up.
DialogShownHook &ShownHook() {
  static DialogShownHook hook;
  return hook;
}

// Raised once the controls exist and lowered at the end of DialogBoxParamA, so it is 2 while a
// dialog runs on top of another.
int g_depth = 0;
DialogState *g_creating = nullptr;  // the dialog whose window is being made

constexpr char kDialogClass[] = "#32770";

LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState *state = FindDialog(hwnd);
  // The first messages arrive while CreateWindowExA is still running and the caller has no handle
  // yet. The state waiting in g_creating is tied to the window here, so that the dialog procedure
  // sees those messages too and EndDialog can find the state.
  if (!state && g_creating) {
    state = g_creating;
    state->hwnd = hwnd;
    Dialogs()[hwnd] = state;
  }
  if (state && state->proc) {
    const INT_PTR handled = state->proc(hwnd, message, wParam, lParam);
    // A nonzero answer ends the handling. The answer to WM_INITDIALOG goes back even when it is
    // zero, as it is a reply to the sender and not a request for default handling.
    if (handled || message == WM_INITDIALOG) return handled;
  }
  switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE:  // as the dialog manager does: the close button is Cancel
      SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return 0;
    case WM_NCDESTROY: Dialogs().erase(hwnd); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

void RegisterDialogClass() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterControlClasses();
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DialogWindowProc;
  wc.lpszClassName = kDialogClass;
  RegisterClassA(&wc);
  // The control model knows only the dialog's handle, so the view is looked up after each action.
  // A dialog that has ended its life or runs without a display is simply passed over.
  SetAfterUserAction([](HWND dialog) {
    if (DialogState *d = FindDialog(dialog); d && d->view) d->view->Refresh();
  });
}

bool LoadTemplate(HINSTANCE instance, LPCSTR name, DialogTemplate &out) {
  HRSRC resource = FindResourceA(reinterpret_cast<HMODULE>(instance), name, RT_DIALOG);
  if (!resource) return false;
  HGLOBAL loaded = LoadResource(reinterpret_cast<HMODULE>(instance), resource);
  const void *data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return false;
  // The resource is text for ParseDialogTemplate. Its length comes from SizeofResource, so the
  // data needs no terminating zero.
  const std::string text(static_cast<const char *>(data), SizeofResource(reinterpret_cast<HMODULE>(instance), resource));
  std::string error;
  if (!ParseDialogTemplate(text, out, error)) {
    std::fprintf(stderr, "dialog template: %s\n", error.c_str());
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
  }
  return true;
}

// Where the environment asks for it (FERNMOOR_DIALOG_PICTURE), the first dialog's picture is saved and the
// dialog closed as by its close button: a look at the dialog without a person at the display.
void TakeRequestedPicture(HWND dialog) {
  const char *path = std::getenv("FERNMOOR_DIALOG_PICTURE");
  // Depth 1 means that no other dialog is running beneath this one; nested dialogs are left alone.
  // The dialog is closed even if the picture could not be written.
  if (!path || !*path || g_depth != 1) return;
  if (!SaveDialogPicture(dialog, path)) std::fprintf(stderr, "dialog picture: %s not written\n", path);
  CloseDialog(dialog);
}

}  // namespace
}  // namespace detail

using namespace detail;

void SetDialogShownHook(DialogShownHook hook) { ShownHook() = std::move(hook); }

bool ClickControl(HWND dialog, int id) {
  ControlState *c = FindControl(dialog, id);
  return c && UserClick(*c);
}

bool ChooseComboItem(HWND dialog, int id, int index) {
  ControlState *c = FindControl(dialog, id);
  return c && UserChoose(*c, index);
}

bool DragSlider(HWND dialog, int id, int position) {
  ControlState *c = FindControl(dialog, id);
  return c && UserSlide(*c, position);
}

bool SelectListItems(HWND dialog, int id, const std::vector<int> &items) {
  ControlState *c = FindControl(dialog, id);
  return c && UserSelect(*c, items);
}

bool ClickLink(HWND dialog, int id) {
  ControlState *c = FindControl(dialog, id);
  return c && UserLink(*c);
}

bool CloseDialog(HWND dialog) {
  if (!FindDialog(dialog)) return false;
  // Goes through the dialog procedure like a real close, which may refuse it. True therefore means
  // that the message was sent, not that the dialog has ended.
  SendMessageA(dialog, WM_CLOSE, 0, 0);
  return true;
}

std::vector<std::string> ControlItems(HWND dialog, int id) {
  ControlState *c = FindControl(dialog, id);
  return c ? c->items : std::vector<std::string>{};
}

bool HasView(HWND dialog) {
  DialogState *d = FindDialog(dialog);
  return d && d->view;
}

bool SaveDialogPicture(HWND dialog, const std::string &pngPath) {
  DialogState *d = FindDialog(dialog);
  return d && d->view && d->view->SavePicture(pngPath);
}

}  // namespace fernmoor::dialog

using namespace fernmoor::dialog;
using namespace fernmoor::dialog::detail;

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *init) {
  // The size must match exactly. The set of classes asked for is not looked at: all control
  // classes are registered together.
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  RegisterControlClasses();
  return TRUE;
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  RegisterDialogClass();
  DialogTemplate dialogTemplate;
  if (!LoadTemplate(instance, templateName, dialogTemplate)) return -1;

  const int width = UnitsToPixelsX(dialogTemplate.units.right);
  const int height = UnitsToPixelsY(dialogTemplate.units.bottom);
  RECT frame{0, 0, width, height};
  // The window is made hidden, so that WM_INITDIALOG can fill the controls before anything shows;
  // it is shown further down.
  const DWORD style = dialogTemplate.style & ~static_cast<DWORD>(WS_VISIBLE);
  AdjustWindowRectEx(&frame, style, FALSE, dialogTemplate.exStyle);
  int x = UnitsToPixelsX(dialogTemplate.units.left);
  int y = UnitsToPixelsY(dialogTemplate.units.top);
  if (dialogTemplate.style & DS_CENTER) {
    // Centres the whole frame, not just the client area: a frame 400 wide on a screen of 1920
    // starts at x = 760. The template's own position is then ignored.
    x = (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2;
  }

  // The dialog is a window of the user family without a window of the display's: its picture is the view's.
  DialogState state;
  state.proc = proc;
  g_creating = &state;
  HWND dialog = CreateWindowExA(dialogTemplate.exStyle, kDialogClass, dialogTemplate.caption.c_str(), style, x, y,
                                frame.right - frame.left, frame.bottom - frame.top, HWND_MESSAGE, nullptr, instance,
                                nullptr);
  // Cleared before the controls are made, so that a window made later cannot be taken for this
  // dialog.
  g_creating = nullptr;
  if (!dialog) return -1;
  for (const ControlTemplate &c : dialogTemplate.controls) {
    HWND control = CreateWindowExA(0, c.className.c_str(), c.text.c_str(), c.style | WS_CHILD | WS_VISIBLE,
                                   UnitsToPixelsX(c.units.left), UnitsToPixelsY(c.units.top),
                                   UnitsToPixelsX(c.units.right), UnitsToPixelsY(c.units.bottom), dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
    if (!control) {
      std::fprintf(stderr, "dialog template: control %d of class %s cannot be made\n", c.id, c.className.c_str());
      DestroyWindow(dialog);
      return -1;
    }
  }

  ++g_depth;
  // EnableWindow returns zero if the window was enabled before, so this is true only when this
  // call did the disabling. An owner that was already disabled stays so at the end.
  const bool ownerDisabled = owner && IsWindow(owner) && IsWindowEnabled(owner) && !EnableWindow(owner, FALSE);
  // Sent only now because the procedure expects to find its controls. It may already call
  // EndDialog, which is why each later step looks at state.ended first.
  SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(GetWindow(dialog, GW_CHILD)), param);
  if (!state.ended) {
    if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
    state.view = View::Create(dialog, dialogTemplate, width, height);
    // state.view is still null while View::Create runs, so the after-action refresh cannot reach
    // the new view. This call shows whatever changed in the meantime.
    if (state.view) state.view->Refresh();
  }
  if (!state.ended && ShownHook()) {
    // A copy is called, so the hook may replace itself through SetDialogShownHook while it runs.
    const DialogShownHook hook = ShownHook();
    hook(dialog);
  }
  if (!state.ended) TakeRequestedPicture(dialog);
  if (!state.ended && !state.view) {
    // Nobody can answer a dialog without a display.
    std::fprintf(stderr, "%s: no display to show the dialog on\n", dialogTemplate.caption.c_str());
    state.ended = true;
    state.result = -1;
  }

  bool quit = false;
  int quitCode = 0;
  // Each round empties the thread's queue and then gives GTK a turn. The view cannot be null here,
  // since a dialog that is still open without one was ended above.
  while (!state.ended) {
    MSG msg;
    while (!state.ended && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The quit message belongs to the loop outside this dialog. It ends the dialog here and is
        // posted again after the clean-up, so that the outer loop gets it with the same code.
        quit = true;
        quitCode = static_cast<int>(msg.wParam);
        state.ended = true;
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (!state.ended) state.view->Iterate();
  }

  state.view.reset();
  // The owner is enabled before the dialog window goes, so that activation can return to it.
  if (ownerDisabled) EnableWindow(owner, TRUE);
  DestroyWindow(dialog);
  // The window procedure erases the entry at WM_NCDESTROY, but not if the dialog procedure handled
  // that message itself. Erasing again does no harm.
  Dialogs().erase(dialog);
  --g_depth;
  if (quit) PostQuitMessage(quitCode);
  return state.result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState *d = FindDialog(dialog);
  if (!d) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Only marks the end: the window lives on until the modal loop looks at the flag, so the caller
  // may still use the dialog and its controls after this. A second call replaces the result.
  d->ended = true;
  d->result = result;
  return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  // A missing control gives 0, which a caller cannot tell from a control that answered 0.
  return control ? SendMessageA(control, message, wParam, lParam) : 0;
}
