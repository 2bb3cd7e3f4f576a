// Whether the window a screensaver host names is a window of the display: asked on a connection of our own
// (X11's types clash with Windows' names, so this file includes no Windows header).
#include <X11/Xlib.h>

#include <atomic>
#include <mutex>

namespace fernmoor::platform::detail {

namespace {

std::mutex g_askLock;
Display *g_asking = nullptr;
bool g_failed = false;
XErrorHandler g_previous = nullptr;

// A window that is gone is an answer, not the fatal error Xlib's default handler makes of it; errors of other
// connections (SDL's) still go to their handler.
int NoteError(Display *display, XErrorEvent *event) {
  if (display == g_asking) {
    g_failed = true;
    return 0;
  }
  return g_previous ? g_previous(display, event) : 0;
}

}  // namespace

bool HostWindowIsShown(unsigned long id, int *width, int *height) {
  std::lock_guard<std::mutex> lock(g_askLock);
  Display *display = XOpenDisplay(nullptr);
  if (!display) return false;
  g_asking = display;
  g_failed = false;
  g_previous = XSetErrorHandler(&NoteError);
  XWindowAttributes attributes{};
  const Status got = XGetWindowAttributes(display, static_cast<Window>(id), &attributes);
  XSync(display, False);
  XSetErrorHandler(g_previous);
  g_asking = nullptr;
  XCloseDisplay(display);
  if (got == 0 || g_failed || attributes.width <= 0 || attributes.height <= 0) return false;
  if (width) *width = attributes.width;
  if (height) *height = attributes.height;
  return true;
}

}  // namespace fernmoor::platform::detail
