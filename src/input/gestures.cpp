#include "input/gestures.h"

#include <cmath>
#include <cstdlib>

namespace {

// Range tests are done in 64 bits: 15 times a sensitivity read from the registry may not
// fit in 32.
struct Range {
  int64_t low;
  int64_t high;
  bool Holds(int64_t value) const { return low <= value && value <= high; }
};

// A sensitivity below one pixel would make a stroke of no length a gesture.
int64_t Effective(int32_t sensitivity) {
  return sensitivity < 1 ? 1 : sensitivity;
}

Range Forward(int32_t sensitivity) {
  int64_t s = Effective(sensitivity);
  return {s, 15 * s};
}

Range Backward(int32_t sensitivity) {
  int64_t s = Effective(sensitivity);
  return {-15 * s, -s};
}

// Degrees from the vertical; only asked for once the integer tests passed and dy != 0.
double AngleOf(Stroke stroke) {
  constexpr double kPi = 3.14159265358979323846;
  return std::atan(double(std::llabs(stroke.dx)) / double(std::llabs(stroke.dy))) * 180.0 / kPi;
}

bool IsDiagonal(Stroke stroke) {
  double angle = AngleOf(stroke);
  return angle > 22.5 && angle < 67.5;
}

bool IsHorizontal(Stroke stroke) {
  return stroke.dy == 0 || AngleOf(stroke) >= 67.5;
}

}  // namespace

bool IsAltGesture(Stroke stroke, int32_t sensitivity) {
  return Backward(sensitivity).Holds(stroke.dx) &&
         Forward(sensitivity).Holds(std::llabs(stroke.dy)) && IsDiagonal(stroke);
}

bool IsCtrlGesture(Stroke stroke, int32_t sensitivity) {
  return Forward(sensitivity).Holds(stroke.dx) &&
         Forward(sensitivity).Holds(std::llabs(stroke.dy)) && IsDiagonal(stroke);
}

bool IsShiftGesture(Stroke stroke, int32_t sensitivity) {
  return Forward(sensitivity).Holds(stroke.dy) && AngleOf(stroke) < 67.5;
}

StrokeKey ClassifyStroke(Stroke stroke, int32_t sensitivity, const GestureSwitches& switches) {
  int64_t limit = 15 * Effective(sensitivity);
  if (std::llabs(stroke.dx) > limit || std::llabs(stroke.dy) > limit) {
    return StrokeKey::kCancelled;
  }
  if (switches.space && Backward(sensitivity).Holds(stroke.dx) && IsHorizontal(stroke)) {
    return StrokeKey::kSpace;
  }
  if (switches.back && Forward(sensitivity).Holds(stroke.dx) && IsHorizontal(stroke)) {
    return StrokeKey::kBackspace;
  }
  if (switches.enter && Backward(sensitivity).Holds(stroke.dy) && AngleOf(stroke) <= 22.5) {
    return StrokeKey::kEnter;
  }
  if (switches.shift && IsShiftGesture(stroke, sensitivity)) {
    return StrokeKey::kShiftAlternate;
  }
  return StrokeKey::kDownKey;
}
