// The left button on our top-level windows read on the main thread from an X connection of
// our own: an input-only window laid over each shown one takes the pointer's presses, moves
// and releases (the master pointer's, which go to the stylus path, and each device's own
// copies, which Qt would only have been woken for), so a tap reaches the stylus path as
// soon as the event loop wakes on that socket, without waiting for Qt's reader thread to
// pass the events on. Over the panel Qt so no longer sees hover moves, other buttons or the
// wheel; our windows did nothing with them. Where Qt has to decide, the overlay is not
// there and the pointer reaches Qt's window as before: while a modal window blocks ours,
// and while a touch screen, tablet or pen is plugged in (their pointer events are Qt's
// touch and tablet events). Native children Qt makes later lie above the overlay and keep
// Qt's path, with the event filter on Qt's connection.
#include <xcb/xcbext.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/window/window_internal.h"
#include "platform/window/window_xinput.h"

namespace platform {
namespace {

// An overlay is as large as a window may be: the server clips it to the window it lies on,
// so it covers the whole window whatever size the window takes later.
constexpr uint16_t kOverlaySide = 0x7FFF;

// XIQueryVersion for XI 2.2; its sequence number.
unsigned AskVersion(xcb_connection_t* connection, uint8_t opcode) {
  uint8_t request[8] = {};  // the header, the major and the minor version
  const uint16_t version[] = {2, 2};
  std::memcpy(request + 4, version, sizeof version);
  return SendExtensionRequest(connection, opcode, XCB_INPUT_XI_QUERY_VERSION, request,
                              sizeof request, true);
}

struct Overlay {
  QPointer<QWidget> widget;
  xcb_window_t parent = 0;  // Qt's X window of the widget
  xcb_window_t window = 0;  // ours, 0 while the connection is not open yet
  bool blocked = false;
  bool mapped = false;
};

class StylusOverlays {
 public:
  ~StylusOverlays() {
    delete notifier_;
    if (connection_ != nullptr)
      xcb_disconnect(connection_);
  }

  void Shown(QWidget* widget) {
    Overlay& overlay = Find(widget);
    const auto parent = xcb_window_t(widget->winId());
    if (overlay.parent != parent) {
      overlay.parent = parent;  // a new native window: the old overlay went with the old one
      overlay.window = 0;
      overlay.mapped = false;
    }
    if (connection_ == nullptr)
      return;  // opened after the first paint
    Update(overlay);
    xcb_flush(connection_);
  }

  // The connection is opened once the first paint is on its way, so that neither the start
  // nor the first paint waits for it; until then Qt's path delivers the stylus.
  void Painted() {
    if (connection_ == nullptr && !opening_ && !failed_ && !overlays_.empty()) {
      opening_ = true;
      QTimer::singleShot(0, qApp, [this] { Open(); });
    }
  }

  void Blocked(QWidget* widget, bool blocked) {
    Overlay& overlay = Find(widget);
    overlay.blocked = blocked;
    if (connection_ != nullptr) {
      Update(overlay);
      xcb_flush(connection_);
    }
  }

  void UpdateAll() {
    if (connection_ == nullptr)
      return;
    Forget();
    for (Overlay& overlay : overlays_)
      Update(overlay);
    xcb_flush(connection_);
  }

 private:
  Overlay& Find(QWidget* widget) {
    Forget();
    auto known = std::find_if(overlays_.begin(), overlays_.end(),
                              [widget](const Overlay& o) { return o.widget == widget; });
    if (known != overlays_.end())
      return *known;
    overlays_.push_back(Overlay{widget});
    return overlays_.back();
  }

  // Widgets that are gone took their native windows, and the overlays on them, along.
  void Forget() {
    overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(),
                                   [](const Overlay& o) { return o.widget.isNull(); }),
                    overlays_.end());
  }

  void Open() {
    opening_ = false;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const uint8_t opcode = xcb_connection_has_error(connection) ? 0 : StylusXInputOpcode();
    // The server reports XI2 events only to a client that has said which version it speaks.
    auto* version = opcode == 0
                        ? nullptr
                        : static_cast<xcb_input_xi_query_version_reply_t*>(xcb_wait_for_reply(
                              connection, AskVersion(connection, opcode), nullptr));
    const bool usable = version != nullptr && version->major_version >= 2;
    free(version);
    if (!usable) {
      xcb_disconnect(connection);
      failed_ = true;  // Qt's path goes on delivering the stylus
      return;
    }
    connection_ = connection;
    opcode_ = opcode;
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] { ReadEvents(); });
    UpdateAll();
  }

  // The overlay lies over the window while the stylus may come straight to us.
  void Update(Overlay& overlay) {
    if (overlay.widget.isNull() || overlay.parent == 0)
      return;
    const bool wanted = !overlay.blocked && EveryPointerIsPlain();
    if (wanted && overlay.window == 0)
      Create(overlay);
    if (overlay.window == 0 || wanted == overlay.mapped)
      return;
    if (wanted) {
      // Above any native child Qt made meanwhile, as when it was laid.
      const uint32_t above = XCB_STACK_MODE_ABOVE;
      xcb_configure_window(connection_, overlay.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
      xcb_map_window(connection_, overlay.window);
    } else {
      xcb_unmap_window(connection_, overlay.window);
    }
    overlay.mapped = wanted;
  }

  void Create(Overlay& overlay) {
    overlay.window = xcb_generate_id(connection_);
    xcb_create_window(connection_, 0, overlay.window, overlay.parent, 0, 0, kOverlaySide,
                      kOverlaySide, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    constexpr uint32_t kPointer = XCB_INPUT_XI_EVENT_MASK_BUTTON_PRESS |
                                  XCB_INPUT_XI_EVENT_MASK_BUTTON_RELEASE |
                                  XCB_INPUT_XI_EVENT_MASK_MOTION;
    // XISelectEvents: the header, the window, 2 masks, 2 unused; then each mask as its
    // device, its length (one 4-byte unit) and its bits.
    uint8_t request[12 + 2 * 8] = {};
    const uint16_t masks = 2;
    std::memcpy(request + 4, &overlay.window, 4);
    std::memcpy(request + 8, &masks, 2);
    const uint16_t devices[] = {XCB_INPUT_DEVICE_ALL_MASTER, XCB_INPUT_DEVICE_ALL};
    for (size_t i = 0; i < 2; ++i) {
      const uint16_t units = 1;
      std::memcpy(request + 12 + 8 * i, &devices[i], 2);
      std::memcpy(request + 14 + 8 * i, &units, 2);
      std::memcpy(request + 16 + 8 * i, &kPointer, 4);
    }
    SendExtensionRequest(connection_, opcode_, XCB_INPUT_XI_SELECT_EVENTS, request, sizeof request,
                         false);
  }

  void ReadEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      Handle(event);
      free(event);
    }
    if (xcb_connection_has_error(connection_))
      notifier_->setEnabled(false);  // the server is gone; so is Qt's path
  }

  void Handle(const xcb_generic_event_t* event) {
    // Errors (a window of Qt's destroyed before its overlay was laid on it) need nothing.
    if ((event->response_type & 0x7F) != XCB_GE_GENERIC)
      return;
    auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (generic->extension != opcode_ || (generic->event_type != XCB_INPUT_BUTTON_PRESS &&
                                          generic->event_type != XCB_INPUT_BUTTON_RELEASE &&
                                          generic->event_type != XCB_INPUT_MOTION))
      return;
    auto pointer = *reinterpret_cast<const xcb_input_button_press_event_t*>(event);
    auto overlay = std::find_if(overlays_.begin(), overlays_.end(), [&pointer](const Overlay& o) {
      return o.window == pointer.event && !o.widget.isNull();
    });
    if (overlay == overlays_.end())
      return;
    // The overlay lies at the window's origin: its coordinates are the window's.
    pointer.event = overlay->parent;
    TakeStylusEvent(pointer);
  }

  xcb_connection_t* connection_ = nullptr;
  uint8_t opcode_ = 0;
  QSocketNotifier* notifier_ = nullptr;
  bool opening_ = false;
  bool failed_ = false;
  std::vector<Overlay> overlays_;
};

StylusOverlays* overlays = nullptr;

StylusOverlays* Overlays() {
  if (overlays == nullptr && qApp != nullptr) {
    overlays = new StylusOverlays;
    QObject::connect(qApp, &QObject::destroyed, [] {
      delete overlays;
      overlays = nullptr;
    });
  }
  return overlays;
}

}  // namespace

void StylusWindowShown(QWidget* window) {
  if (!StylusFilterInstalled())
    return;  // not on X, or no XI2: Qt's path has the stylus
  if (StylusOverlays* all = Overlays(); all != nullptr && window->isWindow())
    all->Shown(window);
}

void StylusWindowBlocked(QWidget* window, bool blocked) {
  if (!StylusFilterInstalled())
    return;
  if (StylusOverlays* all = Overlays(); all != nullptr && window->isWindow())
    all->Blocked(window, blocked);
}

void StylusWindowPainted() {
  if (overlays != nullptr)
    overlays->Painted();
}

void StylusDevicesChanged() {
  // The devices' answer is read on the next turn of the event loop, when it has arrived.
  if (overlays != nullptr)
    QTimer::singleShot(0, qApp, [] {
      if (overlays != nullptr)
        overlays->UpdateAll();
    });
}

}  // namespace platform
