// png-to-pixels IN.png OUT: writes the picture as runs of equal pixels (render/pixel_runs.h),
// the form the keyboard shows its built-in pictures from.
#include <QImage>
#include <cstdio>
#include <fstream>
#include <vector>

#include "render/pixel_runs.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: png-to-pixels IN.png OUT\n");
    return 2;
  }
  QImage image(QString::fromLocal8Bit(argv[1]));
  if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF) {
    std::fprintf(stderr, "png-to-pixels: cannot read %s\n", argv[1]);
    return 1;
  }
  // Transparent parts over white, as the keyboard's own decoder lays them.
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      QColor c = image.pixelColor(x, y);
      if (c.alpha() == 255) {
        flat.setPixel(x, y, c.rgb());
      } else if (c.alpha() > 0) {
        auto over = [&](int v) { return (v * c.alpha() + 255 * (255 - c.alpha()) + 127) / 255; };
        flat.setPixel(x, y, qRgb(over(c.red()), over(c.green()), over(c.blue())));
      }
    }
  }
  std::vector<uint32_t> pixels;
  pixels.reserve(size_t(flat.width()) * size_t(flat.height()));
  for (int y = 0; y < flat.height(); ++y) {
    for (int x = 0; x < flat.width(); ++x)
      pixels.push_back(flat.pixel(x, y) & 0xFFFFFF);
  }
  std::vector<uint8_t> runs = render::EncodePixelRuns(pixels, flat.width(), flat.height());
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(runs.data()), std::streamsize(runs.size()));
  if (!out) {
    std::fprintf(stderr, "png-to-pixels: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
