/*
 * Sets the lock over a short-lived connection, syncing before it closes so the server has
 * processed the request.
 */
#include "server_lock.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

bool SetServerCapsLock(bool on) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return false;
  bool ok = XkbLockModifiers(display, XkbUseCoreKbd, LockMask, on ? LockMask : 0) == True;
  XSync(display, False);
  XCloseDisplay(display);
  return ok;
}
