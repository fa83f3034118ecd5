// The dock window type and a no-input hint on the panel's X11 window.
#include "host/x11_dock.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Every atom the dock and its band use. Asked for together, they cost one round trip to
// the server; Xlib keeps them, so the band's own lookups then wait for nothing.
char kWindowType[] = "_NET_WM_WINDOW_TYPE";
char kDockType[] = "_NET_WM_WINDOW_TYPE_DOCK";
char kStrutPartial[] = "_NET_WM_STRUT_PARTIAL";
char kStrut[] = "_NET_WM_STRUT";

}  // namespace

void MarkAsDock(Display* display, unsigned long x11Window) {
  if (display == nullptr)
    return;
  char* names[] = {kWindowType, kDockType, kStrutPartial, kStrut};
  Atom atoms[4] = {};
  XInternAtoms(display, names, 4, False, atoms);
  Window window = Window(x11Window);
  XChangeProperty(display, window, atoms[0], XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&atoms[1]), 1);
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
  XChangeProperty(display, window, XInternAtom(display, kStrutPartial, False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(partial), 12);
  XChangeProperty(display, window, XInternAtom(display, kStrut, False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(partial), 4);
  XFlush(display);
}

void ClearReservedBand(Display* display, unsigned long x11Window) {
  if (display == nullptr)
    return;
  Window window = Window(x11Window);
  XDeleteProperty(display, window, XInternAtom(display, kStrutPartial, False));
  XDeleteProperty(display, window, XInternAtom(display, kStrut, False));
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
