// A tray that starts later: on X11 its manager announces the tray selection with a MANAGER
// message to the root window, which the watch waits for without waking; on other platforms the
// tray is looked for once a second.
#include "host/tray_watcher.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <string>

namespace {

constexpr int kTrayPollMs = 1000;

xcb_atom_t Atom(xcb_connection_t* connection, const std::string& name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
  xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(reply);
  return atom;
}

// Calls `create` once, from the event loop, when a tray is there.
class PollingWatch : public TrayWatch {
 public:
  explicit PollingWatch(std::function<void()> create) {
    timer_.setInterval(kTrayPollMs);
    QObject::connect(&timer_, &QTimer::timeout, [this, create] {
      if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
      timer_.stop();
      create();
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

class ManagerMessageWatch : public TrayWatch, public QAbstractNativeEventFilter {
 public:
  ManagerMessageWatch(xcb_connection_t* connection, std::function<void()> create)
      : create_(std::move(create)) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    manager_ = Atom(connection, "MANAGER");
    // Qt's xcb platform asks for the tray of the first screen as well.
    selection_ = Atom(connection, "_NET_SYSTEM_TRAY_S0");
    // Add structure events to what this client already hears from the root window.
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, screen->root), nullptr);
    uint32_t mask = attributes != nullptr ? attributes->your_event_mask : 0;
    free(attributes);
    mask |= XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    qApp->installNativeEventFilter(this);
  }
  ~ManagerMessageWatch() override { qApp->removeNativeEventFilter(this); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (done_ || type != "xcb_generic_event_t")
      return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
      return false;
    auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
    if (client->type != manager_ || client->data.data32[1] != selection_)
      return false;
    done_ = true;
    // Qt sees the new owner itself once this event is through.
    QTimer::singleShot(0, [create = create_] { create(); });
    return false;
  }

 private:
  std::function<void()> create_;
  xcb_atom_t manager_ = XCB_ATOM_NONE;
  xcb_atom_t selection_ = XCB_ATOM_NONE;
  bool done_ = false;
};

}  // namespace

std::unique_ptr<TrayWatch> WatchForSystemTray(std::function<void()> create) {
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    create();
    return nullptr;
  }
  std::fputs(
      "siphost: no system tray; siphost --toggle, siphost --options and siphost --quit "
      "do what its menu does (the icon appears once a tray starts)\n",
      stderr);
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 != nullptr && x11->connection() != nullptr)
    return std::make_unique<ManagerMessageWatch>(x11->connection(), std::move(create));
  return std::make_unique<PollingWatch>(std::move(create));
}
