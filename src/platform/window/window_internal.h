#pragma once
// State behind a window handle, shared by the window, timer and widget units.
#include <QImage>
#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window.h"

class QWidget;

namespace platform {

struct WindowClass {
  std::u16string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  int liveWindows = 0;
};

}  // namespace platform

struct HWND__ {
  platform::WindowClass* windowClass = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;
  std::vector<HWND> children;
  RECT rect{};  // in the parent's client coordinates, or on the screen for a top-level window
  bool visible = false;
  bool destroying = false;
  RECT update{};  // empty when the window is valid
  bool updateErase = false;
  int scale = 100;  // screen pixels per 100 units of the client area (SetWindowScale)
  // Pixels of `image` per 100 units: the scale times the pixel ratio of the widget's screen
  // (a high-density screen whose desktop doubles every size paints at twice the pixels).
  int imageScale = 100;
  QImage image;  // what the window shows; WM_PAINT draws into it (null before the first)
  HDC paintDC = nullptr;
  QPointer<QWidget> widget;  // none without a Qt application
};

namespace platform {

bool IsLiveWindow(HWND hwnd);
// The window's client origin on the screen.
POINT ClientOriginOnScreen(HWND hwnd);
// Units of a window's client area to its pixels, and the pixel size of its client area.
int UnitsToPixels(HWND hwnd, int units);
int PixelsToUnits(HWND hwnd, int pixels);
RECT PixelArea(HWND hwnd, const RECT& units);

// Widget side (window_widget.cpp); each does nothing without a Qt application.
void CreateWindowWidget(HWND hwnd);
void DestroyWindowWidget(HWND hwnd);
void SyncWidgetGeometry(HWND hwnd);
void SyncWidgetVisibility(HWND hwnd);
// Device pixels per screen pixel where the window's widget shows (1 without a widget).
double PixelRatioOf(HWND hwnd);
void ShowPaintedArea(HWND hwnd, const RECT& area);
void SchedulePendingPaints();
// How long the event loop holds pending paints, in whole milliseconds (0: paint now),
// `sinceNs` after the stylus last went down (`stylusDown`) or up; sinceNs < 0: it never has.
int PaintWaitMs(bool stylusDown, int64_t sinceNs);
// The window a widget shows, or nullptr for a widget that is not one of our windows.
HWND ShownWindowHandle(QWidget* widget);

// Stylus events read from the X server before Qt (window_xinput.cpp).
// Takes the left button's presses, moves and releases on our windows from Qt's X connection
// when the server has XI2; does nothing on other platforms or when installed already.
void InstallStylusEventFilter();
// Double clicks as Qt makes them: a second left press within the interval, the pointer never
// further than the distance (on either axis, logical pixels) from the first press between.
struct DoubleClickRules {
  int intervalMs = 400;
  int distance = 5;
};
struct DoubleClickState {
  bool armed = false;  // the last press may begin a double click
  uint32_t time = 0;   // the X server's milliseconds
  double x = 0, y = 0;
};
// A left press: whether it is the second of a double click.
bool PressMakesDoubleClick(DoubleClickState& state, uint32_t time, double x, double y,
                           const DoubleClickRules& rules);
void PointerMoved(DoubleClickState& state, double x, double y, const DoubleClickRules& rules);
// A shown top-level window of ours and whether a modal window blocks it
// (window_xinput_overlay.cpp): while it is shown and not blocked, its stylus input is read from an
// X connection of our own.
void StylusWindowShown(QWidget* window);
void StylusWindowBlocked(QWidget* window, bool blocked);
void StylusWindowPainted();

// Timer side (window_timer.cpp).
void KillWindowTimers(HWND hwnd);
void ForgetCapture(HWND hwnd);

// Gives the window its image (white, of its client size) if it has none yet.
void EnsureWindowImage(HWND hwnd);

// Paint device contexts over a window's image (window_paint.cpp).
HDC AcquirePaintDC(HWND hwnd);
void ReleasePaintDC(HWND hwnd);

}  // namespace platform
