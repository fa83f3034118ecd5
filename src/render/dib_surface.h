#pragma once
// Off-screen surfaces with addressable pixels, and the 24-bit BMP files of screenshots.
#include <cstdint>

#include "platform/gdi/gdi.h"

// A 24-bit bottom-up device-independent bitmap whose width is rounded up to a multiple of 4,
// with a device context made on demand.
class DibSurface {
 public:
  DibSurface() = default;
  ~DibSurface();
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  // Replaces any previous bitmap; with copyScreen the screen's top-left width x height
  // pixels are copied in. True even when the bitmap could not be made (it is then none).
  bool Create(int32_t width, int32_t height, bool copyScreen);
  bool CaptureScreen();
  HDC AcquireDC(HDC compatible);
  void ReleaseSurfaceDC();
  void SaveToFile(const char16_t* path);

  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  uint8_t* pixels = nullptr;
  HBITMAP bitmap = nullptr;
  HDC deviceContext = nullptr;
  HGDIOBJ previousBitmap = nullptr;
};

// The creation header of a surface stride pixels wide (3780 pixels per metre).
BITMAPINFO MakeSurfaceInfo(int32_t stride, int32_t height);

// The info header that describes `bitmap` in a file; false when the bitmap's description
// cannot be read.
bool MakeBitmapHeader(HBITMAP bitmap, BITMAPINFOHEADER* header);

// Writes the BMP file: file header, info header and the pixel rows bottom row first. The
// file appears under `path` only once it is complete; a file that cannot be written is
// skipped silently and leaves any earlier file of that name as it was.
void WriteBmpFile(const char16_t* path, const BITMAPINFOHEADER& header, HDC source);
