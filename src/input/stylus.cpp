/*
 * Follows one stroke from stylus-down through moves and timer ticks to the lift, with all its
 * state in Stylus. Stylus-down records the key and starts the timer and the capture. Moves latch
 * modifiers by gesture and choose the tracked key, while ticks repeat that key or run its long
 * press. The lift stops the timer and hands the tracked key to DispatchKeyRelease, unless a long
 * press has already used up the stroke.
 */
#include "input/stylus.h"

#include "input/engine_state.h"
#include "input/fn_actions.h"
#include "input/gestures.h"
#include "input/key_delivery.h"
#include "input/key_press.h"
#include "keyboard/keyboard.h"
#include "platform/desktop/beep.h"
#include "platform/system/clock.h"
#include "settings/debug_log.h"
#include "settings/globals.h"

StylusState Stylus;

namespace {

// Unsigned 32-bit difference: survives the tick counter's wrap.
DWORD MsSince(DWORD then) {
  return GetTickCount() - then;
}

GestureSwitches CurrentSwitches() {
  GestureSwitches switches;
  switches.shift = Globals.GestShift != 0;
  switches.alt = Globals.GestAlt != 0;
  switches.ctrl = Globals.GestCtrl != 0;
  switches.back = Globals.GestBack != 0;
  switches.space = Globals.GestSpace != 0;
  switches.enter = Globals.GestEnter != 0;
  return switches;
}

// A gesture holding latches its modifier (once); a gesture not holding releases it, which
// does nothing unless this stroke latched it.
void FollowGesture(CKeyboard& keyboard, uint16_t modifier, bool holds) {
  if (holds) {
    if (!keyboard.IsKeyLatched(modifier)) {
      SetKeyPress(modifier, true, false);
    }
  } else {
    // SetKeyPress shows the key released, then returns without a host event if it was not latched.
    SetKeyPress(modifier, false, false);
  }
}

// Only modifiers that were off at stylus-down follow the stroke. If Shift was already latched by a
// tap, a move that is no Shift gesture must not release it, so its bit in modifiersAtDown skips
// the whole step.
void FollowModifierGestures(CKeyboard& keyboard, Stroke stroke, const GestureSwitches& switches) {
  int32_t sensitivity = Globals.GestSensitivity;
  uint32_t atDown = keyboard.modifiersAtDown;
  if (switches.alt && (atDown & MODIFIER_ALTGR) == 0) {
    FollowGesture(keyboard, ID_ALTGR, IsAltGesture(stroke, sensitivity));
    InvalidateKey(Stylus.downKey);
  }
  if (switches.ctrl && (atDown & MODIFIER_CTRL_GESTURE_BIT) == 0) {
    FollowGesture(keyboard, VK_CONTROL, IsCtrlGesture(stroke, sensitivity));
  }
  if (switches.shift && (atDown & MODIFIER_SHIFT_GESTURE_BIT) == 0) {
    FollowGesture(keyboard, VK_SHIFT, IsShiftGesture(stroke, sensitivity));
    InvalidateKey(Stylus.downKey);
  }
}

// Turns the classified stroke into a key id; 0 means that lifting the stylus types nothing.
uint16_t SelectedKey(CKeyboard& keyboard, StrokeKey choice) {
  switch (choice) {
    case StrokeKey::kCancelled:
      return 0;
    case StrokeKey::kSpace:
      return VK_SPACE;
    case StrokeKey::kBackspace:
      return VK_BACK;
    case StrokeKey::kEnter:
      return VK_RETURN;
    case StrokeKey::kShiftAlternate:
      return keyboard.GetShiftAlternate(Stylus.downKey).id;
    case StrokeKey::kDownKey:
      break;
  }
  return Stylus.downKey;
}

// Held, these keys wait for a long press instead of repeating.
bool IsLongPressKey(const KeyInfo& key) {
  switch (key.kind) {
    case KeyKind::kModifier:
    case KeyKind::kLock:
    case KeyKind::kFn:
    case KeyKind::kLanguage:
      return true;
    case KeyKind::kOrdinary:
    case KeyKind::kLayoutSwitch:
    case KeyKind::kCtrlChord:
    case KeyKind::kCustomText:
    case KeyKind::kTextPage:
      break;
  }
  return (key.normalFlags & (CHAR_NO_REPEAT | CHAR_STICKY)) != 0;
}

void AutoRepeat(CKeyboard& keyboard, const KeyInfo& key) {
  // A layout key's code names no key of the application: repeating it would send presses of
  // whatever that code means there, with no release.
  if (keyboard.IsKeyLatched(ID_FN) || MsSince(Stylus.lastKeyChange) <= GESTURE_WINDOW_MS ||
      key.kind == KeyKind::kCustomText || key.kind == KeyKind::kLayoutSwitch) {
    return;
  }
  // Sends presses only. lastKeyChange is not restarted here, so once the key has rested for more
  // than 1000 ms each further 100 ms tick repeats it.
  SetKeyPress(Stylus.trackedKey, true, Globals.KeyRepeatSound == 0);
}

// The long press consumes the stroke: beep, show the key released, release the latches.
void ConsumeStroke() {
  // Restarting the clock makes a key that stays down wait a full period again; otherwise the next
  // tick would toggle the mode back.
  Stylus.lastKeyChange = GetTickCount();
  MessageBeep(0);
  // Makes OnLButtonUp return before dispatching, so the lift does not also count as a tap on the
  // key.
  Stylus.actionDone = true;
  SetKeyUp(Stylus.trackedKey);
  ReleaseLatchedKeys(Stylus.trackedKey);
}

// The language key toggles 8-bit mode, Caps forced upper case, Shift inverted Shift.
void LongPress(CKeyboard& keyboard, const KeyInfo& key) {
  switch (key.kind) {
    case KeyKind::kLanguage:
      if (MsSince(Stylus.lastKeyChange) > LANGUAGE_LONG_PRESS_MS) {
        ConsumeStroke();
        keyboard.ansiMode = keyboard.ansiMode != 0 ? 0 : 1;
      }
      break;
    case KeyKind::kLock:
      if (MsSince(Stylus.lastKeyChange) > CAPS_SHIFT_LONG_PRESS_MS) {
        ConsumeStroke();
        keyboard.forceUpper = keyboard.forceUpper != 0 ? 0 : 1;
        InvalidateKeyboard();
      }
      break;
    case KeyKind::kModifier:
      // Compares the id, not the kind alone: the other modifiers do nothing when held.
      if (key.id == VK_SHIFT && MsSince(Stylus.lastKeyChange) > CAPS_SHIFT_LONG_PRESS_MS) {
        ConsumeStroke();
        keyboard.invertShift = keyboard.invertShift != 0 ? 0 : 1;
        InvalidateKeyboard();
      }
      break;
    default:
      break;
  }
}

void StrokeTick() {
  CKeyboard* keyboard = TheKeyboard;
  // The tracked key is 0 when the stylus went down outside the keys or the stroke was cancelled.
  if (keyboard == nullptr || Stylus.trackedKey == 0) {
    return;
  }
  const KeyInfo& key = keyboard->GetKey(Stylus.trackedKey);
  if (key.id == 0) {
    return;
  }
  if (IsLongPressKey(key)) {
    LongPress(*keyboard, key);
  } else {
    AutoRepeat(*keyboard, key);
  }
}

}  // namespace

void OnLButtonDown(int32_t x, int32_t y) {
  Stylus.downPoint = POINT{x, y};
  Stylus.currentPoint = Stylus.downPoint;
  Stylus.actionDone = false;
  Stylus.lastKeyChange = GetTickCount();
  // Cleared before the lookup, so a stylus-down that hits no key cannot go on with the key of an
  // earlier stroke.
  Stylus.downKey = Stylus.trackedKey = Stylus.previousKey = 0;
  if (TheKeyboard != nullptr) {
    if (KeyInfo* key = TheKeyboard->KeyFromPoint(x, y)) {
      Stylus.downKey = Stylus.trackedKey = key->id;
      // Snapshot for FollowModifierGestures, taken before any gesture of this stroke can latch a
      // modifier.
      TheKeyboard->modifiersAtDown = GetModifierFlags();
      SetKeyDown(key->id);
    }
  }
  SetTimer(KeyboardWindow, TIMER_STROKE, STROKE_TIMER_PERIOD_MS);
  // With the capture, moves and the lift still arrive when the stylus leaves the window; without
  // it the timer could run on after a lift outside.
  SetCapture(KeyboardWindow);
}

void OnMouseMove(int32_t x, int32_t y) {
  Stylus.currentPoint = POINT{x, y};
  CKeyboard* keyboard = TheKeyboard;
  // Once the window has passed, moves no longer change the selection, and the tracked key is left
  // to the timer's repeat or long press.
  if (keyboard == nullptr || MsSince(Stylus.lastKeyChange) > GESTURE_WINDOW_MS ||
      Stylus.downKey == 0) {
    return;
  }
  KeyInfo* under = keyboard->KeyFromPoint(x, y);
  if (under != nullptr && under->id != Stylus.downKey) {
    // Being over another key restarts the gesture window and also delays repeats and long presses.
    Stylus.lastKeyChange = GetTickCount();
  }
  // Start minus current point, so moving left or up is positive: from (100, 50) to (70, 60) gives
  // (30, -10).
  Stroke stroke{Stylus.downPoint.x - x, Stylus.downPoint.y - y};
  GestureSwitches switches = CurrentSwitches();
  if (!IsLatchingKind(keyboard->GetKey(Stylus.downKey).kind)) {
    FollowModifierGestures(*keyboard, stroke, switches);
  }
  Stylus.previousKey = Stylus.trackedKey;
  Stylus.trackedKey =
      SelectedKey(*keyboard, ClassifyStroke(stroke, Globals.GestSensitivity, switches));
  if (Stylus.trackedKey != Stylus.previousKey) {
    // Both old keys are shown released before the new one is shown pressed. In the other order, a
    // stroke returning to downKey would end with that key shown up.
    SetKeyUp(Stylus.downKey);
    SetKeyUp(Stylus.previousKey);
    SetKeyDown(Stylus.trackedKey);
  }
}

void OnLButtonUp(int32_t x, int32_t y) {
  KillTimer(KeyboardWindow, TIMER_STROKE);
  ReleaseCapture();
  Stylus.currentPoint = POINT{x, y};
  // The key chosen by the stroke replaces the one first touched. After a cancelled stroke it is 0,
  // which DispatchKeyRelease ignores.
  Stylus.downKey = Stylus.trackedKey;
  if (Stylus.actionDone) {
    return;
  }
  DispatchResult result = DispatchKeyRelease(Stylus.downKey);
  Stylus.previousKey = Stylus.trackedKey = Stylus.downKey = 0;
  // A new size goes through UpdateImInfo instead of a plain repaint.
  if (result.sizeChanged) {
    UpdateImInfo(&SharedImInfo);
  } else if (result.repaintKeyboard) {
    InvalidateKeyboard();
  }
}

void OnLButtonDblClk(int32_t x, int32_t y) {
  DebugPrint(u"%-15.15s: %3d,%3d", u"OnLButtonDblClk", x, y);
  // This message replaces the second stylus-down, so the stroke must start here; it also sets the
  // downKey tested next.
  OnLButtonDown(x, y);
  if (TheKeyboard != nullptr && Stylus.downKey != 0 &&
      TheKeyboard->GetKey(Stylus.downKey).kind == KeyKind::kFn) {
    TheKeyboard->fnRowVisible = TheKeyboard->fnRowVisible != 0 ? 0 : 1;
    UpdateImInfo(&SharedImInfo);
  }
}

void OnTimer(UINT_PTR id) {
  if (id == TIMER_SCREENSHOT) {
    TakeScreenshot();
  } else if (id == TIMER_STROKE) {
    StrokeTick();
  }
}
