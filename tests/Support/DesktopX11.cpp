/*
 * Asks an X server about its top-level windows through Xlib and turns the answers into plain
 * numbers, strings and bytes. Each query uses the one connection opened by the constructor, so
 * Connected() must be true before other methods are called. StackingOrder supplies the windows,
 * Property reads what the type, workspace and state queries need, and WaitForMappedWindowOfType
 * repeats these queries until a window fits or the time is up.
 */
#include "DesktopX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>

namespace fernmoor::test {

namespace {

// Xlib's default handler ends the process on a protocol error. A window can vanish between being
// listed and being asked about, so errors are swallowed here and the failed call's return value
// tells the caller. The handler is set for the whole process.
int IgnoreErrors(Display *, XErrorEvent *) { return 0; }

Display *D(void *display) { return static_cast<Display *>(display); }

// Reads at most 64 values of 32 bits. A missing property, another type or another format gives an
// empty list.
std::vector<unsigned long> Property(Display *d, Window w, const char *name, Atom type) {
  std::vector<unsigned long> values;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 64, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data && format == 32) {
    // Xlib hands out format 32 data as an array of C longs, even where a long has 64 bits, so it
    // must not be read as 32-bit integers.
    const auto *longs = reinterpret_cast<const unsigned long *>(data);
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

// The number of zero bits below the mask's lowest set bit: 0xFF0000 gives 16. The test for a zero
// mask keeps the loop from running forever and gives 0.
int Shift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

DesktopX11::DesktopX11(const std::string &display) {
  m_display = XOpenDisplay(display.c_str());
  if (m_display) XSetErrorHandler(&IgnoreErrors);
}

DesktopX11::~DesktopX11() {
  if (m_display) XCloseDisplay(D(m_display));
}

std::vector<unsigned long> DesktopX11::StackingOrder() {
  Display *d = D(m_display);
  // Waits until the server has handled this connection's earlier requests, so that the tree
  // reflects them.
  XSync(d, False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  std::vector<unsigned long> order;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) order.assign(children, children + count);
  if (children) XFree(children);
  return order;
}

std::string DesktopX11::WindowType(unsigned long window) {
  Display *d = D(m_display);
  const std::vector<unsigned long> atoms = Property(d, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
  if (atoms.empty()) return std::string();
  char *name = XGetAtomName(d, atoms.front());
  std::string text = name ? name : "";
  if (name) XFree(name);
  return text;
}

long long DesktopX11::Workspace(unsigned long window) {
  const std::vector<unsigned long> values = Property(D(m_display), window, "_NET_WM_DESKTOP", XA_CARDINAL);
  // A long may carry the 32-bit value sign-extended. The mask brings "every workspace" back to
  // 4294967295, which stays distinct from the -1 for a missing property.
  return values.empty() ? -1 : static_cast<long long>(values.front() & 0xFFFFFFFFul);
}

bool DesktopX11::HasState(unsigned long window, const std::string &state) {
  Display *d = D(m_display);
  const Atom wanted = XInternAtom(d, state.c_str(), False);
  for (unsigned long atom : Property(d, window, "_NET_WM_STATE", XA_ATOM))
    if (atom == wanted) return true;
  return false;
}

bool DesktopX11::IsMapped(unsigned long window) {
  XWindowAttributes attributes{};
  // IsViewable also requires the window's ancestors to be mapped. A window that is already gone
  // makes the call return 0, and so gives false.
  return XGetWindowAttributes(D(m_display), window, &attributes) && attributes.map_state == IsViewable;
}

std::vector<unsigned long> DesktopX11::WindowsOfType(const std::string &type) {
  std::vector<unsigned long> found;
  for (unsigned long window : StackingOrder())
    if (WindowType(window) == type) found.push_back(window);
  return found;
}

unsigned long DesktopX11::CreateDesktopBackground(int width, int height) {
  Display *d = D(m_display);
  const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, 0, 0x204060);
  const Atom desktop = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  // The type is set before the window is mapped, so that a window manager can read it when it
  // handles the mapping. Format 32 expects an array of longs, which an Atom matches.
  XChangeProperty(d, window, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(&desktop), 1);
  XMapWindow(d, window);
  XLowerWindow(d, window);
  XSync(d, False);
  return window;
}

bool DesktopX11::ReadPixels(unsigned long window, int &width, int &height, std::vector<uint8_t> &rgb) {
  Display *d = D(m_display);
  XSync(d, False);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(d, window, &attributes)) return false;
  // Fails for a window that is not viewable, for example. The outputs are written only after this
  // succeeds, so they keep their values on false.
  XImage *image = XGetImage(d, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return false;
  width = attributes.width;
  height = attributes.height;
  rgb.resize(static_cast<size_t>(width) * height * 3);
  const int rs = Shift(image->red_mask), gs = Shift(image->green_mask), bs = Shift(image->blue_mask);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // Rows are packed without padding: in an image 10 wide, the pixel at x 1, y 2 starts at byte
      // (2 * 10 + 1) * 3 = 63.
      uint8_t *out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // With a red mask of 0xFF0000, pixel 0x204060 gives 0x20 here. A mask narrower than eight
      // bits gives its raw value, not scaled up to 255.
      out[0] = static_cast<uint8_t>((pixel & image->red_mask) >> rs);
      out[1] = static_cast<uint8_t>((pixel & image->green_mask) >> gs);
      out[2] = static_cast<uint8_t>((pixel & image->blue_mask) >> bs);
    }
  XDestroyImage(image);
  return true;
}

unsigned long DesktopX11::WaitForMappedWindowOfType(const std::string &type, int seconds) {
  Display *d = D(m_display);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  // The steady clock is not moved by changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    // Windows mapped before the selection took effect are looked at too.
    for (unsigned long window : WindowsOfType(type))
      if (IsMapped(window)) return window;
    while (XPending(d)) {
      XEvent event;
      XNextEvent(d, &event);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Checked after the scan, so even a wait of 0 seconds looks at the windows once. The result 0
    // stands for no window.
    if (left.count() <= 0) return 0;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
}

}  // namespace fernmoor::test
