#pragma once
// Bridge between the graphics layer and Qt code of the platform (windows, image files).
// Not for engine code: it includes Qt.
#include <QImage>

#include "platform/system/types.h"

namespace platform {

// Makes sure a Qt GUI application exists (fonts and painting need one); creates one on
// the offscreen-capable default platform when the process has none.
void EnsureGuiApplication();

// A device context that draws straight into `target` (for example a window's backing
// store); `target` must outlive it and should be QImage::Format_RGB32. Free it with DeleteDC.
HDC CreateImageDC(QImage* target);

// A new 32-bit bitmap holding a copy of `image`, or nullptr.
HBITMAP CreateBitmapFromImage(const QImage& image);

// The picture of a bitmap, top row first (a copy), or a null image.
QImage ImageFromBitmap(HBITMAP bitmap);

}  // namespace platform
