// Feeds any sequence of key codes and characters to the calculator. After every key the
// display is "ERROR" or a well-formed number of at most 17 units (21 painted) that reads
// back as the value the calculator shows.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "calc/calculator.h"
#include "keys/key_ids.h"

namespace {

// The separator for the current input. LLVMFuzzerTestOneInput sets it before InitCalculator, and
// both FuzzSeparator and ReadNumber read it, so the display is judged by the same character the
// calculator was given.
char16_t g_separator = u'.';

char16_t FuzzSeparator() {
  return g_separator;
}
void SilentBeep() {}

// The keys of the CALC layout, so that short inputs reach deep states quickly.
constexpr char16_t CHARS[] = {u'0', u'1', u'2', u'5', u'9', u'.', u',', u'+', u'-',
                              u'*', u'/', u'^', u'%', u'=', 0x0D, 0x08, 0xB1};
constexpr uint16_t CODES[] = {VK_ESCAPE,     VK_DELETE,
                              VK_BACK,       VK_RETURN,
                              0xBB,          0x6A,
                              0x6B,          0x6D,
                              0x6E,          0x6F,
                              0x60,          0x69,
                              ID_CALC_SQRT,  ID_CALC_RECIPROCAL,
                              ID_CALC_SIN,   ID_CALC_COS,
                              ID_CALC_TAN,   ID_CALC_PI,
                              ID_CALC_EXP,   ID_CALC_LN,
                              ID_CALC_LOG,   ID_CALC_MC,
                              ID_CALC_MS,    ID_CALC_MR,
                              ID_CALC_MPLUS, ID_CALC_MMINUS,
                              0xB1};

// Unlike assert, this still stops the run when NDEBUG is defined.
void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

int Length(const char16_t* text) {
  int n = 0;
  while (text[n] != 0) {
    ++n;
  }
  return n;
}

// The six comparisons take in the terminating zero, so a longer text that starts with ERROR does
// not match. A shorter one differs at its own zero, which ends the loop before it reads past the
// end.
bool IsError(const char16_t* text) {
  const char16_t error[] = u"ERROR";
  for (int i = 0; i < 6; ++i) {
    if (text[i] != error[i]) {
      return false;
    }
  }
  return true;
}

// Reads an optional '-', at least one digit, one separator and more digits; nothing else.
bool ReadNumber(const char16_t* text, double& value) {
  // The text is rebuilt in char with '.' as the separator because std::from_chars knows no other,
  // whatever g_separator holds.
  char narrow[32];
  int n = 0;
  int digits = 0;
  int separators = 0;
  for (int i = 0; text[i] != 0; ++i) {
    const char16_t unit = text[i];
    if (unit == u'-' && i == 0) {
      narrow[n++] = '-';
    } else if (unit >= u'0' && unit <= u'9') {
      narrow[n++] = char(unit);
      ++digits;
    } else if (unit == g_separator && digits > 0 && separators == 0) {
      narrow[n++] = '.';
      ++separators;
    } else {
      return false;
    }
    // Giving up at 31 stored units keeps the next write inside the 32-unit buffer.
    if (n >= int(sizeof narrow) - 1) {
      return false;
    }
  }
  // The separator is required even for whole numbers: "5." and "-0.25" pass, "5" does not. A sign,
  // 15 digits and a separator add up to the 17 units CheckDisplay allows.
  if (separators != 1 || digits == 0 || digits > 15) {
    return false;
  }
  return std::from_chars(narrow, narrow + n, value).ec == std::errc{};
}

void CheckDisplay(Calculator& calc) {
  const char16_t* text = DisplayText(calc);
  Check(Length(text) <= 17);
  // The copy keeps this text for the comparison with the painted one, whatever later calls do to
  // the buffer behind it. The loop uses <= so that the terminating zero is copied too.
  char16_t shown[CALC_TEXT_SIZE];
  for (int i = 0; i <= Length(text); ++i) {
    shown[i] = text[i];
  }
  if (!IsError(shown)) {
    double value = 0;
    Check(ReadNumber(shown, value));
    // Typed numbers have at most 15 digits and must read back exactly. Computed ones are rounded
    // for display, so they get a tolerance: relative above 1, absolute below. A held value of 200
    // may be off by 2.2e-12, one of 0.001 by 1.1e-14. A held NaN fails the comparison.
    if (calc.phase == CALC_ENTRY) {
      Check(value == calc.operand);
    } else {
      const double held = calc.phase == CALC_RESULT ? calc.operand : calc.accumulator;
      Check(std::fabs(value - held) <= 1.1e-14 * std::fmax(1.0, std::fabs(held)));
    }
  }
  const char16_t* painted = PaintText(calc);
  Check(Length(painted) <= 21);
  // Painting may only add spaces: "1 234." matches "1234.". Here j counts the units of shown used
  // so far, and the check after the loop proves that none were left out. It cannot run past the
  // end, since a nonzero painted unit never equals the terminating zero.
  int j = 0;
  for (int i = 0; painted[i] != 0; ++i) {
    if (painted[i] != u' ') {
      Check(painted[i] == shown[j++]);
    }
  }
  Check(shown[j] == 0);
  const char16_t* memory = MemoryText(calc);
  Check(Length(memory) == (calc.memoryUsed ? 1 : 0));
  Check(calc.entryLength >= 0 && calc.entryLength <= 16);
  Check(calc.digitCount >= 0 && calc.digitCount <= 15);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  g_separator = (data[0] & 1) ? u',' : u'.';
  Calculator calc;
  InitCalculator(calc, {FuzzSeparator, SilentBeep});
  CheckDisplay(calc);
  // Each key is three bytes: a kind and a 16-bit value.
  for (size_t i = 1; i + 3 <= size; i += 3) {
    // The value is little-endian: the bytes 02 07 00 give kind 2 and value 7, which picks '+' from
    // CHARS. Kinds 0 and 1 pass the raw value on, while the other two reduce it to a valid table
    // index.
    const uint16_t value = uint16_t(data[i + 1] | (data[i + 2] << 8));
    switch (data[i] & 3) {
      case 0:
        HandleChar(calc, char16_t(value));
        break;
      case 1:
        HandleCommand(calc, value);
        break;
      case 2:
        HandleChar(calc, CHARS[value % (sizeof CHARS / sizeof CHARS[0])]);
        break;
      default:
        HandleCommand(calc, CODES[value % (sizeof CODES / sizeof CODES[0])]);
        break;
    }
    CheckDisplay(calc);
  }
  return 0;
}
