// XTest requests as the extension's protocol encodes them, sent after whatever Xlib has
// queued on the same connection.
#include "host/xtest_requests.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr uint8_t kFakeInput = 2;
constexpr uint8_t kGrabControl = 3;
constexpr uint8_t kKeyPressEvent = 2;
constexpr uint8_t kKeyReleaseEvent = 3;

// `request` starts with the 4-byte header (major and minor opcode, length), which XCB fills
// in but for the minor opcode.
void Send(_XDisplay* display, int opcode, uint8_t minor, uint8_t* request, size_t size) {
  request[1] = minor;
  iovec parts[3];  // XCB uses the two before the request's own
  parts[2].iov_base = request;
  parts[2].iov_len = size;
  xcb_protocol_request_t info{};
  info.count = 1;
  info.ext = nullptr;  // the major opcode is known: no second extension query
  info.opcode = uint8_t(opcode);
  info.isvoid = 1;
  xcb_send_request(XGetXCBConnection(display), 0, parts + 2, &info);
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
