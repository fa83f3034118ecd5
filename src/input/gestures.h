#pragma once
// Stroke geometry: which modifier gestures a stroke makes and which key it selects. Pure
// functions of the stroke, the sensitivity and the gesture switches.
#include <cstdint>

struct GestureSwitches {
  bool shift = true;
  bool alt = true;
  bool ctrl = true;
  bool back = true;
  bool space = true;
  bool enter = true;
};

// A stroke measured from the down point: dx > 0 when the stylus moved left, dy > 0 when it
// moved up.
struct Stroke {
  int32_t dx;
  int32_t dy;
};

enum class StrokeKey {
  kCancelled,       // too long: nothing is typed
  kSpace,           // right
  kBackspace,       // left
  kEnter,           // down
  kShiftAlternate,  // up
  kDownKey,         // none of these: the key under the start
};

// Diagonal right (up or down): AltGr. Diagonal left: Ctrl. Up: Shift.
bool IsAltGesture(Stroke stroke, int32_t sensitivity);
bool IsCtrlGesture(Stroke stroke, int32_t sensitivity);
bool IsShiftGesture(Stroke stroke, int32_t sensitivity);

// The key the stroke selects, by the first matching rule; a rule whose switch is off is
// skipped.
StrokeKey ClassifyStroke(Stroke stroke, int32_t sensitivity, const GestureSwitches& switches);
