#pragma once
// The calculator's commands, reached from the key-code and character tables.
#include "calc/calculator.h"

enum class CalcCommand {
  Back,
  Equals,
  ClearAll,
  ClearEntry,
  Digit,
  DecimalPoint,
  Add,
  Subtract,
  Multiply,
  Divide,
  Power,
  Percent,
  SquareRoot,
  Reciprocal,
  Sine,
  Cosine,
  Tangent,
  Exponential,
  NaturalLog,
  DecimalLog,
  Pi,
  MemoryClear,
  MemoryStore,
  MemoryRecall,
  MemoryAdd,
  MemorySubtract,
  ChangeSign,
};

// Applies one command; digit is the digit's character for CalcCommand::Digit.
void RunCommand(Calculator& calc, CalcCommand command, char16_t digit);

// The decimal separator the calculator's platform gives, '.' when it gives none.
char16_t CalcSeparator(const Calculator& calc);
