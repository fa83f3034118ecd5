#pragma once
// The keymap the host hands its virtual keyboard: the keys of a US pc105 keyboard on their
// evdev keycodes (so modifiers, editing keys and plain letters look as a hardware keyboard's
// do), and any other keysym placed on a spare keycode when a key or character needs it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct KeyPlacement {
  uint32_t keycode = 0;  // xkb keycode (evdev code + 8); 0: nowhere
  bool shifted = false;  // on the second level
};

class KeymapBuilder {
 public:
  KeymapBuilder();

  // Where the keysym is now, or {0}.
  KeyPlacement Find(uint32_t keysym) const;
  // Where the keysym is, placing it on a spare keycode when the keymap has none (the
  // spares are used in turn once all are taken). Sets Changed().
  KeyPlacement Place(uint32_t keysym);
  // Whether the keymap changed since the last Text().
  bool Changed() const { return changed_; }
  // The keymap in the xkb text format; clears Changed().
  std::string Text();

 private:
  struct Key {
    uint32_t lower = 0;
    uint32_t upper = 0;  // 0: one level
  };
  std::map<uint32_t, Key> keys_;  // keycode -> keysyms
  std::vector<uint32_t> spares_;
  size_t nextSpare_ = 0;
  bool changed_ = true;
};
