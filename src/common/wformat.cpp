/*
 * Formats printf-style text into a fixed char16_t buffer. FormatWideV walks the format, copies
 * plain units, and for each '%' lets ParseField read the options before a Put function fetches and
 * writes the argument. Output goes through one Sink, which cuts it at the capacity and leaves room
 * for the terminator. The argument list is passed by reference between the helpers, so arguments
 * are consumed in format order and their types must match the conversions.
 */
#include "common/wformat.h"

#include <cstdint>

#include "common/code_page_1252.h"

namespace {

// A precision of -1 means none was given, which differs from 0: zero precision prints no
// characters of a text and no digits for the number 0.
struct Field {
  bool leftAlign = false;
  bool zeroPad = false;
  int width = 0;
  int precision = -1;
  bool longArg = false;
};

// Bounded writer: counts every unit it is offered, stores those that fit.
class Sink {
 public:
  // Needs a capacity of at least 1, which FormatWideV checks; one unit is held back for the
  // terminator.
  Sink(char16_t* out, int capacity) : out_(out), limit_(capacity - 1) {}
  void Put(char16_t ch) {
    // written_ advances only for stored units, so Finish returns the length of the text after any
    // cut.
    if (written_ < limit_)
      out_[written_++] = ch;
  }
  void Repeat(char16_t ch, int count) {
    for (int i = 0; i < count; ++i)
      Put(ch);
  }
  bool Full() const { return written_ >= limit_; }
  int Finish() {
    out_[written_] = 0;
    return written_;
  }

 private:
  char16_t* out_;
  int limit_;
  int written_ = 0;
};

// Writes `count` units produced by `unitAt`, padded to the field width.
template <typename UnitAt>
void PutField(Sink& sink, const Field& field, int count, UnitAt unitAt) {
  // A width smaller than the content never shortens it; pad is then 0.
  int pad = field.width > count ? field.width - count : 0;
  if (!field.leftAlign)
    sink.Repeat(u' ', pad);
  for (int i = 0; i < count; ++i)
    sink.Put(unitAt(i));
  if (field.leftAlign)
    sink.Repeat(u' ', pad);
}

void PutWideText(Sink& sink, const Field& field, const char16_t* text) {
  if (text == nullptr)
    text = u"(null)";
  int count = 0;
  // Precision limits how much of the text is taken: "%.3s" with "abcdef" writes "abc".
  while (text[count] != 0 && (field.precision < 0 || count < field.precision))
    ++count;
  PutField(sink, field, count, [text](int i) { return text[i]; });
}

void PutNarrowText(Sink& sink, const Field& field, const char* text) {
  if (text == nullptr)
    text = "(null)";
  int count = 0;
  while (text[count] != 0 && (field.precision < 0 || count < field.precision))
    ++count;
  // Narrow text is in the device's code page, as every other 8-bit text the program reads.
  PutField(sink, field, count,
           [text](int i) { return CharFrom1252(static_cast<unsigned char>(text[i])); });
}

// The value comes as magnitude and sign so that one routine serves signed and unsigned
// conversions. "%06d" with -42 gives "-00042": the sign goes before the zeros. "%6.3d" with -5
// gives two spaces and "-005".
void PutNumber(Sink& sink, const Field& field, uint64_t magnitude, bool negative, unsigned base,
               bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char16_t buffer[32];
  int count = 0;
  // Digits come out lowest first and are written in reverse below. The loop body runs at least
  // once, so 0 yields one digit. A 64-bit value needs at most 20 digits in base 10, which fits the
  // buffer.
  do {
    buffer[count++] = char16_t(digits[magnitude % base]);
    magnitude /= base;
  } while (magnitude != 0);
  if (field.precision == 0 && count == 1 && buffer[0] == u'0')
    count = 0;
  int minDigits = field.precision > count ? field.precision : count;
  int total = minDigits + (negative ? 1 : 0);
  // Zero filling gives way to left alignment and to an explicit precision, which sets the digit
  // count itself.
  bool zeroFill = field.zeroPad && !field.leftAlign && field.precision < 0;
  int pad = field.width > total ? field.width - total : 0;
  if (!field.leftAlign && !zeroFill)
    sink.Repeat(u' ', pad);
  if (negative)
    sink.Put(u'-');
  if (zeroFill)
    sink.Repeat(u'0', pad);
  sink.Repeat(u'0', minDigits - count);
  for (int i = count - 1; i >= 0; --i)
    sink.Put(buffer[i]);
  if (field.leftAlign)
    sink.Repeat(u' ', pad);
}

// Reads flags, width, precision and length from *p (just after the '%').
Field ParseField(const char16_t*& p, va_list& args) {
  Field field;
  for (;; ++p) {
    if (*p == u'-') {
      field.leftAlign = true;
    } else if (*p == u'0') {
      field.zeroPad = true;
    } else {
      break;
    }
  }
  if (*p == u'*') {
    field.width = va_arg(args, int);
    // A negative width argument means left alignment: "%*d" with -6 acts like "%-6d".
    if (field.width < 0) {
      field.leftAlign = true;
      field.width = -field.width;
    }
    ++p;
  }
  while (*p >= u'0' && *p <= u'9')
    field.width = field.width * 10 + (*p++ - u'0');
  if (*p == u'.') {
    ++p;
    field.precision = 0;
    if (*p == u'*') {
      // A negative precision argument counts as no precision, since later tests look for values
      // below 0.
      field.precision = va_arg(args, int);
      ++p;
    }
    while (*p >= u'0' && *p <= u'9')
      field.precision = field.precision * 10 + (*p++ - u'0');
  }
  while (*p == u'l' || *p == u'h') {
    if (*p == u'l')
      field.longArg = true;
    ++p;
  }
  // The cap bounds the padding loops, which run through their full count even when the sink is
  // full.
  if (field.width > 4096)
    field.width = 4096;
  return field;
}

void PutSigned(Sink& sink, const Field& field, va_list& args) {
  int64_t value = field.longArg ? int64_t(va_arg(args, long)) : int64_t(va_arg(args, int));
  // Negating in unsigned arithmetic avoids overflow for the most negative value, whose magnitude
  // does not fit the signed type.
  uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  PutNumber(sink, field, magnitude, value < 0, 10, false);
}

void PutUnsigned(Sink& sink, const Field& field, va_list& args, unsigned base, bool upper) {
  uint64_t value =
      field.longArg ? uint64_t(va_arg(args, unsigned long)) : uint64_t(va_arg(args, unsigned int));
  PutNumber(sink, field, value, false, base, upper);
}

}  // namespace

// Returns the number of units written without the terminator. A null format gives an empty text,
// while a null buffer or a capacity below 1 returns 0 with nothing written.
int FormatWideV(char16_t* out, int capacity, const char16_t* format, va_list args) {
  if (out == nullptr || capacity < 1)
    return 0;
  Sink sink(out, capacity);
  if (format == nullptr)
    return sink.Finish();
  va_list ap;
  // Reading from a copy leaves the caller's list where it was; the copy needs its own va_end on
  // both ways out below.
  va_copy(ap, args);
  // Stops as soon as the buffer is full, leaving any further arguments unread.
  for (const char16_t* p = format; *p != 0 && !sink.Full();) {
    if (*p != u'%') {
      sink.Put(*p++);
      continue;
    }
    ++p;
    if (*p == u'%') {
      sink.Put(u'%');
      ++p;
      continue;
    }
    Field field = ParseField(p, ap);
    switch (*p) {
      // 's' takes char16_t text and 'S' takes 8-bit text.
      case u's':
        PutWideText(sink, field, va_arg(ap, const char16_t*));
        break;
      case u'S':
        PutNarrowText(sink, field, va_arg(ap, const char*));
        break;
      case u'c': {
        // Small integer types are promoted to int when passed through '...', so the character is
        // read as int and narrowed.
        char16_t ch = char16_t(va_arg(ap, int));
        PutField(sink, field, 1, [ch](int) { return ch; });
        break;
      }
      case u'd':
      case u'i':
        PutSigned(sink, field, ap);
        break;
      case u'u':
        PutUnsigned(sink, field, ap, 10, false);
        break;
      case u'x':
        PutUnsigned(sink, field, ap, 16, false);
        break;
      case u'X':
        PutUnsigned(sink, field, ap, 16, true);
        break;
      // The format ended inside a conversion. Returning here keeps the ++p below from stepping
      // past the terminator.
      case 0:
        va_end(ap);
        return sink.Finish();
      default:
        // An unknown conversion is copied as written, without consuming an argument.
        sink.Put(u'%');
        sink.Put(*p);
        break;
    }
    ++p;
  }
  va_end(ap);
  return sink.Finish();
}

int FormatWide(char16_t* out, int capacity, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int written = FormatWideV(out, capacity, format, args);
  va_end(args);
  return written;
}
