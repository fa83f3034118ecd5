// The panel's picture and its pixel operations.
#include "canvas.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kRunsMagic[4] = {'T', 'P', 'X', '1'};
constexpr size_t kRunsHeader = 8;

// The part of a w x h copy from (sx, sy) to (dx, dy) that lies inside both pictures.
struct Span {
  int sx, sy, dx, dy, w, h;
};

bool Clip(const Canvas& source, const Canvas& target, Span& s) {
  // Skips whatever lies left of either picture. With sx = -3, dx = 2 and w = 10, left is 3, giving
  // sx = 0, dx = 5 and w = 7.
  const int left = std::max({0, -s.sx, -s.dx});
  const int top = std::max({0, -s.sy, -s.dy});
  s.sx += left;
  s.dx += left;
  s.w -= left;
  s.sy += top;
  s.dy += top;
  s.h -= top;
  // Uses the shifted starts; a start beyond the right edge makes the width negative, which the
  // final test rejects.
  s.w = std::min({s.w, source.width - s.sx, target.width - s.dx});
  s.h = std::min({s.h, source.height - s.sy, target.height - s.dy});
  return s.w > 0 && s.h > 0;
}

}  // namespace

Canvas::~Canvas() {
  if (image != nullptr)
    pixman_image_unref(image);
}

bool Canvas::Create(int w, int h) {
  if (image != nullptr) {
    // The old image points into pixels, so it goes before assign can move that storage.
    pixman_image_unref(image);
    image = nullptr;
  }
  width = w;
  height = h;
  pixels.assign(size_t(w) * size_t(h), 0);
  // Pixman borrows this buffer instead of copying it, so pixels must not be resized while image
  // lives. The stride is in bytes.
  image = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, pixels.data(), w * 4);
  return image != nullptr;
}

int64_t Canvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height)
    return -1;
  // Masking the unused top byte keeps colours non-negative, distinct from the -1 for outside.
  return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
}

// After the magic come width and height as little-endian 16-bit values, then four-byte runs:
// length, blue, green, red. Runs fill row by row and may cross row ends. A failure after Create
// leaves out resized and perhaps partly filled.
bool DecodeRuns(const uint8_t* data, size_t size, int largestSide, Canvas& out) {
  if (data == nullptr || size < kRunsHeader || std::memcmp(data, kRunsMagic, 4) != 0)
    return false;
  const int w = data[4] | (data[5] << 8);
  const int h = data[6] | (data[7] << 8);
  if (w < 1 || h < 1 || w > largestSide || h > largestSide || !out.Create(w, h))
    return false;
  const size_t total = size_t(w) * size_t(h);
  size_t filled = 0;
  size_t at = kRunsHeader;
  for (; at + 4 <= size && filled < total; at += 4) {
    const size_t run = data[at];
    // Stops before writing past the buffer: with 4 pixels in total, a run of 2 after one of 3 is
    // refused.
    if (run == 0 || filled + run > total)
      break;
    const uint32_t colour =
        (uint32_t(data[at + 3]) << 16) | (uint32_t(data[at + 2]) << 8) | data[at + 1];
    std::fill_n(out.pixels.begin() + std::ptrdiff_t(filled), run, colour);
    filled += run;
  }
  // Requires a full picture and no bytes left over.
  return filled == total && at == size;
}

void CopyArea(const Canvas& source, int sx, int sy, Canvas& target, int dx, int dy, int w, int h) {
  Span s{sx, sy, dx, dy, w, h};
  if (!Clip(source, target, s))
    return;
  pixman_image_composite32(PIXMAN_OP_SRC, source.image, nullptr, target.image, s.sx, s.sy, 0, 0,
                           s.dx, s.dy, s.w, s.h);
}

void InvertArea(Canvas& canvas, const RECT& r) {
  const int left = std::max(0, int(r.left));
  const int right = std::min(canvas.width, int(r.right));
  for (int y = std::max(0, int(r.top)); y < std::min(canvas.height, int(r.bottom)); ++y) {
    uint32_t* row = canvas.pixels.data() + size_t(y) * size_t(canvas.width);
    // Flips only the colour bits, so inverting the same area twice restores it.
    for (int x = left; x < right; ++x)
      row[x] ^= 0xFFFFFF;
  }
}

void CopyTransparent(const Canvas& source, int sx, int sy, Canvas& target, int dx, int dy, int w,
                     int h, uint32_t transparent) {
  Span s{sx, sy, dx, dy, w, h};
  if (!Clip(source, target, s))
    return;
  for (int y = 0; y < s.h; ++y) {
    const uint32_t* from = source.pixels.data() + size_t(s.sy + y) * size_t(source.width);
    uint32_t* to = target.pixels.data() + size_t(s.dy + y) * size_t(target.width);
    for (int x = 0; x < s.w; ++x) {
      // The top byte is dropped before comparing, so transparent must have a zero top byte to
      // match.
      const uint32_t colour = from[s.sx + x] & 0xFFFFFF;
      if (colour != transparent)
        to[s.dx + x] = colour;
    }
  }
}
