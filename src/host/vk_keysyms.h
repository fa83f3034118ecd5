#pragma once
// Virtual-key codes to X keysyms, and characters to keysyms.
#include <cstdint>

// The keysym of a virtual key (letters as their lower-case keysym, the key itself), or 0.
unsigned long KeysymForVirtualKey(uint8_t vk);
// The keysym that types a character (control characters as their keys), or 0. The codes
// 0x80-0x9F are read as code page 1252, as the input method's 8-bit mode sends them.
unsigned long KeysymForCharacter(char32_t ch);
// Whether the virtual key is a modifier whose press and release the input method gives.
bool IsModifierKey(uint8_t vk);
// Whether the virtual key is Shift (either side, or the generic one).
bool IsShiftKey(uint8_t vk);
