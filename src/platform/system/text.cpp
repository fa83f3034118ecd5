// Code page 1252 and UTF-8 conversions.
#include "platform/system/text.h"

#include <cstring>

#include "common/code_page_1252.h"

namespace {

bool IsHighSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// Each byte after the first carries six bits under the mark 10: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(char16_t(cp));
  } else {
    // The remaining 20 bits split into two halves of ten: U+1F600 leaves 0xF600, giving D83D and
    // DE00.
    cp -= 0x10000;
    out.push_back(char16_t(0xD800 + (cp >> 10)));
    out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
  }
}

// Decodes one UTF-8 sequence at text[i]; advances i. Malformed input gives U+FFFD and
// consumes one byte.
char32_t DecodeUtf8(const unsigned char* text, size_t length, size_t& i) {
  unsigned char lead = text[i];
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  // The lead's top bits tell how many bytes follow: 110 one, 1110 two, 11110 three. Anything else,
  // a stray continuation byte included, is malformed.
  int extra = (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
  // A sequence cut off by the end of the text is refused here, before its missing bytes would be
  // read.
  if (extra < 0 || i + extra >= length) {
    ++i;
    return 0xFFFD;
  }
  // Drops the length mark from the lead: the mask is 0x1F, 0x0F or 0x07 for one, two or three
  // following bytes.
  char32_t cp = lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char next = text[i + k];
    if ((next & 0xC0) != 0x80) {
      // Skipping only the lead lets the offending byte be decoded afresh: E2 41 gives U+FFFD and
      // then "A".
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  // Smallest code point that needs each length, indexed by the count of following bytes. Longer
  // spellings are refused: C0 80 decodes to 0, below 0x80, and ends as two U+FFFD.
  static constexpr char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += extra + 1;
  return cp;
}

size_t WideLength(const WCHAR* text) {
  size_t n = 0;
  while (text[n] != 0) {
    ++n;
  }
  return n;
}

// With outSize 0 nothing is stored and the return value is the size needed. Otherwise running out
// of room returns 0, with the first outSize bytes already written.
int WideTo1252(const WCHAR* wide, int count, char* out, int outSize, char fallback,
               BOOL* usedDefault) {
  int written = 0;
  for (int i = 0; i < count; ++i) {
    int byte = CharTo1252(wide[i]);
    if (byte < 0) {
      byte = static_cast<unsigned char>(fallback);
      if (usedDefault != nullptr) {
        *usedDefault = TRUE;
      }
    }
    if (outSize > 0) {
      if (written == outSize) {
        return 0;
      }
      out[written] = char(byte);
    }
    ++written;
  }
  return written;
}

// Writes `text` into out[outSize]; the 0-fits-nothing rules of the conversion calls.
template <typename Unit, typename String>
int CopyOut(const String& text, Unit* out, int outSize) {
  int needed = int(text.size());
  if (outSize == 0) {
    return needed;
  }
  // As much as fits is copied even when the result is 0: five units into room for three store
  // three and return 0.
  int n = needed < outSize ? needed : outSize;
  std::memcpy(out, text.data(), size_t(n) * sizeof(Unit));
  return needed <= outSize ? needed : 0;
}

}  // namespace

int WideCharToMultiByte(UINT codePage, DWORD, const WCHAR* wide, int wideLength, char* out,
                        int outSize, const char* defaultChar, BOOL* usedDefault) {
  if (wide == nullptr || outSize < 0 || (outSize > 0 && out == nullptr)) {
    return 0;
  }
  // A negative length means NUL-terminated, and the NUL is then converted and counted as well.
  // With an explicit length no NUL is added to the output.
  int count = wideLength < 0 ? int(WideLength(wide)) + 1 : wideLength;
  if (usedDefault != nullptr) {
    *usedDefault = FALSE;
  }
  // usedDefault stays FALSE on this path, even where an unpaired surrogate becomes U+FFFD;
  // defaultChar is not consulted.
  if (codePage == CP_UTF8) {
    return CopyOut(platform::Utf16ToUtf8(wide, size_t(count)), out, outSize);
  }
  if (codePage != CP_ACP && codePage != CP_1252) {
    return 0;
  }
  char fallback = defaultChar != nullptr ? defaultChar[0] : '?';
  return WideTo1252(wide, count, out, outSize, fallback, usedDefault);
}

int MultiByteToWideChar(UINT codePage, DWORD, const char* bytes, int byteLength, WCHAR* out,
                        int outSize) {
  if (bytes == nullptr || outSize < 0 || (outSize > 0 && out == nullptr)) {
    return 0;
  }
  int count = byteLength < 0 ? int(std::strlen(bytes)) + 1 : byteLength;
  if (codePage == CP_UTF8) {
    return CopyOut(platform::Utf8ToUtf16(bytes, size_t(count)), out, outSize);
  }
  if (codePage != CP_ACP && codePage != CP_1252) {
    return 0;
  }
  // In code page 1252 each byte becomes exactly one unit, so the size needed is known without
  // converting.
  if (outSize == 0) {
    return count;
  }
  int n = count < outSize ? count : outSize;
  for (int i = 0; i < n; ++i) {
    out[i] = CharFrom1252(static_cast<unsigned char>(bytes[i]));
  }
  return count <= outSize ? count : 0;
}

namespace platform {

std::string Utf16ToUtf8(const char16_t* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    char16_t u = text[i];
    // The bound is tested before the next unit is read, so a high surrogate at the very end counts
    // as unpaired. A pair is joined and consumed whole: D83D DE00 gives U+1F600.
    if (IsHighSurrogate(u) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
      AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::string Utf16ToUtf8(const char16_t* text) {
  return text == nullptr ? std::string() : Utf16ToUtf8(text, WideLength(text));
}

std::string Utf16ToUtf8(const std::u16string& text) {
  return Utf16ToUtf8(text.data(), text.size());
}

std::u16string Utf8ToUtf16(const char* text, size_t length) {
  std::u16string out;
  out.reserve(length);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  // The loop has no step of its own: DecodeUtf8 moves i on by at least one byte, malformed input
  // included, so it ends.
  for (size_t i = 0; i < length;) {
    AppendUtf16(out, DecodeUtf8(bytes, length, i));
  }
  return out;
}

std::u16string Utf8ToUtf16(const char* text) {
  return text == nullptr ? std::u16string() : Utf8ToUtf16(text, std::strlen(text));
}

}  // namespace platform
