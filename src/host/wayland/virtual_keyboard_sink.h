#pragma once
// Delivery into the focused Wayland client through a zwp_virtual_keyboard_v1 with a keymap
// the host generates: virtual keys on their usual keycodes, characters through the keymap
// (with Shift where their level needs it) or a spare keycode the keymap gains before the
// first key that needs it.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/delivery_sink.h"
#include "host/wayland/keymap_builder.h"

class InputMethod;
class WaylandConnection;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct zwp_virtual_keyboard_v1;

class VirtualKeyboardSink final : public DeliverySink {
 public:
  // nullptr with *error when the compositor gives no virtual keyboard. With `textInput`
  // (may be nullptr), plain text goes into an active text input as committed strings.
  static std::unique_ptr<VirtualKeyboardSink> Open(WaylandConnection* connection,
                                                   InputMethod* textInput, std::string* error);
  ~VirtualKeyboardSink() override;

  void VirtualKey(BYTE vk, bool down) override;
  void Character(UINT vk, UINT keyFlags, char16_t ch) override;
  void Text(const std::u16string& text) override;
  bool SecureAttention() override;

 private:
  VirtualKeyboardSink(WaylandConnection* connection, zwp_virtual_keyboard_v1* keyboard,
                      xkb_context* context);
  bool SendKeymap();
  void Key(uint32_t keycode, bool down);
  void PressHeldModifiers();
  void TypeCharacter(char32_t ch);
  void TapPlaced(const KeyPlacement& p);
  // Commits the characters as text when a text input is active and they are plain
  // (no control characters, no Ctrl, Alt or Windows key held); false otherwise.
  bool CommitPlain(const std::vector<char32_t>& characters);

  WaylandConnection* connection_;
  InputMethod* textInput_ = nullptr;
  zwp_virtual_keyboard_v1* keyboard_;
  xkb_context* context_;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  KeymapBuilder builder_;
  std::set<BYTE> heldModifiers_;       // as the input method holds them
  std::map<BYTE, uint32_t> onServer_;  // modifiers down on the compositor
  std::map<BYTE, uint32_t> pressed_;   // other virtual keys down on the compositor
  std::set<uint32_t> down_;            // every keycode down, for the state and clean-up
  char16_t pendingHighSurrogate_ = 0;
};
