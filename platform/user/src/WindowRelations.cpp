// The walk over a window's relatives: its first child and the windows beside it, in the order their parent
// holds them (children in the order they were made, as a dialog's controls stand in its template); the
// enumeration of top-level windows and descendants, other processes' included; class names.
#include "SharedWindows.h"
#include "WindowTable.h"

#include <algorithm>
#include <cstring>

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

namespace {

// Every descendant of a window of ours, depth first, each child before its own children.
void OwnDescendants(HWND hwnd, std::vector<HWND> &out) {
  auto w = Find(hwnd);
  if (!w) return;
  for (HWND child : w->children) {
    out.push_back(child);
    OwnDescendants(child, out);
  }
}

void ForeignDescendants(HWND hwnd, const std::vector<ForeignWindow> &all, std::vector<HWND> &out) {
  for (const ForeignWindow &w : all)
    if (w.parent == hwnd) {
      out.push_back(w.hwnd);
      ForeignDescendants(w.hwnd, all, out);
    }
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The list is taken first: the callback may make or destroy windows.
  std::vector<HWND> top;
  {
    std::lock_guard<std::recursive_mutex> lock(WindowLock());
    for (const auto &[hwnd, w] : Windows())
      if (w->parent == nullptr && (w->owner != HWND_MESSAGE || w->shellWindow)) top.push_back(hwnd);
  }
  for (const ForeignWindow &w : ForeignWindows())
    if (w.parent == nullptr) top.push_back(w.hwnd);
  for (HWND hwnd : top)
    if (!proc(hwnd, lParam)) break;
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (parent == nullptr || parent == GetDesktopWindow()) return EnumWindows(proc, lParam);
  std::vector<HWND> descendants;
  {
    std::lock_guard<std::recursive_mutex> lock(WindowLock());
    OwnDescendants(parent, descendants);
  }
  if (IsForeignHandle(parent)) ForeignDescendants(parent, ForeignWindows(), descendants);
  for (HWND hwnd : descendants)
    if (!proc(hwnd, lParam)) break;
  return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR name, int maxCount) {
  std::string className;
  if (auto w = Find(hwnd)) {
    className = w->className;
  } else if (const auto foreign = FindForeign(hwnd)) {
    className = foreign->className;
  } else {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!name || maxCount <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const int n = std::min<int>(static_cast<int>(className.size()), maxCount - 1);
  std::memcpy(name, className.data(), static_cast<std::size_t>(n));
  name[n] = '\0';
  return n;
}
