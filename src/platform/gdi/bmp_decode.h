#pragma once
// Uncompressed BMP files decoded straight into a bitmap, as the icon strips of the keyboard
// are stored: no image reader is made for them, so Qt looks through none of its image
// plugins at start.
#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi.h"

namespace platform {

// A new 32-bit bitmap from a whole BMP file with a 40-byte or longer info header, no
// compression (BI_RGB), 1, 4, 8, 24 or 32 bits a pixel (the fourth byte of a 32-bit pixel
// is not read), rows bottom-up or top-down, within maxWidth x maxHeight. nullptr for any
// other kind of file, a damaged one, or one that asks for more bytes than it holds; palette
// indexes past the palette give black. width and height get its size.
HBITMAP DecodeUncompressedBmp(const uint8_t* data, size_t size, int maxWidth, int maxHeight,
                              int* width, int* height);

}  // namespace platform
