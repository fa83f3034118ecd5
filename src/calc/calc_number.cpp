#include "calc/calc_number.h"

#include <charconv>
#include <cmath>

#include "calc/calculator.h"

namespace {

// 15 significant digits and the decimal exponent e with |v| = 0.D x 10^e.
struct DecimalDigits {
  char digits[CALC_MAX_DIGITS];
  int exponent;
};

// Scientific form with 14 fraction digits is |v| rounded to 15 significant digits, and its
// exponent is e - 1. Zero gives 15 zeros and e = 1, so it shows as "0" and the separator.
bool ConvertDigits(double magnitude, DecimalDigits& out) {
  if (!std::isfinite(magnitude)) {
    return false;
  }
  char text[32];
  const auto [end, status] = std::to_chars(text, text + sizeof text, magnitude,
                                           std::chars_format::scientific, CALC_MAX_DIGITS - 1);
  if (status != std::errc{}) {
    return false;
  }
  // text: one digit, '.', fourteen digits, 'e', sign, exponent digits.
  out.digits[0] = text[0];
  for (int i = 1; i < CALC_MAX_DIGITS; ++i) {
    out.digits[i] = text[i + 1];
  }
  const char* exponentText = text + CALC_MAX_DIGITS + 2;
  if (*exponentText == '+') {
    ++exponentText;
  }
  int exponent = 0;
  std::from_chars(exponentText, end, exponent);
  out.exponent = exponent + 1;
  return true;
}

// Appends units to a text, never past capacity - 1.
struct TextWriter {
  char16_t* out;
  int capacity;
  int length = 0;

  void Put(char16_t unit) {
    if (length < capacity - 1) {
      out[length++] = unit;
    }
  }
  void Finish() { out[length] = 0; }
};

void WriteZeroText(TextWriter& writer, char16_t separator) {
  writer.Put(u'0');
  writer.Put(separator);
  writer.Finish();
}

}  // namespace

bool FormatNumber(double v, char16_t separator, char16_t* out, int capacity) {
  TextWriter writer{out, capacity};
  DecimalDigits d;
  if (!ConvertDigits(std::fabs(v), d)) {
    writer.Finish();
    return false;
  }
  const int e = d.exponent;
  if (e < -14) {
    WriteZeroText(writer, separator);
    return true;
  }
  if (e > 15) {
    WriteZeroText(writer, separator);
    return false;
  }
  if (std::signbit(v)) {
    writer.Put(u'-');
  }
  int positions = 0;  // digit characters written
  if (e < 0) {
    writer.Put(u'0');
    writer.Put(separator);
    for (int i = 0; i < -e; ++i) {
      writer.Put(u'0');
    }
    positions = 1 - e;
  }
  for (int j = 0; positions < CALC_MAX_DIGITS; ++j) {
    if (j == e) {
      if (j == 0) {
        writer.Put(u'0');
        ++positions;
      }
      writer.Put(separator);
    }
    writer.Put(char16_t(d.digits[j]));
    ++positions;
  }
  if (e == 15) {
    writer.Put(separator);
  }
  while (writer.length > 0 && out[writer.length - 1] == u'0') {
    --writer.length;
  }
  writer.Finish();
  return true;
}

double ParseDecimal(const char16_t* text, int length, char16_t separator) {
  char narrow[CALC_TEXT_SIZE];
  int n = 0;
  for (int i = 0; i < length && n < CALC_TEXT_SIZE - 1; ++i) {
    const char16_t unit = text[i];
    if (unit == separator) {
      narrow[n++] = '.';
    } else if (unit < 0x80) {
      narrow[n++] = char(unit);
    } else {
      break;
    }
  }
  double value = 0;
  if (std::from_chars(narrow, narrow + n, value, std::chars_format::fixed).ec != std::errc{}) {
    return 0;
  }
  return value;
}

void GroupDigits(const char16_t* text, char16_t separator, char16_t* out, int capacity) {
  int length = 0;
  while (text[length] != 0) {
    ++length;
  }
  int integerEnd = 0;
  while (integerEnd < length && text[integerEnd] != separator) {
    ++integerEnd;
  }
  const int integerStart = (length > 0 && text[0] == u'-') ? 1 : 0;

  // Built from the right into a scratch text, then turned around.
  char16_t reversed[CALC_TEXT_SIZE * 2];
  int n = 0;
  const int scratch = int(sizeof reversed / sizeof reversed[0]) - 1;
  for (int i = length - 1; i >= integerEnd && n < scratch; --i) {
    reversed[n++] = text[i];
  }
  for (int i = integerEnd - 1; i >= 0 && n < scratch; --i) {
    const int position = integerEnd - i;  // 1 for the digit left of the separator
    reversed[n++] = text[i];
    if (position % 3 == 0 && i > integerStart && n < scratch) {
      reversed[n++] = u' ';
    }
  }
  TextWriter writer{out, capacity};
  while (n > 0) {
    writer.Put(reversed[--n]);
  }
  writer.Finish();
}
