/*
 * Implements a small X11 client with a display connection of its own, so a test can play another
 * program and ask the server itself about windows. Requests are followed or preceded by XSync,
 * which keeps the answers in step with what the server has carried out.
 */
#include "host_x11.h"

#include <X11/Xlib.h>

namespace fernmoor::test {

namespace {
// A window asked about after it is gone answers with an X error; the test reads the call's result instead.
int IgnoreErrors(Display *, XErrorEvent *) { return 0; }
}  // namespace

HostX11::HostX11(const std::string &display) {
  m_display = XOpenDisplay(display.c_str());
  // Xlib's default handler ends the process on such an error. The handler set here applies to the
  // whole process, not just to this connection.
  if (m_display) XSetErrorHandler(&IgnoreErrors);
}

HostX11::~HostX11() {
  if (m_display) XCloseDisplay(static_cast<Display *>(m_display));
}

unsigned long HostX11::CreateWindow(int x, int y, int width, int height) {
  auto *d = static_cast<Display *>(m_display);
  const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, 0, 0);
  XMapWindow(d, window);
  // Waits until the server has handled the requests, so other connections can find the window once
  // its id is returned.
  XSync(d, False);
  return window;
}

bool HostX11::WindowExists(unsigned long window) {
  auto *d = static_cast<Display *>(m_display);
  XWindowAttributes attributes;
  XSync(d, False);
  return XGetWindowAttributes(d, window, &attributes) != 0;
}

bool HostX11::WindowSize(unsigned long window, int &width, int &height) {
  auto *d = static_cast<Display *>(m_display);
  XWindowAttributes attributes;
  XSync(d, False);
  // On failure width and height keep the values the caller gave them.
  if (XGetWindowAttributes(d, window, &attributes) == 0) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

}  // namespace fernmoor::test
