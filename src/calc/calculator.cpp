/*
 * Turns key codes and characters into calculator commands and produces the texts to show.
 * HandleCommand and HandleChar look their input up in separate tables through Dispatch, which
 * passes the match to RunCommand to change the record. The text functions then read the registers
 * according to phase and write into buffers inside the same record, so a later call overwrites an
 * earlier text.
 */
#include "calc/calculator.h"

#include <cmath>

#include "calc/calc_commands.h"
#include "calc/calc_number.h"
#include "keys/key_ids.h"

namespace {

// One row of a command table: the codes or characters first..last run command; a digit
// row gives '0' + (value - first) as the digit.
struct CommandRow {
  uint16_t first;
  uint16_t last;
  CalcCommand command;
};

// Key codes need their own table because they overlap with characters: 0x6B is the keypad plus
// here but the letter 'k' as a character. Percent and Power have no row here and are reached
// through CHAR_COMMANDS.
constexpr CommandRow KEY_COMMANDS[] = {
    {VK_BACK, VK_BACK, CalcCommand::Back},
    {VK_RETURN, VK_RETURN, CalcCommand::Equals},
    {0xBB, 0xBB, CalcCommand::Equals},  // '=' key
    {VK_ESCAPE, VK_ESCAPE, CalcCommand::ClearAll},
    {VK_DELETE, VK_DELETE, CalcCommand::ClearEntry},
    {0x30, 0x39, CalcCommand::Digit},
    {0x60, 0x69, CalcCommand::Digit},  // keypad digits
    {0x6A, 0x6A, CalcCommand::Multiply},
    {0x6B, 0x6B, CalcCommand::Add},
    {0x6D, 0x6D, CalcCommand::Subtract},
    {0x6E, 0x6E, CalcCommand::DecimalPoint},
    {0xBE, 0xBE, CalcCommand::DecimalPoint},  // '.' key
    {0x6F, 0x6F, CalcCommand::Divide},
    {ID_CALC_SQRT, ID_CALC_SQRT, CalcCommand::SquareRoot},
    {ID_CALC_RECIPROCAL, ID_CALC_RECIPROCAL, CalcCommand::Reciprocal},
    {ID_CALC_SIN, ID_CALC_SIN, CalcCommand::Sine},
    {ID_CALC_COS, ID_CALC_COS, CalcCommand::Cosine},
    {ID_CALC_TAN, ID_CALC_TAN, CalcCommand::Tangent},
    {ID_CALC_PI, ID_CALC_PI, CalcCommand::Pi},
    {ID_CALC_EXP, ID_CALC_EXP, CalcCommand::Exponential},
    {ID_CALC_LN, ID_CALC_LN, CalcCommand::NaturalLog},
    {ID_CALC_LOG, ID_CALC_LOG, CalcCommand::DecimalLog},
    {ID_CALC_MC, ID_CALC_MC, CalcCommand::MemoryClear},
    {ID_CALC_MS, ID_CALC_MS, CalcCommand::MemoryStore},
    {ID_CALC_MR, ID_CALC_MR, CalcCommand::MemoryRecall},
    {ID_CALC_MPLUS, ID_CALC_MPLUS, CalcCommand::MemoryAdd},
    {ID_CALC_MMINUS, ID_CALC_MMINUS, CalcCommand::MemorySubtract},
    {0xB1, 0xB1, CalcCommand::ChangeSign},
};

constexpr CommandRow CHAR_COMMANDS[] = {
    {0x08, 0x08, CalcCommand::Back},         {0x0D, 0x0D, CalcCommand::Equals},
    {u'=', u'=', CalcCommand::Equals},       {u'%', u'%', CalcCommand::Percent},
    {u'*', u'*', CalcCommand::Multiply},     {u'+', u'+', CalcCommand::Add},
    {u',', u',', CalcCommand::DecimalPoint}, {u'.', u'.', CalcCommand::DecimalPoint},
    {u'-', u'-', CalcCommand::Subtract},     {u'/', u'/', CalcCommand::Divide},
    {u'0', u'9', CalcCommand::Digit},        {u'^', u'^', CalcCommand::Power},
    {0xB1, 0xB1, CalcCommand::ChangeSign},  // '±'
};

template <int N>
void Dispatch(Calculator& calc, const CommandRow (&table)[N], uint16_t value) {
  // The first matching row wins. Key code 0x65 falls in the row starting at 0x60 and yields '5';
  // commands other than Digit ignore that character.
  for (const CommandRow& row : table) {
    if (value >= row.first && value <= row.last) {
      RunCommand(calc, row.command, char16_t(u'0' + (value - row.first)));
      return;
    }
  }
}

// out must have room for CALC_TEXT_SIZE units; longer text is cut to leave space for the
// terminator.
void CopyText(const char16_t* text, char16_t* out) {
  int i = 0;
  for (; text[i] != 0 && i < CALC_TEXT_SIZE - 1; ++i) {
    out[i] = text[i];
  }
  out[i] = 0;
}

// Shows the entry as typed, so zeros at the end of a fraction stay visible. A separator is added
// if none was typed: "12" shows as "12." and an empty entry as "0.", when the separator is '.'.
void WriteEntryText(const Calculator& calc, char16_t* out) {
  int length = 0;
  if (calc.entryLength == 0) {
    out[length++] = u'0';
  } else {
    if (calc.negative) {
      out[length++] = u'-';
    }
    for (int i = 0; i < calc.entryLength; ++i) {
      out[length++] = calc.entry[i];
    }
  }
  if (!calc.hasSeparator) {
    out[length++] = CalcSeparator(calc);
  }
  out[length] = 0;
}

}  // namespace

void InitCalculator(Calculator& calc, CalcPlatform platform) {
  calc = Calculator{};
  // Must follow the reset, which sets the platform operations back to null.
  calc.platform = platform;
}

void HandleCommand(Calculator& calc, uint16_t code) {
  Dispatch(calc, KEY_COMMANDS, code);
}

void HandleChar(Calculator& calc, char16_t ch) {
  Dispatch(calc, CHAR_COMMANDS, ch);
}

// Reading the text can change the state: a NaN register or a value FormatNumber refuses sets
// error, and the flag stays set until a command clears it.
const char16_t* DisplayText(Calculator& calc) {
  calc.displayText[0] = 0;
  if (!calc.error && (std::isnan(calc.operand) || std::isnan(calc.accumulator))) {
    calc.error = true;  // a register that is not a number
  }
  if (!calc.error) {
    if (calc.phase == CALC_ENTRY) {
      WriteEntryText(calc, calc.displayText);
    } else {
      const double shown = calc.phase == CALC_RESULT ? calc.operand : calc.accumulator;
      if (!FormatNumber(shown, CalcSeparator(calc), calc.displayText, CALC_TEXT_SIZE)) {
        calc.error = true;
      }
    }
  }
  // Tested again because formatting may just have failed; this replaces the text FormatNumber left
  // behind.
  if (calc.error) {
    CopyText(u"ERROR", calc.displayText);
  }
  return calc.displayText;
}

const char16_t* PaintText(Calculator& calc) {
  const char16_t* text = DisplayText(calc);
  // Number texts begin with a digit or '-', so a leading 'E' identifies "ERROR", which must not be
  // grouped.
  if (text[0] == u'E') {
    return text;
  }
  // Grouping goes through a local buffer because text points into displayText. With '.' as
  // separator, "1234567.5" becomes "1 234 567.5".
  char16_t grouped[CALC_TEXT_SIZE];
  GroupDigits(text, CalcSeparator(calc), grouped, CALC_TEXT_SIZE);
  CopyText(grouped, calc.displayText);
  return calc.displayText;
}

const char16_t* MemoryText(Calculator& calc) {
  CopyText(calc.memoryUsed ? u"M" : u"", calc.memoryText);
  return calc.memoryText;
}
