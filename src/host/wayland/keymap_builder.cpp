// The generated keymap of the virtual keyboard.
#include "host/wayland/keymap_builder.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// Builds the text of an XKB keymap from a fixed US key table plus keysyms added on demand. The
// constructor loads the table into keys_ and gathers the keycodes it leaves unused in spares_.
// Place looks a keysym up through Find and, on a miss, puts it on a spare and sets changed_; Text
// writes out keys_ and clears the flag. A keycode that Place has just assigned means something
// only to a receiver that has the new text, so Changed() has to be checked and Text() handed over
// before that key is sent.
struct BaseKey {
  uint32_t evdev;
  // The keysym of the first level, without Shift.
  uint32_t lower;
  // The keysym of the second level, with Shift; 0 makes the key a one-level key.
  uint32_t upper;
};

// The US layout on the evdev codes of a pc105 keyboard.
constexpr BaseKey kBaseKeys[] = {
    {1, XKB_KEY_Escape, 0},
    {2, XKB_KEY_1, XKB_KEY_exclam},
    {3, XKB_KEY_2, XKB_KEY_at},
    {4, XKB_KEY_3, XKB_KEY_numbersign},
    {5, XKB_KEY_4, XKB_KEY_dollar},
    {6, XKB_KEY_5, XKB_KEY_percent},
    {7, XKB_KEY_6, XKB_KEY_asciicircum},
    {8, XKB_KEY_7, XKB_KEY_ampersand},
    {9, XKB_KEY_8, XKB_KEY_asterisk},
    {10, XKB_KEY_9, XKB_KEY_parenleft},
    {11, XKB_KEY_0, XKB_KEY_parenright},
    {12, XKB_KEY_minus, XKB_KEY_underscore},
    {13, XKB_KEY_equal, XKB_KEY_plus},
    {14, XKB_KEY_BackSpace, 0},
    {15, XKB_KEY_Tab, XKB_KEY_ISO_Left_Tab},
    {16, XKB_KEY_q, XKB_KEY_Q},
    {17, XKB_KEY_w, XKB_KEY_W},
    {18, XKB_KEY_e, XKB_KEY_E},
    {19, XKB_KEY_r, XKB_KEY_R},
    {20, XKB_KEY_t, XKB_KEY_T},
    {21, XKB_KEY_y, XKB_KEY_Y},
    {22, XKB_KEY_u, XKB_KEY_U},
    {23, XKB_KEY_i, XKB_KEY_I},
    {24, XKB_KEY_o, XKB_KEY_O},
    {25, XKB_KEY_p, XKB_KEY_P},
    {26, XKB_KEY_bracketleft, XKB_KEY_braceleft},
    {27, XKB_KEY_bracketright, XKB_KEY_braceright},
    {28, XKB_KEY_Return, 0},
    {29, XKB_KEY_Control_L, 0},
    {30, XKB_KEY_a, XKB_KEY_A},
    {31, XKB_KEY_s, XKB_KEY_S},
    {32, XKB_KEY_d, XKB_KEY_D},
    {33, XKB_KEY_f, XKB_KEY_F},
    {34, XKB_KEY_g, XKB_KEY_G},
    {35, XKB_KEY_h, XKB_KEY_H},
    {36, XKB_KEY_j, XKB_KEY_J},
    {37, XKB_KEY_k, XKB_KEY_K},
    {38, XKB_KEY_l, XKB_KEY_L},
    {39, XKB_KEY_semicolon, XKB_KEY_colon},
    {40, XKB_KEY_apostrophe, XKB_KEY_quotedbl},
    {41, XKB_KEY_grave, XKB_KEY_asciitilde},
    {42, XKB_KEY_Shift_L, 0},
    {43, XKB_KEY_backslash, XKB_KEY_bar},
    {44, XKB_KEY_z, XKB_KEY_Z},
    {45, XKB_KEY_x, XKB_KEY_X},
    {46, XKB_KEY_c, XKB_KEY_C},
    {47, XKB_KEY_v, XKB_KEY_V},
    {48, XKB_KEY_b, XKB_KEY_B},
    {49, XKB_KEY_n, XKB_KEY_N},
    {50, XKB_KEY_m, XKB_KEY_M},
    {51, XKB_KEY_comma, XKB_KEY_less},
    {52, XKB_KEY_period, XKB_KEY_greater},
    {53, XKB_KEY_slash, XKB_KEY_question},
    {54, XKB_KEY_Shift_R, 0},
    {55, XKB_KEY_KP_Multiply, 0},
    {56, XKB_KEY_Alt_L, 0},
    {57, XKB_KEY_space, 0},
    {58, XKB_KEY_Caps_Lock, 0},
    {59, XKB_KEY_F1, 0},
    {60, XKB_KEY_F2, 0},
    {61, XKB_KEY_F3, 0},
    {62, XKB_KEY_F4, 0},
    {63, XKB_KEY_F5, 0},
    {64, XKB_KEY_F6, 0},
    {65, XKB_KEY_F7, 0},
    {66, XKB_KEY_F8, 0},
    {67, XKB_KEY_F9, 0},
    {68, XKB_KEY_F10, 0},
    {69, XKB_KEY_Num_Lock, 0},
    {70, XKB_KEY_Scroll_Lock, 0},
    {71, XKB_KEY_KP_7, 0},
    {72, XKB_KEY_KP_8, 0},
    {73, XKB_KEY_KP_9, 0},
    {74, XKB_KEY_KP_Subtract, 0},
    {75, XKB_KEY_KP_4, 0},
    {76, XKB_KEY_KP_5, 0},
    {77, XKB_KEY_KP_6, 0},
    {78, XKB_KEY_KP_Add, 0},
    {79, XKB_KEY_KP_1, 0},
    {80, XKB_KEY_KP_2, 0},
    {81, XKB_KEY_KP_3, 0},
    {82, XKB_KEY_KP_0, 0},
    {83, XKB_KEY_KP_Decimal, 0},
    {87, XKB_KEY_F11, 0},
    {88, XKB_KEY_F12, 0},
    {96, XKB_KEY_KP_Enter, 0},
    {97, XKB_KEY_Control_R, 0},
    {98, XKB_KEY_KP_Divide, 0},
    {99, XKB_KEY_Print, 0},
    {100, XKB_KEY_Alt_R, 0},
    {102, XKB_KEY_Home, 0},
    {103, XKB_KEY_Up, 0},
    {104, XKB_KEY_Prior, 0},
    {105, XKB_KEY_Left, 0},
    {106, XKB_KEY_Right, 0},
    {107, XKB_KEY_End, 0},
    {108, XKB_KEY_Down, 0},
    {109, XKB_KEY_Next, 0},
    {110, XKB_KEY_Insert, 0},
    {111, XKB_KEY_Delete, 0},
    {119, XKB_KEY_Pause, 0},
    {125, XKB_KEY_Super_L, 0},
    {126, XKB_KEY_Super_R, 0},
    {127, XKB_KEY_Menu, 0},
    {138, XKB_KEY_Help, 0},
};

// XKB keycodes are evdev codes plus 8: the A key, evdev 30, becomes keycode 38.
constexpr uint32_t kEvdevOffset = 8;
constexpr uint32_t kMinKeycode = 8;
// X clients (through XWayland) see keycodes up to 255 only.
constexpr uint32_t kMaxKeycode = 255;
// The first keycodes stay free of spares: evdev has no keys there.
constexpr uint32_t kFirstSpare = 9;

// A keysym the library cannot name becomes NoSymbol, which keeps the keymap text parseable where
// an empty entry would not.
std::string KeysymName(uint32_t keysym) {
  char name[64];
  if (xkb_keysym_get_name(keysym, name, sizeof name) <= 0)
    return "NoSymbol";
  return name;
}

}  // namespace

// The table goes in first, because a spare is any keycode from 9 to 255 that keys_ does not hold
// yet. Evdev 1 to 83 fill keycodes 9 to 91, so the first spare is 92.
KeymapBuilder::KeymapBuilder() {
  for (const BaseKey& key : kBaseKeys)
    keys_[key.evdev + kEvdevOffset] = Key{key.lower, key.upper};
  for (uint32_t keycode = kFirstSpare; keycode <= kMaxKeycode; ++keycode) {
    if (keys_.count(keycode) == 0)
      spares_.push_back(keycode);
  }
}

// Two passes, so that a key giving the keysym without Shift wins over one needing it, whatever
// their keycodes. XKB_KEY_A is on no first level in the table, so the second pass finds it at
// keycode 38, shifted.
KeyPlacement KeymapBuilder::Find(uint32_t keysym) const {
  for (const auto& [keycode, key] : keys_) {
    if (key.lower == keysym)
      return KeyPlacement{keycode, false};
  }
  for (const auto& [keycode, key] : keys_) {
    if (key.upper == keysym)
      return KeyPlacement{keycode, true};
  }
  return KeyPlacement{};
}

KeyPlacement KeymapBuilder::Place(uint32_t keysym) {
  KeyPlacement found = Find(keysym);
  if (found.keycode != 0 || keysym == 0)
    return found;
  // In turn, so that a keycode a client may still be reading is changed last.
  uint32_t keycode = spares_[nextSpare_++ % spares_.size()];
  // Once the spares have gone round, this overwrites the keysym placed there earlier; Find no
  // longer sees that one, and its next Place gives it another spare. Only spares are written, so
  // the table's keys and the modifiers keep their keycodes.
  keys_[keycode] = Key{keysym, 0};
  changed_ = true;
  return KeyPlacement{keycode, false};
}

// Both loops have to run over the same keys_: the symbols section refers to keys by the <I…> names
// that the keycodes section declares.
std::string KeymapBuilder::Text() {
  changed_ = false;
  std::string text = "xkb_keymap {\nxkb_keycodes \"tavorn\" {\n";
  text += "  minimum = " + std::to_string(kMinKeycode) + ";\n";
  text += "  maximum = " + std::to_string(kMaxKeycode) + ";\n";
  for (const auto& [keycode, key] : keys_)
    text += "  <I" + std::to_string(keycode) + "> = " + std::to_string(keycode) + ";\n";
  text += "  indicator 1 = \"Caps Lock\";\n  indicator 2 = \"Num Lock\";\n";
  text += "};\nxkb_types \"tavorn\" { include \"complete\" };\n";
  // The symbols below carry no actions of their own; the included compatibility rules are what
  // make keysyms such as Shift_L and Caps_Lock act as modifiers.
  text += "xkb_compatibility \"tavorn\" { include \"complete\" };\n";
  text += "xkb_symbols \"tavorn\" {\n";
  for (const auto& [keycode, key] : keys_) {
    // Keycode 38 gives "key <I38> { [ a, A ] };". No key type is written, so xkb derives it from
    // the number and kind of the keysyms.
    text += "  key <I" + std::to_string(keycode) + "> { [ " + KeysymName(key.lower);
    // Leaving the second entry out, rather than writing NoSymbol, keeps keys such as Return at one
    // level.
    if (key.upper != 0)
      text += ", " + KeysymName(key.upper);
    text += " ] };\n";
  }
  // These numbers are evdev codes of kBaseKeys plus 8, written out by hand: Shift_L is 42 + 8 =
  // 50, Control_R 97 + 8 = 105, Super_L 125 + 8 = 133. Moving a modifier in the table means
  // changing its number here too.
  text +=
      "  modifier_map Shift { <I50>, <I62> };\n"
      "  modifier_map Lock { <I66> };\n"
      "  modifier_map Control { <I37>, <I105> };\n"
      "  modifier_map Mod1 { <I64>, <I108> };\n"
      "  modifier_map Mod2 { <I77> };\n"
      "  modifier_map Mod4 { <I133>, <I134> };\n"
      "};\n};\n";
  return text;
}
