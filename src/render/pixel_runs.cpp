// Runs of equal pixels for the built-in pictures, and the bitmap made from them.
#include "render/pixel_runs.h"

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
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) {
    if (bitmap != nullptr)
      DeleteObject(bitmap);
    return nullptr;
  }
  auto* out = static_cast<uint32_t*>(bits);
  const size_t total = size_t(w) * size_t(h);
  size_t filled = 0;
  size_t at = kPixelRunsHeader;
  for (; at + 4 <= size && filled < total; at += 4) {
    const size_t run = data[at];
    if (run == 0 || filled + run > total)
      break;
    const uint32_t colour =
        0xFF000000u | (uint32_t(data[at + 3]) << 16) | (uint32_t(data[at + 2]) << 8) | data[at + 1];
    for (size_t i = 0; i < run; ++i)
      out[filled + i] = colour;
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
