// The built-in US-English map: every key sends its own id as a virtual key, then the
// rows below give the characters.
#include <cstring>

#include "keyboard/keyboard.h"
#include "keyboard/keyboard_def.h"

namespace {

constexpr uint16_t VK = CHAR_VIRTUAL_KEY;
constexpr uint16_t SH = CHAR_SHOWN;
constexpr uint16_t LT = CHAR_SHOWN | CHAR_LETTER;

// clang-format off
// Each row is the entry of its id (and of the id's duplicate).
constexpr MapEntry kRows[] = {
    {0x00, 0, 0, 0, 0, 0, 0, 0},
    // Esc and F1-F12.
    {0x1B, 0x1B, 0x1B, 0x1B, VK, 0, 0, VK},
    {0x70, 0x70, 0x70, 0x70, VK, 0, 0, VK}, {0x71, 0x71, 0x71, 0x71, VK, 0, 0, VK},
    {0x72, 0x72, 0x72, 0x72, VK, 0, 0, VK}, {0x73, 0x73, 0x73, 0x73, VK, 0, 0, VK},
    {0x74, 0x74, 0x74, 0x74, VK, 0, 0, VK}, {0x75, 0x75, 0x75, 0x75, VK, 0, 0, VK},
    {0x76, 0x76, 0x76, 0x76, VK, 0, 0, VK}, {0x77, 0x77, 0x77, 0x77, VK, 0, 0, VK},
    {0x78, 0x78, 0x78, 0x78, VK, 0, 0, VK}, {0x79, 0x79, 0x79, 0x79, VK, 0, 0, VK},
    {0x7A, 0x7A, 0x7A, 0x7A, VK, 0, 0, VK}, {0x7B, 0x7B, 0x7B, 0x7B, VK, 0, 0, VK},
    // Select all, copy, paste, cut (Ctrl + the letter).
    {0x111, 0x111, u'A', u'A', 0, 0, 0, 0}, {0x112, 0x112, u'C', u'C', 0, 0, 0, 0},
    {0x113, 0x113, u'V', u'V', 0, 0, 0, 0}, {0x114, 0x114, u'X', u'X', 0, 0, 0, 0},
    // Digit row.
    {0xC0, 0xC0, u'~', u'`', SH, 0, 0, 0},
    {0x31, 0x31, u'1', u'!', SH, 0, 0, 0}, {0x32, 0x32, u'2', u'@', SH, 0, 0, 0},
    {0x33, 0x33, u'3', u'#', SH, 0, 0, 0}, {0x34, 0x34, u'4', u'$', SH, 0x00A2, 0x00A2, SH},
    {0x35, 0x35, u'5', u'%', SH, 0x20AC, 0x20AC, SH}, {0x36, 0x36, u'6', u'^', SH, 0, 0, 0},
    {0x37, 0x37, u'7', u'&', SH, 0, 0, 0}, {0x38, 0x38, u'8', u'*', SH, 0, 0, 0},
    {0x39, 0x39, u'9', u'(', SH, 0, 0, 0}, {0x30, 0x30, u'0', u')', SH, 0, 0, 0},
    // Punctuation.
    {0xBD, 0xBD, u'-', u'_', SH, 0, 0, 0}, {0xBB, 0xBB, u'=', u'+', SH, 0, 0, 0},
    {0xDB, 0xDB, u'[', u'{', SH, 0, 0, 0}, {0xDD, 0xDD, u']', u'}', SH, 0, 0, 0},
    {0xBA, 0xBA, u';', u':', SH, 0, 0, 0}, {0xDE, 0xDE, u'\'', u'"', SH, 0, 0, 0},
    {0xBC, 0xBC, u',', u'<', SH, 0, 0, 0}, {0xBE, 0xBE, u'.', u'>', SH, 0, 0, 0},
    {0xBF, 0xBF, u'/', u'?', SH, 0, 0, 0}, {0xDC, 0xDC, u'\\', u'|', SH, 0, 0, 0},
    // Letters; those with AltGr flags get their AltGr characters from a language file or
    // the custom Alt table.
    {0x41, 0x41, u'a', u'A', LT, 0, 0, LT}, {0x42, 0x42, u'b', u'B', LT, 0, 0, 0},
    {0x43, 0x43, u'c', u'C', LT, 0, 0, LT}, {0x44, 0x44, u'd', u'D', LT, 0, 0, 0},
    {0x45, 0x45, u'e', u'E', LT, 0, 0, LT}, {0x46, 0x46, u'f', u'F', LT, 0, 0, 0},
    {0x47, 0x47, u'g', u'G', LT, 0, 0, 0},  {0x48, 0x48, u'h', u'H', LT, 0, 0, 0},
    {0x49, 0x49, u'i', u'I', LT, 0, 0, 0},  {0x4A, 0x4A, u'j', u'J', LT, 0, 0, 0},
    {0x4B, 0x4B, u'k', u'K', LT, 0, 0, 0},  {0x4C, 0x4C, u'l', u'L', LT, 0, 0, LT},
    {0x4D, 0x4D, u'm', u'M', LT, 0, 0, 0},  {0x4E, 0x4E, u'n', u'N', LT, 0, 0, LT},
    {0x4F, 0x4F, u'o', u'O', LT, 0, 0, LT}, {0x50, 0x50, u'p', u'P', LT, 0, 0, 0},
    {0x51, 0x51, u'q', u'Q', LT, 0, 0, 0},  {0x52, 0x52, u'r', u'R', LT, 0, 0, 0},
    {0x53, 0x53, u's', u'S', LT, 0, 0, LT}, {0x54, 0x54, u't', u'T', LT, 0, 0, 0},
    {0x55, 0x55, u'u', u'U', LT, 0, 0, 0},  {0x56, 0x56, u'v', u'V', LT, 0, 0, 0},
    {0x57, 0x57, u'w', u'W', LT, 0, 0, 0},  {0x58, 0x58, u'x', u'X', LT, 0, 0, LT},
    {0x59, 0x59, u'y', u'Y', LT, 0, 0, 0},  {0x5A, 0x5A, u'z', u'Z', LT, 0, 0, LT},
    // Backspace, Tab, Enter and Space send their own characters.
    {0x08, 0x08, 0x08, 0x08, 0, 0, 0, 0}, {0x09, 0x09, 0x09, 0x09, 0, 0, 0, 0},
    {0x0D, 0x0D, 0x0D, 0x0D, 0, 0, 0, 0}, {0x20, 0x20, 0x20, 0x20, 0, 0, 0, 0},
    // Modifiers and editing keys as virtual keys.
    {0x10, 0x10, 0x10, 0x10, VK, 0, 0, 0}, {0x14, 0x14, 0x14, 0x14, VK, 0, 0, 0},
    {0x11, 0x11, 0x11, 0, VK, 0, 0, 0},    {0x12, 0x12, 0x12, 0, VK, 0, 0, 0},
    // The keyboard's own keys carry no character.
    {0x100, 0x100, 0, 0, 0, 0, 0, 0}, {0x101, 0x101, 0, 0, 0, 0, 0, 0},
    {0x102, 0x102, 0, 0, 0, 0, 0, 0}, {0x103, 0x103, 0, 0, 0, 0, 0, 0},
    // Page, end, home, arrows, select .. help (0x2E Delete among them).
    {0x21, 0x21, 0x21, 0x21, VK, 0, 0, 0}, {0x22, 0x22, 0x22, 0x22, VK, 0, 0, 0},
    {0x23, 0x23, 0x23, 0x23, VK, 0, 0, 0}, {0x24, 0x24, 0x24, 0x24, VK, 0, 0, 0},
    {0x25, 0x25, 0x25, 0x25, VK, 0, 0, 0}, {0x26, 0x26, 0x26, 0x26, VK, 0, 0, 0},
    {0x27, 0x27, 0x27, 0x27, VK, 0, 0, 0}, {0x28, 0x28, 0x28, 0x28, VK, 0, 0, 0},
    {0x29, 0x29, 0x29, 0x29, VK, 0, 0, 0}, {0x2A, 0x2A, 0x2A, 0x2A, VK, 0, 0, 0},
    {0x2B, 0x2B, 0x2B, 0x2B, VK, 0, 0, 0}, {0x2C, 0x2C, 0x2C, 0x2C, VK, 0, 0, 0},
    {0x2D, 0x2D, 0x2D, 0x2D, VK, 0, 0, 0}, {0x2E, 0x2E, 0x2E, 0x2E, VK, 0, 0, 0},
    {0x2F, 0x2F, 0x2F, 0x2F, VK, 0, 0, 0},
    // The numeric page's symbol and number keys.
    {0xA5, 0xA5, 0x00A5, 0x00A5, SH, 0, 0, 0}, {0xAC, 0xAC, 0x20AC, 0x20AC, SH, 0, 0, 0},
    {0xC3, 0x33, u'#', u'#', SH, 0, 0, 0},     {0xB1, 0xB1, 0x00B1, 0x00B1, SH, 0, 0, 0},
    {0xC8, 0x38, u'(', u'(', SH, 0, 0, 0},     {0xEB, 0xDB, u'{', u'{', SH, 0, 0, 0},
    {0xC9, 0x39, u')', u')', SH, 0, 0, 0},     {0xED, 0xDD, u'}', u'}', SH, 0, 0, 0},
    {0xC6, 0x36, u'^', u'^', SH, 0, 0, 0},
    {0x64, 0x64, u'4', u'4', SH, 0, 0, 0},     {0x65, 0x65, u'5', u'5', SH, 0, 0, 0},
    {0x66, 0x66, u'6', u'6', SH, 0, 0, 0},
    {0x6F, 0x6F, u'/', u'/', SH, 0, 0, 0},     {0xA2, 0xA2, 0x00A2, 0x00A2, SH, 0, 0, 0},
    {0x6A, 0x6A, u'*', u'*', SH, 0, 0, 0},     {0xB0, 0xB0, 0x00B0, 0x00B0, SH, 0, 0, 0},
    {0x6D, 0x6D, u'-', u'-', SH, 0, 0, 0},     {0x3C, 0xBC, u'<', u'<', SH, 0, 0, 0},
    {0xA3, 0xA3, 0x00A3, 0x00A3, SH, 0, 0, 0}, {0x3E, 0xBE, u'>', u'>', SH, 0, 0, 0},
    {0xC5, 0x35, u'%', u'%', SH, 0, 0, 0},
    {0x61, 0x61, u'1', u'1', SH, 0, 0, 0},     {0x62, 0x62, u'2', u'2', SH, 0, 0, 0},
    {0x63, 0x63, u'3', u'3', SH, 0, 0, 0},
    {0x67, 0x67, u'7', u'7', SH, 0, 0, 0},     {0x68, 0x68, u'8', u'8', SH, 0, 0, 0},
    {0x69, 0x69, u'9', u'9', SH, 0, 0, 0},     {0xA4, 0xA4, u'$', u'$', SH, 0, 0, 0},
    {0x6B, 0x6B, u'+', u'+', SH, 0, 0, 0},     {0x3A, 0xBA, u':', u':', SH, 0, 0, 0},
    {0x6C, 0x6C, u',', u',', SH, 0, 0, 0},     {0xEC, 0xDC, u'|', u'|', SH, 0, 0, 0},
    {0x60, 0x60, u'0', u'0', SH, 0, 0, 0},     {0x6E, 0x6E, u'.', u'.', SH, 0, 0, 0},
};
// clang-format on

// The map of one layout, computed once: every layout starts from the same entries.
struct BuiltinLayout {
  MapEntry entries[KEYBOARD_SLOTS];
  BuiltinLayout() {
    for (uint16_t i = 0; i < KEYBOARD_PLAIN_IDS; ++i) {
      entries[i] = MapEntry{i, i, i, i, CHAR_VIRTUAL_KEY, 0, 0, 0};
      uint16_t duplicate = uint16_t(i + KEYBOARD_PLAIN_IDS);
      entries[duplicate] = MapEntry{duplicate, i, i, i, CHAR_VIRTUAL_KEY, 0, 0, 0};
    }
    for (const MapEntry& row : kRows) {
      // A duplicate key's entry is the same record, the id of the key it copies included.
      entries[row.id] = row;
      entries[row.id + KEYBOARD_PLAIN_IDS] = row;
    }
  }
};

}  // namespace

void LoadBuiltinMapFromTable(LanguageMap& map) {
  static const BuiltinLayout builtin;
  for (auto& layout : map.entries)
    std::memcpy(layout, builtin.entries, sizeof layout);
}
