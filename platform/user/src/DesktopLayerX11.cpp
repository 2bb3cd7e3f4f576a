// Desktop windows of the display: an SDL window of type _NET_WM_WINDOW_TYPE_DESKTOP (below all others, on every
// workspace, off the task bar), put at the bottom of the stacking order, or just above the desktop's own
// background window where one exists. X11's types clash with Windows' names, so this file includes no Windows
// header.
#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace fernmoor::platform::detail {

namespace {

bool X11Of(SDL_Window *window, Display **display, Window *x11) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *x11 = info.info.x11.window;
  return *display != nullptr && *x11 != 0;
}

bool IsDesktopType(Display *display, Window window, Atom typeAtom, Atom desktopAtom) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  bool desktop = false;
  if (XGetWindowProperty(display, window, typeAtom, 0, 16, False, XA_ATOM, &actual, &format, &count, &after, &data) ==
          Success &&
      data) {
    const Atom *atoms = reinterpret_cast<const Atom *>(data);
    for (unsigned long i = 0; i < count && !desktop; ++i) desktop = atoms[i] == desktopAtom;
  }
  if (data) XFree(data);
  return desktop;
}

}  // namespace

SDL_Window *MakeDesktopSdlWindow(const char *title, int x, int y, int width, int height) {
  // The type is read when SDL makes the window; later windows get the ordinary type again.
  SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DESKTOP");
  SDL_Window *window = SDL_CreateWindow(title, x, y, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS |
                                            SDL_WINDOW_SKIP_TASKBAR);
  SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_NORMAL");
  Display *display = nullptr;
  Window x11 = 0;
  if (X11Of(window, &display, &x11)) {
    // On every workspace.
    const Atom desktop = XInternAtom(display, "_NET_WM_DESKTOP", False);
    const unsigned long all = 0xFFFFFFFFul;
    XChangeProperty(display, x11, desktop, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(&all),
                    1);
    XFlush(display);
  }
  return window;
}

void LowerToDesktop(SDL_Window *window) {
  Display *display = nullptr;
  Window x11 = 0;
  if (!X11Of(window, &display, &x11)) return;
  const Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  const Atom desktopAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  // Our window's top-level ancestor is what stacks among the root's children (a window manager may frame it).
  Window top = x11;
  for (;;) {
    if (!XQueryTree(display, top, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    children = nullptr;
    if (parent == root || parent == 0) break;
    top = parent;
  }
  // The desktop's own background window, the highest one that is not ours: the show goes just above it.
  Window background = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i)
      if (children[i] != top && IsDesktopType(display, children[i], typeAtom, desktopAtom)) background = children[i];
    if (children) XFree(children);
  }
  if (background != 0) {
    XWindowChanges changes{};
    changes.sibling = background;
    changes.stack_mode = Above;
    XConfigureWindow(display, top, CWSibling | CWStackMode, &changes);
  } else {
    XLowerWindow(display, top);
  }
  XSync(display, False);
}

}  // namespace fernmoor::platform::detail
