// The merged key table of the current layout: lookups, hit testing and shift variants.
#include <cstring>

#include "keyboard/keyboard.h"
#include "keyboard/table_clear.h"
#include "settings/debug_log.h"

namespace {

struct SymbolEntry {
  uint16_t code;
  int16_t symbol;
};

// Index of each key's picture in the key-symbol strip; picture 28 is unused.
constexpr SymbolEntry kSymbols[] = {
    {VK_ESCAPE, 0},    {ID_SELECT_ALL, 13}, {ID_COPY, 14},        {ID_PASTE, 15},
    {ID_CUT, 16},      {VK_RETURN, 17},     {VK_UP, 18},          {VK_DOWN, 19},
    {VK_BACK, 20},     {VK_LEFT, 20},       {VK_RIGHT, 21},       {VK_TAB, 22},
    {VK_DELETE, 23},   {ID_LAYOUT_0, 24},   {ID_NEXT_LAYOUT, 25}, {ID_LAYOUT_1, 25},
    {ID_LAYOUT_2, 26}, {ID_LAYOUT_3, 27},   {VK_HOME, 29},        {VK_END, 30},
    {VK_PRIOR, 31},    {VK_NEXT, 32},       {VK_SHIFT, 33},       {VK_CONTROL, 34},
    {VK_MENU, 35},     {ID_ALTGR, 35},      {VK_INSERT, 36},
};

// Copies the definition's half of a key. It leaves id, state and kind alone; BuildKeyTable sets
// those itself.
void CopyKeyDef(KeyInfo& key, const KeyDef& def) {
  key.ref = def.ref;
  key.shiftAlternate = def.shiftAlternate;
  key.rect = def.rect;
  key.rect2 = def.rect2;
  std::memcpy(key.label, def.label, sizeof key.label);
  std::memcpy(key.alternateLabel, def.alternateLabel, sizeof key.alternateLabel);
  key.defFlags = def.defFlags;
}

// Copies the language's half. The entry's own id goes to mapId, so it cannot overwrite key.id, the
// slot number.
void CopyMapEntry(KeyInfo& key, const MapEntry& entry) {
  key.mapId = entry.id;
  key.code = entry.code;
  key.normal = entry.normal;
  key.shifted = entry.shifted;
  key.normalFlags = entry.normalFlags;
  key.alt = entry.alt;
  key.altShifted = entry.altShifted;
  key.altFlags = entry.altFlags;
}

}  // namespace

// An id outside the table falls back to slot 0, so the reference is valid for any id. It points
// into the layout current at the time of the call and does not follow a later SetLayout.
KeyInfo& CKeyboard::GetKey(uint16_t id) {
  if (id >= KEYBOARD_SLOTS)
    id = 0;
  return keys[layoutIndex][id];
}

// A shiftAlternate of 0 means that the key has no partner, and the key itself comes back.
KeyInfo& CKeyboard::GetShiftAlternate(uint16_t id) {
  KeyInfo& key = GetKey(id);
  return key.shiftAlternate != 0 ? GetKey(key.shiftAlternate) : key;
}

bool CKeyboard::IsKeyLatched(uint16_t id) const {
  // Unlike GetKey, an id outside the table does not fall back to slot 0, whose latch would say
  // nothing about it.
  if (id >= KEYBOARD_SLOTS)
    return false;
  return (keys[layoutIndex][id].state & KEY_LATCHED) != 0;
}

// Walks the layout's hit list up to its closing 0 and returns the first visible key that contains
// the point. BuildKeyTable fills the list in ascending order, so the lowest id wins where keys
// overlap.
KeyInfo* CKeyboard::KeyFromPoint(int32_t x, int32_t y) {
  if (x == 0 && y == 0)
    return nullptr;
  // With the function-key row hidden, the keyboard is drawn shifted up by the row.
  if (fnRowVisible == 0)
    y += fnRowHeight;
  POINT point{x, y};
  KeyInfo* layout = keys[layoutIndex];
  for (const uint16_t* id = hitLists[layoutIndex]; *id != 0; ++id) {
    KeyInfo& key = layout[*id];
    if (key.state & KEY_HIDDEN)
      continue;
    // A key may cover two rectangles; an empty one is skipped.
    if ((!IsRectEmpty(key.rect) && PtInRect(key.rect, point)) ||
        (!IsRectEmpty(key.rect2) && PtInRect(key.rect2, point))) {
      return &key;
    }
  }
  return nullptr;
}

int CKeyboard::GetKeySymbol(const KeyInfo& key) {
  // F1 to F12 take pictures 1 to 12, which is why the table has no rows for them.
  if (key.code >= VK_F1 && key.code <= VK_F12)
    return key.code - VK_F1 + 1;
  for (const SymbolEntry& entry : kSymbols) {
    if (entry.code == key.code)
      return entry.symbol;
  }
  return -1;
}

// Sets the hidden bit afresh from defFlags rather than flipping it, so calling this twice with the
// same value changes nothing more. An alternate reappears only if its own shiftAlternate is
// nonzero too, since keys with 0 are skipped.
void CKeyboard::ToggleShiftVariants(bool shifted) {
  KeyInfo* layout = keys[layoutIndex];
  for (int id = 0; id < KEYBOARD_PLAIN_IDS; ++id) {
    KeyInfo& key = layout[id];
    if (key.shiftAlternate == 0)
      continue;
    // Shifted: alternates (hidden by definition) appear and the keys they replace vanish.
    bool hiddenByDefinition = (key.defFlags & KEY_HIDDEN) != 0;
    bool hide = shifted ? !hiddenByDefinition : hiddenByDefinition;
    if (hide) {
      key.state |= KEY_HIDDEN;
    } else {
      key.state &= uint16_t(~KEY_HIDDEN);
    }
  }
}

// Merges the definition with the active language's map for all layouts, so both must be loaded and
// languageIndex set before the call. Each defined key's state restarts from its definition flags,
// which undoes latches and ToggleShiftVariants.
void CKeyboard::BuildKeyTable(const char16_t* logText) {
  ClearTable(keys, sizeof keys);
  const LanguageMap& map = languageMaps[languageIndex > 0 ? 1 : 0];
  for (int layout = 0; layout < KEYBOARD_LAYOUTS; ++layout) {
    int count = 0;
    for (int id = 0; id < KEYBOARD_SLOTS; ++id) {
      const KeyDef& def = definition.keyDefs[layout][id];
      // A ref of 0 marks a slot that the definition does not use.
      if (def.ref == 0)
        continue;
      KeyInfo& key = keys[layout][id];
      key.id = uint16_t(id);
      CopyKeyDef(key, def);
      CopyMapEntry(key, map.entries[layout][id]);
      key.state = def.defFlags;
      // Must follow CopyMapEntry, which supplies the code that the kind depends on.
      key.kind = KeyKindOf(layout, key.id, key.code);
      // Keys without a code cannot be hit. The limit keeps the last of the 128 places for the
      // closing 0; a key beyond it still has its table entry but is not found by KeyFromPoint.
      if (key.code != 0 && count < KEYBOARD_HIT_LIST_SIZE - 1) {
        hitLists[layout][count++] = uint16_t(id);
      }
    }
    hitLists[layout][count] = 0;
    DebugPrint(logText, layout, count);
  }
}
