#pragma once
// What a key is, decided once when the key table is built: every handler of a tap (release
// dispatch, event delivery, long press, auto-repeat, latch release) switches on this.
#include <cstdint>

enum class KeyKind : uint8_t {
  kOrdinary,      // types its character, or sends its code as a virtual key
  kModifier,      // Shift, Ctrl, Alt, AltGr: latched by a tap, released after the next key
  kLock,          // Caps: latched by a tap, released only by another tap on it
  kFn,            // Fn: latches the Fn actions; a double tap shows or hides the function row
  kLayoutSwitch,  // next layout, or layout 0 to 3
  kLanguage,      // switches between the two languages; a long press toggles 8-bit mode
  kCtrlChord,     // Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X
  kCustomText,    // types custom text (code - 0x130) of the current text page
  kTextPage,      // F1-F12 of the text layout: choose the page of the custom text keys
};

// The kind of key `id` with map code `code` in layout `layout`. The keyboard's own keys
// that a tap toggles or switches (modifiers, Caps, Fn, layout and language keys) are known
// by their id, the slot whose latch the engine reads; for the others the code says what
// the key does. (The calculator is a layout, not a kind: there every key's release goes to
// the calculator, whatever its kind.)
KeyKind KeyKindOf(int layout, uint16_t id, uint16_t code);
