#pragma once
// The tray icon for a tray that may start after siphost: `create` is tried at once and, while
// no system tray is present, again as soon as one appears. Standard error hears once that
// there is none and which commands reach the host without it.
#include <functional>
#include <memory>

class TrayWatch;

// `create` makes and shows the icon; it is called only while a tray is available, at most
// once. The watch ends with the returned object (nullptr when the icon is already made).
// On X11 the watch sleeps until a tray announces itself on the root window; elsewhere it
// looks once a second.
std::unique_ptr<TrayWatch> WatchForSystemTray(std::function<void()> create);

class TrayWatch {
 public:
  virtual ~TrayWatch() = default;
};
