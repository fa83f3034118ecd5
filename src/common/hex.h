#pragma once
// Hexadecimal digits, for the texts that carry numbers in hex (class ids, REGEDIT4 values).
#include <cstdint>
#include <string_view>

// The value of one hex digit of either case, or -1.
constexpr int HexDigitValue(char32_t c) {
  if (c >= U'0' && c <= U'9')
    return int(c - U'0');
  if (c >= U'a' && c <= U'f')
    return int(c - U'a') + 10;
  if (c >= U'A' && c <= U'F')
    return int(c - U'A') + 10;
  return -1;
}

// `digits` as a number: 1 to 8 hex digits and nothing else; false otherwise.
template <typename Char>
constexpr bool ParseHex(std::basic_string_view<Char> digits, uint32_t* value) {
  if (digits.empty() || digits.size() > 8)
    return false;
  uint32_t v = 0;
  for (Char c : digits) {
    int d = HexDigitValue(char32_t(c));
    if (d < 0)
      return false;
    v = (v << 4) | uint32_t(d);
  }
  *value = v;
  return true;
}
