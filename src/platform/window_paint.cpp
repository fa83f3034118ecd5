// The device context a window paints into: one over the window's image per BeginPaint.
#include "platform/gdi.h"
#include "platform/gdi_qt.h"
#include "platform/window_internal.h"

// Weak until the graphics unit is part of every build of this library.
HDC platform::CreateImageDC(QImage* target) __attribute__((weak));
BOOL DeleteDC(HDC hdc) __attribute__((weak));

namespace platform {

HDC AcquirePaintDC(HWND hwnd) {
  ReleasePaintDC(hwnd);
  if (&CreateImageDC != nullptr) hwnd->paintDC = CreateImageDC(&hwnd->image);
  return hwnd->paintDC;
}

void ReleasePaintDC(HWND hwnd) {
  if (hwnd->paintDC == nullptr) return;
  if (&DeleteDC != nullptr) DeleteDC(hwnd->paintDC);
  hwnd->paintDC = nullptr;
}

}  // namespace platform
