// Any picture and any time: the expansion never crashes, and the Fn texts stay within
// their 63 units and never end in half a surrogate pair.
#include <cstddef>
#include <cstdint>
#include <string>

#include "input/date_time_text.h"
#include "platform/datetime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) {
    return 0;
  }
  SYSTEMTIME time;
  auto word = [&](size_t at) { return WORD(data[at] | (data[at + 1] << 8)); };
  time.wYear = word(0);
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
    if (unit != 0) {
      picture += unit;
    }
  }
  WString pictureText(picture.c_str());
  for (WString text : {DateText(time, pictureText), TimeText(time, pictureText),
                       DateTimeText(time, pictureText)}) {
    if (text.Length() > DATE_TIME_TEXT_UNITS - 1) {
      __builtin_trap();
    }
    char16_t last = text.CharAt(text.Length() - 1);
    if (last >= 0xD800 && last <= 0xDBFF) {
      __builtin_trap();
    }
  }
  return 0;
}
