// What a test asks the X server about the desktop's windows: their stacking order, their window type and
// workspace, their pixels read back, and a desktop background window of the test's own. Kept apart from the
// Windows-named headers, whose names clash with Xlib's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fernmoor::test {

class DesktopX11 {
 public:
  explicit DesktopX11(const std::string &display);
  ~DesktopX11();
  DesktopX11(const DesktopX11 &) = delete;
  DesktopX11 &operator=(const DesktopX11 &) = delete;

  bool Connected() const { return m_display != nullptr; }
  // The root's children, bottom first.
  std::vector<unsigned long> StackingOrder();
  // The first atom of _NET_WM_WINDOW_TYPE ("" when none).
  std::string WindowType(unsigned long window);
  // _NET_WM_DESKTOP (0xFFFFFFFF: every workspace), or -1 when not set.
  long long Workspace(unsigned long window);
  // Whether _NET_WM_STATE holds the state.
  bool HasState(unsigned long window, const std::string &state);
  bool IsMapped(unsigned long window);
  // The top-level windows of the type, bottom first.
  std::vector<unsigned long> WindowsOfType(const std::string &type);
  // A mapped window of type _NET_WM_WINDOW_TYPE_DESKTOP, as a desktop draws its own background with.
  unsigned long CreateDesktopBackground(int width, int height);
  // The window's pixels as rows of red, green, blue bytes; false when it cannot be read.
  bool ReadPixels(unsigned long window, int &width, int &height, std::vector<uint8_t> &rgb);
  // Waits until a window of the type is mapped (the server's own notice, no polling of the clock); at most
  // `seconds` for a broken machine.
  unsigned long WaitForMappedWindowOfType(const std::string &type, int seconds);

 private:
  void *m_display = nullptr;
};

}  // namespace fernmoor::test
