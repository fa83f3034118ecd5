// XTest delivery: virtual keys through their keysyms, characters through the keymap or a
// temporarily remapped spare keycode.
#include "host/xtest_sink.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>

#include "host/shift_level.h"
#include "host/vk_keysyms.h"
#include "host/xtest_requests.h"

namespace {
constexpr BYTE kCapsLockKey = 0x14;
}

std::unique_ptr<XTestSink> XTestSink::Open(std::string* error) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    *error = "cannot open the X display";
    return nullptr;
  }
  const int xtest = XTestOpcode(display);
  if (xtest == 0) {
    XCloseDisplay(display);
    *error = "the X server has no XTest extension";
    return nullptr;
  }
  // Our fake events must not be held back while another client grabs the server.
  XTestSetImpervious(display, xtest, true);
  return std::unique_ptr<XTestSink>(new XTestSink(display, xtest));
}

XTestSink::XTestSink(_XDisplay* display, int xtest) : display_(display), xtest_(xtest) {
  // The server tells us when the user's keyboard changes Lock or the group, or anyone the
  // keymap, so typing a character reads nothing from it.
  int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (XkbQueryExtension(display_, &opcode, &xkbEventBase_, &errorBase, &major, &minor)) {
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbMapNotifyMask | XkbNewKeyboardNotifyMask,
                    XkbMapNotifyMask | XkbNewKeyboardNotifyMask);
    XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbStateNotify, XkbAllStateComponentsMask,
                          XkbModifierLockMask | XkbGroupStateMask);
  } else {
    xkbEventBase_ = -1;
  }
  LoadKeymap();
  ReadServerState();
}

XTestSink::~XTestSink() {
  TakeServerChanges();  // a keymap another client loaded meanwhile keeps its keys
  for (auto& [vk, keycode] : pressed_)
    Fake(keycode, false);
  for (auto& [keycode, keysym] : remapped_) {
    std::vector<KeySym> none(size_t(symsPerKeycode_), NoSymbol);
    XChangeKeyboardMapping(display_, int(keycode), symsPerKeycode_, none.data(), 1);
  }
  XSync(display_, False);
  XCloseDisplay(display_);
}

void XTestSink::LoadKeymap() {
  XDisplayKeycodes(display_, &minKeycode_, &maxKeycode_);
  int count = maxKeycode_ - minKeycode_ + 1;
  KeySym* map = XGetKeyboardMapping(display_, KeyCode(minKeycode_), count, &symsPerKeycode_);
  keymap_.assign(map, map + size_t(count) * size_t(symsPerKeycode_));
  XFree(map);
  // A keycode of ours that a new keymap gave keys of its own is no longer ours to restore
  // (the server may report ours with fewer levels than we gave it).
  for (auto it = remapped_.begin(); it != remapped_.end();) {
    size_t base = size_t((int(it->first) - minKeycode_) * symsPerKeycode_);
    bool ours =
        int(it->first) >= minKeycode_ && int(it->first) <= maxKeycode_ &&
        std::all_of(keymap_.begin() + long(base), keymap_.begin() + long(base) + symsPerKeycode_,
                    [&](unsigned long sym) { return sym == it->second || sym == NoSymbol; });
    it = ours ? std::next(it) : remapped_.erase(it);
  }
  spares_.clear();
  for (int k = 0; k < count; ++k) {
    bool empty = true;
    for (int l = 0; l < symsPerKeycode_; ++l) {
      if (keymap_[size_t(k * symsPerKeycode_ + l)] != NoSymbol)
        empty = false;
    }
    unsigned keycode = unsigned(minKeycode_ + k);
    if (empty || remapped_.count(keycode) != 0)
      spares_.push_back(keycode);
  }
  shiftKeycode_ = Find(XK_Shift_L, 0).keycode;
  if (shiftKeycode_ == 0)
    shiftKeycode_ = Find(XK_Shift_R, 0).keycode;
}

void XTestSink::TakeServerChanges() {
  // Only what has already arrived: the server sends a change as it happens, long before
  // the stylus can tap the next key.
  while (XEventsQueued(display_, QueuedAfterReading) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    TakeEvent(event);
  }
  if (keymapStale_) {
    keymapStale_ = false;
    LoadKeymap();
  }
}

void XTestSink::TakeEvent(const XEvent& event) {
  if (event.type == MappingNotify) {
    XMappingEvent mapping = event.xmapping;
    if (mapping.request == MappingKeyboard &&
        ForeignMappingChange(unsigned(mapping.first_keycode), unsigned(mapping.count)))
      keymapStale_ = true;
    XRefreshKeyboardMapping(&mapping);
    return;
  }
  if (xkbEventBase_ < 0 || event.type != xkbEventBase_)
    return;
  const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
  switch (xkb.any.xkb_type) {
    case XkbStateNotify:
      lockOn_ = (xkb.state.locked_mods & LockMask) != 0;
      group_ = xkb.state.group;
      break;
    case XkbMapNotify:
      if ((xkb.map.changed & XkbKeySymsMask) != 0 &&
          ForeignMappingChange(xkb.map.first_key_sym, xkb.map.num_key_syms))
        keymapStale_ = true;
      break;
    case XkbNewKeyboardNotify:
      keymapStale_ = true;
      break;
  }
}

bool XTestSink::ForeignMappingChange(unsigned first, unsigned count) const {
  for (unsigned k = first; k < first + count; ++k) {
    if (remapped_.count(k) == 0)
      return true;
  }
  return false;
}

void XTestSink::SettleOwnLockChanges() {
  if (!ownLockChanged_)
    return;
  ownLockChanged_ = false;
  XSync(display_, False);
  TakeServerChanges();
}

XTestSink::Placement XTestSink::Find(unsigned long keysym, int group) const {
  // Levels 0 and 1 (plain and with Shift) only: the other levels need modifiers whose
  // meaning differs between keymaps. The core keymap holds the first two groups in its
  // first four columns; a character for a later group goes on a spare keycode.
  if (group > 1)
    return Placement{};
  int first = group * 2;
  int levels = symsPerKeycode_ - first < 2 ? symsPerKeycode_ - first : 2;
  for (int level = 0; level < levels; ++level) {
    for (int k = 0; k <= maxKeycode_ - minKeycode_; ++k) {
      unsigned long sym = keymap_[size_t(k * symsPerKeycode_ + first + level)];
      // A key with one keysym for a letter types its upper case with Shift.
      if (sym == keysym)
        return Placement{unsigned(minKeycode_ + k), level == 1};
    }
  }
  return Placement{};
}

XTestSink::Placement XTestSink::Place(unsigned long keysym, int group) {
  Placement p = Find(keysym, group);
  if (p.keycode != 0 || spares_.empty())
    return p;
  // Spare keycodes are used in turn, so a client still reading the previous mapping change
  // never sees a keycode change twice under its feet.
  unsigned keycode = spares_[nextSpare_++ % spares_.size()];
  std::vector<KeySym> syms(size_t(symsPerKeycode_), static_cast<KeySym>(keysym));
  XChangeKeyboardMapping(display_, int(keycode), symsPerKeycode_, syms.data(), 1);
  mappingChanged_ = true;
  remapped_[keycode] = keysym;
  size_t base = size_t((int(keycode) - minKeycode_) * symsPerKeycode_);
  for (int l = 0; l < symsPerKeycode_; ++l)
    keymap_[base + size_t(l)] = keysym;
  return Placement{keycode, false};
}

void XTestSink::SettleMapping() {
  if (!mappingChanged_)
    return;
  mappingChanged_ = false;
  XSync(display_, False);
  // Clients read the new mapping when they handle its notification, just before the key;
  // a moment's pause lets slow ones fetch it before the key arrives.
  usleep(kMappingSettleUs);
}

void XTestSink::Fake(unsigned keycode, bool down) {
  XTestFakeKey(display_, xtest_, keycode, down);
}

void XTestSink::ReadServerState() {
  XkbStateRec state{};
  if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success) {
    lockOn_ = false;
    group_ = 0;
    return;
  }
  lockOn_ = (state.locked_mods & LockMask) != 0;
  group_ = state.group;
}

void XTestSink::SetServerLock(bool on) {
  XkbLockModifiers(display_, XkbUseCoreKbd, LockMask, on ? LockMask : 0);
}

void XTestSink::PressPendingModifiers() {
  for (auto& [vk, keycode] : pendingModifiers_) {
    Fake(keycode, true);
    pressed_[vk] = keycode;
  }
  pendingModifiers_.clear();
}

void XTestSink::Tap(const Placement& p) {
  // A character arrives exactly as the input method gives it: the server's Lock (set by a
  // hardware Caps Lock) would turn a Shift level back into lower case or upper-case a
  // remapped letter, so it is off for the key and restored after it.
  bool lock = lockOn_;
  if (lock)
    SetServerLock(false);
  TapAtShiftLevel(p.keycode, p.shifted, shiftKeycode_, pressed_,
                  [this](unsigned keycode, bool down) {
                    if (keycode != 0)
                      Fake(keycode, down);
                  });
  if (lock) {
    SetServerLock(true);
    ownLockChanged_ = true;
  }
}

void XTestSink::TypeCharacter(char32_t ch) {
  unsigned long keysym = KeysymForCharacter(ch);
  if (keysym == 0)
    return;
  Placement p = Place(keysym, group_);
  SettleMapping();
  if (p.keycode != 0)
    Tap(p);
}

void XTestSink::VirtualKey(BYTE vk, bool down) {
  // The panel's Caps key is the input method's own: it already sends capitals, so the
  // server's Caps Lock is left as the user's keyboard set it.
  if (vk == kCapsLockKey)
    return;
  if (!down) {
    auto pending = std::find_if(pendingModifiers_.begin(), pendingModifiers_.end(),
                                [vk](const auto& m) { return m.first == vk; });
    if (pending != pendingModifiers_.end()) {
      pendingModifiers_.erase(pending);  // latched and unlatched with no key between
      return;
    }
    auto held = pressed_.find(vk);
    if (held == pressed_.end())
      return;  // never pressed by us
    Fake(held->second, false);
    pressed_.erase(held);
    XTestFlush(display_);
    return;
  }
  unsigned long keysym = KeysymForVirtualKey(vk);
  if (keysym == 0)
    return;
  TakeServerChanges();
  // Keys (shortcuts among them) go by their keycode in the first group, as a hardware
  // keyboard's do.
  Placement p = Place(keysym, 0);
  SettleMapping();
  if (p.keycode == 0)
    return;
  if (IsModifierKey(vk)) {
    bool known =
        pressed_.count(vk) != 0 || std::any_of(pendingModifiers_.begin(), pendingModifiers_.end(),
                                               [vk](const auto& m) { return m.first == vk; });
    if (!known)
      pendingModifiers_.emplace_back(vk, p.keycode);
    return;
  }
  PressPendingModifiers();
  Fake(p.keycode, true);
  pressed_[vk] = p.keycode;
  XTestFlush(display_);
}

void XTestSink::Character(UINT vk, UINT keyFlags, char16_t ch) {
  if ((keyFlags & kKeyStateDown) == 0)
    return;  // the press typed it already
  if (ch == 0) {
    // A key event without a character (AltGr with Left or Right): the key as a tap.
    VirtualKey(BYTE(vk), true);
    VirtualKey(BYTE(vk), false);
    return;
  }
  TakeServerChanges();
  // The key's mapping is settled before the modifiers go down: a client reading a new
  // mapping while a modifier is held may miss the key.
  unsigned long keysym = KeysymForCharacter(ch);
  if (keysym != 0) {
    Place(keysym, group_);
    SettleMapping();
  }
  PressPendingModifiers();
  TypeCharacter(ch);
  XTestFlush(display_);
  SettleOwnLockChanges();
}

void XTestSink::Text(const std::u16string& text) {
  std::vector<char32_t> characters;
  for (char16_t unit : text) {
    if (unit >= 0xD800 && unit < 0xDC00) {
      pendingHighSurrogate_ = unit;
      continue;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
      if (pendingHighSurrogate_ != 0) {
        characters.push_back(0x10000 + ((char32_t(pendingHighSurrogate_) - 0xD800) << 10) +
                             (char32_t(unit) - 0xDC00));
      }
      pendingHighSurrogate_ = 0;
      continue;
    }
    pendingHighSurrogate_ = 0;
    characters.push_back(unit);
  }
  // Every keycode the text needs is mapped before its first key, so clients see one burst
  // of mapping changes and then only keys.
  TakeServerChanges();
  for (char32_t ch : characters) {
    unsigned long keysym = KeysymForCharacter(ch);
    if (keysym != 0)
      Place(keysym, group_);
  }
  SettleMapping();
  for (char32_t ch : characters)
    TypeCharacter(ch);
  XTestFlush(display_);
  SettleOwnLockChanges();
}

bool XTestSink::SecureAttention() {
  TakeServerChanges();
  const unsigned long chord[] = {XK_Control_L, XK_Alt_L, XK_Delete};
  unsigned keycodes[3];
  for (int i = 0; i < 3; ++i) {
    keycodes[i] = Find(chord[i], 0).keycode;
    if (keycodes[i] == 0)
      return false;
  }
  for (unsigned k : keycodes)
    Fake(k, true);
  for (int i = 2; i >= 0; --i)
    Fake(keycodes[i], false);
  XTestFlush(display_);
  return true;
}
