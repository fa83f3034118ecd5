#pragma once
// Where the keys, characters and texts of the input method end up: one small unit per kind
// of focused application (X11 through XTest, the text pad), behind this interface.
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
};

// Key-state bits of a character event.
constexpr UINT kKeyStateDown = 0x80;
