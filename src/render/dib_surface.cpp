// DibSurface and the screenshot file writer.
#include "render/dib_surface.h"

#include <cstring>
#include <vector>

#include "platform/desktop/metrics.h"
#include "platform/system/files.h"

namespace {

// Makes 24-bit bitmaps whose pixels can be addressed directly, fills them from the screen on
// request and writes them out as BMP files. A surface owns its bitmap and at most one device
// context, which stays cached between acquire and release; the bitmap is deleted only after that
// context has let go of it. Saving describes the bitmap in a header, blits it into a temporary
// bitmap of known layout and hands headers and rows to the file writer as one buffer.
constexpr LONG kPixelsPerMetre = 3780;
constexpr DWORD kFileHeaderSize = 14;

// Writes byte by byte, low byte first as BMP requires, so neither the host's byte order nor struct
// padding matters. The pointer is taken by reference and ends up past the value.
void PutWord(uint8_t*& out, uint16_t value) {
  *out++ = uint8_t(value);
  *out++ = uint8_t(value >> 8);
}

void PutDword(uint8_t*& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    *out++ = uint8_t(value >> (8 * i));
  }
}

void PutInfoHeader(uint8_t*& out, const BITMAPINFOHEADER& h) {
  PutDword(out, h.biSize);
  PutDword(out, uint32_t(h.biWidth));
  PutDword(out, uint32_t(h.biHeight));
  PutWord(out, h.biPlanes);
  PutWord(out, h.biBitCount);
  PutDword(out, h.biCompression);
  PutDword(out, h.biSizeImage);
  PutDword(out, uint32_t(h.biXPelsPerMeter));
  PutDword(out, uint32_t(h.biYPelsPerMeter));
  PutDword(out, h.biClrUsed);
  PutDword(out, h.biClrImportant);
}

}  // namespace

BITMAPINFO MakeSurfaceInfo(int32_t stride, int32_t height) {
  BITMAPINFO info{};
  BITMAPINFOHEADER& h = info.bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = stride;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  // A positive height makes the rows bottom-up, the same order a BMP file uses.
  h.biCompression = BI_RGB;
  h.biSizeImage = DWORD(stride) * DWORD(height) * 3;
  h.biXPelsPerMeter = kPixelsPerMetre;
  h.biYPelsPerMeter = kPixelsPerMetre;
  return info;
}

DibSurface::~DibSurface() {
  // The context goes first: GDI does not delete a bitmap that is still selected into one.
  ReleaseSurfaceDC();
  if (bitmap != nullptr) {
    DeleteObject(bitmap);
  }
}

bool DibSurface::Create(int32_t newWidth, int32_t newHeight, bool copyScreen) {
  // Without this, AcquireDC would go on returning the cached context with the old bitmap in it.
  ReleaseSurfaceDC();
  if (bitmap != nullptr) {
    DeleteObject(bitmap);
    bitmap = nullptr;
    pixels = nullptr;
  }
  width = newWidth;
  height = newHeight;
  // Rounds up to a multiple of 4, so a row of 3-byte pixels needs no padding: width 10 gives 13 /
  // 4 * 4 = 12 pixels, or 36 bytes.
  stride = (newWidth + 3) / 4 * 4;
  HDC screen = GetDC(nullptr);
  const BITMAPINFO info = MakeSurfaceInfo(stride, height);
  void* bits = nullptr;
  if (!copyScreen) {
    bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  } else {
    HDC memory = CreateCompatibleDC(screen);
    if (memory != nullptr) {
      bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      if (bitmap != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        // Copies width columns, not stride: the up to 3 extra columns on the right get no screen
        // pixels.
        BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
        // A bitmap can be in only one memory context at a time, so it is freed here for a later
        // AcquireDC.
        SelectObject(memory, old);
      }
      DeleteDC(memory);
    }
  }
  // The memory belongs to the bitmap and goes with it; null when no bitmap was made.
  pixels = static_cast<uint8_t*>(bits);
  ReleaseDC(nullptr, screen);
  return true;
}

bool DibSurface::CaptureScreen() {
  return Create(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), true);
}

// The surface keeps ownership of the context. While one is cached, `compatible` is ignored.
HDC DibSurface::AcquireDC(HDC compatible) {
  if (deviceContext != nullptr) {
    return deviceContext;
  }
  if (bitmap == nullptr) {
    return nullptr;
  }
  deviceContext = CreateCompatibleDC(compatible);
  if (deviceContext != nullptr) {
    previousBitmap = SelectObject(deviceContext, bitmap);
  }
  return deviceContext;
}

void DibSurface::ReleaseSurfaceDC() {
  if (deviceContext == nullptr) {
    return;
  }
  if (previousBitmap != nullptr) {
    SelectObject(deviceContext, previousBitmap);
    previousBitmap = nullptr;
  }
  DeleteDC(deviceContext);
  deviceContext = nullptr;
}

// The header is read from the bitmap, so the picture is stride pixels wide: a surface 10 wide is
// saved as 12. A context acquired earlier is no longer valid after a completed save.
void DibSurface::SaveToFile(const char16_t* path) {
  if (bitmap == nullptr) {
    return;
  }
  BITMAPINFOHEADER header{};
  if (!MakeBitmapHeader(bitmap, &header)) {
    return;
  }
  HDC source = AcquireDC(nullptr);
  if (source == nullptr) {
    return;
  }
  WriteBmpFile(path, header, source);
  ReleaseSurfaceDC();
}

bool MakeBitmapHeader(HBITMAP bitmap, BITMAPINFOHEADER* header) {
  BITMAP description{};
  if (header == nullptr || GetObjectW(bitmap, sizeof(description), &description) == 0) {
    return false;
  }
  *header = BITMAPINFOHEADER{};
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = description.bmWidth;
  header->biHeight = description.bmHeight;
  header->biPlanes = description.bmPlanes;
  header->biBitCount = 24;
  header->biCompression = BI_RGB;
  // Bytes per row rounded up to 4: width 10 has 240 bits, (240 + 31) / 32 = 8 units, so 32 bytes.
  header->biSizeImage =
      DWORD((description.bmWidth * 24 + 31) / 32) * 4 * DWORD(description.bmHeight);
  return true;
}

void WriteBmpFile(const char16_t* path, const BITMAPINFOHEADER& header, HDC source) {
  HDC screen = GetDC(nullptr);
  const BITMAPINFO info = MakeSurfaceInfo(header.biWidth, header.biHeight);
  void* bits = nullptr;
  // Blitting into a bitmap of its own gives 24-bit rows at a known address, whatever the source
  // context holds.
  HBITMAP copy = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = copy != nullptr ? CreateCompatibleDC(screen) : nullptr;
  if (memory != nullptr) {
    HGDIOBJ old = SelectObject(memory, copy);
    BitBlt(memory, 0, 0, header.biWidth, header.biHeight, source, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  ReleaseDC(nullptr, screen);
  if (copy == nullptr) {
    return;
  }
  // The colour table is never used: biClrUsed is 0 for 24-bit pictures.
  const DWORD offset = kFileHeaderSize + sizeof(BITMAPINFOHEADER);
  BITMAP description{};
  GetObjectW(copy, sizeof(description), &description);
  const DWORD available = DWORD(description.bmWidthBytes) * DWORD(description.bmHeight);
  // The smaller size wins, so the copy below never reads past the bitmap's rows even if the header
  // claims more.
  const DWORD imageSize = header.biSizeImage < available ? header.biSizeImage : available;
  std::vector<uint8_t> file(offset + imageSize);
  uint8_t* out = file.data();
  *out++ = 'B';
  *out++ = 'M';
  PutDword(out, offset + imageSize);
  PutWord(out, 0);
  PutWord(out, 0);
  PutDword(out, offset);
  // The header size and empty colour table must agree with `offset`: 14 + 40 puts the pixels at
  // byte 54.
  BITMAPINFOHEADER written = header;
  written.biSize = sizeof(BITMAPINFOHEADER);
  written.biClrUsed = 0;
  PutInfoHeader(out, written);
  std::memcpy(out, bits, imageSize);
  platform::WriteFileAtomic(path, file.data(), file.size());
  DeleteObject(copy);
}
