#pragma once
// Where the keys, characters and texts of the input method end up: one small unit per kind
// of focused application behind this one interface (XTest into the focused X11 window, the
// text pad of demos and scripted sessions; a Wayland virtual keyboard next), so that the
// panel host and the sessions never know which one runs.
#include <string>

#include "platform/system/types.h"

class DeliverySink {
 public:
  virtual ~DeliverySink() = default;
  // A virtual key pressed or released as the input method says (modifiers stay down
  // between their press and release).
  virtual void VirtualKey(BYTE vk, bool down) = 0;
  // A key event carrying a character (ch 0: the key alone, as a tap). Only presses
  // produce input; releases end what the press began.
  virtual void Character(UINT vk, UINT keyFlags, char16_t ch) = 0;
  // A whole text, character by character.
  virtual void Text(const std::u16string& text) = 0;
  // The Ctrl+Alt+Delete chord of a soft reset; false when it cannot be given.
  virtual bool SecureAttention() { return false; }
  // Brings the sink's own window on screen, for a sink that has one (the text pad).
  virtual void Show() {}
};

// Key-state bits of a character event.
constexpr UINT kKeyStateDown = 0x80;
