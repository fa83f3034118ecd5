// The left button's press, moves and release on our windows, read from the X server's XI2
// pointer events on Qt's own connection and delivered to the stylus path before Qt handles
// them: Qt's way (reader thread, main thread, queued delivery, a user-time property written
// on every press) costs a few hundred microseconds of every tap. Whatever this does not fully
// handle goes on to Qt untouched.
#include "platform/window/window_xinput.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>
// The XKB header names a member `explicit`, a keyword in C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/window/window_internal.h"

namespace platform {

bool PressMakesDoubleClick(DoubleClickState& state, uint32_t time, double x, double y,
                           const DoubleClickRules& rules) {
  PointerMoved(state, x, y, rules);
  // Server times are milliseconds that wrap around: the difference is taken unsigned.
  const bool twice = state.armed && uint32_t(time - state.time) < uint32_t(rules.intervalMs);
  state.armed = !twice;  // the press after a double click begins afresh
  state.time = time;
  state.x = x;
  state.y = y;
  return twice;
}

void PointerMoved(DoubleClickState& state, double x, double y, const DoubleClickRules& rules) {
  if (std::abs(x - state.x) > rules.distance || std::abs(y - state.y) > rules.distance)
    state.armed = false;
}

namespace {

double FromFixed(xcb_input_fp1616_t value) {
  return value / 65536.0;
}

class StylusEventFilter final : public QAbstractNativeEventFilter {
 public:
  StylusEventFilter(xcb_connection_t* connection, uint8_t opcode)
      : connection_(connection), opcode_(opcode) {
    AskForDevices();
  }

  uint8_t Opcode() const { return opcode_; }

  // A pointer event on one of our windows, reported to `window` (Qt's X window of it);
  // `qtDecidesModality`: left to Qt while a modal window is open.
  bool Pointer(const xcb_input_button_press_event_t& e, bool qtDecidesModality) {
    // The master pointer's events only: the server sends a device's own as well where Qt
    // asks for them (tablets, scrolling), and those are Qt's whatever the device.
    if (KindOf(e.deviceid) != DeviceKind::kMasterPointer)
      return false;
    QWidget* window = Target(e, qtDecidesModality);
    const double ratio = window != nullptr ? std::max(1.0, window->devicePixelRatioF()) : 1.0;
    const double rootX = FromFixed(e.root_x) / ratio, rootY = FromFixed(e.root_y) / ratio;
    const QPointF at(FromFixed(e.event_x) / ratio, FromFixed(e.event_y) / ratio);
    // While the button is down, the widget that took the press has every move and the
    // release, wherever the pointer is (the server's grab reports them to the same window).
    const bool holding = window != nullptr && heldWindow_ == e.event && !held_.isNull() &&
                         ShownWindowHandle(held_) != nullptr;
    if (e.event_type == XCB_INPUT_MOTION) {
      if (window != nullptr && clicks_.armed)  // the style's rules only where they count
        PointerMoved(clicks_, rootX, rootY, Rules());
      if (!holding)
        return false;  // moves without a press we took: Qt's, as before
      if (rootX == lastX_ && rootY == lastY_)
        return true;  // a valuator changed, not the position: no move
      lastX_ = rootX;
      lastY_ = rootY;
      Deliver(window, WM_MOUSEMOVE, at);
      return true;
    }
    if (e.detail != 1) {
      if (e.event_type == XCB_INPUT_BUTTON_PRESS)
        clicks_.armed = false;  // another button between two clicks: no double click
      return false;
    }
    if (e.event_type == XCB_INPUT_BUTTON_RELEASE) {
      if (holding)
        Deliver(window, WM_LBUTTONUP, at);
      heldWindow_ = 0;
      held_ = nullptr;
      return holding;
    }
    // The press goes to the widget under the pointer, as Qt picks it.
    QWidget* receiver = window != nullptr ? window->childAt(at.toPoint()) : nullptr;
    if (receiver == nullptr)
      receiver = window;
    if (receiver == nullptr || ShownWindowHandle(receiver) == nullptr || !receiver->isEnabled()) {
      clicks_.armed = false;
      heldWindow_ = 0;
      held_ = nullptr;
      return false;
    }
    heldWindow_ = e.event;
    held_ = receiver;
    lastX_ = rootX;
    lastY_ = rootY;
    const bool twice = PressMakesDoubleClick(clicks_, e.time, rootX, rootY, Rules());
    Deliver(window, twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, at);
    return true;
  }

  // Whether every pointer moves relatively (no touch screen, tablet or pen is there).
  bool EveryPointerIsPlain() {
    ReadAskedDevices();
    return touchOrTablet_.empty();
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t")
      return false;
    auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_GE_GENERIC)
      return false;
    auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
    if (generic->extension != opcode_)
      return false;
    switch (generic->event_type) {
      case XCB_INPUT_BUTTON_PRESS:
      case XCB_INPUT_BUTTON_RELEASE:
      case XCB_INPUT_MOTION:
        return Pointer(*static_cast<const xcb_input_button_press_event_t*>(message), true);
      case XCB_INPUT_HIERARCHY:
      case XCB_INPUT_DEVICE_CHANGED:
        AskForDevices();  // a device came, went or changed its classes
        StylusDevicesChanged();
        return false;
      default:
        return false;
    }
  }

 private:
  // The window of ours an event is reported to, when this filter may take it: a plain
  // pointer's event, with nothing in the way that Qt would handle differently.
  QWidget* Target(const xcb_input_button_press_event_t& e, bool qtDecidesModality) {
    if ((e.flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED) != 0)
      return nullptr;  // a touch's emulated pointer: Qt's touch handling has it
    if (e.sourceid != e.deviceid && KindOf(e.sourceid) != DeviceKind::kPlainPointer)
      return nullptr;  // a tablet's, or a touch screen's
    // While a modal window or a popup is open, Qt decides which windows are blocked and
    // which clicks close the popup (the overlay of a blocked window is unmapped).
    if ((qtDecidesModality && QGuiApplication::modalWindow() != nullptr) ||
        QApplication::activePopupWidget() != nullptr)
      return nullptr;
    QWidget* widget = QWidget::find(e.event);
    if (widget == nullptr || ShownWindowHandle(widget) == nullptr || !widget->isVisible())
      return nullptr;
    return widget;
  }

  // Delivers to the widget that took the press, at `at` in `window`'s logical pixels.
  void Deliver(QWidget* window, UINT message, const QPointF& at) {
    const QPoint p = (held_ == window ? at : held_->mapFrom(window, at)).toPoint();
    DeliverStylusPixels(ShownWindowHandle(held_), message, p.x(), p.y());
  }

  static DoubleClickRules Rules() {
    const QStyleHints* hints = QGuiApplication::styleHints();
    return DoubleClickRules{hints->mouseDoubleClickInterval(), hints->mouseDoubleClickDistance()};
  }

  // Plain pointers move relatively only (a mouse, a touchpad, the XTest pointer); absolute
  // devices (tablets, touch screens, pens) stay with Qt, which treats them as tablets or touch.
  enum class DeviceKind { kOther, kMasterPointer, kPlainPointer };

  void ReadAskedDevices() {
    if (asked_) {
      asked_ = false;
      kinds_.clear();
      touchOrTablet_.clear();
      ReadDevices(xcb_wait_for_reply(connection_, pending_, nullptr));
    }
  }

  DeviceKind KindOf(xcb_input_device_id_t device) {
    ReadAskedDevices();
    auto known = kinds_.find(device);
    if (known != kinds_.end())
      return known->second;
    ReadDevices(xcb_wait_for_reply(connection_, QueryDevices(device), nullptr));
    known = kinds_.find(device);
    return known != kinds_.end() ? known->second : DeviceKind::kOther;
  }

  // Sent now, read at the next pointer event: by then the answer has long arrived.
  void AskForDevices() {
    if (asked_)
      free(xcb_wait_for_reply(connection_, pending_, nullptr));
    pending_ = QueryDevices(XCB_INPUT_DEVICE_ALL);
    asked_ = true;
    xcb_flush(connection_);
  }

  // An XIQueryDevice request; its sequence number.
  unsigned QueryDevices(uint16_t device) {
    uint8_t request[8] = {};  // the header, the device, 2 unused
    std::memcpy(request + 4, &device, sizeof device);
    return SendExtensionRequest(connection_, opcode_, XCB_INPUT_XI_QUERY_DEVICE, request,
                                sizeof request, true);
  }

  // The devices of an XIQueryDevice reply: each a fixed part, its name padded to 4 bytes,
  // then its classes, each as long as its length (in 4-byte units) says.
  void ReadDevices(void* answer) {
    if (answer == nullptr)
      return;
    const auto* reply = static_cast<const xcb_input_xi_query_device_reply_t*>(answer);
    const auto* bytes = static_cast<const uint8_t*>(answer);
    const size_t size = sizeof *reply + size_t(reply->length) * 4;
    size_t at = sizeof *reply;
    for (int n = 0; n < reply->num_infos; ++n) {
      xcb_input_xi_device_info_t info;
      if (size - at < sizeof info)
        break;
      std::memcpy(&info, bytes + at, sizeof info);
      at += sizeof info + (size_t(info.name_len) + 3) / 4 * 4;
      bool plain = info.type == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER;
      for (int k = 0; k < info.num_classes && at <= size; ++k) {
        xcb_input_device_class_t header;
        if (size - at < sizeof header)
          break;
        std::memcpy(&header, bytes + at, sizeof header);
        if (header.type == XCB_INPUT_DEVICE_CLASS_TYPE_TOUCH)
          plain = false;
        xcb_input_valuator_class_t valuator;
        if (header.type == XCB_INPUT_DEVICE_CLASS_TYPE_VALUATOR && size - at >= sizeof valuator) {
          std::memcpy(&valuator, bytes + at, sizeof valuator);
          if (valuator.mode == XCB_INPUT_VALUATOR_MODE_ABSOLUTE)
            plain = false;
        }
        at += std::max<size_t>(1, header.len) * 4;
      }
      if (at > size)
        break;
      if (info.type == XCB_INPUT_DEVICE_TYPE_MASTER_POINTER) {
        kinds_[info.deviceid] = DeviceKind::kMasterPointer;
        continue;
      }
      kinds_[info.deviceid] = plain ? DeviceKind::kPlainPointer : DeviceKind::kOther;
      if (!plain && info.type == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER)
        touchOrTablet_.insert(info.deviceid);
      else
        touchOrTablet_.erase(info.deviceid);
    }
    free(answer);
  }

  xcb_connection_t* connection_;
  uint8_t opcode_;
  std::unordered_map<xcb_input_device_id_t, DeviceKind> kinds_;
  std::unordered_set<xcb_input_device_id_t> touchOrTablet_;  // pointers moving absolutely
  unsigned pending_ = 0;  // the sequence number of the devices asked for
  bool asked_ = false;
  // The X window and the widget of the left press we took, while the button is down.
  xcb_window_t heldWindow_ = 0;
  QPointer<QWidget> held_;
  double lastX_ = 0, lastY_ = 0;  // where the pointer was last delivered, on the screen
  DoubleClickState clicks_;
};

StylusEventFilter* filter = nullptr;

// Qt asks the server for every change of the keyboard's state, the pointer's buttons among
// them, and reads only the modifiers and groups: each press and release would wake its
// reader thread (ahead of the press itself) for nothing. The rest of its choice is kept.
void SparePointerButtonStates(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection, &xcb_xkb_id);
  if (xkb == nullptr || !xkb->present)
    return;
  xcb_xkb_select_events_details_t details{};
  details.affectState = XCB_XKB_STATE_PART_POINTER_BUTTONS;
  details.stateDetails = 0;
  xcb_xkb_select_events_aux(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0,
                            0, 0, 0, &details);
}

// The XInput extension's major opcode on `connection`, 0 when there is none.
uint8_t XInputOpcode(xcb_connection_t* connection) {
  const char name[] = "XInputExtension";
  xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
      connection, xcb_query_extension(connection, sizeof name - 1, name), nullptr);
  const uint8_t opcode = reply != nullptr && reply->present ? reply->major_opcode : 0;
  free(reply);
  return opcode;
}

}  // namespace

bool StylusFilterInstalled() {
  return filter != nullptr;
}

uint8_t StylusXInputOpcode() {
  return filter != nullptr ? filter->Opcode() : 0;
}

bool TakeStylusEvent(const xcb_input_button_press_event_t& event) {
  return filter != nullptr && filter->Pointer(event, false);
}

bool EveryPointerIsPlain() {
  return filter != nullptr && filter->EveryPointerIsPlain();
}

void InstallStylusEventFilter() {
  if (filter != nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
    return;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr)
    return;
  const uint8_t opcode = XInputOpcode(connection);
  if (opcode == 0)
    return;  // Qt reads core pointer events: it delivers them as before
  SparePointerButtonStates(connection);
  filter = new StylusEventFilter(connection, opcode);
  qApp->installNativeEventFilter(filter);
  QObject::connect(qApp, &QObject::destroyed, [] {
    delete filter;
    filter = nullptr;
  });
}

}  // namespace platform
