#pragma once
// The stylus path from the X server's XI2 pointer events, shared by the event filter on Qt's
// connection (window_xinput.cpp) and the overlays read on our own (window_xinput_overlay.cpp).
#include <xcb/xcb.h>
// XI2's structures and values only: the requests are written here, since the XCB library for
// them would be one more library in every panel process.
#include <xcb/xinput.h>

#include <cstddef>
#include <cstdint>

#include "platform/window/x_extension_request.h"

namespace platform {

// A master pointer's press, release or move reported to the X window Qt made for one of our
// top-level widgets: delivered to the stylus path unless it is not a plain pointer's left
// button on an enabled window of ours; whether it was.
bool StylusFilterInstalled();
bool TakeStylusEvent(const xcb_input_button_press_event_t& event);
// Whether every pointer moves relatively: no touch screen, tablet or pen, whose pointer
// events Qt turns into touch and tablet events itself.
bool EveryPointerIsPlain();
// A pointer came, went or changed its classes: the overlays are laid or taken away to match.
void StylusDevicesChanged();

// The XInput extension's major opcode, as the filter found it on Qt's connection (the same on
// every connection to the display); 0 without the filter.
uint8_t StylusXInputOpcode();

}  // namespace platform
