// The screen: its size and its pixels, read through Qt unless a test set its own grabber.
#include "platform/gdi/gdi_screen.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdi_qt.h"

namespace {

platform::ScreenGrabber grabberOverride = nullptr;

bool GrabFromQt(int x, int y, int width, int height, uint32_t* pixels) {
  platform::EnsureGuiApplication();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return false;
  }
  const QImage image =
      screen->grabWindow(0, x, y, width, height).toImage().convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) {
    return false;
  }
  std::memset(pixels, 0, size_t(width) * height * 4);
  const int rows = std::min(height, image.height());
  const int cols = std::min(width, image.width());
  for (int row = 0; row < rows; ++row) {
    const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(row));
    for (int col = 0; col < cols; ++col) {
      pixels[size_t(row) * width + col] = line[col] & 0xFFFFFF;
    }
  }
  return true;
}

}  // namespace

namespace platform {

void SetScreenGrabber(ScreenGrabber grabber) {
  grabberOverride = grabber;
}

}  // namespace platform

namespace gdi {

std::unique_ptr<Bitmap> GrabScreen(int x, int y, int width, int height) {
  std::unique_ptr<Bitmap> bitmap(NewBitmap(width, height, 32, false));
  if (!bitmap) {
    return nullptr;
  }
  std::vector<uint32_t> pixels(size_t(width) * height, 0);
  platform::ScreenGrabber grab = grabberOverride ? grabberOverride : GrabFromQt;
  if (!grab(x, y, width, height, pixels.data())) {
    return nullptr;
  }
  for (int row = 0; row < height; ++row) {
    auto* line = reinterpret_cast<uint32_t*>(bitmap->Row(row));
    for (int col = 0; col < width; ++col) {
      line[col] = 0xFF000000u | (pixels[size_t(row) * width + col] & 0xFFFFFF);
    }
  }
  return bitmap;
}

}  // namespace gdi
