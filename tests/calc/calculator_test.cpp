// The calculator as the CALC layout drives it: keys pressed, the display and the beeps.
#include "calc/calculator.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "keys/key_ids.h"

namespace {

// Types keys into the calculator through HandleChar and HandleCommand and checks the display, the
// painted text, the memory mark and the beeps. Press turns a written key list into those calls,
// and the table of edge cases runs through it once with a point and once with a comma as
// separator. The single tests after it cover raw key codes, ignored input and error states. The
// calculator gets TestSeparator and CountBeep, which work on the two globals here, so each fixture
// resets both before a test.
char16_t g_separator = u'.';
int g_beeps = 0;

char16_t TestSeparator() {
  return g_separator;
}
void CountBeep() {
  ++g_beeps;
}

// Converts a UTF-16 text of the calculator (ASCII only) for messages and comparisons.
std::string Narrow(const char16_t* text) {
  std::string out;
  for (; *text != 0; ++text) {
    out += char(*text);
  }
  return out;
}

// A key of the CALC layout as the built-in map delivers it: a character or a command code.
struct Key {
  const char* name;
  bool isChar;
  uint16_t value;
};

// The × and ÷ of the key lists stand for the characters '*' and '/'. The calculator ignores the
// real × and ÷ characters, as IgnoresOtherCodesAndCharacters checks.
const Key NAMED_KEYS[] = {
    {"+", true, u'+'},
    {"-", true, u'-'},
    {"×", true, u'*'},
    {"÷", true, u'/'},
    {"^", true, u'^'},
    {"%", true, u'%'},
    {"=", true, u'='},
    {"±", true, 0xB1},
    {"Back", true, 0x08},
    {"C", false, VK_ESCAPE},
    {"CE", false, VK_DELETE},
    {"sqrt", false, ID_CALC_SQRT},
    {"1/x", false, ID_CALC_RECIPROCAL},
    {"sin", false, ID_CALC_SIN},
    {"cos", false, ID_CALC_COS},
    {"tan", false, ID_CALC_TAN},
    {"pi", false, ID_CALC_PI},
    {"exp", false, ID_CALC_EXP},
    {"ln", false, ID_CALC_LN},
    {"log", false, ID_CALC_LOG},
    {"MC", false, ID_CALC_MC},
    {"MS", false, ID_CALC_MS},
    {"MR", false, ID_CALC_MR},
    {"M+", false, ID_CALC_MPLUS},
    {"M-", false, ID_CALC_MMINUS},
};

// Presses the keys of a space-separated list. A word of digits and '.' types each of its
// characters; '.' is typed as the decimal point character given.
void Press(Calculator& calc, const std::string& keys, char16_t decimalKey) {
  std::istringstream words(keys);
  std::string word;
  while (words >> word) {
    bool named = false;
    for (const Key& key : NAMED_KEYS) {
      if (word == key.name) {
        key.isChar ? HandleChar(calc, key.value) : HandleCommand(calc, key.value);
        named = true;
      }
    }
    // Without this, a named key such as "sqrt" would go on to the character loop and fail its
    // assertion.
    if (named) {
      continue;
    }
    for (char c : word) {
      // A failed ASSERT leaves only this function, so the calling test carries on with the keys
      // pressed so far.
      ASSERT_TRUE((c >= '0' && c <= '9') || c == '.') << "unknown key " << word;
      HandleChar(calc, c == '.' ? decimalKey : char16_t(c));
    }
  }
}

// Writes an expected text of the table (written with '.') with the separator under test.
std::string WithSeparator(std::string text, char separator) {
  for (char& c : text) {
    if (c == '.') {
      c = separator;
    }
  }
  return text;
}

// The last two members have defaults, so most rows stop after the beeps. A row that expects a
// memory mark has to pass nullptr for painted to reach that column.
struct EdgeCase {
  const char* keys;
  const char* display;
  int beeps;
  const char* painted = nullptr;  // the painted text, when it differs from the display
  const char* memory = "";
};

// Operators apply from left to right: 2 + 3 × 4 = is 5 × 4, so 20. A second = repeats the last
// operation: 5 + 3 is 8. A missing operand is taken from the display, so 5 + = is 10, and in 5 + ×
// = the later operator wins and gives 25. Percent takes a share of the first operand: 200 + 5 % =
// adds 10 and gives 210. A sixteenth digit is dropped with a beep.
const EdgeCase EDGE_CASES[] = {
    {"", "0.", 0},
    {"123", "123.", 0},
    {".", "0.", 0},
    {".5", "0.5", 0},
    {"007", "7.", 0},
    {"1234567890123456", "123456789012345.", 1, "123 456 789 012 345."},
    {".12345678901234", "0.12345678901234", 0},
    {".123456789012345", "0.12345678901234", 1},
    {"1..", "1.", 1},
    {"2 + 3 =", "5.", 0},
    {"2 + 3 = =", "8.", 0},
    {"5 + =", "10.", 0},
    {"5 + × =", "25.", 0},
    {"2 + 3 × 4 =", "20.", 0},
    {"2 + 3 ×", "5.", 0},
    {"2 + - 3 =", "-1.", 0},
    {"200 × 5 %", "10.", 0},
    {"200 × 5 % =", "10.", 0},
    {"200 + 5 % =", "210.", 0},
    {"1 ÷ 0 =", "ERROR", 0},
    {"1 ÷ 0 = C", "0.", 0},
    {"1 ÷ 3 =", "0.33333333333333", 0},
    {"2 ÷ 3 =", "0.66666666666666", 0},
    {"2 ^ 2 ± =", "0.25", 0},
    {"2 ^ ± 2 =", "4.", 0},
    {"8 ± ^ .5 =", "ERROR", 0},
    {"999999999999999 + 1 =", "ERROR", 0},
    {"99999999 × 99999999 =", "ERROR", 2},
    {".000001 × .0000001 =", "0.0000000000001", 0},
    {".0000001 × .0000001 =", "0.", 1},
    {"123456789012345", "123456789012345.", 0, "123 456 789 012 345."},
    {"123456789012345 ±", "-123456789012345.", 0, "-123 456 789 012 345."},
    {"1234567", "1234567.", 0, "1 234 567."},
    {"123 ±", "-123.", 0, "-123."},
    {"1234.5 ±", "-1234.5", 0, "-1 234.5"},
    {"30 sin", "0.5", 0},
    {"180 sin", "0.", 1},
    {"90 cos", "0.", 1},
    {"90 tan", "ERROR", 0},
    {"45 tan", "1.", 0},
    {"4 ± sqrt", "ERROR", 0},
    {"4 ± sqrt 12", "ERROR", 0},
    {"4 ± sqrt 12 +", "12.", 0},
    {"4 ± sqrt 12 =", "12.", 0},
    {"4 ± sqrt 12 C", "0.", 0},
    {"4 ± sqrt 12 CE", "0.", 0},
    {"9 sqrt", "3.", 0},
    {"4 1/x", "0.25", 0},
    {"0 1/x", "ERROR", 0},
    {"100 log", "2.", 0},
    {"1 ln", "0.", 0},
    {"0 ln", "ERROR", 0},
    {"1 exp", "2.71828182845905", 0},
    {"1 exp ln", "1.", 0},
    {"pi", "3.14159265358979", 0},
    {"2 × pi =", "6.28318530717959", 0},
    {"5 MS", "5.", 0, nullptr, "M"},
    {"5 MS MC", "5.", 0, nullptr, ""},
    {"5 M+", "5.", 0, nullptr, "M"},
    {"5 M-", "5.", 0, nullptr, "M"},
    {"5 MS C 3 MR", "5.", 0, nullptr, "M"},
    {"5 MS 52", "552.", 0, nullptr, "M"},  // a memory key leaves the entry open
    {"5 MS C 2 M- C 1 M+ C MR", "4.", 0, nullptr, "M"},
    {"5 MS MC MR", "0.", 0, nullptr, ""},
    {"2 + 3 = MS", "5.", 0, nullptr, "M"},
    {"12. Back Back", "1.", 0},
    {"12. Back Back .5", "1.5", 0},
    {". Back 7", "7.", 0},
    {"4 sqrt Back", "0.", 0},
    {"5 ±", "-5.", 0},
    {"5 ± ±", "5.", 0},
    {"0 ±", "0.", 0},
    {"±", "-0.", 0},  // negative zero keeps the sign the digit conversion reports
    {"2 + 3 CE 4 =", "6.", 0},
    {"2 + 3 = 7", "7.", 0},
    {"2 + 3 = 7 =", "7.", 0},
    {"50 %", "0.", 0},
};

class CalculatorEdgeCases : public testing::TestWithParam<char> {
 protected:
  void SetUp() override {
    g_separator = char16_t(GetParam());
    g_beeps = 0;
    InitCalculator(calc_, {TestSeparator, CountBeep});
  }
  Calculator calc_;
};

TEST_P(CalculatorEdgeCases, ShowDisplayBeepsAndMemory) {
  const char separator = GetParam();
  for (const EdgeCase& c : EDGE_CASES) {
    // The checks are shared by the whole table, so the key list in the trace is what tells which
    // row failed.
    SCOPED_TRACE(std::string("keys: ") + c.keys);
    // One test body runs all rows, so the state set by SetUp is good for the first only. Without a
    // fresh start, memory, a pending operator or beeps would leak into the next row.
    InitCalculator(calc_, {TestSeparator, CountBeep});
    g_beeps = 0;
    Press(calc_, c.keys, char16_t(separator));
    EXPECT_EQ(Narrow(DisplayText(calc_)), WithSeparator(c.display, separator));
    EXPECT_EQ(g_beeps, c.beeps);
    const char* painted = c.painted != nullptr ? c.painted : c.display;
    // PaintText writes into the calculator's own display buffer, so Narrow copies each text before
    // another call can change it.
    EXPECT_EQ(Narrow(PaintText(calc_)), WithSeparator(painted, separator));
    EXPECT_EQ(Narrow(MemoryText(calc_)), c.memory);
  }
}

INSTANTIATE_TEST_SUITE_P(Separators, CalculatorEdgeCases, testing::Values('.', ','),
                         [](const testing::TestParamInfo<char>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // separator characters cannot serve as names themselves.
                           return info.param == '.' ? std::string("Point") : std::string("Comma");
                         });

class CalculatorTest : public testing::Test {
 protected:
  void SetUp() override {
    g_separator = u'.';
    g_beeps = 0;
    InitCalculator(calc_, {TestSeparator, CountBeep});
  }
  std::string Display() { return Narrow(DisplayText(calc_)); }
  Calculator calc_;
};

TEST_F(CalculatorTest, KeyCodesReachTheSameCommands) {
  // The number pad codes type 1.5 and the main keyboard codes type 2.5, so both sets have to reach
  // the same digits and separator.
  const std::vector<uint16_t> codes = {0x61, 0x6E, 0x65, 0x6B, 0x32, 0xBE, 0x35, VK_RETURN};
  for (uint16_t code : codes) {
    HandleCommand(calc_, code);
  }
  EXPECT_EQ(Display(), "4.");  // 1.5 + 2.5
  // Nothing is cleared between the rounds: the 4 on the display becomes the first operand of 4 ×
  // 9, and the 36 that follows starts the next round.
  for (uint16_t code : {uint16_t(0x6A), uint16_t(0x69), uint16_t(0xBB)}) {
    HandleCommand(calc_, code);
  }
  EXPECT_EQ(Display(), "36.");
  for (uint16_t code : {uint16_t(0x6D), uint16_t(0x36), uint16_t(0x6F), uint16_t(0x33),
                        uint16_t(0xB1), uint16_t(0xBB)}) {
    HandleCommand(calc_, code);
  }
  EXPECT_EQ(Display(), "-10.");  // (36 - 6) / -3
  // A digit after a result opens a new entry, so 7 and 8 make 78 and Back leaves 7.
  for (uint16_t code : {uint16_t(0x37), uint16_t(0x38), VK_BACK}) {
    HandleCommand(calc_, code);
  }
  EXPECT_EQ(Display(), "7.");
}

TEST_F(CalculatorTest, IgnoresOtherCodesAndCharacters) {
  // Leaves an open entry and a pending addition. The display check afterwards shows that the entry
  // survived the ignored input, and the 15 shows that the 12 and the operator did.
  Press(calc_, "12 + 3", u'.');
  // The function-key row of the CALC layout reaches the calculator too: F1-F12 do nothing.
  for (uint16_t code = VK_F1; code <= VK_F12; ++code) {
    HandleCommand(calc_, code);
  }
  for (uint16_t code : {VK_SPACE, VK_TAB, VK_LEFT, uint16_t(0x85), uint16_t(0x89), ID_ALTGR}) {
    HandleCommand(calc_, code);
  }
  for (char16_t ch : {u'a', u' ', u'(', u'\u00d7', u'\u00f7', u'\xffff'}) {
    HandleChar(calc_, ch);
  }
  EXPECT_EQ(Display(), "3.");
  HandleChar(calc_, u'=');
  EXPECT_EQ(Display(), "15.");
}

TEST_F(CalculatorTest, EscapeOfTheFunctionRowClearsAllButMemory) {
  // Sets up both kinds of state: a stored 7, which must survive, and an unfinished addition, which
  // must not.
  Press(calc_, "7 MS 2 + 3", u'.');
  HandleCommand(calc_, VK_ESCAPE);
  EXPECT_EQ(Display(), "0.");
  EXPECT_EQ(Narrow(MemoryText(calc_)), "M");
  Press(calc_, "MR", u'.');
  EXPECT_EQ(Display(), "7.");
}

TEST_F(CalculatorTest, CommaAndPointCharactersBothTypeTheLocaleSeparator) {
  g_separator = u',';
  HandleChar(calc_, u'1');
  HandleChar(calc_, u'.');
  HandleChar(calc_, u'5');
  EXPECT_EQ(Display(), "1,5");
  // A second separator in one entry is refused with a beep, even though the first was typed as the
  // other character.
  HandleChar(calc_, u',');
  EXPECT_EQ(g_beeps, 1);
  HandleChar(calc_, u'+');
  EXPECT_EQ(Display(), "1,5");
}

TEST_F(CalculatorTest, WithoutPlatformOperationsUsesPointAndStaysSilent) {
  // Not passed to InitCalculator, so it has neither a separator nor a beep function. The sixteenth
  // digit below would beep on the fixture's calculator and must do without here.
  Calculator plain;
  EXPECT_EQ(Narrow(DisplayText(plain)), "0.");
  for (char16_t ch : std::u16string(u"1234567890123456.")) {
    HandleChar(plain, ch);
  }
  EXPECT_EQ(Narrow(DisplayText(plain)), "123456789012345.");
}

TEST_F(CalculatorTest, DigitsTypedWhileInErrorShowErrorUntilCleared) {
  Press(calc_, "1 ÷ 0 =", u'.');
  EXPECT_EQ(Display(), "ERROR");
  Press(calc_, "5", u'.');  // the '=' phase starts over with Clear all
  EXPECT_EQ(Display(), "5.");
  // This error comes from a function and not from '=', so the 3 does not start over and the error
  // stays until CE.
  Press(calc_, "C 0 ln 3", u'.');
  EXPECT_EQ(Display(), "ERROR");
  Press(calc_, "CE", u'.');
  EXPECT_EQ(Display(), "0.");
}

TEST_F(CalculatorTest, NotANumberStaysAnErrorUntilClearAll) {
  Press(calc_, "8 ± ^ .5 =", u'.');
  EXPECT_EQ(Display(), "ERROR");
  // The operator takes the failed result as its first operand, so the error carries on through the
  // new '='; a digit typed right after '=' would have started over.
  Press(calc_, "+ 2 =", u'.');
  EXPECT_EQ(Display(), "ERROR");
  Press(calc_, "C 2 =", u'.');
  EXPECT_EQ(Display(), "2.");
}

TEST_F(CalculatorTest, PaintTextReplacesTheDisplayBuffer) {
  Press(calc_, "1234567", u'.');
  const char16_t* painted = PaintText(calc_);
  // Painting has no buffer of its own, so DisplayText has to give the plain text again after the
  // grouped one was written there.
  EXPECT_EQ(painted, calc_.displayText);
  EXPECT_EQ(Narrow(painted), "1 234 567.");
  EXPECT_EQ(Display(), "1234567.");  // the text a tap on the display sends
}

}  // namespace
