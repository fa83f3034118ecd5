#pragma once
// Stylus tracking: one stroke from stylus-down to stylus-up, with gestures, auto-repeat and
// long presses. The keyboard window's messages call these handlers.
#include <cstdint>

#include "platform/system/types.h"
#include "platform/window/window.h"

// Timer 1 runs every 100 ms while the stylus is down; timer 2 is the screenshot delay.
constexpr UINT_PTR TIMER_STROKE = 1;
constexpr UINT_PTR TIMER_SCREENSHOT = 2;
constexpr UINT STROKE_TIMER_PERIOD_MS = 100;
// A stroke older than this is no longer a gesture; a held key starts repeating after it.
constexpr DWORD GESTURE_WINDOW_MS = 1000;
constexpr DWORD LANGUAGE_LONG_PRESS_MS = 3000;
constexpr DWORD CAPS_SHIFT_LONG_PRESS_MS = 1000;

struct StylusState {
  uint16_t downKey = 0;      // key under the stylus when it went down; 0 = none
  uint16_t trackedKey = 0;   // key the stroke selects now; 0 = stroke cancelled
  uint16_t previousKey = 0;  // trackedKey before the latest move
  POINT downPoint = {0, 0};
  POINT currentPoint = {0, 0};
  DWORD lastKeyChange = 0;       // stylus-down, last move onto another key, last long-press action
  bool actionDone = false;       // a long press consumed this stroke
  bool modifierToggled = false;  // a tap changed a modifier since the last full repaint
};

// The one stroke of the process.
extern StylusState Stylus;

void OnLButtonDown(int32_t x, int32_t y);
void OnMouseMove(int32_t x, int32_t y);
void OnLButtonUp(int32_t x, int32_t y);
// The second tap of a double tap, in place of its stylus-down; on Fn it also shows or hides
// the function-key row.
void OnLButtonDblClk(int32_t x, int32_t y);
void OnTimer(UINT_PTR id);
