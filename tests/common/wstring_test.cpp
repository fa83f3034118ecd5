// WString and wide formatting.
#include "common/wstring.h"

#include <gtest/gtest.h>

#include <string>

#include "common/wformat.h"

namespace {

// Checks WString and the wide formatter by comparing the text, length or capacity after each call.
// The cases lean on the edges: absent texts, edits from inside the own buffer, and output cut to
// fit.
std::u16string S(const WString& w) {
  return std::u16string(w.Text());
}

TEST(WStringTest, AbsentAndEmptyTexts) {
  WString absent(nullptr);
  EXPECT_FALSE(absent.HasBuffer());
  EXPECT_EQ(absent.Length(), 0);
  EXPECT_TRUE(absent.Equals(u""));
  EXPECT_TRUE(absent.Equals(nullptr));
  EXPECT_EQ(absent.CharAt(0), 0);
  WString copy(absent);
  EXPECT_FALSE(copy.HasBuffer());
  WString empty(u"");
  EXPECT_TRUE(empty.HasBuffer());
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(WStringTest, ReserveGrowsToExactlyNPlusSixteen) {
  WString w(u"abc");
  int start = w.Capacity();
  w.Reserve(100);
  EXPECT_EQ(w.Capacity(), 116);
  EXPECT_EQ(S(w), u"abc");
  w.Reserve(10);
  EXPECT_EQ(w.Capacity(), 116);  // never shrinks
  EXPECT_GE(start, 4);
}

TEST(WStringTest, BuffersForSystemCalls) {
  WString w;
  char16_t* buffer = w.GetBuffer(10);
  buffer[0] = u'h';
  buffer[1] = u'i';
  buffer[2] = 0;
  // Without a length the end is found by the terminator, so the caller must have written one; with
  // a length, as below, none is needed.
  w.ReleaseBuffer();
  EXPECT_EQ(S(w), u"hi");
  buffer = w.GetBuffer(5);
  buffer[0] = u'x';
  w.ReleaseBuffer(1);
  EXPECT_EQ(S(w), u"x");
}

TEST(WStringTest, AppendSliceAndSearch) {
  WString w(u"Hello");
  w.Append(u", world");
  w.AppendChar(u'!');
  w.Append(w);  // appending itself
  EXPECT_EQ(S(w), u"Hello, world!Hello, world!");
  EXPECT_EQ(w.CharAt(1), u'e');
  EXPECT_EQ(w.CharAt(500), 0);
  EXPECT_EQ(w.CharAt(-1), 0);
  EXPECT_EQ(S(w.Left(5)), u"Hello");
  EXPECT_EQ(S(w.Left(99)), S(w));
  EXPECT_EQ(S(w.Mid(7, 5)), u"world");
  EXPECT_EQ(S(w.Mid(20)), u"world!");
  EXPECT_EQ(S(w.Mid(99)), u"");
  EXPECT_EQ(w.Find(u"world"), 7);
  // The text is "Hello, world!" twice, 13 characters each, so the second "world" starts at 13 + 7
  // = 20.
  EXPECT_EQ(w.Find(u"world", 8), 20);
  EXPECT_EQ(w.Find(u"nothing"), -1);
  EXPECT_EQ(w.Find(u'o'), 4);
  EXPECT_EQ(w.ReverseFind(u'o'), 21);
  EXPECT_EQ(w.ReverseFind(u'z'), -1);
  w.Assign(w.Text() + 7);  // assigning from inside the own buffer
  EXPECT_EQ(S(w), u"world!Hello, world!");
}

TEST(WStringTest, ReplaceLeftToRight) {
  WString w(u"aaa");
  // The search goes on behind the inserted text: the first two letters become "b", and the one
  // left over is too short to match.
  EXPECT_EQ(w.Replace(u"aa", u"b"), 1);
  EXPECT_EQ(S(w), u"ba");
  WString q(u"say \"hi\"");
  EXPECT_EQ(q.Replace(u"\"", u"%22"), 2);
  EXPECT_EQ(S(q), u"say %22hi%22");
  WString grow(u"ab");
  EXPECT_EQ(grow.Replace(u"a", u"xax"), 0);  // the new text holds the old one
  EXPECT_EQ(S(grow), u"ab");
  EXPECT_EQ(grow.Replace(u"zz", u"y"), 0);
}

TEST(WStringTest, CaseRulesAreAscii) {
  WString w(u"ab\u00e9Z1");
  w.MakeUpper();
  EXPECT_EQ(S(w), u"AB\u00e9Z1");
  EXPECT_TRUE(w.Equals(u"ab\u00e9z1"));
  // Equals folds only ASCII letters, so é and É stay different.
  EXPECT_FALSE(w.Equals(u"AB\u00c9Z1"));
  EXPECT_FALSE(w.Equals(u"AB"));
}

TEST(WStringTest, QuoteText) {
  EXPECT_EQ(S(WString::QuoteText(u"C:\\a \"b\"", u'"')), u"\"C:\\a %22b%22\"");
  EXPECT_EQ(S(WString::QuoteText(u"", u'\'')), u"''");
  EXPECT_EQ(S(WString::QuoteText(nullptr, u'"')), u"\"\"");
}

TEST(WStringTest, FormatConversions) {
  WString w;
  struct Case {
    std::u16string expected;
    int length;
  };
  // The precision cuts and the width pads to 15, which keeps the columns aligned: 15 + 2 + 4
  // digits make 21.
  EXPECT_EQ(w.Format(u"%-15.15s: %04X", u"GetChar", 0xE9u), 21);
  EXPECT_EQ(S(w), u"GetChar        : 00E9");
  w.Format(u"%-15.15s: %c %04X (%04X) %d", u"GetChar - UC and more", u'a', 0x41u, 3u, -2);
  EXPECT_EQ(S(w), u"GetChar - UC an: a 0041 (0003) -2");
  // The sign counts towards the width, so -7 in %03d becomes -07.
  w.Format(u"%3d|%-3d|%03d|%x|%u|%%|%S|%s", 7, 7, -7, 0xABCu, 42u, "narrow", u"wide");
  EXPECT_EQ(S(w), u"  7|7  |-07|abc|42|%|narrow|wide");
  w.Format(u"LAYOUT: %d %S %s %s", 2, "CALC", u"CALC", u"CALC");
  EXPECT_EQ(S(w), u"LAYOUT: 2 CALC CALC CALC");
  // Narrow text is code page 1252, not Latin-1: 0x80-0x9F are the code page's own characters.
  w.Format(u"%S|%-4.2S|", "\x80\x81\x9F\xA0\xFF", "\x80\x85\x86");
  EXPECT_EQ(S(w), u"\u20AC\u0081\u0178\u00A0\u00FF|\u20AC\u2026  |");
  // The smallest int is written as a subtraction because 2147483648 does not fit an int before the
  // minus is applied.
  w.Format(u"%s|%.2s|%5.1s|%d", static_cast<const char16_t*>(nullptr), u"abc", u"xyz",
           -2147483647 - 1);
  EXPECT_EQ(S(w), u"(null)|ab|    x|-2147483648");
}

TEST(WStringTest, FormatStopsAtTheBuffer) {
  std::u16string big(5000, u'x');
  WString w;
  // The result counts the characters kept, not those wanted, and leaves out the terminator: a
  // buffer of 4 holds 3.
  EXPECT_EQ(w.Format(u"%s", big.c_str()), 2047);
  EXPECT_EQ(w.Length(), 2047);
  char16_t small[4];
  EXPECT_EQ(FormatWide(small, 4, u"%d", 123456), 3);
  EXPECT_EQ(std::u16string(small), u"123");
  EXPECT_EQ(FormatWide(small, 1, u"abc"), 0);
  EXPECT_EQ(small[0], 0);
  // The lone percent sign at the end adds nothing, so the count is 2.
  EXPECT_EQ(FormatWide(small, 4, u"%q%"), 2);  // unknown conversions are copied
  EXPECT_EQ(std::u16string(small), u"%q");
}

}  // namespace
