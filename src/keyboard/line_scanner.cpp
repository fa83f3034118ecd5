/*
 * Steps one cursor through a terminated line, skipping spaces and tabs before each value. A failed
 * read moves the cursor past blanks only, so callers can read numbers until one fails and then
 * take the same text as a token.
 */
#include "keyboard/line_scanner.h"

namespace {

bool IsBlank(char ch) {
  return ch == ' ' || ch == '\t';
}

// Token characters end at any white space, so a bare LF inside a line ends the values.
bool IsSpace(char ch) {
  return IsBlank(ch) || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

int DigitValue(char ch) {
  if (ch >= '0' && ch <= '9')
    return ch - '0';
  if (ch >= 'a' && ch <= 'f')
    return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F')
    return ch - 'A' + 10;
  // Above every base, so any other character, the terminator included, ends a number.
  return 99;
}

}  // namespace

void LineScanner::SkipBlanks() {
  while (IsBlank(*cursor_))
    ++cursor_;
}

bool LineScanner::ReadInt(int32_t& value) {
  SkipBlanks();
  const char* p = cursor_;
  bool negative = false;
  if (*p == '+' || *p == '-')
    negative = *p++ == '-';
  int base = 10;
  // "0x1F" gives 31 and "017" gives 15. "0x" without a hexadecimal digit reads as 0 and leaves the
  // "x"; "08" likewise leaves the "8".
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
    base = 16;
    p += 2;
  } else if (p[0] == '0') {
    base = 8;
  }
  if (DigitValue(*p) >= base)
    return false;
  uint32_t magnitude = 0;
  while (DigitValue(*p) < base)
    magnitude = magnitude * uint32_t(base) + uint32_t(DigitValue(*p++));
  // Negating as unsigned wraps without signed overflow.
  value = int32_t(negative ? 0u - magnitude : magnitude);
  cursor_ = p;
  return true;
}

bool LineScanner::ReadToken(char* out, int capacity) {
  SkipBlanks();
  if (*cursor_ == 0 || IsSpace(*cursor_))
    return false;
  int length = 0;
  while (*cursor_ != 0 && !IsSpace(*cursor_)) {
    if (length < capacity - 1)
      out[length++] = *cursor_;
    ++cursor_;
  }
  out[length] = 0;
  return true;
}

int LineScanner::ReadInts(int32_t* values, int count) {
  int read = 0;
  while (read < count && ReadInt(values[read]))
    ++read;
  for (int i = read; i < count; ++i)
    values[i] = 0;
  return read;
}

bool LineStartsWith(const char* line, const char* keyword, int count) {
  for (int i = 0; i < count; ++i) {
    // A shorter line differs at its terminator, so nothing beyond it is read.
    if (line[i] != keyword[i])
      return false;
  }
  return true;
}
