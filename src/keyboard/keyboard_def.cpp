// keyboard.def: the layouts and key geometry of a keyboard.
#include "keyboard/keyboard_def.h"

#include <cstring>

#include "keyboard/keyboard.h"
#include "keyboard/line_scanner.h"
#include "keyboard/table_clear.h"
#include "keyboard/text_reader.h"
#include "platform/system/text.h"
#include "settings/debug_log.h"

namespace {

constexpr int kKeywordSize = 512;  // 511 characters and the terminator
// Highest shiftAlternate value that gets its own entry from a key line.
constexpr int kMaxMappedId = KEYBOARD_SLOTS - 1;

// What the lines seen so far set up for the lines that follow.
struct DefState {
  // Shift for the key lines that follow a KEYOFFSET line, until the next such line replaces it.
  // Keys already read are not moved.
  int32_t keyOffsetX = 0;
  int32_t keyOffsetY = 0;
};

// Converts an 8-bit token (Windows-1252) into a wide field of `maxLength` characters.
void ToWide(const char* narrow, char16_t* out, int maxLength) {
  int length = 0;
  while (narrow[length] != 0 && length < maxLength)
    ++length;
  int written = MultiByteToWideChar(CP_ACP, 0, narrow, length, out, maxLength);
  // The length is passed explicitly, so the conversion writes no terminator of its own and it is
  // added here. `out` therefore needs maxLength + 1 units. An empty token or a failed conversion
  // gives an empty string.
  out[written > 0 ? written : 0] = 0;
}

// An empty rectangle keeps its numbers, so one given as all zeros stays all zeros whatever the
// offsets are.
void MoveUnlessEmpty(RECT& rect, int32_t dx, int32_t dy) {
  if (!IsRectEmpty(rect))
    OffsetRect(rect, dx, dy);
}

// The numbers after a line's keyword (missing ones 0); returns how many were given.
int ReadKeywordValues(const char* line, int32_t* values, int count) {
  char keyword[kKeywordSize];
  LineScanner scanner(line);
  // The keyword is read only to move the scanner past it. On this early return `values` is left
  // unset, so callers must test the count before they use a number.
  if (!scanner.ReadToken(keyword, kKeywordSize))
    return 0;
  return scanner.ReadInts(values, count);
}

void ApplySizeLine(CKeyboard& kb, const char* line) {
  int32_t v[3];
  int count = ReadKeywordValues(line, v, 3);
  if (count < 2)
    return;
  kb.width = v[0];
  kb.height = v[1];
  // "SIZE 480 180" removes the row by setting both fields to 0, as does a third number of 0 or
  // less. "SIZE 480 180 20" sets the height to 20 and leaves fnRowVisible as it was.
  if (count < 3 || v[2] <= 0) {
    kb.fnRowHeight = 0;
    kb.fnRowVisible = 0;
  } else {
    kb.fnRowHeight = v[2];
  }
}

// Takes effect in stages: index and number first, then the name, then the geometry. A line that
// stops early keeps what it has set so far and leaves the remaining fields at their earlier
// values.
void ApplyLayoutLine(CKeyboard& kb, const char* line) {
  char keyword[kKeywordSize];
  char name[kKeywordSize];
  LineScanner scanner(line);
  int32_t n = 0;
  int32_t number = 0;
  if (!scanner.ReadToken(keyword, kKeywordSize) || !scanner.ReadInt(n) ||
      !scanner.ReadInt(number)) {
    return;
  }
  if (n < 0 || n >= KEYBOARD_LAYOUTS)
    return;
  KeyboardDefinition& def = kb.definition;
  // The count only grows, to the highest index seen plus one: index 3 makes it 4 even if index 2
  // never had a line.
  if (def.layoutCount < n + 1)
    def.layoutCount = uint16_t(n + 1);
  LayoutInfo& layout = def.layouts[n];
  layout.number = uint16_t(number);
  if (!scanner.ReadToken(name, kKeywordSize))
    return;
  ToWide(name, layout.name, KEYBOARD_LAYOUT_NAME_LENGTH);
  char16_t again[KEYBOARD_LAYOUT_NAME_LENGTH + 1];
  ToWide(name, again, KEYBOARD_LAYOUT_NAME_LENGTH);
  DebugPrint(u"LAYOUT: %d %S %s %s", int(n), name, layout.name, again);
  int32_t v[7];
  // One number is enough to replace all seven fields, and those not given become 0 instead of
  // keeping their defaults. "0 90" after the name sets y to 90 and the width and height to 0.
  if (scanner.ReadInts(v, 7) < 1)
    return;
  layout.x = v[0];
  layout.y = v[1];
  layout.width = uint16_t(v[2]);
  layout.height = uint16_t(v[3]);
  layout.fnRowHeight = uint16_t(v[4]);
  // ApplyKeyLine adds these offsets as it reads each key, so they affect only key lines that come
  // after this one.
  layout.keyOffsetX = v[5];
  layout.keyOffsetY = v[6];
}

void ApplyTypeLine(CKeyboard& kb, const char* line) {
  int32_t type;
  if (ReadKeywordValues(line, &type, 1) == 1)
    kb.definitionType = int16_t(type);
}

void ApplyKeyOffsetLine(DefState& state, const char* line) {
  int32_t v[2];
  // A new line replaces the earlier offset and does not add to it. "KEYOFFSET 5" gives 5 and 0,
  // whatever the vertical offset was before.
  if (ReadKeywordValues(line, v, 2) < 1)
    return;
  state.keyOffsetX = v[0];
  state.keyOffsetY = v[1];
}

void ApplyBitmapOffsetLine(CKeyboard& kb, const char* line) {
  int32_t v[8];
  // Two numbers are the minimum. The third and fourth are stored as 0 when absent, and any after
  // the fourth are dropped.
  if (ReadKeywordValues(line, v, 8) < 2)
    return;
  for (int i = 0; i < 4; ++i)
    kb.bitmapOffset[i] = v[i];
}

void ApplyBitmapSeparateLine(CKeyboard& kb, const char* line) {
  int32_t value;
  if (ReadKeywordValues(line, &value, 1) == 1)
    kb.bitmapPerLayout = uint16_t(value);
}

// Gives the key's shifted form an entry of its own, with the same rectangles, the two labels
// swapped and a link back to `id`. It is marked hidden because it shares the place of the visible
// key. The caller must have checked that key.shiftAlternate is a valid index.
void WriteShiftAlternate(KeyboardDefinition& def, int layout, uint16_t id, const KeyDef& key) {
  KeyDef& alt = def.keyDefs[layout][key.shiftAlternate];
  alt.ref = key.shiftAlternate;
  alt.shiftAlternate = id;
  alt.rect = key.rect;
  alt.rect2 = key.rect2;
  std::memcpy(alt.label, key.alternateLabel, sizeof alt.label);
  std::memcpy(alt.alternateLabel, key.label, sizeof alt.alternateLabel);
  alt.defFlags = KEY_HIDDEN | KEY_NO_SHIFT;
}

void ApplyKeyLine(CKeyboard& kb, const DefState& state, const char* line) {
  LineScanner scanner(line);
  int32_t v[11];
  // Layout, key and shift alternate are required; missing rectangle numbers become 0. Number
  // reading ends at the first token that is not a number, so a label such as "1" is taken as a
  // label only when all eleven numbers stand before it.
  if (scanner.ReadInts(v, 11) < 3)
    return;
  char label[kKeywordSize] = "";
  char alternateLabel[kKeywordSize] = "";
  if (scanner.ReadToken(label, kKeywordSize))
    scanner.ReadToken(alternateLabel, kKeywordSize);
  int32_t layout = v[0];
  int slot = KeySlot(uint32_t(v[1]));
  // Checked before anything is written, because both values index the key table.
  if (layout < 0 || layout >= KEYBOARD_LAYOUTS || slot < 0)
    return;
  uint16_t id = uint16_t(slot);
  const LayoutInfo& info = kb.definition.layouts[layout];
  KeyDef& key = kb.definition.keyDefs[layout][id];
  key.ref = id;
  key.shiftAlternate = uint16_t(v[2]);
  SetRect(key.rect, v[3], v[4], v[5], v[6]);
  SetRect(key.rect2, v[7], v[8], v[9], v[10]);
  // The file-wide and the layout's offsets add up: with a KEYOFFSET of 10 and a layout offset of
  // 5, a left edge of 20 ends at 35. The rectangles must be final before WriteShiftAlternate
  // copies them.
  for (RECT* rect : {&key.rect, &key.rect2}) {
    MoveUnlessEmpty(*rect, state.keyOffsetX, state.keyOffsetY);
    MoveUnlessEmpty(*rect, info.keyOffsetX, info.keyOffsetY);
  }
  ToWide(label, key.label, KEYBOARD_LABEL_LENGTH);
  ToWide(alternateLabel, key.alternateLabel, KEYBOARD_LABEL_LENGTH);
  // 0 means the key has no alternate. A number above kMaxMappedId stays in the key but gets no
  // entry, since it would be used as an index.
  if (key.shiftAlternate != 0 && key.shiftAlternate <= kMaxMappedId) {
    WriteShiftAlternate(kb.definition, layout, id, key);
  }
}

// Keywords are matched by case-sensitive prefix from the very first character, and none is a
// prefix of another, so the order of the tests does not matter. Whatever matches none goes to
// ApplyKeyLine, which ignores blank lines and text because they do not start with three numbers.
void ApplyLine(CKeyboard& kb, DefState& state, const char* line) {
  if (LineStartsWith(line, "SIZE", 4)) {
    ApplySizeLine(kb, line);
  } else if (LineStartsWith(line, "LAYOUT", 6)) {
    ApplyLayoutLine(kb, line);
  } else if (LineStartsWith(line, "TYPE", 4)) {
    ApplyTypeLine(kb, line);
  } else if (LineStartsWith(line, "KEYOFFSET", 9)) {
    ApplyKeyOffsetLine(state, line);
  } else if (LineStartsWith(line, "BMPOFFSET", 9)) {
    ApplyBitmapOffsetLine(kb, line);
  } else if (LineStartsWith(line, "BMPSEPARA", 9)) {
    ApplyBitmapSeparateLine(kb, line);
  } else {
    ApplyKeyLine(kb, state, line);
  }
}

}  // namespace

void ParseKeyboardDefinition(CKeyboard& keyboard, TextReader& reader) {
  if (reader.IsWide())
    return;
  // The offsets start at 0 for each parse, so nothing carries over from a previous definition.
  DefState state;
  while (const char* line = reader.NextLine())
    ApplyLine(keyboard, state, line);
}

void CKeyboard::ResetDefinition() {
  // Must come first, as it also wipes the layouts filled in below.
  ClearTable(&definition, sizeof definition);
  std::memset(bitmapOffset, 0, sizeof bitmapOffset);
  width = hiRes ? 480 : 240;
  height = hiRes ? 180 : 90;
  fnRowHeight = hiRes ? 20 : 10;
  bitmapPerLayout = 0;
  definitionType = 0;
  // Two layouts exist before any line is read, so a definition that describes only layout 0 still
  // reports two.
  definition.layoutCount = 2;
  for (int n = 0; n < 2; ++n) {
    LayoutInfo& layout = definition.layouts[n];
    std::memcpy(layout.name, u"DEFAULT", sizeof u"DEFAULT");
    layout.width = uint16_t(width);
    layout.height = uint16_t(height);
    layout.fnRowHeight = uint16_t(fnRowHeight);
    layout.x = 0;
    // The second layout lies directly below the first: at y 180 in high resolution, 90 otherwise.
    layout.y = n == 0 ? 0 : height;
  }
}

bool CKeyboard::LoadKeyboardDef(const char16_t* source) {
  DebugPrint(u"CKeyboard::LoadKeyboardDef - begin");
  ResetDefinition();
  TextReader reader;
  // The built-in text needs a second call: given in the first, the module would be ignored for a
  // file that exists but is unreadable or under 4 bytes. If both fail, the defaults from
  // ResetDefinition remain.
  if (!reader.Open(source) &&
      !reader.Open(nullptr, instance, hiRes ? KEYBOARD_DEF_VGA : KEYBOARD_DEF_QVGA)) {
    DebugPrint(u"CKeyboard::LoadKeyboardDef - end");
    return false;
  }
  ParseKeyboardDefinition(*this, reader);
  reader.Close();
  DebugPrint(u"CKeyboard::LoadKeyboardDef - end");
  return true;
}
