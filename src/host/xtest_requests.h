#pragma once
// The XTest requests the sink makes, written on the display's own XCB connection: the host
// needs no XTest client library, nor the X extension library that one loads with it.
struct _XDisplay;

// The XTest extension's major opcode on `display`, 0 when the server has none.
int XTestOpcode(_XDisplay* display);
// Whether our fake input goes through while another client grabs the server.
void XTestSetImpervious(_XDisplay* display, int opcode, bool impervious);
// A fake press or release of `keycode`, at once.
void XTestFakeKey(_XDisplay* display, int opcode, unsigned keycode, bool down);
// Sends every request made so far, Xlib's and these.
void XTestFlush(_XDisplay* display);
