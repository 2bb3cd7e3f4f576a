// Plain X11 windows on a test's own display: the window a screensaver host would hand over. Kept apart from
// the Windows-named headers, whose names clash with Xlib's.
#pragma once

#include <string>

namespace fernmoor::test {

class HostX11 {
 public:
  explicit HostX11(const std::string &display);
  ~HostX11();
  HostX11(const HostX11 &) = delete;
  HostX11 &operator=(const HostX11 &) = delete;
  bool Connected() const { return m_display != nullptr; }
  // A mapped top-level window; its id (0 on failure).
  unsigned long CreateWindow(int x, int y, int width, int height);
  bool WindowExists(unsigned long window);
  // The window's size as the server knows it.
  bool WindowSize(unsigned long window, int &width, int &height);

 private:
  void *m_display = nullptr;
};

}  // namespace fernmoor::test
