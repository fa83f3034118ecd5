/*
 * Allocates each string as one block of byte length, characters and NUL, and hands out a pointer
 * to the characters. Freeing and measuring step back over the header, so they accept only pointers
 * made here. A live count follows each allocation and free.
 */
#include "platform/system/sysstring.h"

#include <cstdlib>
#include <cstring>

namespace {

// The length in bytes sits just before the first character, as callers of the real
// allocator expect.
struct Header {
  uint32_t byteLength;
};

long liveStrings = 0;

}  // namespace

BSTR SysAllocStringLen(const WCHAR* text, UINT length) {
  // Keeps the whole block, header and NUL included, within 0x7FFFFFFF bytes, so the 32-bit byte
  // length below cannot wrap.
  if (length > (0x7FFFFFFFu - sizeof(Header)) / sizeof(WCHAR) - 1) {
    return nullptr;
  }
  size_t bytes = sizeof(Header) + (size_t(length) + 1) * sizeof(WCHAR);
  auto* block = static_cast<unsigned char*>(std::malloc(bytes));
  if (block == nullptr) {
    return nullptr;
  }
  // The NUL is not counted: "abc" stores 6.
  Header header{uint32_t(length * sizeof(WCHAR))};
  std::memcpy(block, &header, sizeof header);
  auto* chars = reinterpret_cast<WCHAR*>(block + sizeof(Header));
  if (text != nullptr) {
    std::memcpy(chars, text, length * sizeof(WCHAR));
  } else {
    std::memset(chars, 0, length * sizeof(WCHAR));
  }
  chars[length] = 0;
  ++liveStrings;
  return chars;
}

BSTR SysAllocString(const WCHAR* text) {
  if (text == nullptr) {
    return nullptr;
  }
  UINT length = 0;
  while (text[length] != 0) {
    ++length;
  }
  return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR string) {
  if (string == nullptr) {
    return;
  }
  --liveStrings;
  std::free(reinterpret_cast<unsigned char*>(string) - sizeof(Header));
}

UINT SysStringLen(BSTR string) {
  if (string == nullptr) {
    return 0;
  }
  Header header;
  std::memcpy(&header, reinterpret_cast<unsigned char*>(string) - sizeof(Header), sizeof header);
  // Read from the header, not by scanning, so embedded NULs do not end the count.
  return header.byteLength / sizeof(WCHAR);
}

namespace platform {
long LiveSystemStringCount() {
  return liveStrings;
}
}  // namespace platform
