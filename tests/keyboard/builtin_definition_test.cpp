// The built-in definitions 915 (480-pixel class) and 916 (240-pixel class) load to the
// documented key rectangles, labels and shift alternates.
#include <map>
#include <string>
#include <vector>

#include "keyboard_fixture.h"

namespace {

// Writes the documented keyboards out as lists of expected keys and compares them with the table
// that InitKeyboard fills. Builder collects the 480-pixel keys, and the 240-pixel list is derived
// from them by halving and a few overrides. The comparison runs both ways: each expected key must
// match its slot, and each used slot must be expected. Further tests check the shift alternate
// pair, the layout sizes and the codes of the special keys.
struct ExpectedKey {
  int layout;
  uint16_t id;  // as written; duplicates 0x1000 + x
  RECT rect;
  RECT rect2;
  std::string label;
  uint16_t shiftAlternate;
};

// The five main rows are 32 pixels high and start at 20, just below the function row.
constexpr int kRowTop[5] = {20, 52, 84, 116, 148};
constexpr int kRowBottom[5] = {52, 84, 116, 148, 180};

// Collects expected keys in 480-pixel coordinates. Nothing is checked here, so a wrong number
// shows up only as a mismatch in the tests.
class Builder {
 public:
  std::vector<ExpectedKey> keys;
  // A key that is a single rectangle leaves rect2 empty; Enter, for one, uses it for its second
  // part.
  void Add(int layout, uint16_t id, RECT rect, std::string label = "", RECT rect2 = {},
           uint16_t shiftAlternate = 0) {
    keys.push_back({layout, id, rect, rect2, label, shiftAlternate});
  }
  // Places keys of equal width side by side in one row. The 13 keys of the digit row, each 32 wide
  // from x = 0, end at 416, where the next key begins.
  void Run(int layout, std::vector<uint16_t> ids, int x, int width, int row) {
    for (uint16_t id : ids) {
      Add(layout, id, R(x, kRowTop[row], x + width, kRowBottom[row]));
      x += width;
    }
  }
  // Each key names its row, so a column can start lower down or leave gaps, which Run cannot do
  // within its row.
  void Column(int layout, int x0, int x1, std::vector<std::pair<int, uint16_t>> rowsAndIds) {
    for (auto [row, id] : rowsAndIds)
      Add(layout, id, R(x0, kRowTop[row], x1, kRowBottom[row]));
  }
  // The widths fill 480 exactly: 24 for the first key, 12 times 30 up to 384, then 4 times 24.
  void FunctionRow(int layout) {
    Add(layout, 0x1B, R(0, 0, 24, 20));
    for (int k = 0; k < 12; ++k)
      Add(layout, uint16_t(0x70 + k), R(24 + 30 * k, 0, 54 + 30 * k, 20));
    for (int k = 0; k < 4; ++k)
      Add(layout, uint16_t(0x111 + k), R(384 + 24 * k, 0, 408 + 24 * k, 20));
  }
};

// The 480-pixel keyboard as documented, row by row.
std::vector<ExpectedKey> VgaKeys() {
  Builder b;
  for (int layout = 0; layout < 4; ++layout)
    b.FunctionRow(layout);
  b.Run(0, {0xC0, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30, 0xBD, 0xBB}, 0, 32,
        0);
  b.Add(0, 0x08, R(416, 20, 480, 52));
  b.Add(0, 0x09, R(0, 52, 38, 84));
  b.Run(0, {0x51, 0x57, 0x45, 0x52, 0x54, 0x59, 0x55, 0x49, 0x4F, 0x50, 0xDB, 0xDD}, 38, 34, 1);
  b.Add(0, 0x2E, R(446, 52, 480, 84), "Del");
  b.Add(0, 0x14, R(0, 84, 50, 116), "'Caps");
  b.Run(0, {0x41, 0x53, 0x44, 0x46, 0x47, 0x48, 0x4A, 0x4B, 0x4C, 0xBA, 0xDE}, 50, 34, 2);
  // Enter has two parts: 424 to 480 in its own row and 438 to 480 in the row below, where the
  // letters end at 64 + 11 * 34 = 438.
  b.Add(0, 0x0D, R(424, 84, 480, 116), "", R(438, 116, 480, 148));
  b.Add(0, 0x10, R(0, 116, 64, 148), "'Shift");
  b.Run(0, {0x5A, 0x58, 0x43, 0x56, 0x42, 0x4E, 0x4D, 0xBC, 0xBE, 0xBF, 0xDC}, 64, 34, 3);
  // Only the link to 0x123 is recorded here. The alternate itself is not in the list and has a
  // test of its own.
  b.Add(0, 0x101, R(0, 148, 34, 180), "", {}, 0x123);
  b.Add(0, 0x11, R(34, 148, 78, 180), "Ctrl");
  b.Add(0, 0x12, R(78, 148, 118, 180), "Alt");
  b.Add(0, 0x102, R(118, 148, 152, 180), "Fn");
  b.Add(0, 0x20, R(152, 148, 270, 180));
  b.Add(0, 0x100, R(270, 148, 312, 180), "Alt");
  b.Add(0, 0x103, R(312, 148, 352, 180));
  b.Run(0, {0x26, 0x28, 0x25, 0x27}, 352, 32, 4);

  b.Add(1, 0x102, R(0, 20, 34, 52), "Fn");
  // 0x1009 is a duplicate of key 0x09, needed because this layout also has 0x09 itself further
  // right.
  b.Column(1, 0, 34, {{1, 0x1009}, {2, 0x123}, {3, 0x122}, {4, 0x120}});
  std::vector<std::vector<uint16_t>> symbols = {{0xA5, 0xC3, 0xC8, 0xC9},
                                                {0xA3, 0xC5, 0xDB, 0xDD},
                                                {0xAC, 0xB1, 0xEB, 0xED},
                                                {0xA2, 0xB0, 0x3C, 0x3E},
                                                {0xA4, 0x3A, 0xDC, 0xEC}};
  for (int row = 0; row < 5; ++row)
    b.Run(1, symbols[row], 38, 38, row);
  // The fourth row has only three keys: the cell from 194 + 3 * 38 = 308 belongs to Enter, which
  // covers the last two rows.
  std::vector<std::vector<uint16_t>> numbers = {{0xC6, 0x6F, 0x6A, 0x6D},
                                                {0x67, 0x68, 0x69, 0x6B},
                                                {0x64, 0x65, 0x66, 0xBB},
                                                {0x61, 0x62, 0x63},
                                                {0x6C, 0x60, 0x6E}};
  for (int row = 0; row < 5; ++row)
    b.Run(1, numbers[row], 194, 38, row);
  b.Add(1, 0x0D, R(308, 116, 346, 148), "", R(308, 148, 346, 180));
  b.Add(1, 0x08, R(352, 20, 480, 52), "'Back");
  b.Add(1, 0x2E, R(352, 52, 480, 84), "'Delete");
  b.Add(1, 0x09, R(352, 84, 480, 116), "'Tab");
  b.Add(1, 0x20, R(352, 116, 480, 148), "'Space");
  b.Run(1, {0x26, 0x28, 0x25, 0x27}, 352, 32, 4);
  // These keys exist in the layout with empty rectangles, so they have a slot but no point of the
  // keyboard hits them.
  for (uint16_t id : {0x10, 0x11, 0x12, 0x100})
    b.Add(1, id, {});

  // The calculator's display is key 0x20. It lies across the first two rows, so the column and the
  // function keys start at row index 2.
  b.Add(2, 0x20, R(2, 22, 264, 82));
  b.Column(2, 0, 34, {{2, 0x123}, {3, 0x121}, {4, 0x120}});
  b.Add(2, 0x101B, R(38, 84, 86, 116), "'C");
  b.Add(2, 0x2E, R(38, 116, 86, 148), "'CE");
  const char* functionLabels[3][3] = {
      {"sin", "cos", "tan"}, {"log", "ln", "exp"}, {"1/x", "sqrt", "pi"}};
  uint16_t functionIds[3][3] = {{0x7E, 0x7F, 0x80}, {0x84, 0x83, 0x82}, {0x7D, 0x7C, 0x81}};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Three by three keys, 58 wide from x = 90. The label sqrt, at row 1 and column 1, lands at
      // x 148 to 206 and y 116 to 148.
      b.Add(2, functionIds[row][col],
            R(90 + 58 * col, kRowTop[row + 2], 148 + 58 * col, kRowBottom[row + 2]),
            functionLabels[row][col]);
    }
  }
  const char* memoryLabels[5] = {"", "MC", "MR", "MS", "M+"};
  uint16_t memoryIds[5] = {0x08, 0x8A, 0x8C, 0x8B, 0x8D};
  for (int row = 0; row < 5; ++row) {
    b.Add(2, memoryIds[row], R(268, kRowTop[row], 324, kRowBottom[row]), memoryLabels[row]);
  }
  std::vector<std::vector<uint16_t>> calcNumbers = {{0xC6, 0x6F, 0x6A, 0x6D},
                                                    {0x67, 0x68, 0x69, 0x6B},
                                                    {0x64, 0x65, 0x66, 0xC5},
                                                    {0x61, 0x62, 0x63},
                                                    {0xB1, 0x60, 0x6E}};
  for (int row = 0; row < 5; ++row)
    b.Run(2, calcNumbers[row], 328, 38, row);
  // The key covers the last two rows at the right edge, which is why the fourth number row stops
  // after three keys, at 442.
  b.Add(2, 0xBB, R(442, 116, 480, 148), "", R(442, 148, 480, 180));

  b.Add(3, 0x102, R(0, 20, 34, 52), "Fn");
  b.Column(3, 0, 34, {{2, 0x121}, {3, 0x122}, {4, 0x120}});
  // Ten text keys in two columns: 0x131 to 0x135 run down the left and 0x136 to 0x13A down the
  // right.
  for (int row = 0; row < 5; ++row) {
    b.Add(3, uint16_t(0x131 + row), R(38, kRowTop[row], 258, kRowBottom[row]));
    b.Add(3, uint16_t(0x136 + row), R(262, kRowTop[row], 480, kRowBottom[row]));
  }
  return b.keys;
}

// Integer division loses nothing here, because the 480-pixel coordinates are all even. Empty
// rectangles stay empty.
RECT Half(const RECT& r) {
  return R(r.left / 2, r.top / 2, r.right / 2, r.bottom / 2);
}

// The 240-pixel keyboard: every coordinate halved, with its own few labels and display.
std::vector<ExpectedKey> QvgaKeys() {
  std::vector<ExpectedKey> keys = VgaKeys();
  for (ExpectedKey& key : keys) {
    key.rect = Half(key.rect);
    key.rect2 = Half(key.rect2);
    if (key.layout == 0 && key.id == 0x2E)
      key.label = "";
    if (key.layout == 0 && key.id == 0x11)
      key.label = "Ctl";
    if (key.layout == 1 && key.id == 0x2E)
      key.label = "'Del";
    // This has to follow the halving, which would give 1, 11, 132, 41 instead of the display's own
    // rectangle.
    if (key.layout == 2 && key.id == 0x20)
      key.rect = R(0, 10, 132, 42);
  }
  return keys;
}

// Turns an id as written into its table slot. Up to 0x13F both are the same; a duplicate keeps its
// low 12 bits and moves up by 0x140, so 0x1009 becomes 0x149 and 0x101B becomes 0x15B.
uint16_t TableId(uint16_t written) {
  return written > 0x13F ? uint16_t((written & 0xFFF) + 0x140) : written;
}

// The parameter picks the screen class: true for 480 pixels, false for 240.
class BuiltinDefinitionTest : public KeyboardTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BuiltinDefinitionTest, KeysMatchTheDocumentedGeometry) {
  bool hiRes = GetParam();
  InitKeyboard(hiRes);
  std::vector<ExpectedKey> expected = hiRes ? VgaKeys() : QvgaKeys();
  // Used as a set of the layout and slot pairs already checked, for the search for unexpected keys
  // below.
  std::map<std::pair<int, uint16_t>, bool> seen;
  for (const ExpectedKey& want : expected) {
    uint16_t id = TableId(want.id);
    seen[{want.layout, id}] = true;
    const KeyInfo& key = kb->keys[want.layout][id];
    // Names the layout and slot with any failure, as all keys pass through the same expectations.
    SCOPED_TRACE(::testing::Message() << "layout " << want.layout << " id 0x" << std::hex << id);
    EXPECT_EQ(key.id, id);
    EXPECT_EQ(key.ref, id);
    EXPECT_EQ(key.rect, want.rect);
    EXPECT_EQ(key.rect2, want.rect2);
    EXPECT_EQ(Narrow(key.label), want.label);
    EXPECT_EQ(key.shiftAlternate, want.shiftAlternate);
    EXPECT_EQ(key.defFlags, 0);
  }
  // Besides the documented keys there is only the shift alternate 0x123 of layout 0.
  for (int layout = 0; layout < 4; ++layout) {
    for (int id = 1; id < KEYBOARD_SLOTS; ++id) {
      // An id of 0 marks an unused slot.
      if (kb->keys[layout][id].id == 0 || seen.count({layout, uint16_t(id)}))
        continue;
      EXPECT_TRUE(layout == 0 && id == 0x123) << "unexpected key " << layout << "/" << id;
    }
  }
}

TEST_P(BuiltinDefinitionTest, NextLayoutKeyHasAHiddenShiftAlternate) {
  bool hiRes = GetParam();
  InitKeyboard(hiRes);
  const KeyInfo& next = kb->keys[0][0x101];
  const KeyInfo& alternate = kb->keys[0][0x123];
  EXPECT_EQ(alternate.id, 0x123);
  // The two keys point at each other and share one rectangle, so only one of them may show at a
  // time; at the start the alternate is the hidden one.
  EXPECT_EQ(alternate.shiftAlternate, 0x101);
  EXPECT_EQ(alternate.rect, next.rect);
  EXPECT_EQ(alternate.defFlags, KEY_HIDDEN | KEY_NO_SHIFT);
  // The working state starts out equal to the flags from the definition.
  EXPECT_EQ(alternate.state, KEY_HIDDEN | KEY_NO_SHIFT);
  EXPECT_EQ(alternate.code, 0x123);
}

TEST_P(BuiltinDefinitionTest, LayoutsAndSizes) {
  bool hiRes = GetParam();
  InitKeyboard(hiRes);
  const KeyboardDefinition& def = kb->definition;
  int w = hiRes ? 480 : 240, h = hiRes ? 180 : 90, f = hiRes ? 20 : 10;
  EXPECT_EQ(def.layoutCount, 4);
  // Layouts 0 and 1 have the same name, so the number is what tells them apart.
  const char* names[4] = {"DEFAULT", "DEFAULT", "CALC", "TEXT"};
  for (int n = 0; n < 4; ++n) {
    const LayoutInfo& layout = def.layouts[n];
    EXPECT_EQ(Narrow(layout.name), names[n]);
    EXPECT_EQ(layout.number, n);
    EXPECT_EQ(layout.x, 0);
    // Layout 1 starts one keyboard height down, yet its key rectangles are still expected from y =
    // 20 and do not include this offset.
    EXPECT_EQ(layout.y, n == 1 ? h : 0);
    EXPECT_EQ(layout.width, w);
    EXPECT_EQ(layout.height, h);
    EXPECT_EQ(layout.fnRowHeight, f);
  }
  EXPECT_EQ(kb->definitionType, 2);
  EXPECT_EQ(kb->width, w);
  EXPECT_EQ(kb->height, h);
  EXPECT_EQ(kb->fnRowHeight, f);
  EXPECT_EQ(kb->fnRowVisible, 1);
  EXPECT_EQ(kb->layoutIndex, 0);
}

// Gives each test instance a readable suffix instead of an index.
INSTANTIATE_TEST_SUITE_P(ScreenClasses, BuiltinDefinitionTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "VGA" : "QVGA"; });

// Every special id is a key of its layout whose code (from the built-in map) is the id.
TEST_F(KeyboardTest, SpecialKeysCarryTheirOwnCodes) {
  InitKeyboard(true);
  struct Special {
    int layout;
    uint16_t id;
  } specials[] = {{0, ID_ALTGR},    {0, ID_NEXT_LAYOUT}, {0, ID_FN},
                  {0, ID_LANGUAGE}, {0, ID_SELECT_ALL},  {0, ID_COPY},
                  {0, ID_PASTE},    {0, ID_CUT},         {0, ID_LAYOUT_3},
                  {1, ID_LAYOUT_0}, {1, ID_LAYOUT_2},    {1, ID_LAYOUT_3},
                  {2, ID_LAYOUT_1}, {3, ID_FN},          {3, 0x131},
                  {3, 0x13A},       {2, ID_CALC_SQRT},   {2, ID_CALC_RECIPROCAL},
                  {2, ID_CALC_SIN}, {2, ID_CALC_COS},    {2, ID_CALC_TAN},
                  {2, ID_CALC_PI},  {2, ID_CALC_EXP},    {2, ID_CALC_LN},
                  {2, ID_CALC_LOG}, {2, ID_CALC_MC},     {2, ID_CALC_MS},
                  {2, ID_CALC_MR},  {2, ID_CALC_MPLUS}};
  for (const Special& s : specials) {
    const KeyInfo& key = kb->keys[s.layout][s.id];
    EXPECT_EQ(key.id, s.id) << s.layout << "/" << s.id;
    // The code is checked apart from the id, because duplicates such as 0x149 have a code that
    // differs from their slot.
    EXPECT_EQ(key.code, s.id) << s.layout << "/" << s.id;
  }
  // Duplicates: a second Tab on the numeric page and the calculator's C, an Esc.
  EXPECT_EQ(kb->keys[1][0x149].code, VK_TAB);
  EXPECT_EQ(kb->keys[2][0x15B].code, VK_ESCAPE);
  EXPECT_EQ(Narrow(kb->keys[2][0x15B].label), "'C");
}

}  // namespace
