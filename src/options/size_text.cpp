/*
 * Turns typed text into a number in one pass over blanks, sign and digits, clamping instead of
 * overflowing, and then cuts that number down to the 16 bits a size setting holds. No input is an
 * error: text without a leading number gives 0.
 */
#include "options/size_text.h"

#include <limits>

namespace {

bool IsBlank(char16_t ch) {
  return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\v' || ch == u'\f' || ch == u'\r';
}

}  // namespace

int32_t LeadingNumber(std::u16string_view text) {
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) {
    ++at;
  }
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
    negative = text[at] == u'-';
    ++at;
  }
  // One more than the largest int32_t, because the negative side reaches that far: "-2147483648"
  // is exact, while a positive value at the limit is lowered by one at the end.
  constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
  int64_t value = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    value = value * 10 + (text[at] - u'0');
    // Clamping after each digit keeps the next multiplication by ten far inside 64 bits, however
    // many digits follow.
    if (value > kLimit) {
      value = kLimit;
    }
  }
  if (negative) {
    return static_cast<int32_t>(-value);
  }
  return static_cast<int32_t>(value >= kLimit ? kLimit - 1 : value);
}

int16_t FontSizeFromText(std::u16string_view text) {
  // Keeps the low 16 bits and reads them as signed, so 65537 gives 1 and 40000 gives -25536.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(LeadingNumber(text))));
}
