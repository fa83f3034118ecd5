// The device context a window paints into: one over the window's image per BeginPaint.
#include "platform/gdi.h"
#include "platform/gdi_qt.h"
#include "platform/window_internal.h"

namespace platform {

HDC AcquirePaintDC(HWND hwnd) {
  ReleasePaintDC(hwnd);
  EnsureWindowImage(hwnd);
  hwnd->paintDC = CreateImageDC(&hwnd->image);
  return hwnd->paintDC;
}

void ReleasePaintDC(HWND hwnd) {
  if (hwnd->paintDC == nullptr)
    return;
  DeleteDC(hwnd->paintDC);
  hwnd->paintDC = nullptr;
}

}  // namespace platform
