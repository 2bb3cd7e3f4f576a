// Windows of other processes of this user (internal): each process with windows publishes their class, title and
// parent in a per-user folder and receives posted messages on a datagram socket there, checked to come from the
// same user. A foreign window's handle is its owner's process id in the high 32 bits over its handle there.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "winuser.h"

namespace fernmoor::platform::detail {

struct ForeignWindow {
  HWND hwnd = nullptr;    // as this process names it
  HWND parent = nullptr;  // as this process names it; null for a top-level window
  DWORD processId = 0;
  std::string className;
  std::string title;
};

// Writes this process's windows anew; called after every change of a window's existence, parent or title.
void PublishWindows();
// The other live processes' windows, process by process, each process's in the order they were made.
std::vector<ForeignWindow> ForeignWindows();
bool IsForeignHandle(HWND hwnd);
std::optional<ForeignWindow> FindForeign(HWND hwnd);
// Posts to a foreign window's owner; FALSE with the last error set when it cannot be delivered.
BOOL PostForeign(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace fernmoor::platform::detail
