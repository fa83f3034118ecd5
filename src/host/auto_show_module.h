#pragma once
// libtavorn-autoshow.so: auto-show (AutoShow over libatspi) in a library of its own beside the
// host library, which the host opens once the keyboard is on screen, so that it starts
// without libatspi and GObject and a session without an accessibility bus never loads them.
#include <functional>
#include <string>

class AutoShow;

inline constexpr char kAutoShowLibrary[] = "libtavorn-autoshow.so";
inline constexpr char kAutoShowStartEntry[] = "tavorn_auto_show_start";
inline constexpr char kAutoShowStopEntry[] = "tavorn_auto_show_stop";

// AutoShow::Start and the end of what it started, as the library exports them.
using AutoShowStartFunction = AutoShow* (*)(std::function<void()> show, std::function<void()> hide,
                                            std::string* why);
using AutoShowStopFunction = void (*)(AutoShow* autoShow);
