/*
 * Formats dates and times from picture strings and supplies the local time, which the host may
 * override. GetDateFormatW and GetTimeFormatW both go through FormatPass, which picks the time and
 * picture, checks them, lets Expand replace the fields of its pass and has Deliver copy the result
 * out. Names, AM/PM texts and default pictures come from one shared locale setting, which
 * SetFormatLocale changes for later calls.
 */
#include "platform/desktop/datetime.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <ctime>
#include <optional>
#include <string>

#include "platform/system/host_services.h"

namespace {

// Empty means the system's locale, looked up anew on each use.
std::optional<QString> localeOverride;

QLocale FormatLocale() {
  return localeOverride ? QLocale(*localeOverride) : QLocale::system();
}

void AppendQString(std::u16string& out, const QString& text) {
  out.append(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// Expects a value of zero or more. The do loop makes 0 come out as "0"; minDigits pads but never
// cuts, so 5 with two digits gives "05" and 2024 with one gives "2024".
void AppendNumber(std::u16string& out, int value, int minDigits) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), char16_t(u'0' + value % 10));
    value /= 10;
  } while (value > 0);
  while (int(digits.size()) < minDigits) {
    digits.insert(digits.begin(), u'0');
  }
  out += digits;
}

// Wraps a written text in single quotes, doubling the quotes it holds.
void AppendQuoted(std::u16string& out, const std::u16string& text) {
  out += u'\'';
  for (char16_t c : text) {
    out += c;
    if (c == u'\'') {
      out += u'\'';
    }
  }
  out += u'\'';
}

bool IsDateField(char16_t c) {
  return c == u'd' || c == u'M' || c == u'y' || c == u'g';
}
bool IsTimeField(char16_t c) {
  return c == u'h' || c == u'H' || c == u'm' || c == u's' || c == u't';
}

std::u16string DateField(char16_t letter, int run, const SYSTEMTIME& t, const QLocale& locale) {
  std::u16string text;
  // The weekday name is worked out from year, month and day; the caller's own weekday field is not
  // consulted.
  QDate date(t.wYear, t.wMonth, t.wDay);
  switch (letter) {
    case u'd':
      if (run <= 2) {
        AppendNumber(text, t.wDay, run);
      } else {
        AppendQString(text, locale.dayName(date.dayOfWeek(),
                                           run == 3 ? QLocale::ShortFormat : QLocale::LongFormat));
      }
      break;
    case u'M':
      if (run <= 2) {
        AppendNumber(text, t.wMonth, run);
      } else {
        AppendQString(text, locale.monthName(
                                t.wMonth, run == 3 ? QLocale::ShortFormat : QLocale::LongFormat));
      }
      break;
    case u'y':
      if (run <= 2) {
        // The remainder drops the century: 2005 gives "5" for y and "05" for yy.
        AppendNumber(text, t.wYear % 100, run);
      } else {
        AppendNumber(text, t.wYear, 1);
      }
      break;
    default:  // era: the Gregorian calendar's only one
      text = u"A.D.";
      break;
  }
  return text;
}

std::u16string DesignatorOf(const SYSTEMTIME& t, const QLocale& locale) {
  std::u16string text;
  AppendQString(text, t.wHour < 12 ? locale.amText() : locale.pmText());
  return text;
}

std::u16string TimeField(char16_t letter, int run, const SYSTEMTIME& t, const QLocale& locale) {
  std::u16string text;
  int digits = run >= 2 ? 2 : 1;
  switch (letter) {
    case u'h':
      // Hours 0 and 12 both show as 12, and 13 shows as 1.
      AppendNumber(text, t.wHour % 12 == 0 ? 12 : t.wHour % 12, digits);
      break;
    case u'H':
      AppendNumber(text, t.wHour, digits);
      break;
    case u'm':
      AppendNumber(text, t.wMinute, digits);
      break;
    case u's':
      AppendNumber(text, t.wSecond, digits);
      break;
    default:
      text = DesignatorOf(t, locale);
      // A single t keeps just the first UTF-16 unit of the designator, "P" of "PM"; a locale's
      // designator may be empty.
      if (run == 1 && !text.empty()) {
        text.resize(1);
      }
      break;
  }
  return text;
}

enum class Pass { kDate, kTime };

// Expands one picture; quoted literals are unquoted, or kept quoted when `quoteOutput`.
std::u16string Expand(const char16_t* picture, const SYSTEMTIME& t, Pass pass, bool quoteOutput) {
  QLocale locale = FormatLocale();
  std::u16string out;
  for (size_t i = 0; picture[i] != 0;) {
    char16_t c = picture[i];
    // Tested before the literal case, so a doubled quote outside a literal stands for one quote
    // character and never opens an empty literal. For quoted output it stays doubled, so that a
    // second expansion turns it into one quote.
    if (c == u'\'' && picture[i + 1] == u'\'') {
      out += quoteOutput ? u"''" : u"'";
      i += 2;
      continue;
    }
    if (c == u'\'') {
      std::u16string literal;
      ++i;
      // Within a literal a doubled quote is one quote and a single one ends it: 'o''clock' reads
      // as o'clock. A literal without a closing quote runs to the end of the picture.
      while (picture[i] != 0) {
        if (picture[i] == u'\'') {
          if (picture[i + 1] != u'\'') {
            ++i;
            break;
          }
          ++i;
        }
        literal += picture[i++];
      }
      if (quoteOutput) {
        AppendQuoted(out, literal);
      } else {
        out += literal;
      }
      continue;
    }
    bool field = pass == Pass::kDate ? IsDateField(c) : IsTimeField(c);
    // Letters of the other pass are copied unchanged, so a picture can go through the date pass
    // and then the time pass.
    if (!field) {
      out += c;
      ++i;
      continue;
    }
    int run = 0;
    while (picture[i] == c) {
      ++run;
      ++i;
    }
    // The whole run has been consumed by now, so an overlong one still makes a single field:
    // "ddddd" acts as "dddd" and "HHH" as "HH".
    int longest = pass == Pass::kDate && c != u'g' ? 4 : 2;
    if (run > longest) {
      run = longest;
    }
    if (pass == Pass::kDate && c == u'y' && run == 3) {
      run = 4;
    }
    std::u16string text =
        pass == Pass::kDate ? DateField(c, run, t, locale) : TimeField(c, run, t, locale);
    // Quoting shields the field's text from a later time pass, which would otherwise take the h in
    // "March" for an hour.
    if (quoteOutput) {
      AppendQuoted(out, text);
    } else {
      out += text;
    }
  }
  return out;
}

// Qt's pictures use the same letters as ours, except the AM/PM marker and the time zone.
std::u16string FromQtPicture(const QString& qtPicture) {
  // For example, "h:mm AP" becomes "h:mm tt". A lone A counts as the marker too, and each t is
  // dropped.
  std::u16string picture;
  for (qsizetype i = 0; i < qtPicture.size(); ++i) {
    QChar c = qtPicture[i];
    if (c == u'A' || c == u'a') {
      if (i + 1 < qtPicture.size() && (qtPicture[i + 1] == u'P' || qtPicture[i + 1] == u'p')) {
        ++i;
      }
      picture += u"tt";
    } else if (c == u't') {
      continue;
    } else {
      picture += char16_t(c.unicode());
    }
  }
  return picture;
}

bool ValidDate(const SYSTEMTIME& t) {
  return QDate::isValid(t.wYear, t.wMonth, t.wDay);
}
bool ValidTime(const SYSTEMTIME& t) {
  return t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

// Counts include the terminating NUL: "9:05" needs 5. With outChars 0 just the needed count is
// returned and nothing is written; a missing or too small buffer gives 0 and is left untouched.
int Deliver(const std::u16string& text, WCHAR* out, int outChars) {
  int needed = int(text.size()) + 1;
  if (outChars == 0) {
    return needed;
  }
  if (out == nullptr || outChars < needed) {
    return 0;
  }
  text.copy(out, text.size());
  out[text.size()] = 0;
  return needed;
}

// The id is merely accepted or refused; the locale used for formatting comes from FormatLocale.
bool KnownLocale(LCID locale) {
  return locale == 0 || locale == LOCALE_USER_DEFAULT;
}

}  // namespace

void GetLocalTime(SYSTEMTIME* time) {
  if (time == nullptr) {
    return;
  }
  platform::HostServices* host = platform::InstalledHostServices();
  if (host != nullptr && host->LocalTime(time)) {
    return;
  }
  // Read as a timespec because the milliseconds come from its nanoseconds; the broken-down time
  // holds whole seconds, with years counted from 1900 and months from 0.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  *time = SYSTEMTIME{WORD(local.tm_year + 1900), WORD(local.tm_mon + 1),     WORD(local.tm_wday),
                     WORD(local.tm_mday),        WORD(local.tm_hour),        WORD(local.tm_min),
                     WORD(local.tm_sec),         WORD(now.tv_nsec / 1000000)};
}

namespace {

// One pass of GetDateFormatW or GetTimeFormatW: the given time or now, checked for the
// pass; without a picture the locale's short form of the pass.
int FormatPass(Pass pass, LCID locale, bool quoteFields, const SYSTEMTIME* time,
               const WCHAR* picture, WCHAR* out, int outChars) {
  SYSTEMTIME t;
  if (time != nullptr) {
    t = *time;
  } else {
    GetLocalTime(&t);
  }
  // Checks just the fields of its own pass, so a date can be formatted from a structure whose time
  // fields are out of range, and the reverse.
  const bool valid = pass == Pass::kDate ? ValidDate(t) : ValidTime(t);
  if (!KnownLocale(locale) || !valid || outChars < 0) {
    return 0;
  }
  // Declared outside the block because `picture` may point into it until Expand is done.
  std::u16string shortFormat;
  if (picture == nullptr) {
    const QLocale formats = FormatLocale();
    shortFormat = FromQtPicture(pass == Pass::kDate ? formats.dateFormat(QLocale::ShortFormat)
                                                    : formats.timeFormat(QLocale::ShortFormat));
    picture = shortFormat.c_str();
  }
  return Deliver(Expand(picture, t, pass, quoteFields), out, outChars);
}

}  // namespace

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, const WCHAR* picture,
                   WCHAR* out, int outChars) {
  return FormatPass(Pass::kDate, locale, (flags & DATE_QUOTE_FIELDS) != 0, time, picture, out,
                    outChars);
}

// The flags have no effect here, and fields are never quoted.
int GetTimeFormatW(LCID locale, DWORD, const SYSTEMTIME* time, const WCHAR* picture, WCHAR* out,
                   int outChars) {
  return FormatPass(Pass::kTime, locale, false, time, picture, out, outChars);
}

namespace platform {

// nullptr goes back to the system's locale.
void SetFormatLocale(const char* name) {
  if (name == nullptr) {
    localeOverride.reset();
  } else {
    localeOverride = QString::fromUtf8(name);
  }
}

}  // namespace platform
