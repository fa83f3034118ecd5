// Pointer and touch on the panel's surface.
#include "host/wayland/panel_input.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cmath>
#include <cstdlib>

#include "host/wayland/wayland_connection.h"
#include "platform/window/window.h"

namespace {

// What a desktop takes as a double click.
constexpr uint32_t kDoubleTapMs = 400;
// In buffer pixels, measured on each axis separately, with 5 itself still counting as near.
constexpr int kDoubleTapDistance = 5;

// The data pointer is the PanelInput given when the listener was added, so the object has to
// outlive its pointer and touch proxies; the destructor releases both.
PanelInput* Self(void* data) {
  return static_cast<PanelInput*>(data);
}

// The entries are matched by position to the protocol's event order. Events of no interest get
// empty functions, because libwayland aborts when it has to dispatch to a null entry.
const wl_pointer_listener kPointerListener = {
    [](void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
      Self(data)->Enter(surface, Self(data)->Pixels(wl_fixed_to_double(x)),
                        Self(data)->Pixels(wl_fixed_to_double(y)));
    },
    [](void* data, wl_pointer*, uint32_t, wl_surface*) { Self(data)->Leave(); },
    [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
      Self(data)->Motion(Self(data)->Pixels(wl_fixed_to_double(x)),
                         Self(data)->Pixels(wl_fixed_to_double(y)));
    },
    [](void* data, wl_pointer*, uint32_t, uint32_t time, uint32_t button, uint32_t state) {
      // A button event carries no position; Button uses the one kept from the last Enter or
      // Motion.
      if (button == BTN_LEFT)
        Self(data)->Button(state == WL_POINTER_BUTTON_STATE_PRESSED, time);
    },
    [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, int32_t) {},
    [](void*, wl_pointer*, uint32_t, int32_t) {},
};

// Up and cancel events carry no position either, so TouchUp and TouchCancel end the press at the
// last point seen.
const wl_touch_listener kTouchListener = {
    [](void* data, wl_touch*, uint32_t, uint32_t time, wl_surface* surface, int32_t id,
       wl_fixed_t x, wl_fixed_t y) {
      Self(data)->TouchDown(surface, id, Self(data)->Pixels(wl_fixed_to_double(x)),
                            Self(data)->Pixels(wl_fixed_to_double(y)), time);
    },
    [](void* data, wl_touch*, uint32_t, uint32_t, int32_t id) { Self(data)->TouchUp(id); },
    [](void* data, wl_touch*, uint32_t, int32_t id, wl_fixed_t x, wl_fixed_t y) {
      Self(data)->TouchMotion(id, Self(data)->Pixels(wl_fixed_to_double(x)),
                              Self(data)->Pixels(wl_fixed_to_double(y)));
    },
    [](void*, wl_touch*) {},
    [](void* data, wl_touch*) { Self(data)->TouchCancel(); },
    [](void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_touch*, int32_t, wl_fixed_t) {},
};

}  // namespace

// The capabilities already announced are applied at once; the callback then covers later changes.
// Until SetScale is called, coordinates are converted at scale 1.
PanelInput::PanelInput(WaylandConnection* connection, wl_surface* surface, Stylus stylus)
    : connection_(connection), surface_(surface), stylus_(std::move(stylus)) {
  SeatCapabilities(connection_->Globals().seatCapabilities);
  connection_->Globals().seatCapabilitiesChanged = [this](uint32_t capabilities) {
    SeatCapabilities(capabilities);
  };
}

// The callback captures this, so it goes first. Passing no capabilities then releases both
// devices, and a press still held sends its WM_LBUTTONUP from here: whatever the stylus callback
// uses must still exist.
PanelInput::~PanelInput() {
  connection_->Globals().seatCapabilitiesChanged = nullptr;
  SeatCapabilities(0);
}

// Floor picks the pixel that contains the point, also left of or above the surface: 10.5 at scale
// 1.5 is 15.75 and gives 15, while -0.5 at scale 1 gives -1, not 0.
int PanelInput::Pixels(double surfaceCoordinate) const {
  const double scale = scale_ ? scale_() : 1.0;
  return int(std::floor(surfaceCoordinate * scale));
}

// The wanted devices are compared with the proxies held, so repeating the same capabilities
// changes nothing.
void PanelInput::SeatCapabilities(uint32_t capabilities) {
  wl_seat* seat = connection_->Globals().seat;
  bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  bool touch = (capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0;
  if (pointer && pointer_ == nullptr && seat != nullptr) {
    pointer_ = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(pointer_, &kPointerListener, this);
  } else if (!pointer && pointer_ != nullptr) {
    wl_pointer_release(pointer_);
    pointer_ = nullptr;
    // A released pointer sends no more events, so a press it still holds has to be ended here.
    Leave();
  }
  if (touch && touch_ == nullptr && seat != nullptr) {
    touch_ = wl_seat_get_touch(seat);
    wl_touch_add_listener(touch_, &kTouchListener, this);
  } else if (!touch && touch_ != nullptr) {
    wl_touch_release(touch_);
    touch_ = nullptr;
    TouchCancel();
  }
}

void PanelInput::Enter(wl_surface* surface, int x, int y) {
  // Pointer events cover every surface of this client; on another one the coordinates are not the
  // panel's, and Motion and Button ignore them.
  pointerInside_ = surface == surface_;
  x_ = x;
  y_ = y;
}

void PanelInput::Leave() {
  // A drag that leaves the panel still ends where the pointer was last seen.
  if (down_ && touchId_ < 0)
    Lift(x_, y_);
  pointerInside_ = false;
}

void PanelInput::Motion(int x, int y) {
  if (!pointerInside_)
    return;
  x_ = x;
  y_ = y;
  // A press with touchId_ below zero belongs to the pointer. Without a press the position is only
  // remembered and no message is sent.
  if (down_ && touchId_ < 0)
    stylus_(WM_MOUSEMOVE, x, y);
}

void PanelInput::Button(bool down, uint32_t timeMs) {
  // While a finger is the stylus, the mouse button is ignored. Below, a release counts only if a
  // press is open, so one arriving after Leave has already lifted sends no second WM_LBUTTONUP.
  if (!pointerInside_ || touchId_ >= 0)
    return;
  if (down && !down_)
    Press(x_, y_, timeMs);
  else if (!down && down_)
    Lift(x_, y_);
}

void PanelInput::TouchDown(wl_surface* surface, int32_t id, int x, int y, uint32_t timeMs) {
  if (surface != surface_ || down_)
    return;  // one finger is the stylus; the others are ignored
  // Set before Press, so that the press is known as a touch by the time the stylus callback runs.
  touchId_ = id;
  Press(x, y, timeMs);
}

void PanelInput::TouchMotion(int32_t id, int x, int y) {
  if (id != touchId_ || !down_)
    return;
  x_ = x;
  y_ = y;
  stylus_(WM_MOUSEMOVE, x, y);
}

void PanelInput::TouchUp(int32_t id) {
  if (id != touchId_)
    return;
  Lift(x_, y_);
}

void PanelInput::TouchCancel() {
  // A cancelled touch still sends WM_LBUTTONUP, so the receiver is not left with a button held
  // down.
  if (touchId_ >= 0 && down_)
    Lift(x_, y_);
  touchId_ = -1;
}

void PanelInput::Press(int x, int y, uint32_t timeMs) {
  // After a double the next press starts afresh: presses at 1000, 1200, 1400 and 1600 ms on one
  // spot give down, double, down, double. The unsigned difference stays right when the millisecond
  // clock wraps: 100 after 4294967200 is 196 ms.
  bool twice = !lastWasDouble_ && timeMs - lastPressMs_ <= kDoubleTapMs &&
               std::abs(x - lastPressX_) <= kDoubleTapDistance &&
               std::abs(y - lastPressY_) <= kDoubleTapDistance;
  lastWasDouble_ = twice;
  lastPressMs_ = timeMs;
  lastPressX_ = x;
  lastPressY_ = y;
  down_ = true;
  x_ = x;
  y_ = y;
  stylus_(twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, x, y);
}

void PanelInput::Lift(int x, int y) {
  // The state is cleared before the callback, which therefore runs with no press open.
  down_ = false;
  touchId_ = -1;
  stylus_(WM_LBUTTONUP, x, y);
}
