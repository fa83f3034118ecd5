// The screen: its size and its pixels, read through Qt unless the host grabs them itself.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdi_qt.h"
#include "platform/system/host_services.h"

namespace {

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

bool Grab(int x, int y, int width, int height, uint32_t* pixels) {
  if (platform::HostServices* host = platform::InstalledHostServices()) {
    if (std::optional<bool> grabbed = host->GrabScreen(x, y, width, height, pixels))
      return *grabbed;
  }
  return GrabFromQt(x, y, width, height, pixels);
}

}  // namespace

namespace gdi {

std::unique_ptr<Bitmap> GrabScreen(int x, int y, int width, int height) {
  std::unique_ptr<Bitmap> bitmap(NewBitmap(width, height, 32, false));
  if (!bitmap) {
    return nullptr;
  }
  std::vector<uint32_t> pixels(size_t(width) * height, 0);
  if (!Grab(x, y, width, height, pixels.data())) {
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
