// The screen behind GetDC(nullptr): its pixels, read through Qt unless the host grabs them
// itself (HostServices::GrabScreen). On the offscreen platform the screen is composed from
// the shown top-level windows. The screen's size is GetSystemMetrics'.
#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdi_qt.h"
#include "platform/system/host_services.h"

namespace {

void CopyOut(const QImage& image, int width, int height, uint32_t* pixels) {
  std::memset(pixels, 0, size_t(width) * height * 4);
  const int rows = std::min(height, image.height());
  const int cols = std::min(width, image.width());
  for (int row = 0; row < rows; ++row) {
    const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(row));
    for (int col = 0; col < cols; ++col) {
      pixels[size_t(row) * width + col] = line[col] & 0xFFFFFF;
    }
  }
}

// The screen as the shown top-level windows make it up, on black: those that stay on top
// (the input panel) over the others (the text pad, dialogs). The offscreen platform has no
// screen of its own to read.
QImage ComposeShownWindows(int x, int y, int width, int height) {
  QImage canvas(width, height, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return canvas;
  }
  std::vector<QWidget*> shown;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && !widget->isMinimized() && widget->windowType() != Qt::Desktop) {
      shown.push_back(widget);
    }
  }
  std::stable_partition(shown.begin(), shown.end(), [](const QWidget* widget) {
    return !widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  });
  QPainter painter(&canvas);
  for (QWidget* widget : shown) {
    painter.drawPixmap(widget->geometry().topLeft() - QPoint(x, y), widget->grab());
  }
  return canvas;
}

bool GrabFromQt(int x, int y, int width, int height, uint32_t* pixels) {
  platform::EnsureGuiApplication();
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    CopyOut(ComposeShownWindows(x, y, width, height), width, height, pixels);
    return true;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return false;
  }
  const QImage image =
      screen->grabWindow(0, x, y, width, height).toImage().convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) {
    return false;
  }
  CopyOut(image, width, height, pixels);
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
