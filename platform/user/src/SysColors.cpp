// The system colours: Windows 10's defaults, changed for this process by SetSysColors.
#include <array>
#include <mutex>

#include "WindowTable.h"
#include "windows.h"
#include "wingdi.h"

namespace {

// Keeps one table of colours for the whole process, indexed by the COLOR_ constants and guarded by
// a single lock. GetSysColor reads one entry; SetSysColors checks a whole batch, stores it, and
// then posts WM_SYSCOLORCHANGE to the top-level windows.
constexpr int kColorCount = COLOR_MENUBAR + 1;

std::mutex g_colorLock;
// The position is the index, so the order must not change: entry 13, COLOR_HIGHLIGHT, is RGB(0,
// 120, 215).
std::array<COLORREF, kColorCount> g_colors = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240)};

}  // namespace

DWORD GetSysColor(int index) {
  // An index out of range gives 0, which a caller cannot tell from black.
  if (index < 0 || index >= kColorCount) return 0;
  std::lock_guard<std::mutex> lock(g_colorLock);
  return g_colors[static_cast<size_t>(index)];
}

BOOL SetSysColors(int count, const INT *elements, const COLORREF *values) {
  if (count < 0 || (count > 0 && (!elements || !values))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // All indexes are checked before any colour is stored, so a bad one leaves the table untouched.
  for (int i = 0; i < count; ++i)
    if (elements[i] < 0 || elements[i] >= kColorCount) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  {
    std::lock_guard<std::mutex> lock(g_colorLock);
    // The mask clears the byte above the three colour bytes: 0xFF0000FF is stored as 0x000000FF.
    // If an index is repeated, the last value wins.
    for (int i = 0; i < count; ++i) g_colors[static_cast<size_t>(elements[i])] = values[i] & 0x00FFFFFFu;
  }
  // Posted after the lock is released; a count of 0 still announces a change.
  for (HWND hwnd : fernmoor::platform::detail::TopLevelWindows()) PostMessageA(hwnd, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}
