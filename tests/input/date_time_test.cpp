// Date and time pictures as the platform expands them, and the 64-unit texts built on them.
#include <gtest/gtest.h>

#include <string>

#include "input/date_time_text.h"
#include "platform/desktop/datetime.h"

namespace {

// The third field is the weekday, counted from Sunday as 0, and the day of the month follows it: 2
// is Tuesday, 5 the day. Single-digit values make padded and unpadded fields differ.
constexpr SYSTEMTIME kMorning{2024, 3, 2, 5, 9, 4, 3, 0};       // Tue 5 March 2024 09:04:03
constexpr SYSTEMTIME kAfternoon{2007, 12, 0, 30, 14, 7, 9, 0};  // Sun 30 Dec 2007 14:07:09
constexpr SYSTEMTIME kMidnight{2024, 1, 1, 1, 0, 0, 0, 0};

// The expected names are English, so SetUp pins en_US before every test; a test may therefore
// switch the locale itself without affecting the next one.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetFormatLocale("en_US"); }
  void TearDown() override { platform::SetFormatLocale(nullptr); }

  // A failed call becomes the text "<fail>", which matches no expected value, so it shows up as an
  // ordinary mismatch. The text is read up to its terminating null, not by n.
  static std::u16string Date(const SYSTEMTIME& t, const char16_t* picture, DWORD flags = 0) {
    char16_t out[256];
    int n = GetDateFormatW(LOCALE_USER_DEFAULT, flags, &t, picture, out, 256);
    return n > 0 ? std::u16string(out) : u"<fail>";
  }
  static std::u16string Time(const SYSTEMTIME& t, const char16_t* picture) {
    char16_t out[256];
    int n = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &t, picture, out, 256);
    return n > 0 ? std::u16string(out) : u"<fail>";
  }
};

struct PictureCase {
  const SYSTEMTIME* time;
  const char16_t* picture;
  const char16_t* expected;
};

TEST_F(PictureTest, DateFields) {
  // A single y drops the leading zero of the two-digit year (2007 gives 7), and a run of five
  // still gives 2007. A doubled quote yields one apostrophe inside or outside quoted text, and an
  // unclosed quote runs to the end of the picture.
  const PictureCase cases[] = {
      {&kMorning, u"d dd ddd dddd", u"5 05 Tue Tuesday"},
      {&kMorning, u"M MM MMM MMMM", u"3 03 Mar March"},
      {&kMorning, u"y yy yyyy", u"24 24 2024"},
      {&kAfternoon, u"y yy yyyyy", u"7 07 2007"},
      {&kAfternoon, u"dddd d MMMM", u"Sunday 30 December"},
      {&kMorning, u"'day' d 'of' MMMM", u"day 5 of March"},
      {&kMorning, u"d''M", u"5'3"},
      {&kMorning, u"'it''s' d", u"it's 5"},
      {&kMorning, u"hh:mm d", u"hh:mm 5"},  // time letters are plain text here
      {&kMorning, u"'open", u"open"},
  };
  for (const PictureCase& c : cases) {
    EXPECT_EQ(Date(*c.time, c.picture), c.expected);
  }
}

TEST_F(PictureTest, TimeFields) {
  // The 12-hour fields turn 14 into 2 and 0 into 12. Date letters are plain text in a time
  // picture, so the unquoted d stays.
  const PictureCase cases[] = {
      {&kMorning, u"h hh H HH", u"9 09 9 09"},
      {&kAfternoon, u"h hh H HH", u"2 02 14 14"},
      {&kMidnight, u"h:mm tt", u"12:00 AM"},
      {&kAfternoon, u"m mm s ss t tt", u"7 07 9 09 P PM"},
      {&kAfternoon, u"HH:mm 'h' d", u"14:07 h d"},
  };
  for (const PictureCase& c : cases) {
    EXPECT_EQ(Time(*c.time, c.picture), c.expected);
  }
}

TEST_F(PictureTest, MonthAndDayNamesComeFromTheLocale) {
  platform::SetFormatLocale("de_DE");
  EXPECT_EQ(Date(kMorning, u"dddd, d. MMMM yyyy"), u"Dienstag, 5. März 2024");
}

TEST_F(PictureTest, QuotedDatePassIsACleanTimePicture) {
  // Only the fields that the date pass fills are wrapped in quotes; 'at' and HH:mm pass through
  // unchanged for the time pass to read.
  EXPECT_EQ(Date(kMorning, u"d MMMM, 'at' HH:mm", DATE_QUOTE_FIELDS), u"'5' 'March', 'at' HH:mm");
  // Read again as a picture, '5''' is an opening quote, 5, a doubled quote and a closing quote,
  // which gives 5'.
  EXPECT_EQ(Date(kMorning, u"d''", DATE_QUOTE_FIELDS), u"'5'''");
}

TEST_F(PictureTest, SizeQueriesAndShortBuffers) {
  // A size query counts the terminating null: four digits make 5. A buffer of 4 units therefore
  // fails with 0 instead of returning a shortened year.
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &kMorning, u"yyyy", nullptr, 0), 5);
  char16_t small[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &kMorning, u"yyyy", small, 4), 0);
  SYSTEMTIME bad = kMorning;
  // The whole date is checked, not just the fields used: month 13 fails although the picture asks
  // only for the day.
  bad.wMonth = 13;
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &bad, u"d", nullptr, 0), 0);
  bad = kMorning;
  bad.wHour = 24;
  EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &bad, u"H", nullptr, 0), 0);
}

TEST_F(PictureTest, FnTextsUseTheBuiltInFormatsForEmptyPictures) {
  EXPECT_EQ(std::u16string(DateText(kMorning, WString()).Text()), u"2024-03-05");
  EXPECT_EQ(std::u16string(TimeText(kMorning, WString()).Text()), u"09:04:03");
  EXPECT_EQ(std::u16string(DateTimeText(kMorning, WString()).Text()), u"2024-03-05 09:04:03");
}

TEST_F(PictureTest, DateAndTimeTextProtectsTheNamesTheDatePassWrote) {
  // Without the quotes, the m in December would be read as the minute and come out as 7.
  EXPECT_EQ(std::u16string(DateTimeText(kAfternoon, u"d MMMM yyyy, HH:mm").Text()),
            u"30 December 2007, 14:07");
  EXPECT_EQ(std::u16string(DateTimeText(kMorning, u"d MMMM yyyy, HH:mm").Text()),
            u"5 March 2024, 09:04");
  EXPECT_EQ(std::u16string(DateTimeText(kMorning, u"'Time:' H 'h'").Text()), u"Time: 9 h");
}

TEST_F(PictureTest, LongTextsAreCutToSixtyThreeUnitsAtAWholeCharacter) {
  // The limit is 63 units plus the null. 62 units and a surrogate pair make 64, and cutting at 63
  // would keep half of the pair, so the text ends at 62.
  std::u16string x62(62, u'x');
  std::u16string picture = u"'" + x62 + u"\U0001F600'";  // 62 units, then a surrogate pair
  std::u16string cut = DateText(kMorning, picture.c_str()).Text();
  EXPECT_EQ(cut, x62);
  std::u16string plain = u"'" + std::u16string(70, u'y') + u"'";
  EXPECT_EQ(std::u16string(TimeText(kMorning, plain.c_str()).Text()), std::u16string(63, u'y'));
  // 61 letters, a space and the digit make exactly 63 and stay whole; with 62 letters the digit is
  // the 64th unit and drops out, leaving the space at the end.
  std::u16string exact = u"'" + std::u16string(61, u'z') + u"' d";
  EXPECT_EQ(std::u16string(DateTimeText(kMorning, exact.c_str()).Text()),
            std::u16string(61, u'z') + u" 5");
  std::u16string over = u"'" + std::u16string(62, u'z') + u"' d";
  EXPECT_EQ(std::u16string(DateTimeText(kMorning, over.c_str()).Text()),
            std::u16string(62, u'z') + u" ");
}

}  // namespace
