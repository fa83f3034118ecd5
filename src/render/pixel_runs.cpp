// Runs of equal pixels for the built-in pictures, and the bitmap made from them.
#include "render/pixel_runs.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi.h"

namespace render {
namespace {

// A BITMAPINFO with room for a whole colour table.
struct PaletteInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

uint32_t RunColour(const uint8_t* bgr) {
  return uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
}

// The distinct colours of a picture in the order they first appear, counted past 256
// without keeping more; found again by an open hash.
struct ColourTable {
  static constexpr int kSlots = 1024;
  uint32_t colours[256] = {};
  int count = 0;
  uint32_t slotColour[kSlots] = {};
  int16_t slotIndex[kSlots] = {};  // 0 = empty, else index + 1

  static size_t Slot(uint32_t rgb) { return (rgb * 2654435761u) >> 22; }
  int IndexOf(uint32_t rgb) const {
    for (size_t s = Slot(rgb);; s = (s + 1) % kSlots) {
      if (slotIndex[s] == 0)
        return -1;
      if (slotColour[s] == rgb)
        return slotIndex[s] - 1;
    }
  }
  void Add(uint32_t rgb) {
    if (count > 256)
      return;
    size_t s = Slot(rgb);
    for (; slotIndex[s] != 0; s = (s + 1) % kSlots) {
      if (slotColour[s] == rgb)
        return;
    }
    if (count < 256) {
      colours[count] = rgb;
      slotColour[s] = rgb;
      slotIndex[s] = int16_t(count + 1);
    }
    ++count;
  }
};

// Whether the runs after the header cover exactly `total` pixels, each run of 1 to 255;
// collects their colours.
bool ReadRuns(const uint8_t* data, size_t size, size_t total, ColourTable& table) {
  if ((size - kPixelRunsHeader) % 4 != 0)
    return false;
  size_t filled = 0;
  for (size_t at = kPixelRunsHeader; at < size; at += 4) {
    const size_t run = data[at];
    if (run == 0 || filled + run > total)
      return false;
    table.Add(RunColour(data + at + 1));
    filled += run;
  }
  return filled == total;
}

}  // namespace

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
  ColourTable table;
  if (!ReadRuns(data, size, size_t(w) * size_t(h), table))
    return nullptr;
  // Pictures of 256 colours or fewer (all the built-in ones but the larger calculator skin)
  // keep one byte a pixel; the rest three. Both are opaque: a fourth byte would hold nothing.
  const bool palette = table.count <= 256;
  PaletteInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = w;
  info.header.biHeight = -h;  // top-down, as the runs are
  info.header.biPlanes = 1;
  info.header.biBitCount = palette ? 8 : 24;
  info.header.biCompression = BI_RGB;
  if (palette) {
    info.header.biClrUsed = DWORD(table.count);
    for (int i = 0; i < table.count; ++i) {
      const uint32_t c = table.colours[i];
      info.colours[i] = RGBQUAD{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
    }
  }
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info),
                                    DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) {
    if (bitmap != nullptr)
      DeleteObject(bitmap);
    return nullptr;
  }
  const int bytesPixel = palette ? 1 : 3;
  // Rows of a section are padded to four bytes; runs go on across row ends.
  const size_t stride = (size_t(w) * size_t(bytesPixel) + 3) & ~size_t(3);
  auto* rowStart = static_cast<uint8_t*>(bits);
  uint8_t* pixel = rowStart;
  int x = 0;
  for (size_t at = kPixelRunsHeader; at < size; at += 4) {
    const uint8_t* colour = data + at + 1;  // blue, green, red: the pixel's bytes
    const uint8_t index = palette ? uint8_t(table.IndexOf(RunColour(colour))) : 0;
    for (size_t left = data[at]; left > 0;) {
      const size_t n = std::min(left, size_t(w - x));
      if (palette) {
        std::memset(pixel, index, n);
        pixel += n;
      } else {
        for (size_t i = 0; i < n; ++i, pixel += 3)
          std::memcpy(pixel, colour, 3);
      }
      left -= n;
      x += int(n);
      if (x == w) {
        x = 0;
        rowStart += stride;
        pixel = rowStart;
      }
    }
  }
  if (width != nullptr)
    *width = w;
  if (height != nullptr)
    *height = h;
  return bitmap;
}

}  // namespace render
