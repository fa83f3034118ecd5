// Code points and UTF-8 for the Wayland sinks.
#include "host/wayland/typed_text.h"

// Turns UTF-16 into code points, writes a code point as UTF-8, and tells characters that can be
// committed as text from those that cannot. The units D83D DE00 give 0x10000 + (0x3D << 10) +
// 0x200 = 0x1F600.
std::vector<char32_t> CodePoints(const std::u16string& text, char16_t* pendingHigh) {
  std::vector<char32_t> out;
  for (char16_t unit : text) {
    if (unit >= 0xD800 && unit < 0xDC00) {
      *pendingHigh = unit;
      continue;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
      if (*pendingHigh != 0)
        out.push_back(0x10000 + ((char32_t(*pendingHigh) - 0xD800) << 10) +
                      (char32_t(unit) - 0xDC00));
      *pendingHigh = 0;
      continue;
    }
    *pendingHigh = 0;
    out.push_back(unit);
  }
  return out;
}

// The value picks one to four bytes, with six bits in each trailing one: 0xE9 becomes C3 A9.
// Surrogates are not rejected here; CommitPlain filters them with Plain first.
void AppendUtf8(char32_t ch, std::string* out) {
  if (ch < 0x80) {
    *out += char(ch);
  } else if (ch < 0x800) {
    *out += char(0xC0 | (ch >> 6));
    *out += char(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    *out += char(0xE0 | (ch >> 12));
    *out += char(0x80 | ((ch >> 6) & 0x3F));
    *out += char(0x80 | (ch & 0x3F));
  } else {
    *out += char(0xF0 | (ch >> 18));
    *out += char(0x80 | ((ch >> 12) & 0x3F));
    *out += char(0x80 | ((ch >> 6) & 0x3F));
    *out += char(0x80 | (ch & 0x3F));
  }
}

bool Plain(char32_t ch) {
  return ch >= 0x20 && ch != 0x7F && !(ch >= 0x80 && ch < 0xA0) && !(ch >= 0xD800 && ch < 0xE000) &&
         ch <= 0x10FFFF;
}
