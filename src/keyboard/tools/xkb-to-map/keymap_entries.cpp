#include "keymap_entries.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <set>

namespace {

constexpr uint16_t kShown = 0x01;   // drawn as the key's label
constexpr uint16_t kLetter = 0x02;  // Caps Lock applies
constexpr uint16_t kDead = 0x04;    // may act as a dead key

struct KeyPosition {
  const char* xkbName;  // the key's name in the evdev key codes
  uint16_t id;          // the key at the same place on the built-in keyboard
};

// The typing keys of a PC keyboard. LSGT, the key between left Shift and Z on ISO
// keyboards, gets the id Windows gives it (VK_OEM_102).
constexpr KeyPosition kPositions[] = {
    {"TLDE", 0xC0}, {"AE01", 0x31}, {"AE02", 0x32}, {"AE03", 0x33}, {"AE04", 0x34}, {"AE05", 0x35},
    {"AE06", 0x36}, {"AE07", 0x37}, {"AE08", 0x38}, {"AE09", 0x39}, {"AE10", 0x30}, {"AE11", 0xBD},
    {"AE12", 0xBB}, {"AD01", 0x51}, {"AD02", 0x57}, {"AD03", 0x45}, {"AD04", 0x52}, {"AD05", 0x54},
    {"AD06", 0x59}, {"AD07", 0x55}, {"AD08", 0x49}, {"AD09", 0x4F}, {"AD10", 0x50}, {"AD11", 0xDB},
    {"AD12", 0xDD}, {"BKSL", 0xDC}, {"AC01", 0x41}, {"AC02", 0x53}, {"AC03", 0x44}, {"AC04", 0x46},
    {"AC05", 0x47}, {"AC06", 0x48}, {"AC07", 0x4A}, {"AC08", 0x4B}, {"AC09", 0x4C}, {"AC10", 0xBA},
    {"AC11", 0xDE}, {"LSGT", 0xE2}, {"AB01", 0x5A}, {"AB02", 0x58}, {"AB03", 0x43}, {"AB04", 0x56},
    {"AB05", 0x42}, {"AB06", 0x4E}, {"AB07", 0x4D}, {"AB08", 0xBC}, {"AB09", 0xBE}, {"AB10", 0xBF},
};

constexpr uint16_t kLeftOfZ = 0xE2;
constexpr uint16_t kLeftOfEnter = 0xDC;

struct DeadKey {
  xkb_keysym_t keysym;
  char16_t character;  // the character the keyboard's composition table knows it by
};

// Dead keysyms with no composition of their own on this keyboard are left out.
constexpr DeadKey kDeadKeys[] = {
    {XKB_KEY_dead_grave, 0x0060},      {XKB_KEY_dead_acute, 0x00B4},
    {XKB_KEY_dead_circumflex, 0x005E}, {XKB_KEY_dead_tilde, 0x007E},
    {XKB_KEY_dead_macron, 0x00AF},     {XKB_KEY_dead_breve, 0x02D8},
    {XKB_KEY_dead_abovedot, 0x02D9},   {XKB_KEY_dead_diaeresis, 0x00A8},
    {XKB_KEY_dead_abovering, 0x02DA},  {XKB_KEY_dead_doubleacute, 0x02DD},
    {XKB_KEY_dead_caron, 0x02C7},      {XKB_KEY_dead_cedilla, 0x00B8},
    {XKB_KEY_dead_ogonek, 0x02DB},     {XKB_KEY_dead_stroke, 0x002F},
};

// On Greek keyboards the acute dead key is the tonos, which composes the Greek vowels.
constexpr char16_t kGreekTonos = 0x0384;

struct Character {
  char16_t value = 0;
  bool dead = false;
};

bool IsGreek(char16_t c) {
  return c >= 0x0370 && c <= 0x03FF;
}

bool IsDeadKeysym(xkb_keysym_t sym) {
  return sym >= XKB_KEY_dead_grave && sym <= XKB_KEY_dead_greek;
}

Character CharacterOf(xkb_keysym_t sym, bool greek) {
  for (const DeadKey& dead : kDeadKeys) {
    if (dead.keysym == sym) {
      const bool tonos = greek && sym == XKB_KEY_dead_acute;
      return {tonos ? kGreekTonos : dead.character, true};
    }
  }
  if (IsDeadKeysym(sym))
    return {};
  const uint32_t c = xkb_keysym_to_utf32(sym);
  // Control characters and what does not fit one UTF-16 unit have no place on a key.
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || (c >= 0xD800 && c < 0xE000) ||
      c > 0xFFFF) {
    return {};
  }
  return {char16_t(c), false};
}

Character LevelCharacter(xkb_keymap* keymap, xkb_keycode_t key, xkb_level_index_t level,
                         bool greek) {
  const xkb_keysym_t* syms = nullptr;
  if (xkb_keymap_key_get_syms_by_level(keymap, key, 0, level, &syms) != 1)
    return {};
  return CharacterOf(syms[0], greek);
}

// True when Caps Lock alone (with Level3 for the upper pair) reaches `level`: then Caps
// gives the shifted character of the pair, as it does for letters.
bool CapsSelects(xkb_keymap* keymap, xkb_keycode_t key, xkb_level_index_t level) {
  const xkb_mod_mask_t shift = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
  const xkb_mod_mask_t lock = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CAPS);
  xkb_mod_mask_t masks[16];
  const size_t count = xkb_keymap_key_get_mods_for_level(keymap, key, 0, level, masks, 16);
  for (size_t i = 0; i < count; ++i) {
    if ((masks[i] & lock) != 0 && (masks[i] & shift) == 0)
      return true;
  }
  return false;
}

uint16_t PairFlags(Character first, Character second, bool letter) {
  if (first.value == 0 && second.value == 0)
    return 0;
  uint16_t flags = kShown;
  if (letter && first.value != 0 && second.value != 0)
    flags |= kLetter;
  if (first.dead || second.dead)
    flags |= kDead;
  return flags;
}

// The keys of a US keyboard by their unshifted character, for a key whose own place is
// sent by another key.
struct UsKey {
  char16_t character;
  uint16_t id;
};
constexpr UsKey kUsKeys[] = {
    {u'`', 0xC0}, {u'-', 0xBD},  {u'=', 0xBB}, {u'[', 0xDB}, {u']', 0xDD}, {u'\\', 0xDC},
    {u';', 0xBA}, {u'\'', 0xDE}, {u',', 0xBC}, {u'.', 0xBE}, {u'/', 0xBF},
};

uint16_t LetterCode(char16_t c) {
  return c >= u'a' && c <= u'z' ? uint16_t(c - u'a' + u'A') : 0;
}

uint16_t DigitCode(const GeneratedEntry& e) {
  for (char16_t c : {e.normal, e.shifted}) {
    if (c >= u'0' && c <= u'9')
      return c;
  }
  return 0;
}

uint16_t UsKeyCode(char16_t c) {
  for (const UsKey& key : kUsKeys) {
    if (key.character == c)
      return key.id;
  }
  return 0;
}

// What each key sends as a virtual key, one code per key: a Latin letter key sends its
// letter wherever the layout puts it (Ctrl+Z is Z on a German keyboard too), a key with a
// digit that digit, every other key its place; a key whose place another key sends takes
// the US key of its character, or else a place no key sends.
void AssignCodes(std::vector<GeneratedEntry>& entries) {
  std::set<uint16_t> taken;
  const auto claim = [&](GeneratedEntry& e, uint16_t code) {
    if (code == 0 || e.code != 0 || taken.count(code) != 0)
      return;
    e.code = code;
    taken.insert(code);
  };
  for (GeneratedEntry& e : entries) {
    if (!e.empty)
      claim(e, LetterCode(e.normal));
  }
  for (GeneratedEntry& e : entries) {
    if (!e.empty)
      claim(e, DigitCode(e));
  }
  for (GeneratedEntry& e : entries) {
    if (e.empty)
      continue;
    claim(e, e.id);
    claim(e, UsKeyCode(e.normal));
    for (const KeyPosition& position : kPositions)
      claim(e, position.id);
    if (e.code == 0)
      e.code = e.id;  // more keys than places: cannot happen with one key per place
  }
}

GeneratedEntry ReadKey(xkb_keymap* keymap, xkb_keycode_t key, uint16_t id, bool greek) {
  const Character level[4] = {
      LevelCharacter(keymap, key, 0, greek), LevelCharacter(keymap, key, 1, greek),
      LevelCharacter(keymap, key, 2, greek), LevelCharacter(keymap, key, 3, greek)};
  GeneratedEntry entry;
  entry.id = id;
  entry.normal = level[0].value;
  entry.shifted = level[1].value;
  entry.alt = level[2].value;
  entry.altShifted = level[3].value;
  entry.normalFlags = PairFlags(level[0], level[1], CapsSelects(keymap, key, 1));
  entry.altFlags = PairFlags(level[2], level[3], CapsSelects(keymap, key, 3));
  for (int i = 0; i < 4; ++i)
    entry.deadLevels |= level[i].dead ? uint8_t(1u << i) : 0;
  entry.empty = entry.normalFlags == 0 && entry.altFlags == 0;
  return entry;
}

// Whether the layout types Greek: its A key's first character is a Greek letter.
bool TypesGreek(xkb_keymap* keymap) {
  const xkb_keycode_t key = xkb_keymap_key_by_name(keymap, "AC01");
  return key != XKB_KEYCODE_INVALID && IsGreek(LevelCharacter(keymap, key, 0, false).value);
}

GeneratedEntry* FindEntry(std::vector<GeneratedEntry>& entries, uint16_t id) {
  for (GeneratedEntry& entry : entries) {
    if (entry.id == id)
      return &entry;
  }
  return nullptr;
}

bool GivenByAnotherKey(const std::vector<GeneratedEntry>& entries, uint16_t id, char16_t c) {
  for (const GeneratedEntry& e : entries) {
    if (e.id != id && (e.normal == c || e.shifted == c || e.alt == c || e.altShifted == c))
      return true;
  }
  return false;
}

// A printable ASCII character on the AltGr level `level` (2 or 3) that is not a dead key.
bool GivesAscii(const GeneratedEntry& e, int level) {
  const char16_t c = level == 2 ? e.alt : e.altShifted;
  return c != 0 && c < 0x80 && (e.deadLevels & (1u << level)) == 0;
}

// The built-in keyboard has no key between left Shift and Z. Where that key gives a
// character no other key gives (the < > of German keyboards), its pair also goes onto the
// AltGr pair of the key left of Enter, unless that pair holds an ASCII character other
// than a dead key.
void FoldLeftOfZ(std::vector<GeneratedEntry>& entries) {
  const GeneratedEntry* leftOfZ = FindEntry(entries, kLeftOfZ);
  GeneratedEntry* leftOfEnter = FindEntry(entries, kLeftOfEnter);
  if (leftOfZ == nullptr || leftOfEnter == nullptr || leftOfZ->empty || leftOfEnter->empty)
    return;
  const bool unique =
      (leftOfZ->normal != 0 && !GivenByAnotherKey(entries, kLeftOfZ, leftOfZ->normal)) ||
      (leftOfZ->shifted != 0 && !GivenByAnotherKey(entries, kLeftOfZ, leftOfZ->shifted));
  if (!unique || GivesAscii(*leftOfEnter, 2) || GivesAscii(*leftOfEnter, 3))
    return;
  leftOfEnter->alt = leftOfZ->normal;
  leftOfEnter->altShifted = leftOfZ->shifted;
  leftOfEnter->altFlags = leftOfZ->normalFlags & ~kLetter;
  leftOfEnter->deadLevels =
      uint8_t((leftOfEnter->deadLevels & 0x3) | ((leftOfZ->deadLevels & 0x3) << 2));
}

}  // namespace

bool ReadKeymapEntries(xkb_context* context, const std::string& layout, const std::string& variant,
                       std::vector<GeneratedEntry>& entries) {
  const xkb_rule_names names{"evdev", "pc105", layout.c_str(), variant.c_str(), ""};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr)
    return false;
  const bool greek = TypesGreek(keymap);
  for (const KeyPosition& position : kPositions) {
    const xkb_keycode_t key = xkb_keymap_key_by_name(keymap, position.xkbName);
    if (key == XKB_KEYCODE_INVALID || xkb_keymap_num_layouts_for_key(keymap, key) == 0)
      continue;
    entries.push_back(ReadKey(keymap, key, position.id, greek));
  }
  xkb_keymap_unref(keymap);
  std::sort(entries.begin(), entries.end(),
            [](const GeneratedEntry& a, const GeneratedEntry& b) { return a.id < b.id; });
  AssignCodes(entries);
  FoldLeftOfZ(entries);
  return true;
}
