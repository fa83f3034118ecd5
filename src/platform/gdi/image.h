#pragma once
// Picture decoding (BMP, JPEG, GIF, PNG) into display-compatible bitmaps, and PNG output.
// The decoder pulls its input through a read callback, so files and in-memory resources
// stream through the same path.
#include <cstddef>
#include <cstdint>

#include "platform/system/types.h"

namespace platform {

// Copies up to `capacity` bytes of the picture into `buffer`; returns the count, 0 at the end.
using ImageReadCallback = uint32_t (*)(void* user, uint8_t* buffer, uint32_t capacity);

struct ImageDecodeRequest {
  ImageReadCallback read = nullptr;
  void* user = nullptr;
  uint32_t bufferSize = 1024;  // bytes asked for per read
  int maxWidth = 10000;        // larger pictures are refused
  int maxHeight = 10000;
};

// Decodes the picture (the first frame of an animation) into a new 32-bit bitmap, with
// transparent parts laid over white. nullptr for anything that is not a whole, valid BMP,
// JPEG, GIF or PNG picture within the size limits; width and height get its size.
HBITMAP DecodeImage(const ImageDecodeRequest& request, int* width, int* height);

// The format the picture's first bytes name: "bmp", "png", "gif", "jpeg", or nullptr for
// any other. Qt's readers given a format load no image plugin but the one they need.
const char* ImageFormatOfBytes(const uint8_t* head, size_t size);

// A file opened for the decoder: existing regular files only, read-only.
struct ImageFile;
ImageFile* OpenImageFile(const WCHAR* path);
uint32_t ReadImageFile(void* file, uint8_t* buffer, uint32_t capacity);  // an ImageFile*
void CloseImageFile(ImageFile* file);

// Bytes in memory (a resource) for the decoder.
struct ImageBytes {
  const uint8_t* data;
  size_t size;
  size_t position = 0;
};
uint32_t ReadImageBytes(void* bytes, uint8_t* buffer, uint32_t capacity);  // an ImageBytes*

// Writes the bitmap as a PNG file, replacing the file only once the whole picture is
// written. False when the bitmap or the file cannot be used.
bool SaveBitmapPng(HBITMAP bitmap, const WCHAR* path);

}  // namespace platform
