// Which character a key types and shows, and dead-key composition.
#include "keyboard_fixture.h"

namespace {

// Sets latches, settings and single table entries on a live keyboard, then compares the character
// that comes out. Type resolves a key as a press would, through GetKey and GetChar, while Show
// asks GetPlaneChar for what one label plane displays. SetUp builds the key table first, because
// the tests and Latch write straight into its records; Latch reaches only the current layout, so a
// layout change has to come before it. The dead-key tests at the end call DecodeChar and IsDeadKey
// directly and need no keyboard.
class CharTest : public KeyboardTest {
 protected:
  void SetUp() override {
    // The base step creates kb and resets the globals, so it must run before InitKeyboard touches
    // kb.
    KeyboardTest::SetUp();
    InitKeyboard(true);
  }
  char16_t Type(uint16_t id, uint16_t* flags = nullptr) {
    uint16_t ignored;
    return kb->GetChar(kb->GetKey(id), flags ? flags : &ignored);
  }
  char16_t Show(int plane, uint16_t id) {
    uint16_t flags;
    return kb->GetPlaneChar(plane, kb->GetKey(id), &flags);
  }
};

TEST_F(CharTest, ShiftAndCapsOnLayoutZero) {
  struct Case {
    bool caps, shift;
    char16_t letter, digit;
  } cases[] = {{false, false, u'a', u'1'},
               {false, true, u'A', u'!'},
               {true, false, u'A', u'1'},
               {true, true, u'a', u'!'}};
  // One keyboard serves all rows, so both latches are set explicitly on or off each time.
  for (const Case& c : cases) {
    Latch(VK_CAPITAL, c.caps);
    Latch(VK_SHIFT, c.shift);
    for (uint16_t forceUpper : {0, 1}) {
      kb->forceUpper = forceUpper;
      SCOPED_TRACE(::testing::Message() << c.caps << c.shift << forceUpper);
      char16_t letter = c.letter;
      // Only the two rows that give 'a' change under forceUpper; digits stay as they are.
      if (forceUpper && letter == u'a')
        letter = u'A';
      EXPECT_EQ(Type(0x41), letter);
      EXPECT_EQ(Type(0x31), c.digit);
    }
  }
}

TEST_F(CharTest, CapsUpperCasesLowerCaseNonLetters) {
  // A non-letter pair holding a lower-case letter (as some language maps have).
  KeyInfo& key = kb->GetKey(0xC0);
  // Caps alone turns 0xE9 into its capital 0xC9. With Shift the key gives '2', which has no
  // capital, so Caps leaves it alone.
  key.normal = 0xE9;
  key.shifted = u'2';
  Latch(VK_CAPITAL);
  EXPECT_EQ(Type(0xC0), 0xC9);
  Latch(VK_SHIFT);
  EXPECT_EQ(Type(0xC0), u'2');
}

TEST_F(CharTest, AltGrAndTheCustomAltTable) {
  uint16_t flags = 0;
  Latch(ID_ALTGR);
  EXPECT_EQ(Type(0x34, &flags), 0xA2);
  EXPECT_EQ(flags, 0x01);
  // This key has no AltGr character yet: the result is 0 and the flags are 0x03 instead of 0x01.
  EXPECT_EQ(Type(0x41, &flags), 0);
  EXPECT_EQ(flags, 0x03);
  // The first value is typed with AltGr alone, the second with AltGr and Shift.
  kb->customAlt[0x41] = CustomAltEntry{0x105, 0x104, 3};
  EXPECT_EQ(Type(0x41, &flags), 0x105);
  Latch(VK_SHIFT);
  EXPECT_EQ(Type(0x41, &flags), 0x104);
  Globals.LangCustomAlt = 0;
  EXPECT_EQ(Type(0x41, &flags), 0);
  Globals.LangCustomAlt = 1;
  kb->ChangeLanguage();  // the secondary language ignores the custom table
  // Latched again because ChangeLanguage rebuilds the key table; the check must not depend on the
  // old latch surviving.
  Latch(ID_ALTGR);
  EXPECT_EQ(Type(0x41, &flags), 0);
}

TEST_F(CharTest, InvertShiftSwapsNonLettersOnly) {
  kb->invertShift = 1;
  EXPECT_EQ(Type(0x31), u'!');
  EXPECT_EQ(Type(0x41), u'a');
  Latch(VK_SHIFT);
  EXPECT_EQ(Type(0x31), u'1');
}

TEST_F(CharTest, OtherLayoutsIgnoreShiftAndCaps) {
  // The layout changes first, so that both latches land on layout 1.
  kb->SetLayout(1);
  Latch(VK_SHIFT);
  Latch(VK_CAPITAL);
  uint16_t flags = 0;
  EXPECT_EQ(Type(0xC3, &flags), u'#');
  EXPECT_EQ(flags, CHAR_SHOWN);
  kb->bitmapPerLayout = 1;  // the layout's own picture shows the labels
  EXPECT_EQ(Type(0xC3, &flags), u'#');
  EXPECT_EQ(flags, 0);
}

TEST_F(CharTest, ShiftAlternateGivesItsUnshiftedCharacter) {
  KeyInfo& key = kb->GetKey(0x31);
  // KEY_NO_SHIFT outranks the latched Shift, both for typing and for plane 1.
  key.state |= KEY_NO_SHIFT;
  Latch(VK_SHIFT);
  EXPECT_EQ(Type(0x31), u'1');
  EXPECT_EQ(Show(1, 0x31), u'1');
}

TEST_F(CharTest, MissingCharacterIsFilledFromTheOther) {
  Latch(VK_SHIFT);
  EXPECT_EQ(Type(VK_CONTROL), VK_CONTROL);  // shifted 0 takes the unshifted value
  KeyInfo& key = kb->GetKey(0xC0);
  key.normal = 0;
  Latch(VK_SHIFT, false);
  EXPECT_EQ(Type(0xC0), u'`');
}

TEST_F(CharTest, PendingDeadKeyComposesButStaysPending) {
  kb->pendingDeadKey = 0x5E;
  Latch(VK_SHIFT);
  EXPECT_EQ(Type(0x45), 0xCA);
  // Looking up a character does not use up the dead key, so a label can show the composed 0xCA
  // before anything is pressed.
  EXPECT_EQ(kb->pendingDeadKey, 0x5E);
  EXPECT_EQ(Show(1, 0x45), 0xCA);
}

TEST_F(CharTest, PlaneCharacters) {
  Globals.DispCaps = 0;
  EXPECT_EQ(Show(1, 0x31), u'1');
  EXPECT_EQ(Show(2, 0x31), u'!');
  EXPECT_EQ(Show(3, 0x34), 0xA2);
  EXPECT_EQ(Show(1, 0x41), u'a');
  EXPECT_EQ(Show(2, 0x41), u'a');  // letters show their current-state character on every plane
  Latch(VK_SHIFT);
  EXPECT_EQ(Show(1, 0x31), u'!');
  EXPECT_EQ(Show(2, 0x31), u'1');
  EXPECT_EQ(Show(1, 0x41), u'A');
  Globals.DispCaps = 1;
  Latch(VK_SHIFT, false);
  EXPECT_EQ(Show(1, 0x41), u'A');
  Latch(ID_ALTGR);
  EXPECT_EQ(Show(1, 0x34), 0xA2);  // the AltGr pair moves to the main plane
  EXPECT_EQ(Show(3, 0x34), 0);     // and plane 3 shows nothing
  // Starts at 7 so that the 0 below proves GetPlaneChar writes the flags even when it finds no
  // character.
  uint16_t flags = 7;
  EXPECT_EQ(kb->GetPlaneChar(3, kb->GetKey(0x34), &flags), 0);
  EXPECT_EQ(flags, 0);
}

TEST(DeadKeyTest, Compositions) {
  struct Case {
    char16_t dead, base, result;
  } cases[] = {
      {0xB4, u'e', 0xE9},    {0xB4, u' ', 0xB4},    {0xB4, u'x', u'x'},   {0x7E, u'W', 0x1E84},
      {0x2D9, u'i', 0x131},  {0x2F, u'o', 0xF8},    {0x2C6, u'w', 0x175}, {0x2DC, u'n', 0xF1},
      {0x2B9, u'z', 0x17A},  {0x328, u'E', 0x118},  {0x2DB, u'u', 0x173}, {0x2C9, u'Z', 0x17B},
      {0x384, 0x3C9, 0x3CE}, {0x385, 0x3C5, 0x3B0}, {0x41, u'e', u'e'},   {0x2DD, u'o', 0x151},
      {0x2DA, u'A', 0xC5},   {0x2D8, u'g', 0x11F},  {0x2C7, u'z', 0x17E}, {0xB8, u'c', 0xE7},
      {0xA8, u'y', 0xFF},    {0x60, u'Y', 0x1EF2},  {0xAF, u'o', 0x14D}};
  // Besides real pairs, the table covers the fallbacks: an accent with a space gives the accent
  // itself, while an unknown pair (0xB4 with 'x') or a first character that is no dead key (0x41)
  // gives the base unchanged.
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeChar(c.dead, c.base), c.result)
        << std::hex << int(c.dead) << " " << int(c.base);
  }
  EXPECT_EQ(DecodeChar(0x100B4, 0x10065), 0xE9);  // only the low 16 bits count
}

TEST(DeadKeyTest, ExactlyTheTwentyOneDeadKeys) {
  const char16_t dead[] = {0x2F,  0x5E,  0x2C6, 0x60,  0x7E,  0x2DC, 0xA8,
                           0xAF,  0x2C9, 0xB4,  0x2B9, 0xB8,  0x2C7, 0x2D8,
                           0x2D9, 0x2DA, 0x2DB, 0x328, 0x2DD, 0x384, 0x385};
  int found = 0;
  // The counter is wider than 16 bits, since a 16-bit one would wrap at 0xFFFF and never end the
  // loop. The total of 21 together with the list below fixes the exact set.
  for (uint32_t ch = 0; ch <= 0xFFFF; ++ch)
    found += IsDeadKey(ch) ? 1 : 0;
  EXPECT_EQ(found, 21);
  for (char16_t ch : dead)
    EXPECT_TRUE(IsDeadKey(ch)) << std::hex << int(ch);
  EXPECT_FALSE(IsDeadKey(u' '));
  EXPECT_FALSE(IsDeadKey(u'A'));
}

}  // namespace
