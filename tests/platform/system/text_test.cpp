// Code page 1252, UTF-8, and the single-unit case rules.
#include "platform/system/text.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>

namespace {

// Checks the Windows-style conversions for code page 1252, the UTF-8 conversions and the case
// rules for single UTF-16 units. Code page results are compared byte by byte, including returned
// counts and the flag for replaced characters. The case functions are tried on chosen characters
// first and then on the whole basic plane, with ICU as the reference.
TEST(CodePage1252, EveryByteRoundTrips) {
  char bytes[256];
  for (int i = 0; i < 256; ++i) {
    bytes[i] = char(i);
  }
  char16_t wide[256];
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, bytes, 256, wide, 256), 256);
  char back[256];
  // Starts as TRUE so that the conversion has to clear it.
  BOOL usedDefault = TRUE;
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, 256, back, 256, nullptr, &usedDefault), 256);
  EXPECT_FALSE(usedDefault);
  EXPECT_EQ(std::string(back, 256), std::string(bytes, 256));
  EXPECT_EQ(wide[0x80], u'\u20AC');
  EXPECT_EQ(wide[0x8A], u'\u0160');
  EXPECT_EQ(wide[0x9F], u'\u0178');
  EXPECT_EQ(wide[0x81], u'\u0081') << "unassigned bytes keep their number";
  EXPECT_EQ(wide[0xE9], u'\u00E9');
}

TEST(CodePage1252, MissingCharactersBecomeTheDefault) {
  const char16_t text[] = u"a\u0100\u4E2D";
  char out[8] = {};
  BOOL usedDefault = FALSE;
  // The two characters outside the code page become one "?" each, so three units still give three
  // bytes. The next call puts "#" in their place and passes no flag.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, 3, out, 8, nullptr, &usedDefault), 3);
  EXPECT_STREQ(out, "a??");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(WideCharToMultiByte(CP_1252, 0, text, 3, out, 8, "#", nullptr), 3);
  EXPECT_EQ(std::string(out, 3), "a##");
}

TEST(CodePage1252, SizesAndShortBuffers) {
  // A length of -1 takes the terminator along, so "abc" counts as 4. With no buffer the call only
  // measures.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  // The one character of a key into a zeroed two-byte buffer.
  char pair[2] = {0, 0};
  // With an explicit length no terminator is written; the zero after the character comes from the
  // buffer's own start value.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00E9", 1, pair, 2, nullptr, nullptr), 1);
  EXPECT_EQ(static_cast<unsigned char>(pair[0]), 0xE9);
  EXPECT_EQ(pair[1], 0);
  char one[1];
  // A buffer that is too short gives 0 and not the number of characters that would have fitted.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"ab", 2, one, 1, nullptr, nullptr), 0);
  char16_t wide[2];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, wide, 2), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, 3, wide, 2), 0);
  EXPECT_EQ(WideCharToMultiByte(437, 0, u"a", 1, one, 1, nullptr, nullptr), 0)
      << "unknown code pages convert nothing";
}

TEST(Utf8, ConvertsBothWaysAndReplacesBrokenInput) {
  const char16_t text[] = u"K\u00E9y \u20AC \U0001F600";
  std::string utf8 = platform::Utf16ToUtf8(text);
  EXPECT_EQ(utf8, "K\xC3\xA9y \xE2\x82\xAC \xF0\x9F\x98\x80");
  EXPECT_EQ(platform::Utf8ToUtf16(utf8.c_str()), std::u16string(text));
  const char16_t lone[] = {u'a', 0xDC00, u'b', 0xD800, 0};
  // Each surrogate without its partner becomes U+FFFD. The literal is split because the "b" would
  // otherwise be read as another hex digit of the escape before it.
  EXPECT_EQ(platform::Utf16ToUtf8(lone),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  // In order: an overlong form of "/", a sequence cut short, an encoded surrogate, a byte that
  // UTF-8 never uses, and a value just above U+10FFFF.
  for (const char* bad : {"\xC0\xAF", "\xE2\x82", "\xED\xA0\x80", "\xFF", "\xF4\x90\x80\x80"}) {
    std::u16string decoded = platform::Utf8ToUtf16(bad);
    ASSERT_FALSE(decoded.empty());
    EXPECT_EQ(decoded[0], u'\uFFFD') << bad;
  }
  EXPECT_EQ(platform::Utf16ToUtf8(nullptr), "");
}

TEST(CaseRules, SingleUnitsFollowUnicode) {
  struct Case {
    char16_t ch;
    bool lower;
    char16_t upper;
  };
  // The capital of U+00FF lies outside Latin-1, and dotless i goes to plain I. Half of a surrogate
  // pair is no letter by itself and stays as it is.
  const Case cases[] = {
      {u'a', true, u'A'},
      {u'A', false, u'A'},
      {u'1', false, u'1'},
      {u'\u00E9', true, u'\u00C9'},
      {u'\u00FF', true, u'\u0178'},
      {u'\u03C9', true, u'\u03A9'},
      {u'\u0131', true, u'I'},
      {u'\u00DF', true, u'\u00DF'},  // no single-unit capital
      {char16_t(0xD83D), false, char16_t(0xD83D)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCharLowerW(c.ch) != 0, c.lower) << int(c.ch);
    EXPECT_EQ(CharUpperUnit(c.ch), c.upper) << int(c.ch);
  }
  EXPECT_EQ(CharLowerUnit(u'\u00C9'), u'\u00E9');
}

// The built-in tables against ICU itself, unit by unit: the same rules the library gave when
// it was asked at run time (a mapping out of the basic plane, or of a surrogate, keeps the
// unit). The folded forms are what the settings store compares key and value names by.
TEST(CaseRules, EveryUnitMatchesIcu) {
  auto inPlane = [](UChar32 unit, UChar32 mapped) {
    bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
    return char16_t(surrogate || mapped >= 0x10000 ? unit : mapped);
  };
  int mismatches = 0;
  // Stops after ten mismatches, so a broken table does not flood the log with thousands of lines.
  for (UChar32 unit = 0; unit < 0x10000 && mismatches < 10; ++unit) {
    bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
    char16_t u = char16_t(unit);
    bool same = (IsCharLowerW(u) != 0) == (!surrogate && u_islower(unit) != 0) &&
                CharUpperUnit(u) == inPlane(unit, u_toupper(unit)) &&
                CharLowerUnit(u) == inPlane(unit, u_tolower(unit)) &&
                platform::FoldCaseUnit(u) == inPlane(unit, u_foldCase(unit, U_FOLD_CASE_DEFAULT));
    if (!same) {
      ++mismatches;
      ADD_FAILURE() << "U+" << std::hex << unit;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(platform::FoldCaseUnit(u'\u03A3'), u'\u03C3');  // capital sigma
  // Folding reaches sharp s from its capital, while CharUpperUnit leaves sharp s unchanged, so the
  // two mappings are not inverses.
  EXPECT_EQ(platform::FoldCaseUnit(u'\u1E9E'), u'\u00DF');  // capital sharp s
}

}  // namespace
