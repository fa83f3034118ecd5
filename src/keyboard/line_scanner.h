#pragma once
// Reads the blank-separated values of one 8-bit line of keyboard.def or a .map file:
// integers (decimal, 0x hexadecimal or leading-0 octal, each with an optional sign) and
// text tokens. Reading stops at the first value that is not of the asked kind, as a
// formatted scan would.
#include <cstdint>

class LineScanner {
 public:
  explicit LineScanner(const char* line) : cursor_(line) {}

  // Reads an integer; the value keeps the low 32 bits of a longer number.
  bool ReadInt(int32_t& value);
  // Reads a token of non-blank characters into out (capacity includes the terminator);
  // a longer token is cut but consumed whole.
  bool ReadToken(char* out, int capacity);
  // Reads up to `count` integers into values (the rest are set to 0); returns how many
  // were read before the first failure.
  int ReadInts(int32_t* values, int count);

 private:
  void SkipBlanks();
  const char* cursor_;
};

// True when line starts with the first `count` characters of keyword.
bool LineStartsWith(const char* line, const char* keyword, int count);
