// Runs of equal pixels for the built-in pictures, and the bitmap made from them.
#include "render/pixel_runs.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi.h"

namespace render {

std::vector<uint8_t> EncodePixelRuns(const std::vector<uint32_t>& pixels, int width, int height) {
  std::vector<uint8_t> out(kPixelRunsMagic, kPixelRunsMagic + 4);
  for (int side : {width, height}) {
    out.push_back(uint8_t(side & 0xFF));
    out.push_back(uint8_t(side >> 8));
  }
  for (size_t i = 0; i < pixels.size();) {
    uint32_t colour = pixels[i];
    size_t run = 1;
    while (run < 255 && i + run < pixels.size() && pixels[i + run] == colour)
      ++run;
    out.push_back(uint8_t(run));
    out.push_back(uint8_t(colour & 0xFF));
    out.push_back(uint8_t((colour >> 8) & 0xFF));
    out.push_back(uint8_t((colour >> 16) & 0xFF));
    i += run;
  }
  return out;
}

HBITMAP DecodePixelRuns(const uint8_t* data, size_t size, int largestSide, int* width,
                        int* height) {
  if (data == nullptr || size < kPixelRunsHeader || std::memcmp(data, kPixelRunsMagic, 4) != 0)
    return nullptr;
  const int w = data[4] | (data[5] << 8);
  const int h = data[6] | (data[7] << 8);
  if (w < 1 || h < 1 || w > largestSide || h > largestSide)
    return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down, as the runs are
  info.bmiHeader.biPlanes = 1;
  // Three bytes a pixel: the pictures are opaque, so a fourth byte would hold nothing.
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) {
    if (bitmap != nullptr)
      DeleteObject(bitmap);
    return nullptr;
  }
  // Rows of a 24-bit section are padded to four bytes; runs go on across row ends.
  auto* out = static_cast<uint8_t*>(bits);
  const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  const size_t total = size_t(w) * size_t(h);
  size_t filled = 0;
  size_t at = kPixelRunsHeader;
  uint8_t* rowStart = out;
  uint8_t* pixel = out;
  int x = 0;
  for (; at + 4 <= size && filled < total; at += 4) {
    const size_t run = data[at];
    if (run == 0 || filled + run > total)
      break;
    const uint8_t* colour = data + at + 1;  // blue, green, red: the pixel's bytes
    for (size_t left = run; left > 0;) {
      const size_t n = std::min(left, size_t(w - x));
      for (size_t i = 0; i < n; ++i, pixel += 3)
        std::memcpy(pixel, colour, 3);
      left -= n;
      x += int(n);
      if (x == w) {
        x = 0;
        rowStart += stride;
        pixel = rowStart;
      }
    }
    filled += run;
  }
  if (filled != total || at != size) {
    DeleteObject(bitmap);
    return nullptr;
  }
  if (width != nullptr)
    *width = w;
  if (height != nullptr)
    *height = h;
  return bitmap;
}

}  // namespace render
