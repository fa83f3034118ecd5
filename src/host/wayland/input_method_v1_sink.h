#pragma once
// Delivery into the text input of the compositor's own input method (zwp_input_method_v1):
// plain text as committed strings, keys, chords and control characters as keysyms with the
// modifiers the input method holds. With no text input active nothing can receive them and
// they are dropped.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/delivery_sink.h"

class InputMethodV1;

class InputMethodV1Sink final : public DeliverySink {
 public:
  explicit InputMethodV1Sink(InputMethodV1* input) : input_(input) {}
  ~InputMethodV1Sink() override;

  void VirtualKey(BYTE vk, bool down) override;
  void Character(UINT vk, UINT keyFlags, char16_t ch) override;
  void Text(const std::u16string& text) override;

 private:
  // The modifier bits of the modifiers the input method holds now.
  uint32_t Modifiers() const;
  // Commits the plain runs of the characters and sends the rest as keysyms (all of them
  // while Ctrl, Alt or a Windows key is held, so the client sees the chord).
  void Type(const std::vector<char32_t>& characters);
  void Tap(uint32_t keysym);

  InputMethodV1* input_;
  std::set<BYTE> held_;               // modifiers, as the input method holds them
  std::map<BYTE, uint32_t> pressed_;  // other virtual keys sent pressed, with their keysyms
  char16_t pendingHighSurrogate_ = 0;
};
