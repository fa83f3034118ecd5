#pragma once
// The tray icon of a Wayland host: an item on the session bus that the desktop's tray (a
// StatusNotifierWatcher and the hosts that show its items, such as swaybar or waybar)
// displays. Qt's own tray icon needs a platform with a tray, and the host's windows live on
// the offscreen one. The item offers what the X11 tray icon does: activating it shows or hides
// the panel, and its menu holds "Show/Hide", "Options" and "Quit".
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "host/wayland/tray_menu.h"

class QDBusServiceWatcher;
class StatusItemObject;

class StatusNotifierItem {
 public:
  // Puts the item on the session bus and registers it with the watcher, now and whenever a
  // watcher starts later. nullptr with *error without a session bus.
  static std::unique_ptr<StatusNotifierItem> Start(const QImage& icon, const QString& title,
                                                   TrayCommands commands, std::string* error);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // The item's name on the bus ("org.kde.StatusNotifierItem-PID-1").
  const QString& ServiceName() const { return service_; }

 private:
  StatusNotifierItem() = default;
  void RegisterWithWatcher();

  QString service_;
  std::unique_ptr<StatusItemObject> item_;
  std::unique_ptr<TrayMenuObject> menu_;
  std::unique_ptr<QDBusServiceWatcher> watcher_;
};
