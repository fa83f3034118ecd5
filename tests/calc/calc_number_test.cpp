// The number texts on their own: the 15-digit format at its boundaries, the entry parse and
// the grouping of the painted display.
#include "calc/calc_number.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Format(double v, char16_t separator = u'.') {
  char16_t out[64];
  FormatNumber(v, separator, out, 64);
  return out;
}

bool Formats(double v) {
  char16_t out[64];
  return FormatNumber(v, u'.', out, 64);
}

std::u16string Group(const std::u16string& text, char16_t separator = u'.') {
  char16_t out[64];
  GroupDigits(text.c_str(), separator, out, 64);
  return out;
}

double Parse(const std::u16string& text, char16_t separator = u'.') {
  return ParseDecimal(text.data(), int(text.size()), separator);
}

TEST(FormatNumber, FollowsTheFifteenDigitRules) {
  struct Case {
    double value;
    const char16_t* text;
  };
  const Case cases[] = {
      {0, u"0."},
      {100, u"100."},
      {123.45, u"123.45"},
      {0.00123, u"0.00123"},
      {-0.5, u"-0.5"},
      {2.0 / 3.0, u"0.66666666666666"},  // the 15th digit of a value below 1 is dropped
      {1.0 / 3.0 * 10, u"3.33333333333333"},
      {999999999999999, u"999999999999999."},    // 15 integer digits, e = 15
      {123456789012345.6, u"123456789012346."},  // rounded to 15 digits
      {1e-13, u"0.0000000000001"},
      {1e-14, u"0.00000000000001"},
      {1.5e-15, u"0."},  // e = -14: all 15 positions are zeros
      {9e-16, u"0."},    // e < -14: no sign either
      {-9e-16, u"0."},
      {-0.0, u"-0."},  // the sign the conversion reports
      {12345.678901234567, u"12345.6789012346"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.value), c.text) << c.value;
    EXPECT_TRUE(Formats(c.value)) << c.value;
  }
  EXPECT_EQ(Format(1234.5, u','), u"1234,5");
  EXPECT_EQ(Format(7, u','), u"7,");
}

TEST(FormatNumber, FailsFromOneE15AndForNonNumbers) {
  EXPECT_FALSE(Formats(1e15));
  EXPECT_EQ(Format(1e15), u"0.");
  EXPECT_FALSE(Formats(-1e15));
  EXPECT_FALSE(Formats(999999999999999.7));  // rounds up to 16 digits
  EXPECT_FALSE(Formats(1.0 / 0.0));
  EXPECT_EQ(Format(1.0 / 0.0), u"");
  EXPECT_FALSE(Formats(std::numeric_limits<double>::quiet_NaN()));
}

TEST(FormatNumber, NeverWritesPastTheBuffer) {
  char16_t out[8];
  FormatNumber(-123456789012345, u'.', out, 8);
  EXPECT_EQ(std::u16string(out), u"-123456");
}

TEST(ParseDecimal, ReadsEntriesAndTakesTheSeparator) {
  EXPECT_EQ(Parse(u""), 0);
  EXPECT_EQ(Parse(u"-"), 0);
  EXPECT_EQ(Parse(u"123"), 123);
  EXPECT_EQ(Parse(u"12."), 12);
  EXPECT_EQ(Parse(u"-0.5"), -0.5);
  EXPECT_EQ(Parse(u"0,25", u','), 0.25);
  EXPECT_EQ(Parse(u"123456789012345"), 123456789012345.0);
  EXPECT_EQ(Parse(u"0.00000000000001"), 1e-14);
}

TEST(GroupDigits, SpacesTheIntegerPartInThrees) {
  EXPECT_EQ(Group(u"1234567."), u"1 234 567.");
  EXPECT_EQ(Group(u"-123."), u"-123.");
  EXPECT_EQ(Group(u"-1234.5"), u"-1 234.5");
  EXPECT_EQ(Group(u"123456789012345."), u"123 456 789 012 345.");
  EXPECT_EQ(Group(u"-123456789012345."), u"-123 456 789 012 345.");
  EXPECT_EQ(Group(u"0.12345678901234"), u"0.12345678901234");
  EXPECT_EQ(Group(u"1234,5678", u','), u"1 234,5678");
}

}  // namespace
