#pragma once
// The panel's picture: 32-bit pixels (0x00RRGGBB) in a pixman image, with the few pixel
// operations key painting needs beside pixman's own compositing.
#include <pixman.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/rect.h"

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // row by row from the top, width pixels a row
  pixman_image_t* image = nullptr;

  Canvas() = default;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas();

  // Replaces any previous picture by one of width x height black pixels; false when pixman
  // cannot wrap it.
  bool Create(int w, int h);
  // The pixel, or -1 outside the picture.
  int64_t Pixel(int x, int y) const;
};

// A picture from runs of equal pixels ("TPX1": width and height as 16-bit little-endian
// numbers, then count-blue-green-red runs covering every pixel exactly); false when the
// runs are not a whole picture of at most `largestSide` pixels a side.
bool DecodeRuns(const uint8_t* data, size_t size, int largestSide, Canvas& out);

// Copies the part of `source` at (sx, sy) to (dx, dy) in `target`, w x h pixels, clipped
// to both pictures.
void CopyArea(const Canvas& source, int sx, int sy, Canvas& target, int dx, int dy, int w, int h);

// Inverts every colour inside `r`, clipped to the picture.
void InvertArea(Canvas& canvas, const RECT& r);

// Copies the pixels of `source` at (sx, sy), w x h, to (dx, dy) except those of colour
// `transparent`.
void CopyTransparent(const Canvas& source, int sx, int sy, Canvas& target, int dx, int dy, int w,
                     int h, uint32_t transparent);
