#pragma once
// The characters of one XKB layout, read key by key through libxkbcommon and placed on
// the keys of the built-in keyboard.
#include <cstdint>
#include <string>
#include <vector>

struct xkb_context;

// One entry line of a language map, for layout 0 of the keyboard.
struct GeneratedEntry {
  uint16_t id = 0;
  uint16_t code = 0;
  uint16_t normal = 0;
  uint16_t shifted = 0;
  uint16_t normalFlags = 0;
  uint16_t alt = 0;
  uint16_t altShifted = 0;
  uint16_t altFlags = 0;
  uint8_t deadLevels = 0;  // bit n: the character of level n + 1 is a dead key
  bool empty = false;      // the layout gives the key no character: written as an unpressable key
};

// Compiles the keymap of `layout` and `variant` (evdev rules, pc105) in `context` and gives
// one entry for each key of the built-in keyboard that the keymap holds, sorted by id.
// False when the keymap does not compile.
bool ReadKeymapEntries(xkb_context* context, const std::string& layout, const std::string& variant,
                       std::vector<GeneratedEntry>& entries);
