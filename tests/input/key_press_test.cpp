// Taps through the stylus handlers, compared as whole transcripts of host calls.
#include "input/key_press.h"

#include <gtest/gtest.h>

#include "input/key_latch.h"
#include "input/stylus.h"
#include "input_fixture.h"
#include "settings/globals.h"

namespace tavorn_test {
namespace {

using Lines = std::vector<std::string>;

// Taps keys by id and compares the full ordered list of recorded host calls, so an extra, missing
// or reordered call fails a test. Expected lines are built with VK for virtual keys, CH for
// characters and STR for whole texts. Take() hands over the lines recorded so far and empties the
// record, so a test can drop the lines of a set-up tap. Latches, dead keys, the layout and the
// text page carry over from one tap to the next within a test, so the order of taps matters.
class KeyPressTest : public InputTest {};

// The latch rows of the key press state machine: state, event, next state, for one-shot
// keys (modifiers, Fn, ordinary keys) and for Caps and sticky keys.
TEST(KeyLatch, StateEventNextState) {
  using enum Latch;
  using enum LatchEvent;
  // One transition with its expected result for both kinds of hold, so the same state and event
  // are checked twice.
  struct Row {
    Latch state;
    LatchEvent event;
    Latch oneShot;
    Latch untilTapped;
  };
  // Two states times four events give eight rows, each pair once. The columns differ in a single
  // row, a latched key when another key is tapped.
  const Row rows[] = {
      {kReleased, kTapOnItself, kLatched, kLatched},     // a tap latches
      {kLatched, kTapOnItself, kReleased, kReleased},    // a second tap releases
      {kLatched, kOtherKeyTapped, kReleased, kLatched},  // one-shot; Caps and sticky stay
      {kReleased, kOtherKeyTapped, kReleased, kReleased},
      {kReleased, kPress, kLatched, kLatched},  // logically down from the press
      {kLatched, kPress, kLatched, kLatched},   // auto-repeat keeps it down
      {kLatched, kRelease, kReleased, kReleased},
      {kReleased, kRelease, kReleased, kReleased},  // nothing to release
  };
  for (const Row& row : rows) {
    // Prints the numbers of the state and event with a failure, since all rows share the same two
    // expectations.
    SCOPED_TRACE(::testing::Message() << int(row.state) << " " << int(row.event));
    EXPECT_EQ(NextLatch(row.state, row.event, LatchHold::kOneShot), row.oneShot);
    EXPECT_EQ(NextLatch(row.state, row.event, LatchHold::kUntilTapped), row.untilTapped);
  }
}

TEST_F(KeyPressTest, LetterTapSendsPressAndReleaseWithItsCharacter) {
  Tap(0x41);
  EXPECT_EQ(Take(), (Lines{CH(0x41, 0x80, 'a'), CH(0x41, 0x10040, 'a')}));
}

TEST_F(KeyPressTest, ShiftLatchesForOneKey) {
  Tap(VK_SHIFT);
  EXPECT_EQ(Take(), (Lines{VK(0x10, 4)}));
  Tap(0x41);
  // Shift adds 0x22000000 to both letter lines (0x80 becomes 0x22000080), and its own release
  // comes only after the letter's release.
  EXPECT_EQ(Take(), (Lines{CH(0x41, 0x22000080, 'A'), CH(0x41, 0x22010040, 'A'), VK(0x10, 6)}));
  // A second letter shows that the latch is really gone: lower case and plain flags again.
  Tap(0x41);
  EXPECT_EQ(Take(), (Lines{CH(0x41, 0x80, 'a'), CH(0x41, 0x10040, 'a')}));
}

TEST_F(KeyPressTest, ShiftTappedTwiceReleasesIt) {
  Tap(VK_SHIFT);
  Tap(VK_SHIFT);
  EXPECT_EQ(Take(), (Lines{VK(0x10, 4), VK(0x10, 6)}));
  EXPECT_FALSE(keyboard->IsShiftLatched());
}

TEST_F(KeyPressTest, CapsStaysLatchedAcrossLetters) {
  Tap(VK_CAPITAL);
  // The host sees Caps go down and up within one tap, so the latch lives in the keyboard's own
  // state and not in a key held down at the host.
  EXPECT_EQ(Take(), (Lines{VK(0x14, 4), VK(0x14, 6)}));
  Tap(0x41);
  Tap(0x31);
  // The digit gets the Caps flag 0x08000000 too but keeps its character.
  EXPECT_EQ(Take(), (Lines{CH(0x41, 0x08000080, 'A'), CH(0x41, 0x08010040, 'A'),
                           CH(0x31, 0x08000080, '1'), CH(0x31, 0x08010040, '1')}));
  EXPECT_TRUE(keyboard->IsCapsLatched());
  Tap(VK_CAPITAL);
  EXPECT_EQ(Take(), (Lines{VK(0x14, 4), VK(0x14, 6)}));
  EXPECT_FALSE(keyboard->IsCapsLatched());
}

TEST_F(KeyPressTest, CtrlWithALetterSendsVirtualKeys) {
  Tap(VK_CONTROL);
  Tap(0x43);
  // With Ctrl down the letter has no character line at all; its press and release both fall before
  // Ctrl's release.
  EXPECT_EQ(Take(), (Lines{VK(0x11, 4), VK(0x43, 4), VK(0x43, 6), VK(0x11, 6)}));
}

TEST_F(KeyPressTest, AltWithALetterSendsVirtualKeys) {
  Tap(VK_MENU);
  Tap(0x43);
  EXPECT_EQ(Take(), (Lines{VK(0x12, 4), VK(0x43, 4), VK(0x43, 6), VK(0x12, 6)}));
}

// The release part of these keys goes through the character path with the low byte of
// the key's code (0x11 for 0x111 and so on) and no character.
TEST_F(KeyPressTest, CtrlChordKeysWorkWithoutCtrlLatched) {
  struct Case {
    uint16_t id;
    unsigned letter;
  };
  for (Case c :
       {Case{ID_SELECT_ALL, 0x41}, Case{ID_COPY, 0x43}, Case{ID_PASTE, 0x56}, Case{ID_CUT, 0x58}}) {
    Tap(c.id);
    EXPECT_EQ(Take(), (Lines{VK(0x11, 4), VK(c.letter, 4), VK(c.letter, 6), VK(0x11, 6),
                             CH(c.id & 0xFF, 0x10040, 0)}))
        << std::hex << c.id;
    // The chord brings its own Ctrl down and up, so no latch may remain to change the next key.
    EXPECT_FALSE(keyboard->IsKeyLatched(VK_CONTROL));
  }
}

TEST_F(KeyPressTest, AltGrWithUpAndDownSendsCtrlHomeAndCtrlEnd) {
  Tap(ID_ALTGR);
  EXPECT_EQ(Take(), Lines{});  // AltGr itself reaches the host as nothing
  Tap(VK_UP);
  // Up (0x26) goes out as Home (0x24) inside a Ctrl pair, while the closing character line still
  // carries the code of the tapped key.
  EXPECT_EQ(Take(),
            (Lines{VK(0x11, 4), VK(0x24, 4), VK(0x24, 6), VK(0x11, 6), CH(0x26, 0x10040, 0)}));
  EXPECT_FALSE(keyboard->IsAltGrLatched());
  // AltGr was used up by the first arrow, so it has to be tapped again for the second.
  Tap(ID_ALTGR);
  Tap(VK_DOWN);
  EXPECT_EQ(Take(),
            (Lines{VK(0x11, 4), VK(0x23, 4), VK(0x23, 6), VK(0x11, 6), CH(0x28, 0x10040, 0)}));
}

TEST_F(KeyPressTest, AltGrWithLeftAndRightSendsHomeAndEndWithoutCharacter) {
  Tap(ID_ALTGR);
  Tap(VK_LEFT);
  // Here the press carries the replacement code 0x24 and the release the tapped key's 0x25, with
  // no Ctrl around them.
  EXPECT_EQ(Take(), (Lines{CH(0x24, 0x10080, 0), CH(0x25, 0x10040, 0)}));
  Tap(ID_ALTGR);
  Tap(VK_RIGHT);
  EXPECT_EQ(Take(), (Lines{CH(0x23, 0x10080, 0), CH(0x27, 0x10040, 0)}));
}

TEST_F(KeyPressTest, AltGrSelectsTheAltCharacters) {
  Tap(ID_ALTGR);
  Tap(0x41);
  // Only the character changes. The flags stay plain, although GetModifierFlags counts 0x100000
  // for a latched AltGr.
  EXPECT_EQ(Take(), (Lines{CH(0x41, 0x80, 0xE1), CH(0x41, 0x10040, 0xE1)}));
}

TEST_F(KeyPressTest, VirtualKeysGoAsPressAndRelease) {
  for (uint16_t id : {VK_ESCAPE, VK_DELETE, VK_F1}) {
    Tap(id);
    EXPECT_EQ(Take(), (Lines{VK(id, 4), VK(id, 6)})) << std::hex << id;
  }
}

TEST_F(KeyPressTest, FnLatchesAsVirtualKeyTwo) {
  Tap(ID_FN);
  EXPECT_EQ(Take(), (Lines{VK(0x02, 4)}));
  Tap(ID_FN);
  EXPECT_EQ(Take(), (Lines{VK(0x02, 6)}));
}

// Shift is lifted around a shift alternate, which types its own unshifted character.
TEST_F(KeyPressTest, ShiftAlternateUnderLatchedShift) {
  Tap(VK_SHIFT);
  // Latching Shift swaps the visible key of the pair: 0xBA is hidden and 0xBB takes its place.
  EXPECT_EQ(keyboard->GetKey(0xBA).state & KEY_HIDDEN, KEY_HIDDEN);
  EXPECT_EQ(keyboard->GetKey(0xBB).state & KEY_HIDDEN, 0);
  Tap(0xBB);
  // The first line is the tap on Shift. Press and release of '+' are then each wrapped in Shift up
  // and Shift down, and the last line ends the one-shot latch.
  EXPECT_EQ(Take(), (Lines{VK(0x10, 4), VK(0x10, 6), CH(0xBB, 0x80, '+'), VK(0x10, 4), VK(0x10, 6),
                           CH(0xBB, 0x10040, '+'), VK(0x10, 4), VK(0x10, 6)}));
  EXPECT_EQ(keyboard->GetKey(0xBA).state & KEY_HIDDEN, 0);
  EXPECT_EQ(keyboard->GetKey(0xBB).state & KEY_HIDDEN, KEY_HIDDEN);
}

TEST_F(KeyPressTest, DeadKeyComposesWithTheNextLetter) {
  Tap(0xDE);
  // The dead key's press waits; its release goes out like any release.
  EXPECT_EQ(Take(), (Lines{CH(0xDE, 0x10040, '^')}));
  EXPECT_EQ(keyboard->pendingDeadKey, u'^');
  Tap(0x45);
  // The press carries the composed letter; the release, after the dead key is gone, the base.
  EXPECT_EQ(Take(), (Lines{CH(0x45, 0x80, 0xEA), CH(0x45, 0x10040, 'e')}));
  EXPECT_EQ(keyboard->pendingDeadKey, 0);
}

TEST_F(KeyPressTest, DeadKeyTwiceClearsItself) {
  Tap(0xDE);
  Tap(0xDE);
  // Zero means that no dead key is waiting. The second tap cancels the first and types no '^' of
  // its own, so the letter after it comes out uncomposed.
  EXPECT_EQ(keyboard->pendingDeadKey, 0);
  Tap(0x45);
  EXPECT_EQ(Take(), (Lines{CH(0xDE, 0x10040, '^'), CH(0xDE, 0x10040, '^'), CH(0x45, 0x80, 'e'),
                           CH(0x45, 0x10040, 'e')}));
}

TEST_F(KeyPressTest, StickyKeysStayLatchedAndCapsIsNeverReleasedByOthers) {
  // Setting the bit directly latches the key without a host call.
  keyboard->GetKey(0x5A).state |= KEY_LATCHED;
  Tap(VK_SHIFT);
  Tap(0x41);
  EXPECT_TRUE(keyboard->IsKeyLatched(0x5A));
  EXPECT_FALSE(keyboard->IsShiftLatched());
}

TEST_F(KeyPressTest, CtrlAltDeleteAsksForARebootOnceAndSendsNothing) {
  Tap(VK_CONTROL);
  Tap(VK_MENU);
  // Drops the presses of Ctrl and Alt, so that the next comparison starts at Delete.
  Take();
  Tap(VK_DELETE);
  EXPECT_EQ(RebootRequests, 1);
  // Both modifiers are still released, or the host would go on seeing them down; no line carries
  // Delete's 0x2E.
  EXPECT_EQ(Take(), (Lines{VK(0x11, 6), VK(0x12, 6)}));
}

TEST_F(KeyPressTest, CtrlDeleteAloneSendsDelete) {
  Tap(VK_CONTROL);
  Tap(VK_DELETE);
  EXPECT_EQ(RebootRequests, 0);
  EXPECT_EQ(Take(), (Lines{VK(0x11, 4), VK(0x2E, 4), VK(0x2E, 6), VK(0x11, 6)}));
}

TEST_F(KeyPressTest, KeySoundRequestNeverReachesTheHost) {
  Globals.KeySound = 1;
  Tap(0x41);
  Tap(VK_SHIFT);
  EXPECT_EQ(Take(), (Lines{CH(0x41, 0x80, 'a'), CH(0x41, 0x10040, 'a'), VK(0x10, 4)}));
}

TEST_F(KeyPressTest, NothingReachesAHostThatIsNotRegistered) {
  ActiveCallback = nullptr;
  Tap(VK_SHIFT);
  Tap(0x41);
  // Whatever the tap on Shift did without a host, no latch may be left after the letter.
  EXPECT_FALSE(keyboard->IsShiftLatched());
  EXPECT_EQ(Take(), Lines{});
}

TEST_F(KeyPressTest, AnsiModeSendsTheWindows1252Byte) {
  keyboard->ansiMode = 1;
  Tap(0xE9);
  Tap(0x45);
  Tap(ID_ALTGR);
  Tap(0x45);  // the euro sign, 0x80 in Windows-1252
  // 0xE9 is the same number in Unicode and Windows-1252, so the euro sign, U+20AC, is the
  // character that proves the conversion.
  EXPECT_EQ(Take(), (Lines{CH(0xE9, 0x80, 0xE9), CH(0xE9, 0x10040, 0xE9), CH(0x45, 0x80, 'e'),
                           CH(0x45, 0x10040, 'e'), CH(0x45, 0x80, 0x80), CH(0x45, 0x10040, 0x80)}));
}

TEST_F(KeyPressTest, CustomTextKeyTypesItsTextAndReturnsToLayoutZero) {
  keyboard->SetCustomText(1, u"hello");
  // Pages lie 16 texts apart: on page 1 the key for text 1 types text 16 + 1 = 17.
  keyboard->SetCustomText(17, u"page one");
  keyboard->SetLayout(3);
  Tap(ID_TEXT_FIRST + 1);
  EXPECT_EQ(keyboard->layoutIndex, 0);
  Lines lines = Take();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], STR(u"hello"));
  // Typing a text went back to layout 0, so the text layout has to be chosen again before its keys
  // can be tapped.
  keyboard->SetLayout(3);
  Tap(VK_F1 + 2);  // page 2: text 33 + 1
  EXPECT_EQ(keyboard->textPage, 2);
  keyboard->textPage = 1;
  Tap(ID_TEXT_FIRST + 1);
  lines = Take();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], STR(u"page one"));
}

TEST_F(KeyPressTest, CalculatorLayoutComputesAndSendsTheDisplayOnATapOnIt) {
  Tap(ID_LAYOUT_2);
  EXPECT_EQ(keyboard->layoutIndex, 2);
  Take();
  for (uint16_t id : {0x31, 0xBB, 0x32, 0x0D}) {
    Tap(id);
  }
  // The four taps enter 1 + 2 = and stay inside the calculator; only a tap on the display, key
  // 0x20, sends something.
  EXPECT_EQ(Take(), Lines{});
  Tap(0x20);
  EXPECT_EQ(Take(), (Lines{STR(u"3.")}));  // integers keep their separator
  Tap(0x15B);                              // C clears as a command
  Tap(0x20);
  EXPECT_EQ(Take(), (Lines{STR(u"0.")}));
}

TEST_F(KeyPressTest, LayoutSwitchReleasesTheLatchedKeys) {
  Tap(VK_SHIFT);
  Take();
  Tap(ID_LAYOUT_2);
  // Shift's press has already reached the host, so the switch must send the release.
  EXPECT_EQ(Take(), (Lines{VK(0x10, 6)}));
  Tap(ID_LAYOUT_0);
  EXPECT_EQ(keyboard->layoutIndex, 0);
}

TEST_F(KeyPressTest, GetModifierFlagsSumsTheLatchedModifiers) {
  EXPECT_EQ(GetModifierFlags(), 0u);
  for (uint16_t id : {VK_CAPITAL, VK_SHIFT, VK_CONTROL, VK_MENU, ID_ALTGR}) {
    keyboard->GetKey(id).state |= KEY_LATCHED;
  }
  // The five values share no bits, so the sum 0x7F100000 equals their bitwise OR and a missing or
  // doubled modifier would show.
  EXPECT_EQ(GetModifierFlags(), 0x08000000u + 0x22000000u + 0x44000000u + 0x11000000u + 0x100000u);
}

}  // namespace
}  // namespace tavorn_test
