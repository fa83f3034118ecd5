#pragma once
// The calculator of the CALC layout: a state machine over two double registers, a typed
// entry, a memory register and an error state. It knows only key codes and characters; the
// two things it needs from the machine (the locale's decimal separator and a beep) are handed
// to it as operations, so it builds and tests on its own. Every text lives in fixed buffers
// inside the record: typing never allocates.
#include <cstdint>

// Phases and pending operators share one number space: the phase after an operator key is
// that operator's value. Phase 0 (after CE with nothing pending) behaves like an operator phase.
constexpr int CALC_ENTRY = 1;   // a number is being typed; the display shows the entry
constexpr int CALC_RESULT = 2;  // operand holds a function result, pi or the recalled memory
constexpr int CALC_ADD = 4;
constexpr int CALC_SUB = 5;
constexpr int CALC_MUL = 6;
constexpr int CALC_DIV = 7;
constexpr int CALC_POW = 8;
constexpr int CALC_EQUALS = 9;  // '=' was pressed, or after a clear; the initial phase

constexpr int CALC_MAX_DIGITS = 15;
constexpr int CALC_ENTRY_SIZE = 63;  // units, terminator included
constexpr int CALC_TEXT_SIZE = 64;   // units, terminator included

// The platform operations the calculator is given. A null separator reads as '.', a null
// beep is silent.
struct CalcPlatform {
  char16_t (*decimalSeparator)() = nullptr;
  void (*beep)() = nullptr;
};

struct Calculator {
  char16_t sign = 0;  // '-' negative, ' ' changed back to positive, 0 after a clear
  char16_t entry[CALC_ENTRY_SIZE] = {};  // digits and at most one decimal separator
  int entryLength = 0;                   // units in entry
  int digitCount = 0;                    // digits in entry, at most 15
  bool hasSeparator = false;
  bool negative = false;   // set from sign each time the entry is parsed
  double operand = 0;      // second register
  double accumulator = 0;  // first register: the running result
  double memory = 0;
  bool memoryUsed = false;  // the memory indicator is on
  int pendingOp = 0;        // 0, CALC_ADD .. CALC_POW or CALC_EQUALS
  int phase = CALC_EQUALS;
  bool error = false;                         // the display shows "ERROR"
  char16_t displayText[CALC_TEXT_SIZE] = {};  // result of DisplayText and PaintText
  char16_t memoryText[CALC_TEXT_SIZE] = {};   // result of MemoryText
  CalcPlatform platform;
};

// Puts the calculator into its creation state (a default-constructed record is already in
// it) and gives it its platform operations.
void InitCalculator(Calculator& calc, CalcPlatform platform);

// Applies the command of a key code (Backspace, Enter, '=', Escape, Delete, digits, keypad
// keys, the function and memory keys, '±'); other codes are ignored.
void HandleCommand(Calculator& calc, uint16_t code);
// Applies the command of a typed character ('0'-'9', operators, '=', '%', '^', ',', '.',
// Backspace, Enter, '±'); other characters are ignored.
void HandleChar(Calculator& calc, char16_t ch);

// The display text, or "ERROR". Valid until the next DisplayText or PaintText.
const char16_t* DisplayText(Calculator& calc);
// The display text with a space between the digit groups of its integer part, for painting.
const char16_t* PaintText(Calculator& calc);
// "M" while the memory indicator is on, else the empty text.
const char16_t* MemoryText(Calculator& calc);
