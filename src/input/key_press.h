#pragma once
// The key press state machine: logical presses and releases turned into host events, the
// latching one-shot modifiers, and what a lifted stylus does with the key under it.
#include <cstdint>

#include "keyboard/key_kind.h"

// What the stylus handler must do after a release.
struct DispatchResult {
  bool repaintKeyboard = false;  // repaint the whole keyboard window
  bool sizeChanged = false;      // the keyboard's size changed: the host must resize the panel
};

// Modifier keys and their key-state bits while latched.
constexpr uint32_t MODIFIER_CAPS = 0x08000000;
constexpr uint32_t MODIFIER_SHIFT = 0x22000000;
constexpr uint32_t MODIFIER_CTRL = 0x44000000;
constexpr uint32_t MODIFIER_ALT = 0x11000000;
constexpr uint32_t MODIFIER_ALTGR = 0x100000;

// The gestures look at one bit of each of these.
constexpr uint32_t MODIFIER_SHIFT_GESTURE_BIT = 0x20000000;
constexpr uint32_t MODIFIER_CTRL_GESTURE_BIT = 0x40000000;

// Modifiers, Caps and Fn: a tap toggles their latch, and strokes that start on them make
// no modifier gestures.
bool IsLatchingKind(KeyKind kind);

// One logical press (down) or release of a key of the current layout; silent false adds
// the key-sound request.
void SetKeyPress(uint16_t id, bool down, bool silent);
// The stylus was lifted from key `id`.
DispatchResult DispatchKeyRelease(uint16_t id);
// The bits of the latched Caps, Shift, Ctrl, Alt and AltGr keys of the current layout.
uint32_t GetModifierFlags();
// Releases every latched key of the current layout except `id`, Caps and sticky keys.
void ReleaseLatchedKeys(uint16_t id);
