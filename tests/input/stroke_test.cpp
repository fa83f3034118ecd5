// Strokes, auto-repeat and long presses, driven with a controllable clock.
#include <gtest/gtest.h>

#include "input/key_press.h"
#include "input/stylus.h"
#include "input_fixture.h"
#include "settings/globals.h"

namespace tavorn_test {
namespace {

using Lines = std::vector<std::string>;

// Feeds stylus down, move and up events to the handlers while the test moves the clock. A short
// stroke is decided by its direction and length, and a held key by the time that has passed. Most
// output comes at the lift, but gesture modifiers latch during the move, and repeats and
// long-press toggles happen while the stylus is still down.
class StrokeTest : public InputTest {};

constexpr POINT kOnA{100, 100};

// End point of a stroke that starts at kOnA, with the complete transcript it must produce.
struct StrokeCase {
  POINT end;
  Lines expected;
};

// Sensitivity 15, every gesture on, a stroke from (100, 100) on the letter A.
TEST_F(StrokeTest, EveryStrokeOfTheEdgeList) {
  // With a threshold of 15, the 20-pixel strokes count as gestures, while the one to x = 114
  // covers only 14 and stays a tap. The stroke to x = 400 sends nothing, not even the letter.
  const StrokeCase cases[] = {
      {{120, 100}, {CH(0x20, 0x80, ' '), CH(0x20, 0x10040, ' ')}},
      {{80, 100}, {CH(0x08, 0x80, 0x08), CH(0x08, 0x10040, 0x08)}},
      {{100, 120}, {CH(0x0D, 0x80, 0x0D), CH(0x0D, 0x10040, 0x0D)}},
      {{100, 80}, {VK(0x10, 4), CH(0x41, 0x22000080, 'A'), CH(0x41, 0x22010040, 'A'), VK(0x10, 6)}},
      {{120, 120}, {CH(0x41, 0x80, 0xE1), CH(0x41, 0x10040, 0xE1)}},
      {{80, 120}, {VK(0x11, 4), VK(0x41, 4), VK(0x41, 6), VK(0x11, 6)}},
      {{120, 80},
       {VK(0x10, 4), CH(0x41, 0x22000080, 0xC1), CH(0x41, 0x22010040, 0xC1), VK(0x10, 6)}},
      {{400, 100}, {}},
      {{114, 100}, {CH(0x41, 0x80, 'a'), CH(0x41, 0x10040, 'a')}},
  };
  for (const StrokeCase& c : cases) {
    Stroke(kOnA, c.end);
    EXPECT_EQ(Take(), c.expected) << "to (" << c.end.x << ", " << c.end.y << ")";
    // All cases run on one keyboard, so a modifier left latched by a gesture would spoil the next
    // case.
    EXPECT_EQ(GetModifierFlags(), 0u) << "to (" << c.end.x << ", " << c.end.y << ")";
  }
}

TEST_F(StrokeTest, SwitchedOffGestureFallsThroughToTheKeyItself) {
  Globals.GestSpace = 0;
  Stroke(kOnA, {120, 100});
  EXPECT_EQ(Take(), (Lines{CH(0x41, 0x80, 'a'), CH(0x41, 0x10040, 'a')}));
}

TEST_F(StrokeTest, SensitivityZeroDoesNotTurnAStillStylusIntoSpace) {
  // A still stylus has moved 0 pixels, which would satisfy a plain "at least the threshold" test
  // when the threshold is 0.
  Globals.GestSensitivity = 0;
  Stroke(kOnA, kOnA);
  EXPECT_EQ(Take(), (Lines{CH(0x41, 0x80, 'a'), CH(0x41, 0x10040, 'a')}));
}

TEST_F(StrokeTest, StrokeComingBackSelectsTheKeyAndDropsItsGestureModifiers) {
  OnLButtonDown(100, 100);
  OnMouseMove(100, 80);  // up: Shift latched by the gesture
  EXPECT_TRUE(keyboard->IsShiftLatched());
  // Back within 1 pixel of the start the stroke is no gesture any more, so Shift is released at
  // once and the lift types a plain letter.
  OnMouseMove(100, 99);
  EXPECT_FALSE(keyboard->IsShiftLatched());
  OnLButtonUp(100, 99);
  EXPECT_EQ(Take(), (Lines{VK(0x10, 4), VK(0x10, 6), CH(0x41, 0x80, 'a'), CH(0x41, 0x10040, 'a')}));
}

TEST_F(StrokeTest, MovesAfterTheGestureWindowAreIgnored) {
  OnLButtonDown(100, 100);
  // One millisecond past the one-second window, so the 20-pixel move that follows must not become
  // a space.
  AdvanceClock(1001);
  OnMouseMove(120, 100);
  OnLButtonUp(120, 100);
  EXPECT_EQ(Take(), (Lines{CH(0x41, 0x80, 'a'), CH(0x41, 0x10040, 'a')}));
}

TEST_F(StrokeTest, StylusDownOutsideEveryKeyDoesNothing) {
  OnLButtonDown(390, 190);
  OnMouseMove(300, 190);
  OnLButtonUp(300, 190);
  EXPECT_EQ(Take(), Lines{});
}

TEST_F(StrokeTest, HeldLetterRepeatsAfterOneSecondThenEveryTenthOfASecond) {
  OnLButtonDown(100, 100);
  Hold(1000);
  EXPECT_EQ(Take(), Lines{});
  Hold(100);
  EXPECT_EQ(Take(), (Lines{CH(0x41, 0x80, 'a')}));
  Hold(200);
  EXPECT_EQ(Take(), (Lines{CH(0x41, 0xC0, 'a'), CH(0x41, 0xC0, 'a')}));
  OnLButtonUp(100, 100);
  // The lift adds one more repeated press before the release; the first press had 0x80, later ones
  // have 0xC0.
  EXPECT_EQ(Take(), (Lines{CH(0x41, 0xC0, 'a'), CH(0x41, 0x10040, 'a')}));
}

TEST_F(StrokeTest, RepeatTimingSurvivesTheTickCounterWrap) {
  // The counter wraps after 256 more ticks, so the hold ends at tick 744. Elapsed time must come
  // from an unsigned difference, not from comparing absolute ticks.
  FakeTicks = 0xFFFFFF00u;
  OnLButtonDown(100, 100);
  Hold(1000);
  EXPECT_EQ(Take(), Lines{});
  Hold(100);
  EXPECT_EQ(Take(), (Lines{CH(0x41, 0x80, 'a')}));
  OnLButtonUp(100, 100);
}

TEST_F(StrokeTest, KeysThatDoNotRepeat) {
  Tap(ID_FN);
  Take();
  OnLButtonDown(100, 100);  // Fn latched: no repeat
  Hold(1500);
  EXPECT_EQ(Take(), Lines{});
  OnLButtonUp(100, 100);
  Take();

  keyboard->SetCustomText(1, u"x");
  OnLButtonDown(CentreOf(ID_TEXT_FIRST + 1).x, CentreOf(ID_TEXT_FIRST + 1).y);
  Hold(1500);
  EXPECT_EQ(Take(), Lines{});
  OnLButtonUp(CentreOf(ID_TEXT_FIRST + 1).x, CentreOf(ID_TEXT_FIRST + 1).y);
  Lines lines = Take();
  ASSERT_FALSE(lines.empty());
  // The text is typed at the lift, and the hold before it has sent nothing.
  EXPECT_EQ(lines[0], STR(u"x"));
}

TEST_F(StrokeTest, HoldingCapsTogglesForceUpperTwiceInTwoAndAHalfSeconds) {
  POINT caps = CentreOf(VK_CAPITAL);
  OnLButtonDown(caps.x, caps.y);
  Hold(1100);
  EXPECT_EQ(keyboard->forceUpper, 1);
  // 1100 + 1400 makes 2500 ms in all, enough for a second toggle but not a third.
  Hold(1400);
  EXPECT_EQ(keyboard->forceUpper, 0);
  OnLButtonUp(caps.x, caps.y);
  EXPECT_EQ(BeepCount, 2);
  EXPECT_EQ(Beeps, (std::vector<unsigned>{0, 0}));
  // The long press replaces the tap: no Caps line goes out and Caps is not latched.
  EXPECT_EQ(Take(), Lines{});
  EXPECT_FALSE(keyboard->IsCapsLatched());
}

TEST_F(StrokeTest, HoldingShiftTogglesInvertShiftAndReleasesOtherLatches) {
  Tap(VK_CONTROL);
  Take();
  POINT shift = CentreOf(VK_SHIFT);
  OnLButtonDown(shift.x, shift.y);
  Hold(1100);
  EXPECT_EQ(keyboard->invertShift, 1);
  OnLButtonUp(shift.x, shift.y);
  EXPECT_EQ(Take(), (Lines{VK(0x11, 6)}));
  EXPECT_FALSE(keyboard->IsShiftLatched());
  Tap(0x31);
  // Inverted Shift gives the shifted character with plain flags, since no Shift is latched.
  EXPECT_EQ(Take(), (Lines{CH(0x31, 0x80, '!'), CH(0x31, 0x10040, '!')}));
}

TEST_F(StrokeTest, HoldingTheLanguageKeyThreeSecondsTogglesAnsiMode) {
  POINT language = CentreOf(ID_LANGUAGE);
  OnLButtonDown(language.x, language.y);
  Hold(3000);
  // Exactly 3000 ms is not yet enough; the toggle shows after the next 100.
  EXPECT_EQ(keyboard->ansiMode, 0);
  Hold(100);
  EXPECT_EQ(keyboard->ansiMode, 1);
  OnLButtonUp(language.x, language.y);
  EXPECT_EQ(keyboard->languageIndex, 0);  // the long press replaced the switch
  EXPECT_EQ(BeepCount, 1);
}

TEST_F(StrokeTest, DoubleTapOnFnTogglesTheFunctionRowAndLeavesFnReleased) {
  POINT fn = CentreOf(ID_FN);
  OnLButtonDown(fn.x, fn.y);
  OnLButtonUp(fn.x, fn.y);
  // Windows sends the double-click message in place of the second button-down, so this follows the
  // real order: down, up, double click, up.
  OnLButtonDblClk(fn.x, fn.y);
  EXPECT_EQ(keyboard->fnRowVisible, 0);
  OnLButtonUp(fn.x, fn.y);
  EXPECT_EQ(Take(), (Lines{VK(0x02, 4), "IMINFO", VK(0x02, 6)}));
  EXPECT_FALSE(keyboard->IsKeyLatched(ID_FN));
}

TEST_F(StrokeTest, WithTheFunctionRowHiddenATapAtTheTopHitsTheRowBelowIt) {
  // Hides the row directly instead of by a double tap, so no IMINFO line appears in the
  // transcript.
  keyboard->fnRowVisible = 0;
  OnLButtonDown(12, 0);  // y 0 tests y 40: the digit 1
  OnLButtonUp(12, 0);
  EXPECT_EQ(Take(), (Lines{CH(0x31, 0x80, '1'), CH(0x31, 0x10040, '1')}));
}

}  // namespace
}  // namespace tavorn_test
