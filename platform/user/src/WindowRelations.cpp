// The walk over a window's relatives: its first child and the windows beside it, in the order their parent
// holds them (children in the order they were made, as a dialog's controls stand in its template).
#include "WindowTable.h"

#include <algorithm>

using namespace fernmoor::platform::detail;

namespace {

// The window's siblings with itself, in order: its parent's children, or the top-level windows.
std::vector<HWND> SiblingsOf(const Window &w) {
  if (w.parent == nullptr) return TopLevelWindows();
  auto parent = Find(w.parent);
  return parent ? parent->children : std::vector<HWND>();
}

}  // namespace

HWND GetTopWindow(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lock(WindowLock());
  if (hwnd == nullptr || hwnd == GetDesktopWindow()) {
    std::vector<HWND> top = TopLevelWindows();
    return top.empty() ? nullptr : top.front();
  }
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return w->children.empty() ? nullptr : w->children.front();
}

HWND GetWindow(HWND hwnd, UINT command) {
  std::lock_guard<std::recursive_mutex> lock(WindowLock());
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (command == GW_CHILD) return GetTopWindow(hwnd);
  if (command == GW_OWNER) return w->parent == nullptr ? w->owner : nullptr;
  const std::vector<HWND> siblings = SiblingsOf(*w);
  if (siblings.empty()) return nullptr;
  const auto self = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (command) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      return self == siblings.end() || self + 1 == siblings.end() ? nullptr : *(self + 1);
    case GW_HWNDPREV:
      return self == siblings.end() || self == siblings.begin() ? nullptr : *(self - 1);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}
