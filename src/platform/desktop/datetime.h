#pragma once
// Local time and date/time formatting with pictures, for the user's locale.
//
// Date pictures: d, dd (day), ddd, dddd (abbreviated and full day name), M, MM (month),
// MMM, MMMM (abbreviated and full month name), y (year in two digits without a leading
// zero), yy, yyyy (year), g, gg (era). Time pictures: h, hh (12-hour clock), H, HH
// (24-hour clock), m, mm, s, ss, t (first letter of the AM/PM designator), tt. Longer runs
// of a letter act as its longest form. Text in single quotes is copied without the quotes;
// two single quotes give one. Every other character is copied as it stands, so a date
// picture copies the time letters and a time picture the date letters.
#include "platform/system/types.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1-12
  WORD wDayOfWeek;  // 0 = Sunday; formatting computes it from the date
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

using LCID = DWORD;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

// This layer's own date flag (no handheld counterpart): every text the date pass writes,
// and every quoted literal of the picture, comes out in single quotes, so the result can be
// expanded once more as a time picture without its names ("March") being read as fields.
constexpr DWORD DATE_QUOTE_FIELDS = 0x40000000;

// The host's local time when it keeps one (HostServices::LocalTime), else the system's.
void GetLocalTime(SYSTEMTIME* time);

// Expand `picture` for `time` (nullptr: now) into `out`. With outChars 0 they return the
// units needed including the NUL and write nothing; otherwise the units written including
// the NUL, or 0 when the result does not fit (nothing is written then), the date is not a
// valid one, or the locale is neither LOCALE_USER_DEFAULT nor 0. A null picture uses the
// locale's short format.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, const WCHAR* picture,
                   WCHAR* out, int outChars);
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, const WCHAR* picture,
                   WCHAR* out, int outChars);

namespace platform {

// Formats with the month and day names of the named locale ("de_DE"), nullptr: the user's.
void SetFormatLocale(const char* name);

}  // namespace platform
