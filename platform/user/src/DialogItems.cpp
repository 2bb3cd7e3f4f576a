// The window functions that dialogs lean on: controls found by their id, and windows turned off and on.
#include <memory>
#include <mutex>

#include "WindowTable.h"
#include "windows.h"

using namespace fernmoor::platform::detail;

// Finds child controls by their id and turns windows on and off through the WS_DISABLED bit of
// their style. The child list is copied under the window lock and searched after its release; only
// direct children are looked at, and the first match wins.
HWND GetDlgItem(HWND dialog, int id) {
  auto w = Find(dialog);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::vector<HWND> children;
  {
    std::lock_guard<std::recursive_mutex> lock(WindowLock());
    children = w->children;
  }
  for (HWND child : children)
    if (auto c = Find(child); c && c->id == id) return child;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return w->parent ? static_cast<int>(w->id) : 0;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable)
    w->style &= ~static_cast<DWORD>(WS_DISABLED);
  else
    w->style |= WS_DISABLED;
  // Sent only when the state changes: a disabled window (true) given TRUE matches and sends, an
  // enabled one (false) given TRUE does not.
  if (wasDisabled == (enable != FALSE)) Send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto w = Find(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}
