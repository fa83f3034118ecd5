// Uncompressed BMP files read field by field into a 32-bit bitmap.
#include "platform/gdi/bmp_decode.h"

#include "platform/gdi/gdi_internal.h"

namespace platform {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kNoCompression = 0;  // BI_RGB

// Assembles little-endian bytes one at a time, so the file data needs no alignment.
uint16_t Read16(const uint8_t* at) {
  return uint16_t(at[0] | (at[1] << 8));
}

uint32_t Read32(const uint8_t* at) {
  return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) |
         (uint32_t(at[3]) << 24);
}

// Filled by ReadLayout, which returns true only when the palette and all rows lie inside the file;
// PixelAt and PaletteColour rely on that for their reads.
struct BmpLayout {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bitsPixel = 0;
  size_t pixelsAt = 0;
  size_t stride = 0;
  size_t paletteAt = 0;
  uint32_t paletteSize = 0;
};

// The picture's layout, or false when the headers describe none this decoder reads whole.
bool ReadLayout(const uint8_t* data, size_t size, int maxWidth, int maxHeight, BmpLayout* out) {
  // These 54 bytes cover every fixed offset read below, the last being 46 to 49, and keep size -
  // kFileHeaderSize from wrapping.
  if (size < kFileHeaderSize + kInfoHeaderSize || data[0] != 'B' || data[1] != 'M')
    return false;
  const uint32_t headerSize = Read32(data + 14);
  const int32_t width = int32_t(Read32(data + 18));
  const int32_t height = int32_t(Read32(data + 22));
  const uint16_t planes = Read16(data + 26);
  const uint16_t bits = Read16(data + 28);
  const uint32_t compression = Read32(data + 30);
  const uint32_t coloursUsed = Read32(data + 46);
  if (headerSize < kInfoHeaderSize || headerSize > size - kFileHeaderSize || planes != 1 ||
      compression != kNoCompression)
    return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return false;
  // The most negative height has no positive counterpart.
  if (width < 1 || width > maxWidth || height == 0 || height == INT32_MIN ||
      (height < 0 ? -height : height) > maxHeight)
    return false;
  out->width = width;
  out->height = height < 0 ? -height : height;
  out->topDown = height < 0;
  out->bitsPixel = bits;
  // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so
  // 12 bytes for 9 of colour.
  out->stride = (size_t(width) * bits + 31) / 32 * 4;
  out->pixelsAt = Read32(data + 10);
  out->paletteAt = kFileHeaderSize + headerSize;
  if (bits <= 8) {
    const uint32_t most = 1u << bits;
    // A count of 0 means the full table, 16 entries at 4 bits; a larger count is cut to that,
    // since no index can go beyond it.
    out->paletteSize = coloursUsed == 0 || coloursUsed > most ? most : coloursUsed;
    if (out->paletteAt + size_t(out->paletteSize) * 4 > size)
      return false;
  }
  // Testing pixelsAt <= size first keeps the subtraction from wrapping; the rows must fit in what
  // remains.
  return out->pixelsAt >= out->paletteAt && out->pixelsAt <= size &&
         out->stride * size_t(out->height) <= size - out->pixelsAt;
}

uint32_t PaletteColour(const uint8_t* data, const BmpLayout& layout, uint32_t index) {
  if (index >= layout.paletteSize)
    return 0xFF000000u;
  const uint8_t* entry = data + layout.paletteAt + size_t(index) * 4;
  return 0xFF000000u | (uint32_t(entry[2]) << 16) | (uint32_t(entry[1]) << 8) | entry[0];
}

// Within a byte the leftmost pixel is in the highest bits. At 1 bit, x = 10 reads row[1] shifted
// right by 5; at 4 bits, x = 3 reads the low half of row[1].
uint32_t PixelAt(const uint8_t* data, const BmpLayout& layout, const uint8_t* row, int x) {
  switch (layout.bitsPixel) {
    case 1:
      return PaletteColour(data, layout, (row[x / 8] >> (7 - x % 8)) & 1u);
    case 4:
      return PaletteColour(data, layout, (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xFu);
    case 8:
      return PaletteColour(data, layout, row[x]);
    default: {
      const uint8_t* p = row + size_t(x) * size_t(layout.bitsPixel / 8);
      return 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
  }
}

}  // namespace

HBITMAP DecodeUncompressedBmp(const uint8_t* data, size_t size, int maxWidth, int maxHeight,
                              int* width, int* height) {
  BmpLayout layout;
  if (data == nullptr || !ReadLayout(data, size, maxWidth, maxHeight, &layout))
    return nullptr;
  gdi::Bitmap* bitmap = gdi::NewBitmap(layout.width, layout.height, 32, false);
  if (bitmap == nullptr)
    return nullptr;
  for (int y = 0; y < layout.height; ++y) {
    // In a bottom-up file of 3 rows, row 0 of the picture is stored row 2.
    const int stored = layout.topDown ? y : layout.height - 1 - y;
    const uint8_t* row = data + layout.pixelsAt + size_t(stored) * layout.stride;
    auto* out = reinterpret_cast<uint32_t*>(bitmap->Row(y));
    for (int x = 0; x < layout.width; ++x)
      out[x] = PixelAt(data, layout, row, x);
  }
  // The sizes are written only on success; a failed decode leaves the caller's values untouched.
  if (width != nullptr)
    *width = layout.width;
  if (height != nullptr)
    *height = layout.height;
  return bitmap;
}

}  // namespace platform
