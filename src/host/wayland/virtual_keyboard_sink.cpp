// The virtual keyboard sink.
#include "host/wayland/virtual_keyboard_sink.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "host/shift_level.h"
#include "host/vk_keysyms.h"
#include "host/wayland/input_method.h"
#include "host/wayland/typed_text.h"
#include "host/wayland/wayland_connection.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace {

// Types through a virtual keyboard whose keymap it builds itself. Text goes as a committed string
// when the input method is active and the characters allow it, and as key presses otherwise. For
// keys, builder_ gives a keysym its keycode, SendKeymap uploads the map when it has changed, and
// Key sends the event with the modifier state. Modifiers wait in heldModifiers_ until another key
// needs them; onServer_ and pressed_ remember which keycodes to release.
constexpr uint32_t kEvdevOffset = 8;
constexpr BYTE kVkCapital = 0x14;

// The monotonic clock in milliseconds, cut to the protocol's 32 bits: 12 s and 345678901 ns give
// 12345. The value wraps after about 49.7 days.
uint32_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint32_t(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The keysym of a modifier virtual key on its own side (the generic ones on the left).
uint32_t ModifierKeysym(BYTE vk) {
  return uint32_t(KeysymForVirtualKey(vk));
}

}  // namespace

std::unique_ptr<VirtualKeyboardSink> VirtualKeyboardSink::Open(WaylandConnection* connection,
                                                               InputMethod* textInput,
                                                               std::string* error) {
  const WaylandGlobals& g = connection->Globals();
  if (g.virtualKeyboard == nullptr || g.seat == nullptr) {
    *error = "the Wayland compositor offers no zwp_virtual_keyboard_v1 to type with";
    return nullptr;
  }
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (context == nullptr) {
    *error = "cannot start xkbcommon";
    return nullptr;
  }
  zwp_virtual_keyboard_v1* keyboard =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.virtualKeyboard, g.seat);
  // From here the sink owns the keyboard and the context, so each failure below frees both through
  // its destructor.
  std::unique_ptr<VirtualKeyboardSink> sink(new VirtualKeyboardSink(connection, keyboard, context));
  sink->textInput_ = textInput;
  if (!sink->SendKeymap()) {
    *error = "cannot build the virtual keyboard's keymap (is xkb-data installed?)";
    return nullptr;
  }
  if (!connection->Roundtrip()) {
    *error = "the Wayland compositor refused the virtual keyboard";
    return nullptr;
  }
  return sink;
}

VirtualKeyboardSink::VirtualKeyboardSink(WaylandConnection* connection,
                                         zwp_virtual_keyboard_v1* keyboard, xkb_context* context)
    : connection_(connection), keyboard_(keyboard), context_(context) {}

VirtualKeyboardSink::~VirtualKeyboardSink() {
  if (keymap_ != nullptr) {
    // Key erases from down_, so the loop walks a copy. Releasing the keys here keeps them from
    // staying pressed for the client.
    std::set<uint32_t> down = down_;
    for (uint32_t keycode : down)
      Key(keycode, false);
  }
  zwp_virtual_keyboard_v1_destroy(keyboard_);
  connection_->Flush();
  if (state_ != nullptr)
    xkb_state_unref(state_);
  if (keymap_ != nullptr)
    xkb_keymap_unref(keymap_);
  xkb_context_unref(context_);
}

// Compiles builder_'s text, passes the result to the compositor in a memory file and rebuilds the
// local state from it. On failure the previous keymap_ and state_ stay in use.
bool VirtualKeyboardSink::SendKeymap() {
  std::string source = builder_.Text();
  xkb_keymap* keymap = xkb_keymap_new_from_string(
      context_, source.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr)
    return false;
  // The compositor gets the keymap whole, with nothing left to look up in its own files.
  char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  if (text == nullptr) {
    xkb_keymap_unref(keymap);
    return false;
  }
  size_t size = std::strlen(text) + 1;
  int fd = memfd_create("tavorn-keymap", MFD_CLOEXEC);
  // A short write counts as failure, since the compositor is told the full size.
  bool written = fd >= 0 && write(fd, text, size) == ssize_t(size);
  std::free(text);
  if (!written) {
    if (fd >= 0)
      close(fd);
    xkb_keymap_unref(keymap);
    return false;
  }
  zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, uint32_t(size));
  // libwayland duplicates the descriptor when it queues the request, so ours can be closed at
  // once.
  close(fd);
  if (state_ != nullptr)
    xkb_state_unref(state_);
  if (keymap_ != nullptr)
    xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  state_ = xkb_state_new(keymap_);
  // A new state starts with nothing pressed, so the keys still down are pressed again in it;
  // without this a held Shift would vanish from the next modifiers event.
  for (uint32_t keycode : down_)
    xkb_state_update_key(state_, keycode, XKB_KEY_DOWN);
  return true;
}

// Key events go out through here, which keeps down_, state_ and the compositor in step. XKB
// keycodes are the evdev ones plus 8, and the protocol wants the evdev ones: keycode 38 is sent as
// 30. SendKeymap must have succeeded once before, as state_ is used unchecked.
void VirtualKeyboardSink::Key(uint32_t keycode, bool down) {
  if (down)
    down_.insert(keycode);
  else
    down_.erase(keycode);
  zwp_virtual_keyboard_v1_key(
      keyboard_, NowMs(), keycode - kEvdevOffset,
      down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  // The modifier state as a hardware keyboard's would be after this key.
  xkb_state_update_key(state_, keycode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
  zwp_virtual_keyboard_v1_modifiers(keyboard_,
                                    xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                                    xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                                    xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                                    xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
}

// Presses the modifiers held back so far, each once: those in onServer_ are already down.
void VirtualKeyboardSink::PressHeldModifiers() {
  for (BYTE vk : heldModifiers_) {
    if (onServer_.count(vk) != 0)
      continue;
    KeyPlacement p = builder_.Find(ModifierKeysym(vk));
    if (p.keycode == 0)
      continue;
    Key(p.keycode, true);
    onServer_[vk] = p.keycode;
  }
}

void VirtualKeyboardSink::VirtualKey(BYTE vk, bool down) {
  if (vk == kVkCapital)
    return;  // the input method types capitals itself; the compositor's Lock stays as it is
  if (IsModifierKey(vk)) {
    // Held back until the next key that is not a modifier.
    if (down) {
      heldModifiers_.insert(vk);
      return;
    }
    // A modifier released before any other key was never sent, so there may be nothing to release.
    heldModifiers_.erase(vk);
    auto on = onServer_.find(vk);
    if (on != onServer_.end()) {
      Key(on->second, false);
      onServer_.erase(on);
    }
    connection_->Flush();
    return;
  }
  if (!down) {
    // The release uses the keycode stored at the press rather than asking builder_ again.
    auto held = pressed_.find(vk);
    if (held == pressed_.end())
      return;  // never pressed by us
    Key(held->second, false);
    pressed_.erase(held);
    connection_->Flush();
    return;
  }
  KeyPlacement p = builder_.Place(uint32_t(KeysymForVirtualKey(vk)));
  if (p.keycode == 0)
    return;
  // The keymap must reach the compositor before a key that only the new one defines.
  if (builder_.Changed())
    SendKeymap();
  PressHeldModifiers();
  Key(p.keycode, true);
  pressed_[vk] = p.keycode;
  connection_->Flush();
}

void VirtualKeyboardSink::Character(UINT vk, UINT keyFlags, char16_t ch) {
  if ((keyFlags & kKeyStateDown) == 0)
    return;  // the press typed it already
  if (ch == 0) {
    VirtualKey(BYTE(vk), true);
    VirtualKey(BYTE(vk), false);
    return;
  }
  // A high surrogate alone yields no characters and waits in pendingHighSurrogate_ for the next
  // call.
  std::vector<char32_t> characters = CodePoints(std::u16string(1, ch), &pendingHighSurrogate_);
  if (CommitPlain(characters))
    return;
  for (char32_t c : characters)
    TypeCharacter(c);
  connection_->Flush();
}

void VirtualKeyboardSink::Text(const std::u16string& text) {
  std::vector<char32_t> characters = CodePoints(text, &pendingHighSurrogate_);
  if (CommitPlain(characters))
    return;
  // Every keycode the text needs is in the keymap before its first key.
  for (char32_t ch : characters)
    builder_.Place(uint32_t(KeysymForCharacter(ch)));
  if (builder_.Changed())
    SendKeymap();
  for (char32_t ch : characters)
    TypeCharacter(ch);
  connection_->Flush();
}

// All or nothing: in a text of the letter a and a line feed, 0x0A fails Plain, so false is
// returned before anything is committed and the caller types both as keys. A held Shift does not
// prevent a commit.
bool VirtualKeyboardSink::CommitPlain(const std::vector<char32_t>& characters) {
  if (textInput_ == nullptr || !textInput_->Active() || characters.empty())
    return false;
  for (BYTE vk : heldModifiers_) {
    if (!IsShiftKey(vk))
      return false;  // a chord: the client must see the key
  }
  std::string utf8;
  for (char32_t ch : characters) {
    if (!Plain(ch))
      return false;
    AppendUtf8(ch, &utf8);
  }
  return textInput_->CommitString(utf8);
}

void VirtualKeyboardSink::TypeCharacter(char32_t ch) {
  uint32_t keysym = uint32_t(KeysymForCharacter(ch));
  if (keysym == 0)
    return;
  KeyPlacement p = builder_.Place(keysym);
  if (builder_.Changed())
    SendKeymap();
  if (p.keycode == 0)
    return;
  PressHeldModifiers();
  TapPlaced(p);
}

// The key events that TapAtShiftLevel asks for come back through Key, so down_ and the modifier
// state follow them.
void VirtualKeyboardSink::TapPlaced(const KeyPlacement& p) {
  TapAtShiftLevel(p.keycode, p.shifted, builder_.Find(XKB_KEY_Shift_L).keycode, onServer_,
                  [this](uint32_t keycode, bool down) { Key(keycode, down); });
}

// Looks up all three keys before pressing one, so a missing key returns false with nothing sent.
// They are released in reverse order, Delete first.
bool VirtualKeyboardSink::SecureAttention() {
  const uint32_t chord[] = {XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_Delete};
  uint32_t keycodes[3];
  for (int i = 0; i < 3; ++i) {
    keycodes[i] = builder_.Find(chord[i]).keycode;
    if (keycodes[i] == 0)
      return false;
  }
  for (uint32_t k : keycodes)
    Key(k, true);
  for (int i = 2; i >= 0; --i)
    Key(keycodes[i], false);
  connection_->Flush();
  return true;
}
