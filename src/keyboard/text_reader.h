#pragma once
// The line reader shared by every text file of the keyboard model: the whole file (or a
// built-in text) is copied into memory and split in place at CR LF pairs.
#include <cstdint>

#include "platform/system/types.h"

// No keyboard.def, .map file or customtext.txt comes near this size; a larger file is
// treated as missing rather than taken into memory.
constexpr uint32_t TEXT_FILE_LIMIT = 4u * 1024 * 1024;

class TextReader {
 public:
  TextReader() = default;
  ~TextReader() { Close(); }
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Reads the file at path when it names a regular file of at most TEXT_FILE_LIMIT bytes;
  // otherwise (nothing there, a folder, a device, a pipe, a larger file), when a module is
  // given, the built-in text of type "DEF" with number resourceId. True when at least 4
  // bytes were obtained.
  bool Open(const char16_t* path, HMODULE module = nullptr, int resourceId = 0);
  // Reads bytes held by the caller (the reader keeps its own copy).
  bool OpenData(const unsigned char* bytes, uint32_t count);

  // The next line, terminated, inside the reader's buffer; nullptr at the end. Exactly
  // one of the two is meaningful, according to IsWide().
  const char* NextLine();
  const char16_t* NextWideLine();

  bool IsWide() const { return wide_; }
  uint32_t Length() const { return length_; }
  void Close();

 private:
  unsigned char* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t length_ = 0;
  uint32_t cursor_ = 0;  // index of the next line, in units
  bool wide_ = false;
};
