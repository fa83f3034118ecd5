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
// With a scale (hundredths, 10 to 2000) callers draw in units of scale/100 pixels: a
// `unitWidth` x `unitHeight` area (0: the target's size divided by the scale); bitmaps
// and device contexts made compatible with it share the scale.
HDC CreateImageDC(QImage* target, int scale = 100, int unitWidth = 0, int unitHeight = 0);

// A new 32-bit bitmap holding a copy of `image`, or nullptr.
HBITMAP CreateBitmapFromImage(const QImage& image);

// The picture of a bitmap, top row first (a copy), or a null image.
QImage ImageFromBitmap(HBITMAP bitmap);

}  // namespace platform
