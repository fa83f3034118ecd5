#pragma once
// Typing a character at the Shift level its key needs, whatever Shift keys the input method
// holds down at that moment: shared by the delivery sinks that press keys on a display server.
#include <cstdint>
#include <map>

#include "host/vk_keysyms.h"

// `held` maps the virtual keys the sink holds down on the server to their keycodes; `key`
// presses (true) or releases (false) one keycode. Shift goes down around the key when its level
// needs Shift and none is held; held Shift keys come up around it when its level has none.
template <typename Keycode, typename KeyFn>
void TapAtShiftLevel(Keycode keycode, bool shifted, Keycode shiftKey,
                     const std::map<uint8_t, Keycode>& held, KeyFn key) {
  bool shiftHeld = false;
  for (const auto& [vk, code] : held)
    shiftHeld = shiftHeld || IsShiftKey(vk);
  auto heldShifts = [&](bool down) {
    for (const auto& [vk, code] : held) {
      if (IsShiftKey(vk))
        key(code, down);
    }
  };
  if (shifted && !shiftHeld)
    key(shiftKey, true);
  if (!shifted && shiftHeld)
    heldShifts(false);
  key(keycode, true);
  key(keycode, false);
  if (shifted && !shiftHeld)
    key(shiftKey, false);
  if (!shifted && shiftHeld)
    heldShifts(true);
}
