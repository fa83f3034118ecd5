// Decoding one picture, from a file, a "PIXELS" or a "PNG" resource, into a bitmap of its own.
#include <algorithm>

#include "common/wstring.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image.h"
#include "platform/system/resources.h"
#include "render/pixel_runs.h"
#include "render/skin.h"

namespace {

constexpr uint32_t kReadBufferSize = 1024;
constexpr int kLargestSide = 10000;

// The temporary object one picture is decoded through.
struct SkinImage {
  WString fileName;
  HMODULE resourceModule = nullptr;
  int resourceId = 0;
  int width = 0;
  int height = 0;
  HDC memoryDc = nullptr;
  HBITMAP decoded = nullptr;
  HGDIOBJ previous = nullptr;

  SkinImage() = default;
  SkinImage(const SkinImage&) = delete;
  SkinImage& operator=(const SkinImage&) = delete;
  ~SkinImage() {
    DropDecoded();
    if (memoryDc != nullptr) {
      DeleteDC(memoryDc);
    }
  }

  void DropDecoded() {
    if (decoded == nullptr) {
      return;
    }
    SelectObject(memoryDc, previous);
    DeleteObject(decoded);
    decoded = nullptr;
    previous = nullptr;
  }

  bool PrepareDc() {
    if (memoryDc == nullptr) {
      memoryDc = CreateCompatibleDC(nullptr);
    }
    return memoryDc != nullptr;
  }

  bool Decode(platform::ImageReadCallback read, void* user) {
    platform::ImageDecodeRequest request;
    request.read = read;
    request.user = user;
    request.bufferSize = kReadBufferSize;
    request.maxWidth = kLargestSide;
    request.maxHeight = kLargestSide;
    int w = 0;
    int h = 0;
    HBITMAP bitmap = platform::DecodeImage(request, &w, &h);
    return Adopt(bitmap, w, h);
  }

  // The built-in pictures come as pixel runs as well: no PNG to decode.
  bool UsePixelRuns(const unsigned char* runs, size_t size) {
    int w = 0;
    int h = 0;
    HBITMAP bitmap = render::DecodePixelRuns(runs, size, kLargestSide, &w, &h);
    return Adopt(bitmap, w, h);
  }

  // Selects a decoded picture into the memory DC as the current one.
  bool Adopt(HBITMAP bitmap, int w, int h) {
    if (bitmap == nullptr) {
      return false;
    }
    previous = SelectObject(memoryDc, bitmap);
    decoded = bitmap;
    width = w;
    height = h;
    return true;
  }

  bool DecodeFile(const char16_t* path) {
    if (decoded != nullptr && fileName.HasBuffer() && fileName.Equals(path)) {
      return true;
    }
    DropDecoded();
    if (!PrepareDc()) {
      return false;
    }
    platform::ImageFile* file = platform::OpenImageFile(path);
    if (file == nullptr) {
      return false;
    }
    const bool ok = Decode(platform::ReadImageFile, file);
    platform::CloseImageFile(file);
    if (!ok) {
      return false;
    }
    fileName = path;
    resourceModule = nullptr;
    resourceId = 0;
    return true;
  }

  bool DecodeResource(HMODULE module, int id) {
    if (decoded != nullptr && resourceModule == module && resourceId == id) {
      return true;
    }
    DropDecoded();
    if (!PrepareDc()) {
      return false;
    }
    size_t size = 0;
    const unsigned char* runs = FindResourceData(module, id, u"PIXELS", &size);
    if (runs != nullptr && UsePixelRuns(runs, size)) {
      fileName = WString();
      resourceModule = module;
      resourceId = id;
      return true;
    }
    const unsigned char* data = FindResourceData(module, id, u"PNG", &size);
    if (data == nullptr) {
      return false;
    }
    platform::ImageBytes bytes{data, size};
    if (!Decode(platform::ReadImageBytes, &bytes)) {
      return false;
    }
    fileName = WString();
    resourceModule = module;
    resourceId = id;
    return true;
  }

  // The decoded picture itself, out of the memory device context: every decoder gives an
  // opaque bitmap (transparent parts already laid over white; from pixel runs 8 bits a pixel
  // with a colour table, or 24 for more than 256 colours; 32 from the image decoders), so no
  // copy is needed.
  HBITMAP TakeDecoded() {
    HBITMAP bitmap = decoded;
    SelectObject(memoryDc, previous);
    decoded = nullptr;
    previous = nullptr;
    return bitmap;
  }
};

}  // namespace

HBITMAP LoadImageFile(const char16_t* path) {
  SkinImage image;
  return image.DecodeFile(path) ? image.TakeDecoded() : nullptr;
}

HBITMAP LoadImageResource(HMODULE module, int id) {
  SkinImage image;
  return image.DecodeResource(module, id) ? image.TakeDecoded() : nullptr;
}
