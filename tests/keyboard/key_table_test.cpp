// Key lookups, hit testing, key symbols, shift variants and hit lists.
#include <cstring>

#include "keyboard/table_clear.h"
#include "keyboard_fixture.h"

namespace {

class KeyTableTest : public KeyboardTest {
 protected:
  void SetUp() override {
    KeyboardTest::SetUp();
    InitKeyboard(true);
  }
  uint16_t HitId(int x, int y) {
    KeyInfo* key = kb->KeyFromPoint(x, y);
    return key ? key->id : 0;
  }
};

TEST_F(KeyTableTest, GetKeyOutsideTheTableGivesTheEmptyRecord) {
  for (uint16_t id : {0x280, 0x281, 0xFFFF})
    EXPECT_EQ(kb->GetKey(id).id, 0);
  EXPECT_EQ(kb->GetKey(0x1FF).id, 0);  // an id with no key
  EXPECT_EQ(kb->GetKey(0x41).id, 0x41);
  EXPECT_EQ(kb->GetShiftAlternate(0x101).id, 0x123);
  EXPECT_EQ(kb->GetShiftAlternate(0x41).id, 0x41);
}

// The one mapping from a written key id to its slot, used by the definition reader and by
// the window's key locator.
TEST(KeySlot, WrittenIdsAndTheirSlots) {
  struct Case {
    uint32_t written;
    int slot;
  };
  const Case cases[] = {{0, 0},       {0x41, 0x41},    {0x13F, 0x13F},   {0x140, -1},
                        {0xFFF, -1},  {0x1000, 0x140}, {0x1009, 0x149},  {0x113F, 0x27F},
                        {0x1140, -1}, {0x2005, 0x145}, {0xFFFFFFFFu, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(KeySlot(c.written), c.slot);
  }
  EXPECT_EQ(WrittenKeyId(0x41), 0x41u);
  EXPECT_EQ(WrittenKeyId(0x15B), 0x101Bu);
}

// Each key's kind, decided when the table is built: the keyboard's own tap keys by their
// slot, the others by their code and layout.
TEST(KeyKind, FromLayoutIdAndCode) {
  struct Case {
    int layout;
    uint16_t id, code;
    KeyKind kind;
  };
  const Case cases[] = {
      {0, 0x10, 0x10, KeyKind::kModifier},
      {0, 0x100, 0x100, KeyKind::kModifier},
      {0, 0x14, 0x14, KeyKind::kLock},
      {0, 0x102, 0x102, KeyKind::kFn},
      {0, 0x101, 0x101, KeyKind::kLayoutSwitch},
      {2, 0x123, 0x123, KeyKind::kLayoutSwitch},
      {1, 0x103, 0x103, KeyKind::kLanguage},
      {0, 0x112, 0x112, KeyKind::kCtrlChord},
      {3, 0x131, 0x131, KeyKind::kCustomText},
      {3, 0x70, 0x70, KeyKind::kTextPage},
      {0, 0x70, 0x70, KeyKind::kOrdinary},
      {0, 0x41, 0x41, KeyKind::kOrdinary},
      {2, 0x7C, 0x7C, KeyKind::kOrdinary},
      {1, 0x15B, 0x1B, KeyKind::kOrdinary},
      // A duplicate of a tap key is pressed like an ordinary key; a remapped tap key's
      // slot keeps its kind.
      {0, 0x150, 0x10, KeyKind::kOrdinary},
      {0, 0x10, 0x41, KeyKind::kModifier},
      {0, 0x161, 0x121, KeyKind::kOrdinary},
      {0, 0x151, 0x111, KeyKind::kCtrlChord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.layout << " 0x" << std::hex << c.id);
    EXPECT_EQ(KeyKindOf(c.layout, c.id, c.code), c.kind);
  }
}

TEST_F(KeyTableTest, BuildKeyTableGivesEveryKeyItsKind) {
  EXPECT_EQ(kb->GetKey(VK_SHIFT).kind, KeyKind::kModifier);
  EXPECT_EQ(kb->GetKey(ID_LANGUAGE).kind, KeyKind::kLanguage);
  EXPECT_EQ(kb->GetKey(0x41).kind, KeyKind::kOrdinary);
  kb->SetLayout(LAYOUT_TEXT);
  EXPECT_EQ(kb->GetKey(0x131).kind, KeyKind::kCustomText);
  EXPECT_EQ(kb->GetKey(0x70).kind, KeyKind::kTextPage);
  kb->ChangeLanguage();  // rebuilt: the kinds stay
  EXPECT_EQ(kb->GetKey(0x70).kind, KeyKind::kTextPage);
}

TEST_F(KeyTableTest, HitTestEdges) {
  EXPECT_EQ(HitId(0, 0), 0);  // (0, 0) hits nothing although Esc covers it
  EXPECT_EQ(HitId(1, 0), VK_ESCAPE);
  EXPECT_EQ(HitId(23, 19), VK_ESCAPE);
  EXPECT_EQ(HitId(24, 5), VK_F1);  // the right edge belongs to the next key
  EXPECT_EQ(HitId(5, 20), 0xC0);   // so does the bottom edge
  EXPECT_EQ(HitId(479, 179), VK_RIGHT);
  EXPECT_EQ(HitId(480, 179), 0);
  // Enter is L-shaped: its second rectangle lies below the first.
  EXPECT_EQ(HitId(430, 100), VK_RETURN);
  EXPECT_EQ(HitId(440, 130), VK_RETURN);
  EXPECT_EQ(HitId(430, 130), 0xDC);
  // The hidden shift alternate 0x123 shares 0x101's place and is never hit unshifted.
  EXPECT_EQ(HitId(10, 160), ID_NEXT_LAYOUT);
}

TEST_F(KeyTableTest, HiddenFunctionRowShiftsPointsDown) {
  kb->fnRowVisible = 0;
  EXPECT_EQ(HitId(5, 0), 0xC0);  // y 0 tests y 20
  EXPECT_EQ(HitId(5, 159), ID_NEXT_LAYOUT);
  EXPECT_EQ(HitId(5, 160), 0);
}

TEST_F(KeyTableTest, ShiftVariantsSwapInTheirAlternates) {
  kb->ToggleShiftVariants(true);
  EXPECT_TRUE(kb->GetKey(0x101).state & KEY_HIDDEN);
  EXPECT_FALSE(kb->GetKey(0x123).state & KEY_HIDDEN);
  EXPECT_EQ(HitId(10, 160), ID_LAYOUT_3);
  kb->ToggleShiftVariants(false);
  EXPECT_FALSE(kb->GetKey(0x101).state & KEY_HIDDEN);
  EXPECT_TRUE(kb->GetKey(0x123).state & KEY_HIDDEN);
  EXPECT_EQ(HitId(10, 160), ID_NEXT_LAYOUT);
  EXPECT_FALSE(kb->GetKey(0x41).state & KEY_HIDDEN);  // keys without alternates untouched
}

TEST_F(KeyTableTest, KeySymbols) {
  struct Case {
    uint16_t code;
    int symbol;
  } cases[] = {{VK_ESCAPE, 0},      {VK_F1, 1},        {VK_F12, 12},
               {ID_SELECT_ALL, 13}, {ID_CUT, 16},      {VK_RETURN, 17},
               {VK_UP, 18},         {VK_DOWN, 19},     {VK_BACK, 20},
               {VK_LEFT, 20},       {VK_RIGHT, 21},    {VK_TAB, 22},
               {VK_DELETE, 23},     {ID_LAYOUT_0, 24}, {ID_NEXT_LAYOUT, 25},
               {ID_LAYOUT_1, 25},   {ID_LAYOUT_2, 26}, {ID_LAYOUT_3, 27},
               {VK_HOME, 29},       {VK_END, 30},      {VK_PRIOR, 31},
               {VK_NEXT, 32},       {VK_SHIFT, 33},    {VK_CONTROL, 34},
               {VK_MENU, 35},       {ID_ALTGR, 35},    {VK_INSERT, 36},
               {0x41, -1},          {0x7C, -1},        {0, -1}};
  for (const Case& c : cases) {
    KeyInfo key{};
    key.code = c.code;
    EXPECT_EQ(CKeyboard::GetKeySymbol(key), c.symbol) << std::hex << c.code;
  }
}

TEST_F(KeyTableTest, LatchTestsReadTheCurrentLayout) {
  EXPECT_FALSE(kb->IsShiftLatched());
  Latch(VK_SHIFT);
  Latch(VK_CAPITAL);
  EXPECT_TRUE(kb->IsShiftLatched());
  EXPECT_TRUE(kb->IsCapsLatched());
  EXPECT_TRUE(kb->IsKeyLatched(VK_SHIFT));
  EXPECT_FALSE(kb->IsAltGrLatched());
  kb->SetLayout(3);  // the text page has no Shift key; latches stay per layout
  EXPECT_FALSE(kb->IsShiftLatched());
  kb->SetLayout(0);
  EXPECT_TRUE(kb->IsShiftLatched());
  EXPECT_FALSE(kb->IsKeyLatched(0x300));
}

TEST_F(KeyTableTest, HitListsHoldPressableKeysInIdOrder) {
  // Layout 1: keys without area are listed but can never be hit.
  const uint16_t* list = kb->hitLists[1];
  int count = 0;
  for (uint16_t previous = 0; list[count] != 0; previous = list[count++]) {
    EXPECT_GT(list[count], previous);
  }
  EXPECT_EQ(count, 73);
  EXPECT_EQ(list[count - 1], 0x149);
  // A key whose map code is 0 is drawn but never pressed.
  kb->languageMaps[0].entries[0][0x41].code = 0;
  kb->BuildKeyTable(u"test %d %d");
  EXPECT_EQ(kb->GetKey(0x41).id, 0x41);
  EXPECT_EQ(HitId(60, 100), 0);
}

TEST_F(KeyboardTest, HitListKeepsAtMost127Keys) {
  std::string text;
  for (int id = 1; id <= 200; ++id) {
    text += "0 " + std::to_string(id) + " 0 " + std::to_string(id * 2) + " 20 " +
            std::to_string(id * 2 + 2) + " 40\r\n";
  }
  Put("LAYOUT/VGA/Many/keyboard.def", text);
  InitKeyboard(true, u"Many");
  int count = 0;
  while (kb->hitLists[0][count] != 0)
    ++count;
  EXPECT_EQ(count, 127);
  EXPECT_EQ(kb->hitLists[0][126], 127);
  EXPECT_EQ(kb->KeyFromPoint(2 * 127 + 1, 30)->id, 127);
  EXPECT_EQ(kb->KeyFromPoint(2 * 128 + 1, 30), nullptr);  // listed no more
}

TEST_F(KeyboardTest, LowerIdWinsWhereKeysOverlap) {
  Put("LAYOUT/VGA/Overlap/keyboard.def",
      "0 0x42 0 0 20 100 60\r\n0 0x41 0 50 20 150 60\r\n0 0x43 0 0 0 0 0 140 50 200 80\r\n");
  InitKeyboard(true, u"Overlap");
  EXPECT_EQ(kb->KeyFromPoint(60, 30)->id, 0x41);
  EXPECT_EQ(kb->KeyFromPoint(10, 30)->id, 0x42);
  EXPECT_EQ(kb->KeyFromPoint(145, 55)->id, 0x41);
  EXPECT_EQ(kb->KeyFromPoint(160, 55)->id, 0x43);  // through the second rectangle
}

}  // namespace

// Clearing a table zeroes every byte of it, whatever page its bytes sit on, and nothing
// beside it.
TEST(ClearTable, ZeroesEveryByteAndNoneOutside) {
  constexpr size_t kPage = 4096;
  alignas(kPage) static unsigned char buffer[4 * kPage];
  const size_t starts[] = {0, 1, kPage - 1, kPage};
  const size_t sizes[] = {0, 1, kPage, kPage + 1, 2 * kPage + 7};
  for (size_t start : starts) {
    for (size_t size : sizes) {
      SCOPED_TRACE(testing::Message() << start << " " << size);
      std::memset(buffer, 0, sizeof buffer);
      for (size_t at : {size_t(0), size / 2, size - 1, kPage - start, 2 * kPage - start}) {
        if (size > 0 && at < size)
          buffer[start + at] = 0x5A;
      }
      if (start > 0)
        buffer[start - 1] = 0xA5;
      buffer[start + size] = 0xA5;
      ClearTable(buffer + start, size);
      for (size_t i = 0; i < size; ++i) {
        ASSERT_EQ(buffer[start + i], 0) << i;
      }
      if (start > 0) {
        EXPECT_EQ(buffer[start - 1], 0xA5);
      }
      EXPECT_EQ(buffer[start + size], 0xA5);
    }
  }
}
