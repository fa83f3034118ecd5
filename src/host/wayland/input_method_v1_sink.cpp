// Typing through the context of the active text input.
#include "host/wayland/input_method_v1_sink.h"

#include <xkbcommon/xkbcommon.h>

#include "host/vk_keysyms.h"
#include "host/wayland/input_method_v1.h"
#include "host/wayland/typed_text.h"

namespace {

constexpr BYTE kVkCapital = 0x14;

uint32_t ModifierBit(BYTE vk) {
  switch (vk) {
    case 0x10:
    case 0xA0:
    case 0xA1:
      return InputMethodV1::kShift;
    case 0x11:
    case 0xA2:
    case 0xA3:
      return InputMethodV1::kControl;
    case 0x12:
    case 0xA4:
    case 0xA5:
      return InputMethodV1::kAlt;
    case 0x5B:
    case 0x5C:
      return InputMethodV1::kLogo;
    default:
      return 0;
  }
}

}  // namespace

InputMethodV1Sink::~InputMethodV1Sink() {
  for (const auto& [vk, keysym] : pressed_)
    input_->Keysym(keysym, false, Modifiers());
}

uint32_t InputMethodV1Sink::Modifiers() const {
  uint32_t bits = 0;
  for (BYTE vk : held_)
    bits |= ModifierBit(vk);
  return bits;
}

void InputMethodV1Sink::VirtualKey(BYTE vk, bool down) {
  if (vk == kVkCapital)
    return;  // the input method types capitals itself
  if (IsModifierKey(vk)) {
    // Modifiers travel with the keys they change, so none is ever left down.
    if (down)
      held_.insert(vk);
    else
      held_.erase(vk);
    return;
  }
  if (!down) {
    auto it = pressed_.find(vk);
    if (it == pressed_.end())
      return;  // never pressed by us
    input_->Keysym(it->second, false, Modifiers());
    pressed_.erase(it);
    return;
  }
  uint32_t keysym = uint32_t(KeysymForVirtualKey(vk));
  if (keysym != 0 && input_->Keysym(keysym, true, Modifiers()))
    pressed_[vk] = keysym;
}

void InputMethodV1Sink::Character(UINT vk, UINT keyFlags, char16_t ch) {
  if ((keyFlags & kKeyStateDown) == 0)
    return;  // the press typed it already
  if (ch == 0) {
    VirtualKey(BYTE(vk), true);
    VirtualKey(BYTE(vk), false);
    return;
  }
  Type(CodePoints(std::u16string(1, ch), &pendingHighSurrogate_));
}

void InputMethodV1Sink::Text(const std::u16string& text) {
  Type(CodePoints(text, &pendingHighSurrogate_));
}

void InputMethodV1Sink::Type(const std::vector<char32_t>& characters) {
  const bool chord = (Modifiers() & ~InputMethodV1::kShift) != 0;
  std::string run;  // plain text not yet committed
  for (char32_t ch : characters) {
    uint32_t keysym = uint32_t(KeysymForCharacter(ch));
    // The 8-bit codes 0x80-0x9F stand for the characters their keysyms type.
    char32_t typed = Plain(ch) ? ch : char32_t(xkb_keysym_to_utf32(keysym));
    if (!chord && typed != 0 && Plain(typed)) {
      AppendUtf8(typed, &run);
      continue;
    }
    if (!run.empty())
      input_->CommitString(run);
    run.clear();
    if (keysym != 0)
      Tap(keysym);
  }
  if (!run.empty())
    input_->CommitString(run);
}

void InputMethodV1Sink::Tap(uint32_t keysym) {
  if (input_->Keysym(keysym, true, Modifiers()))
    input_->Keysym(keysym, false, Modifiers());
}
