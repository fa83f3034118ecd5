#pragma once
// The latch of a key as a state machine: state, event, next state. Modifiers latch for one
// key; Caps and sticky keys stay latched until tapped again; any key is latched between
// its logical press and release.
#include <cstdint>
#include <iterator>

#include "keyboard/keyboard.h"

enum class Latch : uint8_t { kReleased, kLatched };

enum class LatchEvent : uint8_t {
  kPress,           // a logical press of the key (also each auto-repeat)
  kRelease,         // a logical release of the key
  kTapOnItself,     // a tap on the modifier, Caps or Fn key itself
  kOtherKeyTapped,  // an ordinary, layout or language key or an Fn action was handled
};

// How long a latch lasts: one-shot, or until the key itself is tapped (Caps and keys whose
// character is sticky).
enum class LatchHold : uint8_t { kOneShot, kUntilTapped };

namespace key_latch_detail {

struct LatchRow {
  Latch state;
  LatchEvent event;
  Latch oneShot;      // next state of a modifier, Fn or any ordinary key
  Latch untilTapped;  // next state of Caps or a sticky key
};

using enum Latch;
using enum LatchEvent;

// Ordered by event, then state, so that a row is found by its index.
// clang-format off
constexpr LatchRow kLatchRows[] = {
    // state    event            one-shot   until tapped
    {kReleased, kPress,          kLatched,  kLatched},
    {kLatched,  kPress,          kLatched,  kLatched},   // auto-repeat: still down
    {kReleased, kRelease,        kReleased, kReleased},  // a release changes nothing
    {kLatched,  kRelease,        kReleased, kReleased},
    {kReleased, kTapOnItself,    kLatched,  kLatched},
    {kLatched,  kTapOnItself,    kReleased, kReleased},
    {kReleased, kOtherKeyTapped, kReleased, kReleased},
    {kLatched,  kOtherKeyTapped, kReleased, kLatched},
};
// clang-format on

constexpr int RowIndex(Latch state, LatchEvent event) {
  return int(event) * 2 + int(state);
}

constexpr bool RowsInIndexOrder() {
  for (int i = 0; i < int(std::size(kLatchRows)); ++i) {
    if (RowIndex(kLatchRows[i].state, kLatchRows[i].event) != i)
      return false;
  }
  return true;
}
static_assert(std::size(kLatchRows) == 8 && RowsInIndexOrder());

}  // namespace key_latch_detail

inline Latch NextLatch(Latch state, LatchEvent event, LatchHold hold) {
  const key_latch_detail::LatchRow& row =
      key_latch_detail::kLatchRows[key_latch_detail::RowIndex(state, event)];
  return hold == LatchHold::kOneShot ? row.oneShot : row.untilTapped;
}

inline Latch LatchOf(const KeyInfo& key) {
  return (key.state & KEY_LATCHED) != 0 ? Latch::kLatched : Latch::kReleased;
}

inline void SetLatch(KeyInfo& key, Latch latch) {
  if (latch == Latch::kLatched) {
    key.state |= KEY_LATCHED;
  } else {
    key.state &= uint16_t(~KEY_LATCHED);
  }
}

inline LatchHold HoldOf(const KeyInfo& key) {
  bool sticky = (key.normalFlags & CHAR_STICKY) != 0;
  return key.kind == KeyKind::kLock || sticky ? LatchHold::kUntilTapped : LatchHold::kOneShot;
}
