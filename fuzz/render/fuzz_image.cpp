// Decodes fuzzer input as a skin file through LoadImageFile, the path painting uses.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gdi/gdi.h"
#include "render/skin.h"

namespace {

// The file is created once per process and every input overwrites it. Only its name is needed, so
// the descriptor from mkstemp is closed at once.
const std::u16string& InputPath() {
  static const std::u16string path = [] {
    char name[] = "/tmp/fuzz_render_image_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0)
      close(fd);
    std::u16string wide;
    for (const char* p = name; *p != 0; ++p)
      wide.push_back(char16_t(*p));
    return wide;
  }();
  return path;
}

// Cuts each unit to one char, which loses nothing here because InputPath widened the path from
// single chars.
std::string Narrow(const std::u16string& wide) {
  return std::string(wide.begin(), wide.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string& path = InputPath();
  FILE* file = std::fopen(Narrow(path).c_str(), "wb");
  if (file == nullptr)
    return 0;
  std::fwrite(data, 1, size, file);
  // Closing flushes the buffered bytes, so it must come before LoadImageFile opens the path.
  std::fclose(file);
  HBITMAP bitmap = LoadImageFile(path.c_str());
  if (bitmap != nullptr) {
    // Starts zeroed, so a GetObjectW call that fills in nothing fails the size check below.
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    if (info.bmWidth <= 0 || info.bmHeight <= 0 || info.bmWidth > 10000 || info.bmHeight > 10000) {
      std::abort();
    }
    DeleteObject(bitmap);
  }
  return 0;
}
