#include "input/key_latch.h"

#include "keyboard/keyboard.h"

namespace {

struct LatchRow {
  Latch state;
  LatchEvent event;
  Latch oneShot;      // next state of a modifier, Fn or any ordinary key
  Latch untilTapped;  // next state of Caps or a sticky key
};

using enum Latch;
using enum LatchEvent;

// clang-format off
constexpr LatchRow kLatchRows[] = {
    // state    event            one-shot   until tapped
    {kReleased, kTapOnItself,    kLatched,  kLatched},
    {kLatched,  kTapOnItself,    kReleased, kReleased},
    {kLatched,  kOtherKeyTapped, kReleased, kLatched},
    {kReleased, kOtherKeyTapped, kReleased, kReleased},
    {kReleased, kPress,          kLatched,  kLatched},
    {kLatched,  kPress,          kLatched,  kLatched},   // auto-repeat: still down
    {kLatched,  kRelease,        kReleased, kReleased},
    {kReleased, kRelease,        kReleased, kReleased},  // a release changes nothing
};
// clang-format on

}  // namespace

Latch NextLatch(Latch state, LatchEvent event, LatchHold hold) {
  for (const LatchRow& row : kLatchRows) {
    if (row.state == state && row.event == event)
      return hold == LatchHold::kOneShot ? row.oneShot : row.untilTapped;
  }
  return state;
}

Latch LatchOf(const KeyInfo& key) {
  return (key.state & KEY_LATCHED) != 0 ? kLatched : kReleased;
}

void SetLatch(KeyInfo& key, Latch latch) {
  if (latch == kLatched) {
    key.state |= KEY_LATCHED;
  } else {
    key.state &= uint16_t(~KEY_LATCHED);
  }
}

LatchHold HoldOf(const KeyInfo& key) {
  bool sticky = (key.normalFlags & CHAR_STICKY) != 0;
  return key.kind == KeyKind::kLock || sticky ? LatchHold::kUntilTapped : LatchHold::kOneShot;
}
