// The dock window type and a no-input hint on the panel's X11 window.
#include "host/x11_dock.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

void MarkAsDock(Display* display, unsigned long x11Window) {
  if (display == nullptr)
    return;
  Window window = Window(x11Window);
  Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&dock), 1);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = False;
  XSetWMHints(display, window, &hints);
  XFlush(display);
}

void ReserveBottomBand(Display* display, unsigned long x11Window, int left, int top, int right) {
  if (display == nullptr)
    return;
  int screenHeight = DisplayHeight(display, DefaultScreen(display));
  long height = top < screenHeight ? screenHeight - top : 0;
  if (height <= 0 || right <= left) {
    ClearReservedBand(display, x11Window);
    return;
  }
  // left, right, top, bottom, then the start and end of each side's band.
  long partial[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, left, right - 1};
  Window window = Window(x11Window);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(partial), 12);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(partial), 4);
  XFlush(display);
}

void ClearReservedBand(Display* display, unsigned long x11Window) {
  if (display == nullptr)
    return;
  Window window = Window(x11Window);
  XDeleteProperty(display, window, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False));
  XDeleteProperty(display, window, XInternAtom(display, "_NET_WM_STRUT", False));
  XFlush(display);
}

bool RootWindowHasProperty(Display* display, const char* name) {
  if (display == nullptr)
    return false;
  Atom property = XInternAtom(display, name, True);
  if (property == None)
    return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  bool found =
      XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False,
                         AnyPropertyType, &type, &format, &count, &after, &value) == Success &&
      value != nullptr && count > 0;
  if (value != nullptr)
    XFree(value);
  return found;
}
