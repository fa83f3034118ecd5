// The system tray is looked for once a second until one owns the tray manager selection.
#include "host/tray_watcher.h"

#include <QSystemTrayIcon>
#include <QTimer>
#include <iostream>

namespace {
constexpr int kTrayPollMs = 1000;
}

std::unique_ptr<QTimer> WatchForSystemTray(std::function<void()> create) {
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    create();
    return nullptr;
  }
  std::cerr << "siphost: no system tray; siphost --toggle, siphost --options and siphost --quit "
               "do what its menu does (the icon appears once a tray starts)\n";
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(kTrayPollMs);
  QTimer* watch = timer.get();
  QObject::connect(watch, &QTimer::timeout, [watch, create] {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
      return;
    watch->stop();
    create();
  });
  timer->start();
  return timer;
}
