// The device context a window paints into: one over the window's image per BeginPaint.
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_qt.h"
#include "platform/window/window_internal.h"

namespace platform {

HDC AcquirePaintDC(HWND hwnd) {
  ReleasePaintDC(hwnd);
  EnsureWindowImage(hwnd);
  hwnd->paintDC = CreateImageDC(&hwnd->image, hwnd->imageScale, hwnd->rect.right - hwnd->rect.left,
                                hwnd->rect.bottom - hwnd->rect.top);
  return hwnd->paintDC;
}

void ReleasePaintDC(HWND hwnd) {
  if (hwnd->paintDC == nullptr)
    return;
  DeleteDC(hwnd->paintDC);
  hwnd->paintDC = nullptr;
}

}  // namespace platform
