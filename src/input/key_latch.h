#pragma once
// The latch of a key as a state machine: state, event, next state. Modifiers latch for one
// key; Caps and sticky keys stay latched until tapped again; any key is latched between
// its logical press and release.
#include <cstdint>

struct KeyInfo;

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

Latch NextLatch(Latch state, LatchEvent event, LatchHold hold);

Latch LatchOf(const KeyInfo& key);
void SetLatch(KeyInfo& key, Latch latch);
LatchHold HoldOf(const KeyInfo& key);
