#pragma once
// Key ids and codes. Ordinary keys use Windows virtual-key codes; the keyboard's own
// codes are listed here. Only the low 8 bits of a code ever reach the host.
#include <cstdint>

// Special ids and codes (with the built-in map, a special key's code equals its id).
constexpr uint16_t ID_ALTGR = 0x100;
constexpr uint16_t ID_NEXT_LAYOUT = 0x101;
constexpr uint16_t ID_FN = 0x102;
constexpr uint16_t ID_LANGUAGE = 0x103;
constexpr uint16_t ID_SELECT_ALL = 0x111;
constexpr uint16_t ID_COPY = 0x112;
constexpr uint16_t ID_PASTE = 0x113;
constexpr uint16_t ID_CUT = 0x114;
constexpr uint16_t ID_LAYOUT_0 = 0x120;
constexpr uint16_t ID_LAYOUT_1 = 0x121;
constexpr uint16_t ID_LAYOUT_2 = 0x122;
constexpr uint16_t ID_LAYOUT_3 = 0x123;
constexpr uint16_t ID_TEXT_FIRST = 0x130;
constexpr uint16_t ID_TEXT_LAST = 0x13F;
constexpr uint16_t ID_DUPLICATE = 0x1000;  // written as 0x1000 + x; lives at 0x140 + x

// The calculator layout's display, a key with the Space code.
constexpr uint16_t ID_CALC_DISPLAY = 0x20;
// Calculator codes (the virtual keys F13 and up outside the calculator layout).
constexpr uint16_t ID_CALC_SQRT = 0x7C;
constexpr uint16_t ID_CALC_RECIPROCAL = 0x7D;
constexpr uint16_t ID_CALC_SIN = 0x7E;
constexpr uint16_t ID_CALC_COS = 0x7F;
constexpr uint16_t ID_CALC_TAN = 0x80;
constexpr uint16_t ID_CALC_PI = 0x81;
constexpr uint16_t ID_CALC_EXP = 0x82;
constexpr uint16_t ID_CALC_LN = 0x83;
constexpr uint16_t ID_CALC_LOG = 0x84;
constexpr uint16_t ID_CALC_MC = 0x8A;
constexpr uint16_t ID_CALC_MS = 0x8B;
constexpr uint16_t ID_CALC_MR = 0x8C;
constexpr uint16_t ID_CALC_MPLUS = 0x8D;
constexpr uint16_t ID_CALC_MMINUS = 0x8E;

// Virtual keys that the keyboard treats specially.
constexpr uint16_t VK_BACK = 0x08;
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_CONTROL = 0x11;
constexpr uint16_t VK_MENU = 0x12;
constexpr uint16_t VK_CAPITAL = 0x14;
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_PRIOR = 0x21;
constexpr uint16_t VK_NEXT = 0x22;
constexpr uint16_t VK_END = 0x23;
constexpr uint16_t VK_HOME = 0x24;
constexpr uint16_t VK_LEFT = 0x25;
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_RIGHT = 0x27;
constexpr uint16_t VK_DOWN = 0x28;
constexpr uint16_t VK_INSERT = 0x2D;
constexpr uint16_t VK_DELETE = 0x2E;
constexpr uint16_t VK_F1 = 0x70;
constexpr uint16_t VK_F12 = 0x7B;
