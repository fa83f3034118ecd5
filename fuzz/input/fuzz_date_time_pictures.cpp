// Any picture and any time: the expansion never crashes, and each Fn text is the start of
// the whole expansion, at most 63 units long, cut only between whole characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "input/date_time_text.h"
#include "platform/desktop/datetime.h"

namespace {

bool IsHigh(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Formats twice: the call without a buffer returns the length with its terminating zero, and the
// second call fills a string of that size. The zero is then dropped, so a result of 11 leaves 10
// units. A refused picture or time gives an empty string, and Check then accepts only an empty
// cut.
std::u16string Whole(int (*format)(LCID, DWORD, const SYSTEMTIME*, const WCHAR*, WCHAR*, int),
                     const SYSTEMTIME& time, const std::u16string& picture) {
  int needed = format(LOCALE_USER_DEFAULT, 0, &time, picture.c_str(), nullptr, 0);
  if (needed <= 0) {
    return std::u16string();
  }
  std::u16string text(size_t(needed), u'\0');
  format(LOCALE_USER_DEFAULT, 0, &time, picture.c_str(), text.data(), needed);
  text.resize(size_t(needed - 1));
  return text;
}

void Check(const WString& cut, const std::u16string& whole) {
  std::u16string text(cut.Text(), size_t(cut.Length()));
  if (text.size() > DATE_TIME_TEXT_UNITS - 1 || whole.compare(0, text.size(), text) != 0) {
    __builtin_trap();
  }
  if (text.size() < whole.size()) {
    size_t n = text.size();
    // A text shorter than both the limit and the whole passes only if a surrogate pair comes next.
    // With a pair at units 62 and 63, stopping after 62 is right, because a 63rd unit would be
    // half a character.
    bool wasCutShort = n < DATE_TIME_TEXT_UNITS - 1;
    bool splitPair = n > 0 && IsHigh(whole[n - 1]) && IsLow(whole[n]);
    bool pairAtLimit = IsHigh(whole[n]) && n + 1 < whole.size() && IsLow(whole[n + 1]);
    if (splitPair || (wasCutShort && !pairAtLimit)) {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) {
    return 0;
  }
  SYSTEMTIME time;
  auto word = [&](size_t at) { return WORD(data[at] | (data[at + 1] << 8)); };
  time.wYear = word(0);
  // Each modulus reaches just past the valid range, so months run from 0 to 13 and hours from 0 to
  // 25. Most times are then plausible, yet impossible ones still turn up.
  time.wMonth = word(2) % 14;
  time.wDay = word(4) % 33;
  time.wHour = word(6) % 26;
  time.wMinute = word(8) % 62;
  time.wSecond = word(10) % 62;
  time.wDayOfWeek = 0;
  time.wMilliseconds = 0;
  std::u16string picture;
  for (size_t i = 12; i + 1 < size; i += 2) {
    char16_t unit = char16_t(data[i] | (data[i + 1] << 8));
    // Zero units are dropped because the picture is passed on as a zero-terminated string and
    // would end at the first one.
    if (unit != 0) {
      picture += unit;
    }
  }
  if (picture.empty()) {
    return 0;
  }
  WString pictureText(picture.c_str());
  Check(DateText(time, pictureText), Whole(GetDateFormatW, time, picture));
  Check(TimeText(time, pictureText), Whole(GetTimeFormatW, time, picture));
  // The date and time text only has the length rule; its whole is two passes away.
  WString both = DateTimeText(time, pictureText);
  if (both.Length() > DATE_TIME_TEXT_UNITS - 1) {
    __builtin_trap();
  }
  return 0;
}
