#pragma once
// The built-in pictures in the form the keyboard shows them without decoding a PNG: the
// build turns each picture into runs of equal pixels ("PIXELS" resources beside the "PNG"
// ones), which become a bitmap at start: one pass over the runs for their colours, one to
// write the pixels.
//
// Layout: "TPX1", width and height (16 bits each, little-endian), then runs of four bytes
// (count 1-255, blue, green, red) row by row from the top, covering every pixel exactly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/system/types.h"

namespace render {

constexpr char kPixelRunsMagic[4] = {'T', 'P', 'X', '1'};
constexpr size_t kPixelRunsHeader = 8;

// Runs for `pixels` (0x00RRGGBB, row by row from the top).
std::vector<uint8_t> EncodePixelRuns(const std::vector<uint32_t>& pixels, int width, int height);

// A new bitmap from the runs: 8 bits a pixel with a colour table when the picture has 256
// colours or fewer, else 24; nullptr when they are not a whole picture of at most
// `largestSide` pixels a side. width and height get its size.
HBITMAP DecodePixelRuns(const uint8_t* data, size_t size, int largestSide, int* width, int* height);

}  // namespace render
