/*
 * Clears a table page by page, testing each piece first and writing only where a byte is not zero.
 */
#include "keyboard/table_clear.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr uintptr_t kPageSize = 4096;

bool AllZero(const unsigned char* bytes, size_t size) {
  // With the first byte 0, comparing the block with itself shifted by one proves each byte equals
  // its predecessor.
  return size == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, size - 1) == 0);
}

}  // namespace

void ClearTable(void* table, size_t size) {
  auto* at = static_cast<unsigned char*>(table);
  unsigned char* const end = at + size;
  while (at < end) {
    const uintptr_t nextPage = (reinterpret_cast<uintptr_t>(at) / kPageSize + 1) * kPageSize;
    const size_t n = std::min(size_t(end - at), size_t(nextPage - reinterpret_cast<uintptr_t>(at)));
    if (!AllZero(at, n))
      std::memset(at, 0, n);
    at += n;
  }
}
