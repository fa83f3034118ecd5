// XTest requests as the extension's protocol encodes them, sent after whatever Xlib has
// queued on the same connection.
#include "host/xtest_requests.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

#include "platform/window/x_extension_request.h"

namespace {

constexpr uint8_t kFakeInput = 2;
constexpr uint8_t kGrabControl = 3;
constexpr uint8_t kKeyPressEvent = 2;
constexpr uint8_t kKeyReleaseEvent = 3;

void Send(_XDisplay* display, int opcode, uint8_t minor, uint8_t* request, size_t size) {
  platform::SendExtensionRequest(XGetXCBConnection(display), uint8_t(opcode), minor, request, size,
                                 false);
}

}  // namespace

int XTestOpcode(_XDisplay* display) {
  int opcode = 0, firstEvent = 0, firstError = 0;
  return XQueryExtension(display, "XTEST", &opcode, &firstEvent, &firstError) ? opcode : 0;
}

void XTestSetImpervious(_XDisplay* display, int opcode, bool impervious) {
  uint8_t request[8] = {};
  request[4] = impervious ? 1 : 0;
  Send(display, opcode, kGrabControl, request, sizeof request);
}

void XTestFakeKey(_XDisplay* display, int opcode, unsigned keycode, bool down) {
  // type, detail, 2 unused, time (0: now), root (0: none), 8 unused, root x and y,
  // 7 unused, device (0: the core keyboard).
  uint8_t request[36] = {};
  request[4] = down ? kKeyPressEvent : kKeyReleaseEvent;
  request[5] = uint8_t(keycode);
  Send(display, opcode, kFakeInput, request, sizeof request);
}

void XTestFlush(_XDisplay* display) {
  XFlush(display);
  xcb_flush(XGetXCBConnection(display));
}
