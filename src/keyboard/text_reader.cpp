/*
 * Loads a file or built-in resource into an owned, zero-filled buffer and hands out its lines by
 * writing terminators into it. A byte-order mark FF FE selects 16-bit units, and from then on only
 * the matching line method returns anything. Returned lines point into the buffer, so they last
 * until Close, the next open or the destructor.
 */
#include "keyboard/text_reader.h"

#include <cstring>
#include <vector>

#include "platform/system/files.h"
#include "platform/system/resources.h"

namespace {

constexpr uint32_t kMinimumBytes = 4;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;

}  // namespace

bool TextReader::Open(const char16_t* path, HMODULE module, int resourceId) {
  Close();
  std::vector<uint8_t> bytes;
  platform::FileReadResult read = platform::ReadRegularFile(path, TEXT_FILE_LIMIT, bytes);
  if (read == platform::FileReadResult::kRead) {
    return OpenData(bytes.data(), uint32_t(bytes.size()));
  }
  // The resource stands in for an absent file only, not for one that failed to read.
  if (read == platform::FileReadResult::kFailed) {
    return false;  // a file is there, but it cannot be read
  }
  if (module == nullptr)
    return false;
  size_t size = 0;
  const unsigned char* data = FindResourceData(module, resourceId, u"DEF", &size);
  if (data == nullptr || size > UINT32_MAX - 8)
    return false;
  return OpenData(data, uint32_t(size));
}

bool TextReader::OpenData(const unsigned char* bytes, uint32_t count) {
  // Frees the old buffer before copying, so `bytes` must not point into this reader's own data.
  Close();
  if (bytes == nullptr || count < kMinimumBytes)
    return false;
  // Allocated as 16-bit units so that wide lines are properly aligned; two terminator
  // units follow the data in either mode.
  size_t units = size_t(count) / 2 + 2;
  data_ = reinterpret_cast<unsigned char*>(new char16_t[units]());
  std::memcpy(data_, bytes, count);
  size_ = count;
  wide_ = bytes[0] == 0xFF && bytes[1] == 0xFE;
  if (wide_) {
    length_ = count / 2;
    cursor_ = 1;  // past the byte-order mark
    // With an odd count the last byte is half a unit: 5 bytes give length 2, and this write clears
    // the stray fifth byte.
    reinterpret_cast<char16_t*>(data_)[length_] = 0;
  } else {
    length_ = count;
    cursor_ = 0;
  }
  return true;
}

template <typename Unit>
static Unit* SplitLine(Unit* units, uint32_t length, uint32_t& cursor) {
  if (units == nullptr || cursor >= length)
    return nullptr;
  Unit* line = units + cursor;
  uint32_t i = cursor;
  while (i < length) {
    // A CR ends a line only before an LF or at the very end of the data; a lone CR or LF stays
    // inside the line.
    if (units[i] == kCr && (i + 1 == length || units[i + 1] == kLf)) {
      units[i] = 0;
      cursor = i + 1 < length ? i + 2 : length;
      return line;
    }
    ++i;
  }
  // Index `length` lies past the data, within the spare units OpenData allocates.
  units[length] = 0;
  cursor = length;
  return line;
}

const char* TextReader::NextLine() {
  if (wide_)
    return nullptr;
  return reinterpret_cast<const char*>(SplitLine(reinterpret_cast<char*>(data_), length_, cursor_));
}

const char16_t* TextReader::NextWideLine() {
  if (!wide_)
    return nullptr;
  return SplitLine(reinterpret_cast<char16_t*>(data_), length_, cursor_);
}

void TextReader::Close() {
  // Must be deleted as the char16_t array it was allocated as. The resets make a repeated Close
  // harmless.
  delete[] reinterpret_cast<char16_t*>(data_);
  data_ = nullptr;
  size_ = 0;
  length_ = 0;
  cursor_ = 0;
  wide_ = false;
}
