// The one hex reader behind class id texts and REGEDIT4 values.
#include "common/hex.h"

#include <gtest/gtest.h>

namespace {

// Checks the result of ParseHex and what it leaves in the output, for narrow and wide texts. A
// sign, blank, prefix or ninth digit fails the whole text.
TEST(HexTest, OneToEightDigitsOfEitherCaseAndNothingElse) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  };
  const Case cases[] = {
      {"0", true, 0},          {"fF", true, 0xFF}, {"8F3A8CFA", true, 0x8F3A8CFA},
      {"FFFFFFFF", true, ~0u}, {"", false, 0},     {"123456789", false, 0},
      {"g", false, 0},         {"-1", false, 0},   {"1 ", false, 0},
      {"0x1", false, 0},       {"\xE9", false, 0},
  };
  for (const Case& c : cases) {
    // A marker: a failed parse must leave the output alone, so 7 has to come back.
    uint32_t value = 7;
    EXPECT_EQ(ParseHex(std::string_view(c.text), &value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 7u) << c.text;
  }
  uint32_t wide = 0;
  EXPECT_TRUE(ParseHex(std::u16string_view(u"aC81"), &wide));
  EXPECT_EQ(wide, 0xAC81u);
  EXPECT_FALSE(ParseHex(std::u16string_view(u"\uFF10"), &wide));  // a full-width digit
}

}  // namespace
