#pragma once
// The tray icon for a tray that may start after siphost: `create` is tried at once and, while
// no system tray is present, again as soon as one appears. Standard error hears once that
// there is none and which commands reach the host without it.
#include <functional>
#include <memory>

class QTimer;

// `create` makes and shows the icon; it is called only while a tray is available, at most
// once. The watch ends with the returned timer (nullptr when the icon is already made).
std::unique_ptr<QTimer> WatchForSystemTray(std::function<void()> create);
