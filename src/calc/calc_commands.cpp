/*
 * Carries out calculator commands on a Calculator record that works as a state machine. RunCommand
 * picks a handler, and phase decides which register it uses: operand while a number is typed or a
 * result is shown, accumulator otherwise. Typing builds the entry text, which ParseEntry turns
 * into operand; an operator key then moves operand into accumulator or applies the pending
 * operation. Failures are recorded in the error flag, which the display code shows.
 */
#include "calc/calc_commands.h"

#include <cmath>

#include "calc/calc_number.h"

namespace {

constexpr double SMALLEST_KEPT = 1e-14;
constexpr double LARGEST_ACCEPTED = 1e15;
constexpr double PI = 3.141592653589793;
constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;
constexpr double PERCENT_FACTOR = 0.01;
constexpr double TANGENT_POLE = 90;

void Beep(const Calculator& calc) {
  if (calc.platform.beep != nullptr) {
    calc.platform.beep();
  }
}

bool InEntryOrResult(const Calculator& calc) {
  return calc.phase == CALC_ENTRY || calc.phase == CALC_RESULT;
}

// The value the memory keys and the one-argument functions work on.
double& CurrentValue(Calculator& calc) {
  // Returning a reference lets ApplyFunction write its result back into the register it read.
  return InEntryOrResult(calc) ? calc.operand : calc.accumulator;
}

// --- Shared steps ---

void ClearEntry(Calculator& calc) {
  // Resets operand along with the typed text, but leaves phase, accumulator, pendingOp and error
  // to the caller.
  calc.sign = 0;
  for (char16_t& unit : calc.entry) {
    unit = 0;
  }
  calc.negative = false;
  calc.operand = 0;
  calc.entryLength = 0;
  calc.digitCount = 0;
  calc.hasSeparator = false;
}

// Memory and its indicator survive this.
void ClearAll(Calculator& calc) {
  calc.accumulator = 0;
  calc.pendingOp = 0;
  calc.phase = CALC_EQUALS;
  calc.error = false;
  ClearEntry(calc);
}

// After '=' a new number begins a new calculation, so accumulator and pendingOp go too. After an
// operator or a shown result they are kept for the second operand. Callers must set phase
// afterwards, because the choice depends on the old one.
void StartEntry(Calculator& calc) {
  if (calc.phase == CALC_EQUALS) {
    ClearAll(calc);
  } else if (calc.phase != CALC_ENTRY) {
    ClearEntry(calc);
  }
}

// A nonzero value closer to 0 than 1e-14 becomes 0 with one beep: the sine of 180 degrees comes
// out near 1.2e-16 and ends as 0. A magnitude above 1e15, infinity included, becomes 0 with the
// error flag set. NaN fails these comparisons and passes unchanged; DisplayText catches it.
void CheckRange(Calculator& calc, double& v) {
  if (v != 0 && v > -SMALLEST_KEPT && v < SMALLEST_KEPT) {
    v = 0;
    Beep(calc);
  }
  if (v > LARGEST_ACCEPTED || v < -LARGEST_ACCEPTED) {
    v = 0;
    calc.error = true;
    Beep(calc);
    Beep(calc);
  }
}

// Rebuilds operand from sign and the entry text, so it must run after either changes. An empty
// entry gives 0.
void ParseEntry(Calculator& calc) {
  calc.negative = calc.sign == u'-';
  char16_t text[CALC_ENTRY_SIZE + 1];
  int length = 0;
  if (calc.negative) {
    text[length++] = u'-';
  }
  for (int i = 0; i < calc.entryLength; ++i) {
    text[length++] = calc.entry[i];
  }
  calc.operand = ParseDecimal(text, length, CalcSeparator(calc));
  CheckRange(calc, calc.operand);
}

// Does no bounds check: the callers' limit of 15 digits and one separator keeps the entry within
// 16 units.
void AppendToEntry(Calculator& calc, char16_t unit) {
  calc.entry[calc.entryLength++] = unit;
}

// --- Entry ---

void Digit(Calculator& calc, char16_t d) {
  StartEntry(calc);
  calc.phase = CALC_ENTRY;
  if (!calc.hasSeparator && calc.digitCount == 0 && d == u'0') {
    return;  // leading zeros are not kept
  }
  if (calc.digitCount >= CALC_MAX_DIGITS) {
    Beep(calc);
    return;
  }
  AppendToEntry(calc, d);
  ++calc.digitCount;
  ParseEntry(calc);
}

void DecimalPoint(Calculator& calc) {
  StartEntry(calc);
  calc.phase = CALC_ENTRY;
  if (calc.digitCount >= CALC_MAX_DIGITS || calc.hasSeparator) {
    Beep(calc);
    return;
  }
  // A separator typed first gets a '0' in front, which counts as a digit: '.' then '5' makes "0.5"
  // with digitCount 2.
  if (calc.digitCount == 0) {
    AppendToEntry(calc, u'0');
    ++calc.digitCount;
  }
  AppendToEntry(calc, CalcSeparator(calc));
  calc.hasSeparator = true;
  ParseEntry(calc);
}

bool IsDigit(char16_t unit) {
  return unit >= u'0' && unit <= u'9';
}

void Back(Calculator& calc) {
  // With no typed character to remove, operand is reset to 0 and phase stays as it is.
  if (calc.phase != CALC_ENTRY || calc.entryLength == 0) {
    ClearEntry(calc);
    return;
  }
  const char16_t removed = calc.entry[--calc.entryLength];
  calc.entry[calc.entryLength] = 0;
  if (IsDigit(removed)) {
    --calc.digitCount;
  } else {
    calc.hasSeparator = false;
  }
  // Removing the separator of "0." leaves the '0' the decimal point put in; it is not a
  // typed leading zero, so the entry becomes empty again and the next digit replaces it.
  if (calc.entryLength == 1 && calc.entry[0] == u'0') {
    calc.entry[0] = 0;
    calc.entryLength = 0;
    calc.digitCount = 0;
  }
  ParseEntry(calc);
}

void ClearEntryCommand(Calculator& calc) {
  calc.error = false;
  ClearEntry(calc);
  // Returning to the operator's phase means waiting for the second operand again: 2 + 3, clear
  // entry, 4, '=' gives 6.
  calc.phase = calc.pendingOp;
}

// --- Operators ---

double ApplyPower(double base, double exponent) {
  // 2 to the power -3 is computed as 1 / 8. A zero base with a negative exponent gives infinity,
  // which CheckRange turns into an error.
  return exponent >= 0 ? std::pow(base, exponent) : 1 / std::pow(base, -exponent);
}

void ApplyPending(Calculator& calc) {
  switch (calc.pendingOp) {
    case CALC_ADD:
      calc.accumulator += calc.operand;
      break;
    case CALC_SUB:
      calc.accumulator -= calc.operand;
      break;
    case CALC_MUL:
      calc.accumulator *= calc.operand;
      break;
    case CALC_DIV:
      if (calc.operand == 0) {
        calc.error = true;
      } else {
        calc.accumulator /= calc.operand;
      }
      break;
    case CALC_POW:
      calc.accumulator = ApplyPower(calc.accumulator, calc.operand);
      break;
    default:  // 0 and CALC_EQUALS: no operation
      break;
  }
}

// Operations run left to right without precedence. In 2 + 3 =, '+' copies 2 to accumulator and '='
// adds operand 3, giving 5. '=' leaves pendingOp and operand in place, so a second '=' adds 3
// again and gives 8.
void Operator(Calculator& calc, int op) {
  calc.error = false;
  if (!InEntryOrResult(calc) && op != CALC_EQUALS) {
    calc.operand = calc.accumulator;  // another operator replaces the pending one
    calc.pendingOp = op;
    calc.phase = op;
    return;
  }
  if (InEntryOrResult(calc) && calc.pendingOp == 0) {
    calc.accumulator = calc.operand;
    calc.pendingOp = op;
    calc.phase = op;
    return;
  }
  ApplyPending(calc);
  CheckRange(calc, calc.accumulator);
  calc.phase = op;
  if (op != CALC_EQUALS) {
    calc.pendingOp = op;
  }
}

// The percentage is taken of accumulator: 200 + 10 % makes operand 20, and '=' then gives 220. For
// multiplication 20 is already the answer, so pendingOp is dropped; otherwise '=' would multiply
// 200 by 20.
void Percent(Calculator& calc) {
  calc.operand = calc.accumulator * calc.operand * PERCENT_FACTOR;
  calc.phase = CALC_RESULT;
  if (calc.pendingOp == CALC_MUL) {
    calc.pendingOp = 0;
  }
  CheckRange(calc, calc.operand);
}

// --- One-argument functions ---

bool Negative(double v) {
  return v < 0;
}
bool Zero(double v) {
  return v == 0;
}
bool TangentPole(double v) {
  return v == TANGENT_POLE;
}
bool NotPositive(double v) {
  return v <= 0;
}

double Reciprocal(double v) {
  return 1 / v;
}
// Angles are in degrees: 30 is scaled to about 0.5236 radians and gives about 0.5.
double Sine(double v) {
  return std::sin(v * DEGREES_TO_RADIANS);
}
double Cosine(double v) {
  return std::cos(v * DEGREES_TO_RADIANS);
}
double Tangent(double v) {
  return std::tan(v * DEGREES_TO_RADIANS);
}
double SquareRoot(double v) {
  return std::sqrt(v);
}
double NaturalLog(double v) {
  return std::log(v);
}
double DecimalLog(double v) {
  return std::log10(v);
}
double Exponential(double v) {
  return std::exp(v);
}

// domainError is asked first, and result is called only if it is absent or returns false.
struct CalcFunction {
  CalcCommand command;
  bool (*domainError)(double);  // nullptr: defined everywhere
  double (*result)(double);
};

constexpr CalcFunction FUNCTIONS[] = {
    {CalcCommand::SquareRoot, Negative, SquareRoot},
    {CalcCommand::Reciprocal, Zero, Reciprocal},
    {CalcCommand::Sine, nullptr, Sine},
    {CalcCommand::Cosine, nullptr, Cosine},
    {CalcCommand::Tangent, TangentPole, Tangent},
    {CalcCommand::NaturalLog, NotPositive, NaturalLog},
    {CalcCommand::DecimalLog, NotPositive, DecimalLog},
    {CalcCommand::Exponential, nullptr, Exponential},
};

const CalcFunction* FindFunction(CalcCommand command) {
  for (const CalcFunction& function : FUNCTIONS) {
    if (function.command == command) {
      return &function;
    }
  }
  return nullptr;
}

// An argument outside the domain stays in its register and the error flag is set. A result in
// operand moves phase to CALC_RESULT, so the next digit starts a new entry; a result in
// accumulator leaves phase alone.
void ApplyFunction(Calculator& calc, const CalcFunction& function) {
  const bool onOperand = InEntryOrResult(calc);
  double& target = CurrentValue(calc);
  if (function.domainError != nullptr && function.domainError(target)) {
    calc.error = true;
  } else {
    target = function.result(target);
  }
  if (onOperand) {
    calc.phase = CALC_RESULT;
  }
  CheckRange(calc, target);
}

void Pi(Calculator& calc) {
  StartEntry(calc);
  calc.operand = PI;
  calc.phase = CALC_RESULT;
}

// While typing, the change must go through sign, because ParseEntry rebuilds operand from the
// text. A zero entry gets ' ', since -0 is not below 0.
void ChangeSign(Calculator& calc) {
  if (calc.phase == CALC_ENTRY) {
    calc.operand = -calc.operand;
    calc.sign = calc.operand < 0 ? u'-' : u' ';
    ParseEntry(calc);
  } else if (calc.phase == CALC_RESULT) {
    calc.operand = -calc.operand;
  } else {
    calc.accumulator = -calc.accumulator;
  }
}

// --- Memory ---

void MemoryStore(Calculator& calc, double value) {
  calc.memory = value;
  calc.memoryUsed = true;
}

// Keeps accumulator and pendingOp, so a recall after 2 + supplies the second operand.
void MemoryRecall(Calculator& calc) {
  calc.operand = calc.memory;
  calc.phase = CALC_RESULT;
}

}  // namespace

char16_t CalcSeparator(const Calculator& calc) {
  const char16_t separator =
      calc.platform.decimalSeparator != nullptr ? calc.platform.decimalSeparator() : 0;
  return separator != 0 ? separator : u'.';
}

void RunCommand(Calculator& calc, CalcCommand command, char16_t digit) {
  switch (command) {
    case CalcCommand::Back:
      return Back(calc);
    case CalcCommand::Equals:
      return Operator(calc, CALC_EQUALS);
    case CalcCommand::ClearAll:
      return ClearAll(calc);
    case CalcCommand::ClearEntry:
      return ClearEntryCommand(calc);
    case CalcCommand::Digit:
      return Digit(calc, digit);
    case CalcCommand::DecimalPoint:
      return DecimalPoint(calc);
    case CalcCommand::Add:
      return Operator(calc, CALC_ADD);
    case CalcCommand::Subtract:
      return Operator(calc, CALC_SUB);
    case CalcCommand::Multiply:
      return Operator(calc, CALC_MUL);
    case CalcCommand::Divide:
      return Operator(calc, CALC_DIV);
    case CalcCommand::Power:
      return Operator(calc, CALC_POW);
    case CalcCommand::Percent:
      return Percent(calc);
    case CalcCommand::Pi:
      return Pi(calc);
    case CalcCommand::ChangeSign:
      return ChangeSign(calc);
    case CalcCommand::MemoryClear:
      calc.memory = 0;
      calc.memoryUsed = false;
      return;
    case CalcCommand::MemoryStore:
      return MemoryStore(calc, CurrentValue(calc));
    case CalcCommand::MemoryRecall:
      return MemoryRecall(calc);
    case CalcCommand::MemoryAdd:
      return MemoryStore(calc, calc.memory + CurrentValue(calc));
    case CalcCommand::MemorySubtract:
      return MemoryStore(calc, calc.memory - CurrentValue(calc));
    default:
      // The one-argument functions have no case above; they are found in FUNCTIONS, and a command
      // without a row does nothing.
      if (const CalcFunction* function = FindFunction(command)) {
        ApplyFunction(calc, *function);
      }
      return;
  }
}
