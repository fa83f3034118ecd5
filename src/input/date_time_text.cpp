/*
 * Turns a SYSTEMTIME into text, either in a fixed numeric form when the picture is empty or by
 * expanding the picture through the platform formatters. Expansion runs at full length and the cut
 * to the size limit comes last, so the combined form's second pass reads a complete intermediate
 * picture. A refused time or picture gives an empty text.
 */
#include "input/date_time_text.h"

#include <string>

namespace {

using Formatter = int (*)(LCID, DWORD, const SYSTEMTIME*, const WCHAR*, WCHAR*, int);

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The whole expansion, however long; empty when the platform refuses the time.
std::u16string ExpandWhole(Formatter format, DWORD flags, const SYSTEMTIME& time,
                           const char16_t* picture) {
  // With no buffer, the formatter only reports the units needed, terminator included.
  int needed = format(LOCALE_USER_DEFAULT, flags, &time, picture, nullptr, 0);
  if (needed <= 0) {
    return std::u16string();
  }
  std::u16string text(size_t(needed), u'\0');
  int written = format(LOCALE_USER_DEFAULT, flags, &time, picture, text.data(), needed);
  // The returned count includes the terminator, so 11 written units leave 10 of text; a failed
  // second call leaves none.
  text.resize(written > 0 ? size_t(written - 1) : 0);
  return text;
}

// At most DATE_TIME_TEXT_UNITS - 1 units, never half a surrogate pair.
WString CutToBuffer(const std::u16string& text) {
  size_t length = text.size();
  const size_t limit = DATE_TIME_TEXT_UNITS - 1;
  if (length > limit) {
    // With a limit of 63, a pair at indexes 62 and 63 would be split, so the cut drops to 62
    // units.
    bool splitsPair = IsHighSurrogate(text[limit - 1]) && IsLowSurrogate(text[limit]);
    length = splitsPair ? limit - 1 : limit;
  }
  WString result;
  char16_t* buffer = result.GetBuffer(int(length));
  text.copy(buffer, length);
  // copy() adds no terminator, so it is written here before ReleaseBuffer sets the length.
  buffer[length] = 0;
  result.ReleaseBuffer(int(length));
  return result;
}

// The forms used when no picture is set.
WString BuiltInDate(const SYSTEMTIME& time) {
  WString text;
  text.Format(u"%04d-%02d-%02d", time.wYear, time.wMonth, time.wDay);
  return text;
}

WString BuiltInTime(const SYSTEMTIME& time) {
  WString text;
  text.Format(u"%02d:%02d:%02d", time.wHour, time.wMinute, time.wSecond);
  return text;
}

}  // namespace

WString DateText(const SYSTEMTIME& time, const WString& picture) {
  return picture.IsEmpty() ? BuiltInDate(time)
                           : CutToBuffer(ExpandWhole(GetDateFormatW, 0, time, picture.Text()));
}

WString TimeText(const SYSTEMTIME& time, const WString& picture) {
  return picture.IsEmpty() ? BuiltInTime(time)
                           : CutToBuffer(ExpandWhole(GetTimeFormatW, 0, time, picture.Text()));
}

WString DateTimeText(const SYSTEMTIME& time, const WString& picture) {
  WString text;
  if (picture.IsEmpty()) {
    text = BuiltInDate(time);
    text.AppendChar(u' ');
    text.Append(BuiltInTime(time));
    return text;
  }
  // The date pass leaves its output quoted: a clean time picture for the second pass.
  std::u16string timePicture = ExpandWhole(GetDateFormatW, DATE_QUOTE_FIELDS, time, picture.Text());
  // A failed date pass ends here with an empty text, without running the time pass.
  if (timePicture.empty()) {
    return text;
  }
  return CutToBuffer(ExpandWhole(GetTimeFormatW, 0, time, timePicture.c_str()));
}
