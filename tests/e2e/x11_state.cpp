/*
 * Sets and reads the X server's locked keyboard group, each call over a short-lived connection of
 * its own.
 */
#include "x11_state.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

bool LockKeyboardGroup(int group) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return false;
  bool ok = XkbLockGroup(display, XkbUseCoreKbd, unsigned(group)) == True;
  // XkbLockGroup only queues its request; this waits until the server has processed it.
  XSync(display, False);
  XCloseDisplay(display);
  return ok;
}

int LockedKeyboardGroup() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return -1;
  XkbStateRec state{};
  int group = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.locked_group : -1;
  XCloseDisplay(display);
  return group;
}
