#pragma once
// The 40 key icons, in the order of the key symbol table.
#include <cstdint>

#include "picture_canvas.h"

namespace pictures {

constexpr int kIconCount = 40;

// Draws icon `index` into the cell of size s at (x, 0): background filled, glyph, then a
// one-pixel frame in the glyph colour (pixel (1, 1) keeps the background).
void DrawIconCell(Canvas& canvas, int index, int x, int s, uint32_t glyph, uint32_t background);

}  // namespace pictures
