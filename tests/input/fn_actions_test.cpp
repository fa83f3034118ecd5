// Fn texts and built-in Fn actions at a fixed date and time, and the assignments from the
// clipboard.
#include "input/fn_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "input/key_press.h"
#include "input/stylus.h"
#include "input_fixture.h"
#include "platform/desktop/clipboard.h"
#include "platform/desktop/metrics.h"
#include "platform/desktop/msgbox.h"
#include "platform/system/text.h"
#include "settings/globals.h"

namespace tavorn_test {
namespace {

using Lines = std::vector<std::string>;

// 5 March 2024, 14:07:09, a Tuesday.
constexpr SYSTEMTIME kFixedTime{2024, 3, 2, 5, 14, 7, 9, 0};

// The fixed time is set after the base SetUp, which works because the services read localTime at
// each request and not when they are installed.
class FnActionTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    services.localTime = kFixedTime;
  }
  // The first tap latches Fn and the second key uses the latch up, so every call starts from a
  // released Fn. The host sees this as VK(0x02, 4) before the action and VK(0x02, 6) after it.
  void FnTap(uint16_t id) {
    Tap(ID_FN);
    Tap(id);
  }
};

TEST_F(FnActionTest, DateTimeAndBothInTheBuiltInFormats) {
  // D types the date, H the time and T both; the letters themselves never reach the host.
  FnTap(0x44);
  FnTap(0x48);
  FnTap(0x54);
  EXPECT_EQ(Take(),
            (Lines{VK(0x02, 4), STR(u"2024-03-05"), VK(0x02, 6), VK(0x02, 4), STR(u"14:07:09"),
                   VK(0x02, 6), VK(0x02, 4), STR(u"2024-03-05 14:07:09"), VK(0x02, 6)}));
  EXPECT_FALSE(keyboard->IsKeyLatched(ID_FN));
}

TEST_F(FnActionTest, PicturesExpandedForTheLocale) {
  Globals.DateFormat = u"dddd, d MMMM yyyy";
  Globals.TimeFormat = u"HH:mm";
  FnTap(0x44);
  FnTap(0x48);
  EXPECT_EQ(Take(), (Lines{VK(0x02, 4), STR(u"Tuesday, 5 March 2024"), VK(0x02, 6), VK(0x02, 4),
                           STR(u"14:07"), VK(0x02, 6)}));
}

// The date pass writes "March"; its h must not become the hour in the time pass.
TEST_F(FnActionTest, DateAndTimePictureKeepsTheMonthNameWhole) {
  Globals.DateTimeFormat = u"d MMMM yyyy, HH:mm";
  FnTap(0x54);
  EXPECT_EQ(Take(), (Lines{VK(0x02, 4), STR(u"5 March 2024, 14:07"), VK(0x02, 6)}));
  // 'at' has to stay quoted through both passes, or its t would become the P of PM. The hour 14 is
  // written as 2 by the single h.
  Globals.DateTimeFormat = u"dddd 'at' h:mm tt";
  FnTap(0x54);
  EXPECT_EQ(Take(), (Lines{VK(0x02, 4), STR(u"Tuesday at 2:07 PM"), VK(0x02, 6)}));
}

TEST_F(FnActionTest, VersionTypesTheProductAndItsFourNumbers) {
  FnTap(0x56);
  Lines lines = Take();
  // Stops the test here if the count differs, because lines[1] would otherwise read past the end.
  // The text stands between the press and the release of Fn.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], STR(u"TAVORN 1.0.0.0"));
}

TEST_F(FnActionTest, AnAssignedTextReplacesTheBuiltInAction) {
  // Letters index the texts from A as 0, so D (0x44 - 0x41) is entry 3.
  Globals.FnText[3] = u"my D";
  FnTap(0x44);
  EXPECT_EQ(Take(), (Lines{VK(0x02, 4), STR(u"my D"), VK(0x02, 6)}));
}

TEST_F(FnActionTest, FnWithAKeyWithoutActionOnlyReleasesFn) {
  // The digit is swallowed as well: between the press and the release of Fn there is no character
  // event.
  FnTap(0x31);
  EXPECT_EQ(Take(), (Lines{VK(0x02, 4), VK(0x02, 6)}));
}

TEST_F(FnActionTest, FnTextFromAClipboardOfTwoLinesKeepsTheCarriageReturn) {
  SetClipboard(u"first\r\nsecond");
  Tap(VK_CONTROL);
  // The answer must be queued before the tap that opens the box, since the box is answered from
  // the queue during that tap.
  Answer(IDYES);
  FnTap(VK_F1 + 4);
  // Entries 0 to 25 belong to the letters and the function keys follow, so F5 is 26 + 4 = 30. Only
  // the line feed is dropped from the clipboard text.
  EXPECT_TRUE(Globals.FnText[30].Equals(u"first\rsecond"));
  EXPECT_EQ(Take(),
            (Lines{VK(0x11, 4), VK(0x02, 4),
                   BOX(u"Assign custom text from clipboard?\nYes\tto assign\nNo \tto clear"),
                   VK(0x11, 6), VK(0x02, 6)}));
  // Ctrl was released with the assignment, so the same keys now type the text and no second answer
  // is needed.
  FnTap(VK_F1 + 4);
  EXPECT_EQ(Take(), (Lines{VK(0x02, 4), STR(u"first\rsecond"), VK(0x02, 6)}));
}

TEST_F(FnActionTest, FnTextAnsweredNoIsClearedAndCancelKeepsIt) {
  Globals.FnText[0] = u"keep";
  Tap(VK_CONTROL);
  Answer(IDCANCEL);
  FnTap(0x41);
  EXPECT_TRUE(Globals.FnText[0].Equals(u"keep"));
  // The first assignment used up the Ctrl latch even though it was cancelled, so Ctrl has to be
  // tapped again.
  Tap(VK_CONTROL);
  Answer(IDNO);
  FnTap(0x41);
  EXPECT_TRUE(Globals.FnText[0].IsEmpty());
}

TEST_F(FnActionTest, CustomAltFromTheClipboard) {
  // The first character becomes the AltGr character of E and the second its shifted one; the n
  // after them is not stored as a character.
  SetClipboard(u"\u0119\u0118n");
  Tap(ID_FN);
  Tap(ID_ALTGR);
  Tap(0x45);
  const CustomAltEntry& entry = keyboard->customAlt[0x45];
  EXPECT_EQ(entry.alt, 0x0119);
  EXPECT_EQ(entry.altShifted, 0x0118);
  EXPECT_EQ(entry.flags, 1);
  EXPECT_FALSE(keyboard->IsKeyLatched(ID_FN));
  EXPECT_FALSE(keyboard->IsAltGrLatched());
  EXPECT_TRUE(std::filesystem::exists(tempDir + "/customalt.dat"));
}

TEST_F(FnActionTest, CustomAltOneCharacterKeepsTheShiftedOneAndAnEmptyClipboardChangesNothing) {
  // Starting from a filled entry shows what is left alone: a single x replaces alt, while
  // altShifted and the flags keep their old values.
  keyboard->customAlt[0x45] = CustomAltEntry{0x0105, 0x0104, 3};
  SetClipboard(u"x");
  Tap(ID_FN);
  Tap(ID_ALTGR);
  Tap(0x45);
  EXPECT_EQ(keyboard->customAlt[0x45].alt, u'x');
  EXPECT_EQ(keyboard->customAlt[0x45].altShifted, 0x0104);
  EXPECT_EQ(keyboard->customAlt[0x45].flags, 3);
  SetClipboard(nullptr);
  Tap(ID_FN);
  Tap(ID_ALTGR);
  Tap(0x45);
  EXPECT_EQ(keyboard->customAlt[0x45].alt, u'x');
}

// A character outside the 16-bit range would be split into two halves that type garbage.
TEST_F(FnActionTest, CustomAltFromOutsideTheSixteenBitRangeAssignsNothing) {
  // The pair stands alone, second and first, followed by a lone high half and a lone low half in
  // second place. A valid x in front is not assigned either, so both places are checked before the
  // entry is touched.
  const char16_t* clipboards[] = {u"\U0001F600", u"x\U0001F600", u"\U0001F600x", u"\xD83D",
                                  u"x\xDE00n"};
  for (const char16_t* clipboard : clipboards) {
    // Filled again for each case, so a wrong write in one pass cannot carry over into the next.
    keyboard->customAlt[0x45] = CustomAltEntry{0x0105, 0x0104, 3};
    SetClipboard(clipboard);
    Tap(ID_FN);
    Tap(ID_ALTGR);
    Tap(0x45);
    const CustomAltEntry& entry = keyboard->customAlt[0x45];
    // The cast prints the first unit as a number, which helps to tell which clipboard failed.
    EXPECT_EQ(entry.alt, 0x0105) << int(clipboard[0]);
    EXPECT_EQ(entry.altShifted, 0x0104);
    EXPECT_EQ(entry.flags, 3);
    // A refused assignment still has to release Fn, or the next key would be taken as an Fn key.
    EXPECT_FALSE(keyboard->IsKeyLatched(ID_FN));
  }
  // A character of the basic plane after the two still only marks the entry.
  SetClipboard(u"xy\U0001F600");
  Tap(ID_FN);
  Tap(ID_ALTGR);
  Tap(0x45);
  // Only the first two units decide whether the text is accepted, so a surrogate pair in third
  // place does not stop x and y.
  EXPECT_EQ(keyboard->customAlt[0x45].alt, u'x');
  EXPECT_EQ(keyboard->customAlt[0x45].altShifted, u'y');
}

TEST_F(FnActionTest, FnCtrlAltGrClearsTheCustomAltEntry) {
  keyboard->customAlt[0x45] = CustomAltEntry{0x0105, 0x0104, 3};
  // Ctrl between Fn and AltGr turns the assignment into a clear. No answer is queued, so a message
  // box here would fail the test.
  Tap(ID_FN);
  Tap(VK_CONTROL);
  Tap(ID_ALTGR);
  Tap(0x45);
  EXPECT_EQ(keyboard->customAlt[0x45].alt, 0);
  EXPECT_EQ(keyboard->customAlt[0x45].altShifted, 0);
  EXPECT_EQ(keyboard->customAlt[0x45].flags, 0);
  EXPECT_TRUE(std::filesystem::exists(tempDir + "/customalt.dat"));
  // All three latched modifiers must be released by the one key that ends the sequence.
  EXPECT_EQ(GetModifierFlags(), 0u);
}

// With Ctrl the custom text key assigns its text instead of typing it.
TEST_F(FnActionTest, CustomTextKeyWithCtrlAssignsFromTheClipboard) {
  SetClipboard(u"a\nb");
  // Each page holds 16 texts, so key 1 on page 1 is text 1 * 16 + 1 = 17.
  keyboard->textPage = 1;
  Tap(VK_CONTROL);
  Answer(IDYES);
  Tap(ID_TEXT_FIRST + 1);
  EXPECT_EQ(std::u16string(keyboard->GetCustomText(17)), u"ab");
  EXPECT_EQ(
      Take(),
      (Lines{VK(0x11, 4), BOX(u"Assign custom text from clipboard?\nYes\tto assign\nNo \tto clear"),
             VK(0x31, 6), VK(0x11, 6)}));
  Tap(VK_CONTROL);
  Answer(IDNO);
  Tap(ID_TEXT_FIRST + 1);
  EXPECT_EQ(std::u16string(keyboard->GetCustomText(17)), u"");
}

TEST_F(FnActionTest, ScreenshotAskedThenTakenByTimerTwo) {
  Answer(IDNO);
  FnTap(0x53);
  EXPECT_EQ(Take(), (Lines{VK(0x02, 4), BOX(u"Screenshot in 5 seconds?"), VK(0x02, 6)}));
  Answer(IDYES);
  FnTap(0x53);
  Take();
  // The handler is called directly instead of waiting five seconds. The small screen fixes the
  // file size: 240 * 3 = 720 bytes a row, 720 * 320 = 230400, plus 54 bytes of headers makes
  // 230454.
  platform::SetScreenMetricsForTest(240, 320, 0);
  OnTimer(TIMER_SCREENSHOT);
  // Cleared before the checks, so that a failed assertion cannot leave the false screen size to
  // later tests.
  platform::ClearMetricsForTest();
  EXPECT_EQ(Beeps, (std::vector<unsigned>{0x40}));
  // Named from the local time when the timer fired; a 240 x 320 screen in 24 bits.
  std::string file = tempDir + "/20240305-140709.bmp";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file), 230454u);
}

// A new account's documents folder does not exist yet: the first screenshot creates it.
// Without any documents folder no file is written, least of all at the root.
TEST_F(FnActionTest, ScreenshotCreatesTheDocumentsFolderAndNeedsOne) {
  // The leading slash matters: joined to an empty folder, this name is a path at the root, which
  // the second pass must not write.
  const std::string name = "/20240305-140709.bmp";
  const std::string documents = tempDir + "/home/Documents";
  std::error_code error;
  // The error_code form reports a missing file without throwing. The time is kept so that
  // overwriting a file already there would be noticed too.
  const auto rootBefore = std::filesystem::last_write_time(name, error);
  const bool rootExisted = !error;
  platform::SetScreenMetricsForTest(240, 320, 0);
  // The first folder lacks two levels, home and Documents, and both have to be created; the second
  // is empty.
  for (const std::string& folder : {documents, std::string()}) {
    Globals.DocumentsDir = platform::Utf8ToUtf16(folder.c_str()).c_str();
    OnTimer(TIMER_SCREENSHOT);
  }
  platform::ClearMetricsForTest();
  EXPECT_EQ(std::filesystem::file_size(documents + name, error), 230454u);
  EXPECT_EQ(Beeps, (std::vector<unsigned>{0x40, 0x40})) << "the sound plays in any case";
  const auto rootAfter = std::filesystem::last_write_time(name, error);
  EXPECT_EQ(!error, rootExisted);
  EXPECT_TRUE(!rootExisted || rootAfter == rootBefore);
}

TEST_F(FnActionTest, ScreenClassSwitchNeedsAWideScreen) {
  // With this off, Fn+R must leave the screen class alone, and the host sees only Fn going down
  // and up.
  Globals.HiResScreen = 0;
  FnTap(0x52);
  EXPECT_EQ(Take(), (Lines{VK(0x02, 4), VK(0x02, 6)}));
  EXPECT_EQ(keyboard->hiRes, 0);
}

}  // namespace
}  // namespace tavorn_test
