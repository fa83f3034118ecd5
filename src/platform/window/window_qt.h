#pragma once
// Access to the Qt side of windows, for the host and the dialogs (Qt code only).
#include <QImage>

#include "platform/window/window.h"

class QWidget;

namespace platform {

// The widget that shows `hwnd`, or nullptr (no such window, or no Qt application).
QWidget* WindowWidget(HWND hwnd);
// What the window shows, as last painted (a null image for no such window, or one that
// has never painted).
QImage WindowImage(HWND hwnd);

}  // namespace platform
